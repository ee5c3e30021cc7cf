/*
 * Puts the bridge on the bus as the Player interface: QtDBus exports the properties, slots and
 * signals declared here under the name in Q_CLASSINFO. Reads, writes and calls go straight on to
 * MprisBridge, which does the checking, and no player state is kept here. Changes are not
 * announced from here: MprisService compares the bridge's values and sends PropertiesChanged
 * itself, so a new property that can change has to be added to its playerProperties() too.
 */
#pragma once
// org.mpris.MediaPlayer2.Player: the transport, the modes, the position and the current track.

#include "player/mpris/mpris_bridge.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace korvel::mpris {

// The spelling of the members is the wire contract; QtDBus also shows the slots' parameter names
// in its introspection data, hence their capitals.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    explicit PlayerAdaptor(MprisBridge* bridge);

    QString PlaybackStatus() const { return bridge_->playbackStatus(); }
    QString LoopStatus() const { return bridge_->loopStatus(); }
    void setLoopStatus(const QString& status) { bridge_->setLoopStatus(status); }
    double Rate() const { return bridge_->rate(); }
    void setRate(double rate) { bridge_->setRate(rate); }
    bool Shuffle() const { return bridge_->shuffle(); }
    void setShuffle(bool on) { bridge_->setShuffle(on); }
    QVariantMap Metadata() const { return bridge_->metadata(); }
    double Volume() const { return bridge_->volume(); }
    void setVolume(double volume) { bridge_->setVolume(volume); }
    // Microseconds. MprisService does not list it among the properties it announces, so clients
    // ask for it and hear only of jumps, through Seeked.
    qlonglong Position() const { return bridge_->position(); }
    // The range is only announced: setRate() passes on to the bridge whatever it is given.
    double MinimumRate() const { return 0.125; }
    double MaximumRate() const { return 16.0; }
    bool CanGoNext() const { return bridge_->canGoNext(); }
    bool CanGoPrevious() const { return bridge_->canGoPrevious(); }
    bool CanPlay() const { return bridge_->canPlay(); }
    bool CanPause() const { return bridge_->canPause(); }
    bool CanSeek() const { return bridge_->canSeek(); }
    // Constant, as MPRIS expects: a false here would tell clients to ignore the other Can*
    // properties.
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Play() { bridge_->Play(); }
    void Pause() { bridge_->Pause(); }
    void PlayPause() { bridge_->PlayPause(); }
    void Stop() { bridge_->Stop(); }
    void Next() { bridge_->Next(); }
    void Previous() { bridge_->Previous(); }
    void Seek(qlonglong Offset) { bridge_->Seek(Offset); }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
        bridge_->SetPosition(TrackId, Position);
    }
    void OpenUri(const QString& Uri) { bridge_->OpenUri(Uri); }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MprisBridge* bridge_;
};

}  // namespace korvel::mpris

/*
 * Puts the bridge's playlist calls on the bus as the TrackList interface. Calls go in through the
 * slots to MprisBridge; the signals go the other way, emitted from outside by MprisService as the
 * player reports entries added, removed or cleared.
 */
#pragma once
// org.mpris.MediaPlayer2.TrackList: the playlist's entries, each under its own track id.

#include "player/mpris/mpris_bridge.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QList>
#include <QVariantMap>

namespace korvel::mpris {

class TrackListAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.TrackList")
    Q_PROPERTY(QList<QDBusObjectPath> Tracks READ Tracks)
    Q_PROPERTY(bool CanEditTracks READ CanEditTracks)

public:
    explicit TrackListAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), bridge_(bridge) {}

    QList<QDBusObjectPath> Tracks() const { return bridge_->tracks(); }
    bool CanEditTracks() const { return true; }

public Q_SLOTS:
    // QtDBus can send this return type only after the qDBusRegisterMetaType call in MprisService's
    // constructor.
    QList<QVariantMap> GetTracksMetadata(const QList<QDBusObjectPath>& TrackIds) {
        return bridge_->GetTracksMetadata(TrackIds);
    }
    void AddTrack(const QString& Uri, const QDBusObjectPath& AfterTrack, bool SetAsCurrent) {
        bridge_->AddTrack(Uri, AfterTrack, SetAsCurrent);
    }
    void RemoveTrack(const QDBusObjectPath& TrackId) { bridge_->RemoveTrack(TrackId); }
    void GoTo(const QDBusObjectPath& TrackId) { bridge_->GoTo(TrackId); }

Q_SIGNALS:
    // MprisService emits it with an empty list when the playlist is cleared; single changes go out
    // as TrackAdded and TrackRemoved.
    void TrackListReplaced(const QList<QDBusObjectPath>& Tracks, const QDBusObjectPath& CurrentTrack);
    void TrackAdded(const QVariantMap& Metadata, const QDBusObjectPath& AfterTrack);
    void TrackRemoved(const QDBusObjectPath& TrackId);

private:
    MprisBridge* bridge_;
};

}  // namespace korvel::mpris

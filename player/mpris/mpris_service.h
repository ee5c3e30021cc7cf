#pragma once
// The player on the session bus under MPRIS 2: it claims the bus name, serves the three
// interfaces at /org/mpris/MediaPlayer2, and tells clients what changed as the player announces
// it. Without a bus it does nothing and the player runs on without it.

#include "player/core/events.h"
#include "player/core/player_view.h"
#include "player/mpris/mpris_host.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>

namespace korvel::mpris {

class MprisBridge;
class PlayerAdaptor;
class TrackListAdaptor;

inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.korvel");
inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

class MprisService : public QObject, private core::PlayerListener {
    Q_OBJECT
public:
    // The player and the host outlive the service. When another process holds the name, this
    // one takes "<name>.instance<pid>".
    MprisService(core::PlayerView& player, MprisHost& host, QDBusConnection connection, QObject* parent = nullptr);
    ~MprisService() override;

    bool registered() const { return !busName_.isEmpty(); }
    // The name claimed; empty when the service did not register.
    const QString& busName() const { return busName_; }

private:
    // core::PlayerListener
    void entryAdded(int row) override;
    void entryRemoved(core::EntryId id, int row) override;
    void entriesCleared() override;
    void currentEntryChanged() override { propertiesMayHaveChanged(); }
    void playbackStateChanged() override { propertiesMayHaveChanged(); }
    void positionJumped(double timeMs) override;
    void progressChanged() override { propertiesMayHaveChanged(); }
    void volumeChanged() override { propertiesMayHaveChanged(); }
    void rateChanged() override { propertiesMayHaveChanged(); }
    void modesChanged() override { propertiesMayHaveChanged(); }
    void availabilityChanged() override { propertiesMayHaveChanged(); }

    // Several changes in one turn of the event loop are told in one signal.
    void propertiesMayHaveChanged();
    void tellChangedProperties();
    QVariantMap playerProperties() const;
    void emitPropertiesChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);
    void tracksChanged();

    core::PlayerView& player_;
    QDBusConnection connection_;
    MprisBridge* bridge_;
    TrackListAdaptor* trackList_;
    QString busName_;
    QVariantMap told_;  // the player properties as last told
    bool tellPending_ = false;
};

}  // namespace korvel::mpris

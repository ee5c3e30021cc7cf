#pragma once
// The player on the session bus under MPRIS 2: it claims the bus name, serves the three
// interfaces at /org/mpris/MediaPlayer2, and tells clients what changed. Without a bus it does
// nothing and the player runs on without it.

#include "player/core/player.h"
#include "player/core/playlist_control.h"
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

class MprisService : public QObject {
    Q_OBJECT
public:
    // The player, its list control and the host outlive the service. When another process
    // holds the name, this one takes "<name>.instance<pid>".
    MprisService(core::Player& player, core::PlaylistControl& list, MprisHost& host,
                 QDBusConnection connection, QObject* parent = nullptr);
    ~MprisService() override;

    bool registered() const { return !busName_.isEmpty(); }
    // The name claimed; empty when the service did not register.
    const QString& busName() const { return busName_; }

public Q_SLOTS:
    // Compares the state clients see with the last one told and signals the differences; the
    // application calls it from a timer, calls from the bus run it at once.
    void refresh();

private:
    QVariantMap playerProperties();
    void emitPropertiesChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);
    void announceTracks(const QList<QDBusObjectPath>& before, const QList<QDBusObjectPath>& after);

    QDBusConnection connection_;
    MprisBridge* bridge_;
    TrackListAdaptor* trackList_;
    QString busName_;
    QVariantMap told_;  // the player properties as last told
    QList<QDBusObjectPath> toldTracks_;
};

}  // namespace korvel::mpris

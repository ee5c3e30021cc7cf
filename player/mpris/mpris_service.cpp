#include "player/mpris/mpris_service.h"

#include "player/mpris/mpris_bridge.h"
#include "player/mpris/player_adaptor.h"
#include "player/mpris/root_adaptor.h"
#include "player/mpris/track_list_adaptor.h"

#include <QDBusMessage>
#include <QDBusMetaType>

#include <unistd.h>
#include <algorithm>

namespace korvel::mpris {

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");

// Whether `after` is `before` with some entries left out, in the same order.
bool isRemovalOf(const QList<QDBusObjectPath>& before, const QList<QDBusObjectPath>& after) {
    if (after.size() >= before.size()) return false;
    auto it = before.begin();
    for (const QDBusObjectPath& id : after) {
        it = std::find(it, before.end(), id);
        if (it == before.end()) return false;
        ++it;
    }
    return true;
}
}  // namespace

MprisService::MprisService(core::Player& player, core::PlaylistControl& list, MprisHost& host,
                           QDBusConnection connection, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      bridge_(new MprisBridge(player, list, host, this)) {
    qDBusRegisterMetaType<QList<QVariantMap>>();
    new RootAdaptor(bridge_);
    new PlayerAdaptor(bridge_);
    trackList_ = new TrackListAdaptor(bridge_);
    told_ = playerProperties();
    toldTracks_ = bridge_->tracks();
    connect(bridge_, &MprisBridge::changed, this, &MprisService::refresh);

    if (!connection_.isConnected()) return;
    if (!connection_.registerObject(kObjectPath, bridge_, QDBusConnection::ExportAdaptors)) return;
    const QString instance = kServiceName + QStringLiteral(".instance") + QString::number(::getpid());
    for (const QString& name : {kServiceName, instance}) {
        if (connection_.registerService(name)) {
            busName_ = name;
            return;
        }
    }
    connection_.unregisterObject(kObjectPath);
}

MprisService::~MprisService() {
    if (!registered()) return;
    connection_.unregisterService(busName_);
    connection_.unregisterObject(kObjectPath);
}

QVariantMap MprisService::playerProperties() {
    return {
        {QStringLiteral("PlaybackStatus"), bridge_->playbackStatus()},
        {QStringLiteral("LoopStatus"), bridge_->loopStatus()},
        {QStringLiteral("Shuffle"), bridge_->shuffle()},
        {QStringLiteral("Rate"), bridge_->rate()},
        {QStringLiteral("Volume"), bridge_->volume()},
        {QStringLiteral("Metadata"), bridge_->metadata()},
        {QStringLiteral("CanGoNext"), bridge_->canGoNext()},
        {QStringLiteral("CanGoPrevious"), bridge_->canGoPrevious()},
        {QStringLiteral("CanPlay"), bridge_->canPlay()},
        {QStringLiteral("CanPause"), bridge_->canPause()},
        {QStringLiteral("CanSeek"), bridge_->canSeek()},
    };
}

void MprisService::refresh() {
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (told_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    told_ = now;
    const QList<QDBusObjectPath> tracks = bridge_->tracks();
    const QList<QDBusObjectPath> before = std::exchange(toldTracks_, tracks);
    if (!registered()) return;
    if (!changed.isEmpty()) emitPropertiesChanged(kPlayerInterface, changed, {});
    if (tracks != before) announceTracks(before, tracks);
}

void MprisService::emitPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList& invalidated) {
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    connection_.send(signal);
}

void MprisService::announceTracks(const QList<QDBusObjectPath>& before, const QList<QDBusObjectPath>& after) {
    if (after.size() > before.size() && after.mid(0, before.size()) == before) {
        for (qsizetype row = before.size(); row < after.size(); ++row) {
            const QDBusObjectPath previous = row == 0 ? QDBusObjectPath(kNoTrack) : after[row - 1];
            Q_EMIT trackList_->TrackAdded(bridge_->trackMetadata(static_cast<int>(row)), previous);
        }
    } else if (isRemovalOf(before, after)) {
        for (const QDBusObjectPath& id : before) {
            if (!after.contains(id)) Q_EMIT trackList_->TrackRemoved(id);
        }
    } else {
        Q_EMIT trackList_->TrackListReplaced(after, bridge_->currentTrack());
    }
    emitPropertiesChanged(kTrackListInterface, {}, {QStringLiteral("Tracks")});
}

}  // namespace korvel::mpris

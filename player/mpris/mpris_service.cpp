#include "player/mpris/mpris_service.h"

#include "player/mpris/mpris_bridge.h"
#include "player/mpris/player_adaptor.h"
#include "player/mpris/root_adaptor.h"
#include "player/mpris/track_list_adaptor.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

#include <unistd.h>

#include <cmath>

namespace korvel::mpris {

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
}  // namespace

MprisService::MprisService(core::Player& player, MprisHost& host, QDBusConnection connection, QObject* parent)
    : QObject(parent),
      player_(player),
      connection_(std::move(connection)),
      bridge_(new MprisBridge(player, host, this)) {
    qDBusRegisterMetaType<QList<QVariantMap>>();
    new RootAdaptor(bridge_);
    new PlayerAdaptor(bridge_);
    trackList_ = new TrackListAdaptor(bridge_);
    told_ = playerProperties();
    player_.events().subscribe(*this);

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
    player_.events().unsubscribe(*this);
    if (!registered()) return;
    connection_.unregisterService(busName_);
    connection_.unregisterObject(kObjectPath);
}

QVariantMap MprisService::playerProperties() const {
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

void MprisService::propertiesMayHaveChanged() {
    if (tellPending_) return;
    tellPending_ = true;
    QTimer::singleShot(0, this, &MprisService::tellChangedProperties);
}

void MprisService::tellChangedProperties() {
    tellPending_ = false;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (told_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    told_ = now;
    if (registered() && !changed.isEmpty()) emitPropertiesChanged(kPlayerInterface, changed, {});
}

void MprisService::emitPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList& invalidated) {
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    connection_.send(signal);
}

void MprisService::tracksChanged() {
    if (registered()) emitPropertiesChanged(kTrackListInterface, {}, {QStringLiteral("Tracks")});
    propertiesMayHaveChanged();
}

void MprisService::entryAdded(int row) {
    const core::PlaylistEntry* before = player_.playlist().entryAt(row - 1);
    Q_EMIT trackList_->TrackAdded(bridge_->trackMetadata(row),
                                  before ? TrackId(before->id) : QDBusObjectPath(kNoTrack));
    tracksChanged();
}

void MprisService::entryRemoved(core::EntryId id, int) {
    Q_EMIT trackList_->TrackRemoved(TrackId(id));
    tracksChanged();
}

void MprisService::entriesCleared() {
    Q_EMIT trackList_->TrackListReplaced({}, bridge_->currentTrack());
    tracksChanged();
}

void MprisService::positionJumped(double timeMs) {
    Q_EMIT bridge_->seeked(static_cast<qlonglong>(std::llround(timeMs * 1000.0)));
}

}  // namespace korvel::mpris

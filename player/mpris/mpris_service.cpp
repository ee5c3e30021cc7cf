#include "player/mpris/mpris_service.h"

#include "player/mpris/mpris_bridge.h"
#include "player/mpris/player_adaptor.h"
#include "player/mpris/root_adaptor.h"
#include "player/mpris/track_list_adaptor.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>

namespace korvel::mpris {

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");

// Once the messages read but not yet handled exceed libdbus's limit (63 MiB), libdbus stops
// reading the connection; when they are handled, on this thread, it asks to read again, and
// QtDBus refuses that request from a thread other than its own: the connection stays deaf for
// good, and every later call (our own name release at exit too) waits out its time-out. With a
// limit above what the bus daemon holds for one connection (1 GB on a session bus) that point
// is never reached. libdbus is already loaded by QtDBus, so it is looked up, not linked.
constexpr long kReceivedBytesLimit = 2L * 1024 * 1024 * 1024;

void RaiseReceivedBytesLimit(const QDBusConnection& connection) {
    using Setter = void (*)(void*, long);
    static const auto set = reinterpret_cast<Setter>(::dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size"));
    if (set && connection.isConnected() && connection.internalPointer())
        set(connection.internalPointer(), kReceivedBytesLimit);
}

// Releasing the name asks the bus and waits for its answer; the exit waits no longer than this.
constexpr int kReleaseNameTimeoutMs = 500;
}  // namespace

MprisService::MprisService(core::PlayerView& player, MprisHost& host, QDBusConnection connection, QObject* parent)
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
    RaiseReceivedBytesLimit(connection_);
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
    connection_.unregisterObject(kObjectPath);
    // The bus frees the name anyway when the connection closes; released here so that it is free
    // at once while the connection lives on, but never at the price of a stalled exit.
    QDBusMessage release = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release << busName_;
    connection_.call(release, QDBus::Block, kReleaseNameTimeoutMs);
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
    const core::PlaylistEntry* before = player_.entryAt(row - 1);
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

/*
 * Turns MPRIS calls into player commands and the player's state into the values MPRIS reads. A
 * call that changes something first passes the checks for its argument, then run hands a command
 * key to the player, and a failed result goes back to the caller as a D-Bus error. Reads come
 * straight from the player and keep no copy here. Times are milliseconds in the player and
 * microseconds in MPRIS, and are converted on the way through. Raise and Quit go to the host
 * instead.
 */
#include "player/mpris/mpris_bridge.h"

#include "player/core/media_files.h"
#include "player/mpris/media_uri.h"

#include <QDBusError>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace korvel::mpris {

namespace {
// Used both ways: loopStatus indexes it with the mode and setLoopStatus turns the index found back
// into a mode, so the order must match the enum's values.
constexpr std::array<const char*, 3> kLoopNames = {"None", "Track", "Playlist"};  // by repeat mode

// Holds no length: metadata adds that for the current entry, the one whose length the player
// reports.
QVariantMap entryMetadata(const core::PlaylistEntry& entry) {
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(entry.id))},
        {QStringLiteral("xesam:url"), FileUrl(entry.path)},
        {QStringLiteral("xesam:title"), QString::fromStdString(entry.title)},
    };
}
}  // namespace

MprisBridge::MprisBridge(core::PlayerView& player, MprisHost& host, QObject* parent)
    : QObject(parent), player_(player), host_(host) {}

void MprisBridge::run(std::string_view key, core::CommandArg arg) {
    const core::CommandResult result = player_.Execute(key, std::move(arg));
    if (!result) refuse(QString::fromStdString(result.message));
}

void MprisBridge::refuse(const QString& message) {
    // Outside a D-Bus call there is no message to answer, so the refusal is silent.
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, message);
}

// True means the call is refused and any error reply is already sent, so the caller just returns;
// the other refusedAs checks work the same way.
bool MprisBridge::refusedAsTooLong(const QString& argument) {
    if (argument.size() <= kLongestArgument) return false;
    if (calledFromDBus())
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("An argument is longer than any path"));
    return true;
}

bool MprisBridge::refusedAsListed(const std::string& path) {
    if (!player_.HoldsFile(path)) return false;
    refuse(QString::fromStdString(core::AlreadyInPlaylistText(core::FileNameOfPath(path))));
    return true;
}

bool MprisBridge::refusedAsNoTrackId(const QDBusObjectPath& id) {
    if (refusedAsTooLong(id.path())) return true;
    // Ids under this prefix are refused with an error. Others pass, even if they name no entry;
    // EntryOf or a comparison sorts those out later.
    if (!id.path().startsWith(QLatin1String("/org/mpris/"))) return false;
    refuse(QStringLiteral("Not a track id: ") + id.path());
    return true;
}

void MprisBridge::Raise() { host_.Raise(); }

// The bridge is the context object of the queued call, so the call is dropped if the bridge is
// destroyed first.
void MprisBridge::Quit() {
    // Closing the window ends this object too: the reply goes out first.
    QMetaObject::invokeMethod(
        this, [this] { host_.Quit(); }, Qt::QueuedConnection);
}

double MprisBridge::lengthUs() const { return player_.lengthMs() * 1000.0; }

QString MprisBridge::playbackStatus() const {
    if (player_.IsPlaying()) return QStringLiteral("Playing");
    return player_.paused() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QString MprisBridge::loopStatus() const {
    return QLatin1String(kLoopNames[static_cast<std::size_t>(player_.repeatMode())]);
}

void MprisBridge::setLoopStatus(const QString& status) {
    if (refusedAsTooLong(status)) return;
    const auto found = std::find_if(kLoopNames.begin(), kLoopNames.end(),
                                    [&](const char* name) { return status == QLatin1String(name); });
    if (found == kLoopNames.end()) return refuse(QStringLiteral("LoopStatus is None, Track or Playlist"));
    const auto mode = static_cast<int>(found - kLoopNames.begin());
    // Setting the mode already in force runs no command. "Playlist" is found at index 2 and is
    // sent as mode 2.
    if (mode != static_cast<int>(player_.repeatMode())) run("setRepeatMode", mode);
}

bool MprisBridge::shuffle() const { return player_.playMode() == core::PlayMode::Shuffle; }

// Switching shuffle off while it is not on changes nothing, so a play mode other than Continuous
// survives.
void MprisBridge::setShuffle(bool on) {
    // Turning shuffle off goes back to continuous play, as the play-mode menu would.
    if (on != shuffle()) run("setPlayMode", static_cast<int>(on ? core::PlayMode::Shuffle : core::PlayMode::Continuous));
}

double MprisBridge::rate() const { return player_.rate(); }

void MprisBridge::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 0) return refuse(QStringLiteral("Rate must be a positive number"));
    // Zero passes the check above and means pause in MPRIS; it never reaches the player as a rate.
    if (rate == 0) return Pause();
    run("setRate", rate);
}

double MprisBridge::volume() const { return player_.volume() / 100.0; }

void MprisBridge::setVolume(double volume) {
    // Below zero is silence, as MPRIS says; what is no number at all is ignored.
    if (!std::isfinite(volume)) return refuse(QStringLiteral("Volume must be a number"));
    // Clamped before the cast, so a huge value cannot overflow the int: 1.5 gives 100, 0.456 gives
    // 46.
    run("setVolume", static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

QDBusObjectPath MprisBridge::currentTrack() const {
    const core::PlaylistEntry* entry = player_.currentEntry();
    return entry ? TrackId(entry->id) : QDBusObjectPath(kNoTrack);
}

QVariantMap MprisBridge::metadata() const {
    const core::PlaylistEntry* entry = player_.currentEntry();
    if (!entry) return {};
    QVariantMap map = entryMetadata(*entry);
    // A length of zero is left out of the map instead of being reported as a track of no duration.
    if (const double length = lengthUs(); length > 0)
        map.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(std::llround(length)));
    return map;
}

qlonglong MprisBridge::position() const {
    return static_cast<qlonglong>(std::llround(player_.timeMs() * 1000.0));
}

bool MprisBridge::canGoNext() const { return player_.possible("btnNext"); }

bool MprisBridge::canGoPrevious() const { return player_.possible("btnPrevious"); }

bool MprisBridge::canPlay() const { return player_.possible("btnPlay"); }

bool MprisBridge::canPause() const { return player_.possible("btnPause"); }

bool MprisBridge::canSeek() const { return player_.possible("seekTo"); }

void MprisBridge::Play() {
    // With an empty list the play button opens the file dialog; a remote caller gets nothing
    // to play instead of a modal dialog on the user's screen.
    if (player_.IsPlaying() || !canPlay()) return;
    run("btnPlay");
}

void MprisBridge::Pause() {
    // PlayPause sends the same command to toggle, so without this check a second Pause could
    // resume playback.
    if (player_.IsPlaying()) run("btnPause");
}

void MprisBridge::PlayPause() {
    // When there is nothing to pause this acts as Play, which in turn does nothing if playing is
    // not possible.
    if (!canPause()) return Play();
    run("btnPause");
}

void MprisBridge::Stop() { run("btnStop"); }

void MprisBridge::Next() { run("btnNext"); }

void MprisBridge::Previous() { run("btnPrevious"); }

void MprisBridge::Seek(qlonglong offsetUs) {
    if (!canSeek()) return;
    // In doubles: an offset near the integer limits must not overflow.
    const double target = static_cast<double>(position()) + static_cast<double>(offsetUs);
    // At 10 s of a 60 s track, an offset of 55 s gives 65 s and moves to the next entry; an offset
    // of -20 s gives -10 s and seeks to 0.
    if (target > lengthUs()) return Next();
    run("seekTo", std::max(target, 0.0) / 1000.0);
}

void MprisBridge::SetPosition(const QDBusObjectPath& track, qlonglong positionUs) {
    // "No track" is refused; a stale id, or a position outside the track, is ignored.
    if (refusedAsNoTrackId(track)) return;
    // The id must be the current track's, so a call that arrives after the track has changed does
    // not move the new one.
    if (!canSeek() || track != currentTrack()) return;
    // Unlike Seek, a position past the end does not skip to the next entry; one exactly at the end
    // is accepted.
    if (positionUs < 0 || static_cast<double>(positionUs) > lengthUs()) return;
    run("seekTo", static_cast<double>(positionUs) / 1000.0);
}

void MprisBridge::OpenUri(const QString& uri) {
    if (refusedAsTooLong(uri)) return;
    const MediaUri media = LocalMediaPath(uri);
    // An empty path is the sign of a refusal, and error then holds the reason.
    if (media.path.empty()) return refuse(media.error);
    if (refusedAsListed(media.path)) return;
    run("playFiles", std::vector<std::string>{media.path});
}

QList<QDBusObjectPath> MprisBridge::tracks() const {
    QList<QDBusObjectPath> ids;
    for (const core::PlaylistEntry& entry : player_.entries()) ids.push_back(TrackId(entry.id));
    return ids;
}

QVariantMap MprisBridge::trackMetadata(int row) const {
    const core::PlaylistEntry* entry = player_.entryAt(row);
    if (!entry) return {};
    // Compared by address: the current entry gets its length as well, the others only id, URL and
    // title.
    return entry == player_.currentEntry() ? metadata() : entryMetadata(*entry);
}

QList<QVariantMap> MprisBridge::GetTracksMetadata(const QList<QDBusObjectPath>& ids) {
    // Checked before the table is built, so an oversized request costs no work.
    if (ids.size() > kMostTrackIds) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("More track ids than any playlist holds"));
        return {};
    }
    // Ids of no row are left out. One look-up table: a call may name every entry.
    std::unordered_map<core::EntryId, int> rows;
    const auto& entries = player_.entries();
    for (int row = 0; row < static_cast<int>(entries.size()); ++row)
        rows.emplace(entries[static_cast<std::size_t>(row)].id, row);
    QList<QVariantMap> result;
    for (const QDBusObjectPath& id : ids) {
        const auto entry = EntryOf(id);
        const auto found = entry ? rows.find(*entry) : rows.end();
        // The result follows the order of the ids asked for, and an id named twice is answered
        // twice.
        if (found != rows.end()) result.push_back(trackMetadata(found->second));
    }
    return result;
}

void MprisBridge::AddTrack(const QString& uri, const QDBusObjectPath& afterTrack, bool setAsCurrent) {
    // The playlist only appends: the new entry goes to the end wherever afterTrack points, but
    // it must be a track id (or "no track", the start).
    if (refusedAsTooLong(uri)) return;
    // kNoTrack is compared first because it is valid here, while refusedAsNoTrackId may turn it
    // away as it does for the other calls.
    if (afterTrack.path() != kNoTrack && refusedAsNoTrackId(afterTrack)) return;
    const MediaUri media = LocalMediaPath(uri);
    if (media.path.empty()) return refuse(media.error);
    if (refusedAsListed(media.path)) return;
    run(setAsCurrent ? "playFiles" : "addFiles", std::vector<std::string>{media.path});
}

// An id of no entry in the list changes nothing, as MPRIS says.
void MprisBridge::RemoveTrack(const QDBusObjectPath& id) {
    if (refusedAsNoTrackId(id)) return;
    if (const auto entry = EntryOf(id)) run("removeEntry", *entry);
}

void MprisBridge::GoTo(const QDBusObjectPath& id) {
    if (refusedAsNoTrackId(id)) return;
    // An id that EntryOf cannot turn into an entry is ignored without an error.
    if (const auto entry = EntryOf(id)) run("playEntry", *entry);
}

}  // namespace korvel::mpris

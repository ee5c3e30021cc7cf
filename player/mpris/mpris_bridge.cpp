#include "player/mpris/mpris_bridge.h"

#include "player/core/media_files.h"
#include "player/mpris/media_uri.h"

#include <QDBusError>

#include <algorithm>
#include <array>
#include <cmath>

namespace korvel::mpris {

namespace {
constexpr std::array<const char*, 3> kLoopNames = {"None", "Track", "Playlist"};  // by repeat mode
constexpr std::int32_t kShuffle = 2;
// The speed ladder runs over these powers of two.
constexpr int kSlowestStep = -3, kFastestStep = 4;
}  // namespace

MprisBridge::MprisBridge(core::Player& player, core::PlaylistControl& list, MprisHost& host, QObject* parent)
    : QObject(parent), player_(player), list_(list), host_(host) {}

void MprisBridge::refuse(const QString& message) {
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, message);
}

void MprisBridge::Raise() { host_.Raise(); }

void MprisBridge::Quit() {
    // Closing the window ends this object too: the reply goes out first.
    QMetaObject::invokeMethod(
        this, [this] { host_.Quit(); }, Qt::QueuedConnection);
}

bool MprisBridge::paused() const {
    const core::Transport& t = player_.transport();
    return !t.IsPlaying && t.IsPaused && !t.IsStopped;
}

double MprisBridge::lengthUs() const {
    const engine::EngineControl* engine = player_.transport().VLCPlayer();
    const double length = engine ? engine->inputLength() * 1000.0 : 0.0;
    return std::isfinite(length) && length > 0 ? length : 0.0;
}

QString MprisBridge::playbackStatus() const {
    if (player_.transport().IsPlaying) return QStringLiteral("Playing");
    return paused() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QString MprisBridge::loopStatus() const {
    const std::int32_t mode = player_.settings().RepeatMode;
    return QLatin1String(mode >= 0 && mode < 3 ? kLoopNames[static_cast<std::size_t>(mode)] : kLoopNames[0]);
}

void MprisBridge::setLoopStatus(const QString& status) {
    const auto found = std::find_if(kLoopNames.begin(), kLoopNames.end(),
                                    [&](const char* name) { return status == QLatin1String(name); });
    if (found == kLoopNames.end()) return refuse(QStringLiteral("LoopStatus is None, Track or Playlist"));
    const auto mode = static_cast<std::int32_t>(found - kLoopNames.begin());
    if (mode != player_.settings().RepeatMode) player_.playlist().SetRepeatMode(mode);
    Q_EMIT changed();
}

bool MprisBridge::shuffle() const { return player_.settings().PlayMode == kShuffle; }

void MprisBridge::setShuffle(bool on) {
    // Turning shuffle off goes back to continuous play, as the play-mode menu would.
    const std::int32_t mode = player_.settings().PlayMode;
    if (on && mode != kShuffle)
        player_.playlist().PBShuffle();
    else if (!on && mode == kShuffle)
        player_.playlist().PBCont();
    Q_EMIT changed();
}

double MprisBridge::rate() const { return player_.position().PlayRate; }

void MprisBridge::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 0) return refuse(QStringLiteral("Rate must be a positive number"));
    if (rate == 0) return Pause();
    // The speed commands are there while something plays or is paused.
    if (!player_.transport().IsPlaying && !paused()) return;
    const int step = std::clamp(static_cast<int>(std::lround(std::log2(rate))), kSlowestStep, kFastestStep);
    const double target = std::ldexp(1.0, step);
    core::Position& position = player_.position();
    // Step along the ladder with the speed commands, so the engine, the rate label and the
    // speed menus agree; a step that does not move ends the walk.
    for (int guard = 0; guard <= kFastestStep - kSlowestStep && position.PlayRate != target; ++guard) {
        const double before = position.PlayRate;
        if (before < target)
            position.IncreaseSpeed();
        else
            position.DecreaseSpeed();
        if (position.PlayRate == before) break;
    }
    Q_EMIT changed();
}

void MprisBridge::setVolume(double volume) {
    if (!std::isfinite(volume)) return refuse(QStringLiteral("Volume must be a number"));
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (auto* engine = player_.transport().VLCPlayer())
        engine->setAudioVolume(static_cast<int>(std::lround(volume_ * 100)));
    Q_EMIT changed();
}

int MprisBridge::currentRow() {
    const auto& paths = player_.playlist().lstFullPath;
    const auto found = std::find(paths.begin(), paths.end(), player_.CurrentFile());
    return found == paths.end() ? -1 : static_cast<int>(found - paths.begin());
}

QDBusObjectPath MprisBridge::currentTrack() {
    const int row = currentRow();
    return row < 0 ? QDBusObjectPath(kNoTrack) : tracks()[row];
}

QVariantMap MprisBridge::metadata() {
    const std::string& file = player_.CurrentFile();
    if (file.empty()) return {};
    QVariantMap map{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(currentTrack())},
        {QStringLiteral("xesam:url"), FileUrl(file)},
        {QStringLiteral("xesam:title"), QString::fromStdString(core::FileNameOfPath(file))},
    };
    if (const double length = lengthUs(); length > 0)
        map.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(std::llround(length)));
    return map;
}

qlonglong MprisBridge::position() const {
    const engine::EngineControl* engine = player_.transport().VLCPlayer();
    const double time = engine ? engine->inputTime() * 1000.0 : 0.0;
    return std::isfinite(time) && time > 0 ? static_cast<qlonglong>(std::llround(time)) : 0;
}

bool MprisBridge::canGoNext() const {
    // Next and previous step only while something plays.
    return player_.transport().IsPlaying && !player_.playlist().lstSequence.entries.empty();
}

bool MprisBridge::canPlay() const { return list_.Count() > 0; }

bool MprisBridge::canPause() const { return player_.transport().IsPlaying || paused(); }

bool MprisBridge::canSeek() const { return player_.transport().IsPlaying && lengthUs() > 0; }

void MprisBridge::Play() {
    // With an empty list the play button opens the file dialog; a remote caller gets nothing
    // to play instead of a modal dialog on the user's screen.
    if (player_.transport().IsPlaying || !canPlay()) return;
    player_.CMDPlayClick();
    Q_EMIT changed();
}

void MprisBridge::Pause() {
    if (!player_.transport().IsPlaying) return;
    player_.transport().CMDPauseClick();
    Q_EMIT changed();
}

void MprisBridge::PlayPause() {
    if (!canPause()) return Play();
    player_.transport().CMDPauseClick();
    Q_EMIT changed();
}

void MprisBridge::Stop() {
    player_.transport().cmdStopClick();
    Q_EMIT changed();
}

void MprisBridge::Next() {
    player_.playlist().cmdNextClick();
    Q_EMIT changed();
}

void MprisBridge::Previous() {
    player_.playlist().cmdPreviousClick();
    Q_EMIT changed();
}

void MprisBridge::seekTo(qlonglong positionUs) {
    player_.transport().VLCPlayer()->setInputPosition(static_cast<double>(positionUs) / lengthUs());
    Q_EMIT seeked(positionUs);
    Q_EMIT changed();
}

void MprisBridge::Seek(qlonglong offsetUs) {
    if (!canSeek()) return;
    // In doubles: an offset near the integer limits must not overflow.
    const double target = static_cast<double>(position()) + static_cast<double>(offsetUs);
    if (target > lengthUs()) return Next();
    seekTo(target < 0 ? 0 : static_cast<qlonglong>(std::llround(target)));
}

void MprisBridge::SetPosition(const QDBusObjectPath& track, qlonglong positionUs) {
    // A stale track id or a position outside the track is ignored.
    if (!canSeek() || track != currentTrack() || track.path() == kNoTrack) return;
    if (positionUs < 0 || static_cast<double>(positionUs) > lengthUs()) return;
    seekTo(positionUs);
}

void MprisBridge::OpenUri(const QString& uri) {
    const MediaUri media = LocalMediaPath(uri);
    if (media.path.empty()) return refuse(media.error);
    player_.LoadThumb(core::FileNameOfPath(media.path), media.path, false, true);
    Q_EMIT changed();
}

QList<QDBusObjectPath> MprisBridge::tracks() { return ids_.idsFor(player_.playlist().lstFullPath); }

std::optional<int> MprisBridge::rowOf(const QDBusObjectPath& id) {
    const auto row = ids_.rowOf(id, player_.playlist().lstFullPath);
    if (!row || *row >= list_.Count()) return std::nullopt;
    return row;
}

QVariantMap MprisBridge::trackMetadata(int row) {
    const auto& paths = player_.playlist().lstFullPath;
    if (row < 0 || row >= static_cast<int>(paths.size())) return {};
    if (row == currentRow()) return metadata();
    const std::string& path = paths[static_cast<std::size_t>(row)];
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(tracks()[row])},
        {QStringLiteral("xesam:url"), FileUrl(path)},
        {QStringLiteral("xesam:title"), QString::fromStdString(core::FileNameOfPath(path))},
    };
}

QList<QVariantMap> MprisBridge::GetTracksMetadata(const QList<QDBusObjectPath>& ids) {
    // Ids of no row are left out.
    QList<QVariantMap> result;
    for (const QDBusObjectPath& id : ids) {
        if (const auto row = rowOf(id)) result.push_back(trackMetadata(*row));
    }
    return result;
}

void MprisBridge::AddTrack(const QString& uri, const QDBusObjectPath& afterTrack, bool setAsCurrent) {
    // The playlist only appends: the new entry goes to the end wherever afterTrack points.
    Q_UNUSED(afterTrack);
    const MediaUri media = LocalMediaPath(uri);
    if (media.path.empty()) return refuse(media.error);
    player_.LoadThumb(core::FileNameOfPath(media.path), media.path, false, setAsCurrent);
    Q_EMIT changed();
}

void MprisBridge::RemoveTrack(const QDBusObjectPath& id) {
    const auto row = rowOf(id);
    if (!row) return;
    // Removal works on the selected row; the user's own selection is put back afterwards.
    const int selected = list_.SelectedItem();
    list_.setSelectedItem(*row);
    if (list_.SelectedItem() != *row) return;
    player_.playlist().RemoveSelected();
    if (selected >= 0 && selected != *row) list_.setSelectedItem(selected > *row ? selected - 1 : selected);
    Q_EMIT changed();
}

void MprisBridge::GoTo(const QDBusObjectPath& id) {
    const auto row = rowOf(id);
    if (!row) return;
    // As a double click on the row, without hiding the playlist.
    list_.setSelectedItem(*row);
    core::PlayOrder& order = player_.playlist().lstSequence;
    if (*row <= order.last()) order.position = *row;
    player_.PlayItem(*row, false);
    Q_EMIT changed();
}

}  // namespace korvel::mpris

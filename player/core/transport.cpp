#include "player/core/transport.h"

#include "player/core/position_rules.h"

#include <cmath>
#include <vector>

namespace korvel::core {

namespace {
constexpr int kNormal = 0;
constexpr int kDisabled = 3;
// The drawn buttons by hit index.
constexpr int kPlayButton = 8, kPauseButton = 9, kStopButton = 10;
constexpr int kFirstPlayingButton = 11, kLastPlayingButton = 16;  // previous .. full screen
constexpr int kStopSettleMs = 500;
}  // namespace

std::optional<int> VolumeAt(int x, int innerWidth) {
    if (innerWidth - 10 <= 0) return std::nullopt;
    const int v = static_cast<int>(std::floor((x - 3) / static_cast<double>(innerWidth - 10) * 100));
    if (v < 0 || v > 100) return std::nullopt;
    return v;
}

Transport::Transport(engine::EngineFactory& engines, MainView& view, sys::Clock& clock)
    : engines_(engines), view_(view), clock_(clock) {}

Transport::~Transport() = default;

void Transport::AddVLCPLayer(const EngineOptions& options) {
    // The first control comes before the settings have filled the options: no empty ones.
    std::vector<std::string> given;
    for (const std::string& option : options)
        if (!option.empty()) given.push_back(option);
    player_ = engines_.create(view_.videoWindow(), given);
    if (!player_) return;  // no engine: the window works, nothing plays
    player_->setVisible(true);
    player_->setAutoPlay(true);
}

void Transport::RemoveVLCPlayer() { player_.reset(); }

void Transport::enableMediaControl(MediaState state) {
    IsPlaying = state == MediaState::Playing;
    IsStopped = state == MediaState::Stopped;
    IsPaused = state != MediaState::Playing;

    const bool active = state == MediaState::Playing || state == MediaState::Paused;
    for (const char* key : {"Stop", "FullScreen", "IncreaseSpeed", "DecreaseSpeed", "ResetSpeed"})
        view_.setMenuEnabled(key, active);

    const bool playing = state == MediaState::Playing;
    for (int button = kFirstPlayingButton; button <= kLastPlayingButton; ++button)
        view_.setButtonState(button, playing ? kNormal : kDisabled);
    view_.setButtonState(kPlayButton, state == MediaState::Stopped || state == MediaState::Paused ? kNormal : kDisabled);
    view_.setButtonState(kPauseButton, playing ? kNormal : kDisabled);
    view_.setButtonState(kStopButton, active ? kNormal : kDisabled);
    view_.repaintChrome();
}

void Transport::CMDPauseClick() {
    if (!IsPlaying && !IsPaused) return;
    IsPaused = !IsPaused;
    if (player_) player_->playlistTogglePause();
    enableMediaControl(IsPaused ? MediaState::Paused : MediaState::Playing);
}

void Transport::cmdStopClick() {
    if (!player_ || player_->playlistItemsCount() <= 0) return;
    player_->playlistStop();
    IsStopped = true;
    view_.setProgressWidth(0);
    view_.setTimeLabel(TimeLabel(0, 0));
    clock_.wait(kStopSettleMs);  // messages keep flowing meanwhile
    enableMediaControl(MediaState::Stopped);
}

void Transport::cmdMuteClick() {
    if (player_) player_->audioToggleMute();
    IsMuted = !IsMuted;
    view_.repaintChrome();
}

void Transport::cmdFulScreenClick() {
    if (IsPlaying && player_) player_->setVideoFullscreen(true);
}

void Transport::ToggleFullScreen() {
    if (IsPlaying && player_) player_->videoToggleFullscreen();
}

void Transport::VolumeSliderAt(int x) {
    const auto volume = VolumeAt(x, view_.volumeSliderInnerWidth());
    if (!volume) return;
    view_.setVolumeKnobLeft(x - 3);
    if (player_) player_->setAudioVolume(*volume);
}

}  // namespace korvel::core

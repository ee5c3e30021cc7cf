/*
 * Drives the engine control and keeps the play state, volume, mute and full screen beside it.
 * Pause, stop, mute and volume go to the control when one exists, then the flags here follow, and
 * a change in them is announced to the listeners. Showing a play state goes through
 * enableMediaControl, which counts the state, sets the flags and switches the buttons. A stop
 * waits half a second with messages flowing, so other methods here can run in the middle of it.
 */
#include "player/core/transport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvel::core {

namespace {
constexpr int kStopSettleMs = 500;
constexpr ChromeButton kPlayingButtons[] = {ChromeButton::Previous, ChromeButton::Rewind, ChromeButton::Next,
                                            ChromeButton::FastForward, ChromeButton::MediaInfo,
                                            ChromeButton::FullScreen};

ButtonState normalIf(bool on) { return on ? ButtonState::Normal : ButtonState::Disabled; }
}  // namespace

Transport::Transport(engine::EngineFactory& engines, WindowView& view, sys::Clock& clock, CommandStates& commands,
                     PlayerEvents& events, std::function<void()> resetProgress)
    : engines_(engines),
      view_(view),
      clock_(clock),
      commands_(commands),
      events_(events),
      resetProgress_(std::move(resetProgress)) {}

Transport::~Transport() = default;

void Transport::AddVLCPLayer(const EngineOptions& options) {
    // The first control comes before the settings have filled the options: no empty ones.
    std::vector<std::string> given;
    for (const std::string& option : options)
        if (!option.empty()) given.push_back(option);
    player_ = engines_.create(view_.videoWindow(), given);
    // Keeps the options as given, empty ones included, so they can differ from the list the engine
    // received; without a control they are cleared.
    controlOptions_ = player_ ? options : EngineOptions{};
    if (!player_) return;  // no engine: the window works, nothing plays
    player_->setVisible(true);
    player_->setAutoPlay(true);
    // A new control starts at the engine's defaults; the user's volume and mute carry over.
    player_->setAudioVolume(volume_);
    // The call flips the mute rather than setting it, so exactly one toggle brings a fresh control
    // in line with isMuted_.
    if (isMuted_) player_->audioToggleMute();
}

void Transport::RemoveVLCPlayer() {
    player_.reset();
    controlOptions_ = {};
}

void Transport::NewControl(const EngineOptions& options) {
    // The old control goes first: AddVLCPLayer alone would create the new one while the old one
    // still existed.
    RemoveVLCPlayer();
    AddVLCPLayer(options);
}

bool Transport::AddLocation(const std::string& location, const std::string& title, const EngineOptions& options) {
    if (!player_) return false;
    player_->playlistAdd(location, title, std::vector<std::string>(options.begin(), options.end()));
    return true;
}

bool Transport::PlayAdded() {
    if (!player_) return false;
    player_->playlistPlay();
    return true;
}

void Transport::Resume() {
    if (player_) player_->playlistPlay();
    enableMediaControl(MediaState::Playing);
}

bool Transport::HoldsMedia() const { return player_ && player_->playlistItemsCount() > 0; }

void Transport::setFlags(bool playing, bool paused, bool stopped) {
    // Compared before the assignments and announced after them, so a listener reads all three new
    // flags together.
    const bool changed = playing != isPlaying_ || paused != isPaused_ || stopped != isStopped_;
    isPlaying_ = playing;
    isPaused_ = paused;
    isStopped_ = stopped;
    if (changed) events_.announce(&PlayerListener::playbackStateChanged);
}

void Transport::enableMediaControl(MediaState state) {
    // Counted even when the flags stay the same, since cmdStopClick compares the count and not the
    // flags.
    ++statesShown_;
    // Stopped sets isPaused_ as well as isStopped_, so isPaused_ alone does not tell a pause from
    // a stop.
    setFlags(state == MediaState::Playing, state != MediaState::Playing, state == MediaState::Stopped);

    const bool active = state == MediaState::Playing || state == MediaState::Paused;
    for (const char* key : {"Stop", "FullScreen", "IncreaseSpeed", "DecreaseSpeed", "ResetSpeed"})
        commands_.setEnabled(key, active);

    const bool playing = state == MediaState::Playing;
    for (ChromeButton button : kPlayingButtons) commands_.setButton(button, normalIf(playing));
    commands_.setButton(ChromeButton::Play, normalIf(!playing));
    commands_.setButton(ChromeButton::Pause, normalIf(playing));
    commands_.setButton(ChromeButton::Stop, normalIf(active));
}

void Transport::CMDPauseClick() {
    if (!isPlaying_ && !isPaused_) return;
    // Decided from the flag before the engine toggles: while playing, pause is true and Paused is
    // shown; from a pause it is false and Playing is shown.
    const bool pause = !isPaused_;
    if (player_) player_->playlistTogglePause();
    enableMediaControl(pause ? MediaState::Paused : MediaState::Playing);
}

void Transport::cmdStopClick() {
    if (!HoldsMedia()) return;
    player_->playlistStop();
    // Marks the stop before the wait but keeps isPlaying_, so IsPlaying and IsStopped can both be
    // true until the wait is over.
    setFlags(isPlaying_, isPaused_, true);
    if (resetProgress_) resetProgress_();
    const unsigned long long shown = statesShown_;
    clock_.wait(kStopSettleMs);  // messages keep flowing meanwhile
    // A command handled during the wait (play, another entry) has the last word: showing
    // "stopped" now would leave a playing engine with a stopped player.
    if (statesShown_ != shown) return;
    enableMediaControl(MediaState::Stopped);
}

// Bypasses enableMediaControl: the buttons stay as they are and the count does not move, so a stop
// still waiting in cmdStopClick goes on to show Stopped.
void Transport::EntryEnded() { setFlags(false, isPaused_, isStopped_); }

void Transport::cmdMuteClick() { setMuted(!isMuted_); }

void Transport::setMuted(bool muted) {
    // A repeated request must end here, or the toggle below would flip the engine away from
    // isMuted_.
    if (muted == isMuted_) return;
    if (player_) player_->audioToggleMute();
    isMuted_ = muted;
    events_.announce(&PlayerListener::volumeChanged);
}

void Transport::setVolume(int volume) {
    volume = std::clamp(volume, 0, 100);
    // Sent to the engine even when the value is unchanged; only the announcement is skipped then.
    if (player_) player_->setAudioVolume(volume);
    if (volume == volume_) return;
    volume_ = volume;
    events_.announce(&PlayerListener::volumeChanged);
}

void Transport::VolumeSliderAt(int x, int innerWidth) {
    if (const auto volume = VolumeAt(x, innerWidth)) setVolume(*volume);
}

void Transport::cmdFulScreenClick() {
    if (isPlaying_) setFullScreen(true);
}

void Transport::ToggleFullScreen() {
    if (isPlaying_ || fullScreen_) setFullScreen(!fullScreen_);
}

void Transport::setFullScreen(bool on) {
    if (on == fullScreen_ || (on && !isPlaying_)) return;
    fullScreen_ = on;
    events_.announce(&PlayerListener::fullScreenChanged);
}

}  // namespace korvel::core

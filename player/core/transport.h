#pragma once
// The engine control's life and the transport: the play state flags, pause, stop, mute, volume
// and full screen. A fresh engine control serves every entry; the one volume, mute and full
// screen state belong to the player and carry over to every new control.

#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "player/core/command_states.h"
#include "player/core/engine_options.h"
#include "player/core/events.h"
#include "player/core/volume_slider.h"
#include "player/core/window_view.h"

#include <functional>
#include <memory>
#include <optional>

namespace korvel::core {

// The argument of enableMediaControl.
enum class MediaState { Playing = 0, Stopped = 1, Paused = 2 };

class Transport {
public:
    // resetProgress: puts the progress bar and time label back to zero when playback stops.
    Transport(engine::EngineFactory& engines, WindowView& view, sys::Clock& clock, CommandStates& commands,
              PlayerEvents& events, std::function<void()> resetProgress);
    ~Transport();

    void AddVLCPLayer(const EngineOptions& options);
    void RemoveVLCPlayer();
    // A fresh engine control in place of the current one.
    void NewControl(const EngineOptions& options);
    // Gives the control a location to play, titled; false when there is no control.
    bool AddLocation(const std::string& location, const std::string& title, const EngineOptions& options);
    // Plays what the control was given; false when there is no control.
    bool PlayAdded();
    // Plays on from a pause.
    void Resume();
    // The current engine control, or none.
    const engine::EngineControl* VLCPlayer() const { return player_.get(); }
    engine::EngineControl* VLCPlayer() { return player_.get(); }
    // The entries the engine control holds; 0 without one.
    int engineItemsCount() const { return player_ ? player_->playlistItemsCount() : 0; }
    // Whether the engine control was given an entry to play.
    bool HoldsMedia() const;
    // The options the current engine control was created with.
    const EngineOptions& controlOptions() const { return controlOptions_; }

    void enableMediaControl(MediaState state);
    void CMDPauseClick();
    void cmdStopClick();
    // The position timer saw the entry end: only IsPlaying is cleared.
    void EntryEnded();

    void cmdMuteClick();
    void setMuted(bool muted);
    // 0..100; values outside are clamped.
    void setVolume(int volume);
    // A press or drag at x on the volume slider whose inner width is innerWidth.
    void VolumeSliderAt(int x, int innerWidth);

    void cmdFulScreenClick();
    // A double click on the video switches full screen on and off while an entry plays.
    void ToggleFullScreen();
    // Leaving full screen is always allowed; entering only while an entry plays.
    void setFullScreen(bool on);

    bool IsPlaying() const { return isPlaying_; }
    bool IsPaused() const { return isPaused_; }
    bool IsStopped() const { return isStopped_; }
    bool IsMuted() const { return isMuted_; }
    int volume() const { return volume_; }
    bool fullScreen() const { return fullScreen_; }

private:
    void setFlags(bool playing, bool paused, bool stopped);

    engine::EngineFactory& engines_;
    WindowView& view_;
    sys::Clock& clock_;
    CommandStates& commands_;
    PlayerEvents& events_;
    std::function<void()> resetProgress_;
    std::unique_ptr<engine::EngineControl> player_;
    EngineOptions controlOptions_;
    bool isPlaying_ = false;
    bool isPaused_ = false;
    bool isStopped_ = false;
    // Counts the states shown, so that a stop can tell one was shown during its wait.
    unsigned long long statesShown_ = 0;
    bool isMuted_ = false;
    int volume_ = 100;  // the engine's own starting volume
    bool fullScreen_ = false;
};

}  // namespace korvel::core

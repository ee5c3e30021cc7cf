#pragma once
// The engine control's life and the transport: play state flags, pause, stop, mute, full screen
// and volume. A fresh engine control serves every entry.

#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "player/core/engine_options.h"
#include "player/core/main_view.h"

#include <memory>
#include <optional>

namespace korvel::core {

// The argument of enableMediaControl.
enum class MediaState { Playing = 0, Stopped = 1, Paused = 2 };

class Transport {
public:
    Transport(engine::EngineFactory& engines, MainView& view, sys::Clock& clock);
    ~Transport();

    void AddVLCPLayer(const EngineOptions& options);
    void RemoveVLCPlayer();
    // The current engine control, or none.
    engine::EngineControl* VLCPlayer() const { return player_.get(); }

    void enableMediaControl(MediaState state);
    void CMDPauseClick();
    // Stops the engine; progressReset puts the bar and time label back to zero.
    void cmdStopClick();
    void cmdMuteClick();
    void cmdFulScreenClick();
    // A double click on the video switches full screen on and off while an entry plays.
    void ToggleFullScreen();
    // A press or drag at x on the volume slider (its own pixels).
    void VolumeSliderAt(int x);

    bool IsPlaying = false;
    bool IsPaused = false;
    bool IsStopped = false;
    bool IsMuted = false;

private:
    engine::EngineFactory& engines_;
    MainView& view_;
    sys::Clock& clock_;
    std::unique_ptr<engine::EngineControl> player_;
};

// The volume for a press at x on a slider whose inner width is w; none outside 0..100.
std::optional<int> VolumeAt(int x, int innerWidth);

}  // namespace korvel::core

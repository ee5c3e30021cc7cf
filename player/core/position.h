#pragma once
// The position timer's work (progress, time label, end detection), seeking on the progress bar,
// fast forward and rewind while held, and the playing speed.

#include "platform/system/clock.h"
#include "player/core/main_view.h"
#include "player/core/transport.h"

#include <functional>

namespace korvel::core {

class Position {
public:
    // onEnded: the end-of-item step, run by a tick once an entry has ended.
    Position(Transport& transport, MainView& view, sys::Clock& clock, std::function<void()> onEnded);
    ~Position();

    // The 500 ms position timer runs from start-up to the end.
    void StartTimer();
    void Tick();
    void SetProgress(int percent);

    // Pointer at x on the bar: pressed or dragged with the left button, or another button.
    void ProgressLeftButton(int x);
    void ProgressOtherButton(int x);

    void cmdffMouseDown();
    void cmdffMouseUp();
    void RewindMouseDown();
    void RewindMouseUp();
    void RewindTick();

    void IncreaseSpeed();
    void DecreaseSpeed();
    void ResetSpeed();

    double PlayRate = 1.0;
    int RewindDirection = -1;

private:
    void applyRate();

    Transport& transport_;
    MainView& view_;
    sys::Clock& clock_;
    std::function<void()> onEnded_;
    sys::Clock::TimerId tmrMovie_ = 0;
    sys::Clock::TimerId tmrRewind_ = 0;
    int progressWidth_ = 0;
};

}  // namespace korvel::core

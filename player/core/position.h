#pragma once
// The position timer's work (progress, time label, end detection), seeking on the progress bar,
// fast forward and rewind while held, and the one playing rate.

#include "platform/system/clock.h"
#include "player/core/command_states.h"
#include "player/core/events.h"
#include "player/core/transport.h"

#include <functional>
#include <string>

namespace korvel::core {

class Position : private PlayerListener {
public:
    // onEnded: the end-of-item step, run by a tick once an entry has ended.
    Position(Transport& transport, sys::Clock& clock, CommandStates& commands, PlayerEvents& events,
             std::function<void()> onEnded);
    ~Position();

    // The 500 ms position timer, from start-up to the end; it rests while a tick would find
    // nothing to do (paused or stopped) and a change of the playback state wakes it.
    void StartTimer();
    void Tick();
    void SetProgress(int percent);
    // Stop: the bar and the time label back to zero.
    void ResetProgress();

    // Pointer at x on a bar barWidth pixels wide: pressed or dragged with the left button, or
    // another button.
    void ProgressLeftButton(int x, int barWidth);
    void ProgressOtherButton(int x, int barWidth);
    // Seeks to a time in the current entry (an outside caller's request); false when nothing
    // plays or the time is outside the entry.
    bool SeekToTime(double timeMs);

    void cmdffMouseDown();
    void cmdffMouseUp();
    void RewindMouseDown();
    void RewindMouseUp();
    void RewindTick();

    void IncreaseSpeed();
    void DecreaseSpeed();
    void ResetSpeed();
    // The time label shows text until the next tick of a playing entry.
    void ShowTimeLabel(const std::string& text) { setTimeLabel(text); }
    // A new entry starts at the normal rate.
    void StartEntry();

    double rate() const { return rate_; }
    double progress() const { return progress_; }  // of the bar, 0..1
    const std::string& timeLabel() const { return timeLabel_; }
    const std::string& rateLabel() const { return rateLabel_; }
    bool rateLabelVisible() const { return rateLabelVisible_; }
    // What the engine reports for the current entry, 0 when nothing plays.
    double timeMs() const;
    double lengthMs() const;

private:
    void playbackStateChanged() override { followPlaybackState(); }
    void followPlaybackState();
    void setRate(double rate);
    void applyRate();
    void setRateLabel(const std::string& text, bool visible);
    void setTimeLabel(const std::string& text);

    Transport& transport_;
    sys::Clock& clock_;
    CommandStates& commands_;
    PlayerEvents& events_;
    std::function<void()> onEnded_;
    bool timerStarted_ = false;
    sys::Clock::TimerId tmrMovie_ = 0;
    sys::Clock::TimerId tmrRewind_ = 0;
    double rate_ = 1.0;
    double progress_ = 0;
    std::string timeLabel_;
    std::string rateLabel_;
    bool rateLabelVisible_ = false;
    int RewindDirection = -1;
};

}  // namespace korvel::core

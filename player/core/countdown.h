#pragma once
// A count of seconds down to an action that cannot be taken back (restarting or powering off
// the computer): it can be cancelled until the end, or cut short. The seconds left follow the
// clock, not the number of ticks, so a late timer never stretches the wait.

#include "platform/system/clock.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korvel::core {

class Countdown {
public:
    // changed: the count began, moved to another second, or ended.
    Countdown(sys::Clock& clock, std::function<void()> changed);
    ~Countdown();
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    // Counts seconds down from now; at zero, or on now(), done runs once. A count already
    // running goes on as it was.
    void start(int seconds, std::function<void()> done);
    // Ends the count without running done.
    void cancel();
    // Ends the count and runs done at once.
    void now();

    bool running() const { return timer_ != 0; }
    // Whole seconds left, rounded up; 0 when not running.
    int secondsLeft() const { return secondsLeft_; }

private:
    void tick();
    void stop();

    sys::Clock& clock_;
    std::function<void()> changed_;
    std::function<void()> done_;
    sys::Clock::TimerId timer_ = 0;
    std::int64_t deadlineMs_ = 0;
    int secondsLeft_ = 0;
};

// The countdown box's text for the after-playing action (2 restart, 3 power off):
// "The computer will shut down in 30 seconds."
std::string CountdownText(int action, int seconds);

}  // namespace korvel::core

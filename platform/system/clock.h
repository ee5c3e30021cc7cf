#pragma once
// The clock port: timers, waits and "let pending messages be processed". The player's long
// operations wait through it so user commands and timer ticks still run meanwhile; tests drive
// a fake clock instead of sleeping.

#include <cstdint>
#include <functional>

namespace korvel::sys {

class Clock {
public:
    using TimerId = int;
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
    // A repeating timer on the user-interface thread; returns an id > 0.
    virtual TimerId startTimer(int periodMs, std::function<void()> onTick) = 0;
    virtual void stopTimer(TimerId id) = 0;
    // Lets pending window messages and timer ticks run once.
    virtual void processPendingEvents() = 0;
    // Waits ms milliseconds while pending messages keep being processed.
    virtual void wait(int ms) = 0;
    // Runs work from the event loop once the current message has been handled.
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace korvel::sys

#pragma once
// A clock that moves only when told: timers fire and waits pass as time is advanced.

#include "platform/system/clock.h"

#include <cstddef>
#include <deque>
#include <map>

namespace korvel::sys {

class FakeClock : public Clock {
public:
    std::int64_t nowMs() const override { return now_; }
    TimerId startTimer(int periodMs, std::function<void()> onTick) override;
    void stopTimer(TimerId id) override { timers_.erase(id); }
    // Runs the posted work, including work posted meanwhile.
    void processPendingEvents() override;
    void post(std::function<void()> work) override { posted_.push_back(std::move(work)); }
    // A wait advances the fake time, firing the timers that fall due meanwhile.
    void wait(int ms) override { advance(ms); }

    void advance(std::int64_t ms);
    bool isRunning(TimerId id) const { return timers_.count(id) != 0; }
    std::size_t runningTimers() const { return timers_.size(); }

    int pendingProcessed = 0;

private:
    struct Timer {
        int period;
        std::int64_t due;
        std::function<void()> onTick;
    };
    std::int64_t now_ = 0;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace korvel::sys

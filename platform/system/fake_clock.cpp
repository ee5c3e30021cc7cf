#include "platform/system/fake_clock.h"

#include <algorithm>

namespace korvel::sys {

Clock::TimerId FakeClock::startTimer(int periodMs, std::function<void()> onTick) {
    const TimerId id = nextId_++;
    const int period = std::max(periodMs, 1);
    timers_[id] = Timer{period, now_ + period, std::move(onTick)};
    return id;
}

void FakeClock::advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    for (;;) {
        // The earliest due timer fires first; a tick may start or stop timers.
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
            return a.second.due < b.second.due;
        });
        if (next == timers_.end() || next->second.due > end) break;
        now_ = next->second.due;
        next->second.due += next->second.period;
        auto tick = next->second.onTick;  // copy: the tick may stop its own timer
        tick();
    }
    now_ = std::max(now_, end);  // a wait inside a tick may have gone further
}

void FakeClock::processPendingEvents() {
    ++pendingProcessed;
    while (!posted_.empty()) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        work();
    }
}

}  // namespace korvel::sys

/*
 * Keeps one entry per (window, id) and passes the driver's ticks on to tick_. Setting, killing and
 * changing drivers all go through start and stop, which alone call the driver. The serial in each
 * entry ties a tick to the timer that asked for it.
 */
#include "platform/winsys/timer_table.h"

#include <algorithm>
#include <climits>

namespace korvel::winsys::detail {

TimerTable::TimerTable(Tick tick) : tick_(std::move(tick)) {}

TimerTable::~TimerTable() {
    for (auto& [key, t] : timers_) stop(t);
}

bool TimerTable::set(HWND hwnd, std::uintptr_t id, unsigned periodMs) {
    Key key{hwnd, id};
    auto it = timers_.find(key);
    if (it != timers_.end()) stop(it->second);
    Timer& t = timers_[key];
    // The upper bound keeps the cast to int in start from overflowing; a period of 0 becomes 10.
    t.periodMs = std::clamp(periodMs, kMinPeriodMs, unsigned(INT_MAX));
    t.serial = nextSerial_++;
    // On refusal a replaced timer is already stopped, so its entry goes too.
    if (!start(key, t)) {
        timers_.erase(key);
        return false;
    }
    return true;
}

bool TimerTable::kill(HWND hwnd, std::uintptr_t id) {
    auto it = timers_.find({hwnd, id});
    if (it == timers_.end()) return false;
    stop(it->second);
    timers_.erase(it);
    return true;
}

void TimerTable::killAll(HWND hwnd) {
    // Id 0 sorts first among a window's keys.
    for (auto it = timers_.lower_bound({hwnd, 0}); it != timers_.end() && it->first.first == hwnd;) {
        stop(it->second);
        it = timers_.erase(it);
    }
}

void TimerTable::setDriver(TimerDriver* driver) {
    // Must come before driver_ changes, as the ids belong to the old driver.
    for (auto& [key, t] : timers_) stop(t);
    driver_ = driver;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (start(it->first, it->second))
            ++it;
        else
            it = timers_.erase(it);
    }
}

bool TimerTable::start(const Key& key, Timer& t) {
    if (!driver_) return true;
    auto serial = t.serial;
    t.driverId = driver_->start(int(t.periodMs), [this, key, serial] {
        // The procedure may kill or replace this very timer; look it up afresh each tick.
        auto it = timers_.find(key);
        if (it != timers_.end() && it->second.serial == serial) tick_(key.first, key.second);
    });
    return t.driverId > 0;
}

void TimerTable::stop(Timer& t) {
    if (driver_ && t.driverId > 0) driver_->stop(t.driverId);
    t.driverId = 0;
}

}  // namespace korvel::winsys::detail

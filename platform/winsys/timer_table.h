#pragma once
// The timers of this process's windows, keyed by (window, id), run by the injected driver.

#include <functional>
#include <map>
#include <utility>

#include "platform/winsys/winsys.h"

namespace korvel::winsys::detail {

class TimerTable {
public:
    using Tick = std::function<void(HWND, std::uintptr_t)>;
    static constexpr unsigned kMinPeriodMs = 10;  // USER_TIMER_MINIMUM

    explicit TimerTable(Tick tick);
    ~TimerTable();  // stops every timer on the driver
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    // Starts or replaces the timer (hwnd, id). Without a driver the timer waits and starts when
    // one is set. False when the driver refuses it.
    bool set(HWND hwnd, std::uintptr_t id, unsigned periodMs);
    bool kill(HWND hwnd, std::uintptr_t id);
    void killAll(HWND hwnd);
    // Moves every timer to the new driver (nullptr: they wait).
    void setDriver(TimerDriver* driver);

private:
    using Key = std::pair<HWND, std::uintptr_t>;
    struct Timer {
        unsigned periodMs;
        int driverId = 0;
        std::uint64_t serial = 0;  // tells a late tick of a replaced timer from a current one
    };
    bool start(const Key& key, Timer& t);
    void stop(Timer& t);

    Tick tick_;
    TimerDriver* driver_ = nullptr;
    std::map<Key, Timer> timers_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace korvel::winsys::detail

#pragma once
// winsys timers on QTimer: each winsys timer is one repeating QTimer of the calling thread.

#include <QObject>
#include <unordered_map>

#include "platform/winsys/winsys.h"

class QTimer;

namespace korvel::winsys {

class QtTimerDriver final : public TimerDriver {
public:
    QtTimerDriver() = default;
    ~QtTimerDriver() override = default;  // the anchor takes its timers with it
    QtTimerDriver(const QtTimerDriver&) = delete;
    QtTimerDriver& operator=(const QtTimerDriver&) = delete;

    int start(int periodMs, std::function<void()> onTick) override;
    void stop(int driverId) override;

private:
    QObject anchor_;  // parent of every timer
    std::unordered_map<int, QTimer*> timers_;
    int nextId_ = 1;
};

}  // namespace korvel::winsys

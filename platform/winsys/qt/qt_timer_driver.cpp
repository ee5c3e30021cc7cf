/*
 * Keeps one repeating QTimer per driver id, so stop can find and end a timer by id and ignores an
 * id it doesn't hold.
 */
#include "platform/winsys/qt/qt_timer_driver.h"

#include <QTimer>

namespace korvel::winsys {

int QtTimerDriver::start(int periodMs, std::function<void()> onTick) {
    // Ids count up from 1, leaving 0 free to mean failure.
    if (periodMs < 0 || !onTick) return 0;
    auto* timer = new QTimer(&anchor_);
    timer->setInterval(periodMs);
    QObject::connect(timer, &QTimer::timeout, timer, [tick = std::move(onTick)] { tick(); });
    timer->start();
    int id = nextId_++;
    timers_[id] = timer;
    return id;
}

void QtTimerDriver::stop(int driverId) {
    auto it = timers_.find(driverId);
    if (it == timers_.end()) return;
    QTimer* timer = it->second;
    timers_.erase(it);
    timer->stop();
    timer->disconnect();
    // Later: stop() may run inside this timer's own timeout slot.
    timer->deleteLater();
}

}  // namespace korvel::winsys

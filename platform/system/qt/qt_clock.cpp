/*
 * Puts timers, posted work and waiting on Qt's event loop, so ticks and posted work run only while
 * events are processed. Callbacks can therefore run inside processPendingEvents and wait.
 */
#include "platform/system/qt/qt_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace korvel::sys {

QtClock::QtClock() { elapsed_.start(); }

QtClock::~QtClock() {
    for (auto& [id, timer] : timers_) delete timer;
}

Clock::TimerId QtClock::startTimer(int periodMs, std::function<void()> onTick) {
    auto* timer = new QTimer;
    timer->setInterval(periodMs);
    // The timer is also the context object, so deleting it drops the connection and the callback.
    QObject::connect(timer, &QTimer::timeout, timer, std::move(onTick));
    timer->start();
    const TimerId id = nextId_++;
    timers_[id] = timer;
    return id;
}

void QtClock::stopTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();  // the tick that stops its own timer is still running
    // Once erased, the timer is left to deleteLater alone; the destructor deletes only what is
    // still in the map.
    timers_.erase(it);
}

void QtClock::processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtClock::post(std::function<void()> work) {
    // Queued, so work never runs inside post itself, even on the application's own thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void QtClock::wait(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

}  // namespace korvel::sys

/*
 * Implements the Clock interface with one QTimer per running timer, kept under the id handed to
 * the caller.
 */
#pragma once
// The clock on Qt's event loop.

#include "platform/system/clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <map>

class QTimer;

namespace korvel::sys {

class QtClock : public Clock {
public:
    QtClock();
    ~QtClock() override;
    // Milliseconds since this object was built, not a time of day.
    std::int64_t nowMs() const override { return elapsed_.elapsed(); }
    TimerId startTimer(int periodMs, std::function<void()> onTick) override;
    void stopTimer(TimerId id) override;
    void processPendingEvents() override;
    void wait(int ms) override;
    void post(std::function<void()> work) override;

private:
    QElapsedTimer elapsed_;
    // Counts up only, so a stopped timer's id is not given to a later one.
    TimerId nextId_ = 1;
    std::map<TimerId, QTimer*> timers_;
};

}  // namespace korvel::sys

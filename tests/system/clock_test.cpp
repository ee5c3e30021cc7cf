// The clock port: the fake that unit tests drive, and the Qt clock the player runs on.

#include "platform/system/fake_clock.h"
#include "platform/system/qt/qt_clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace korvel::sys {
namespace {

TEST(FakeClock, TimersFireInDueOrderAsTimeAdvances) {
    FakeClock clock;
    std::string ticks;
    const auto fast = clock.startTimer(10, [&] { ticks += 'f'; });
    Clock::TimerId slow = 0;
    slow = clock.startTimer(25, [&] {
        ticks += 'S';
        clock.stopTimer(slow);  // a tick may stop its own timer
    });
    clock.advance(9);
    EXPECT_EQ(ticks, "");
    clock.wait(41);  // to 50: fast at 10, 20, 30, 40, 50; slow once at 25
    EXPECT_EQ(ticks, "ffSfff");
    EXPECT_EQ(clock.nowMs(), 50);
    EXPECT_FALSE(clock.isRunning(slow));
    clock.stopTimer(fast);
    clock.advance(100);
    EXPECT_EQ(ticks, "ffSfff");
}

TEST(QtClock, WaitKeepsTheEventLoopRunning) {
    int argc = 1;
    char name[] = "clock_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QtClock clock;

    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    int ticks = 0;
    Clock::TimerId id = clock.startTimer(5, [&] {
        if (++ticks == 3) clock.stopTimer(id);
    });
    const auto before = clock.nowMs();
    while (ticks < 3 && clock.nowMs() - before < 5000) clock.wait(20);
    EXPECT_TRUE(posted);
    EXPECT_EQ(ticks, 3);
    clock.wait(30);
    EXPECT_EQ(ticks, 3);  // stopped from its own tick
}

}  // namespace
}  // namespace korvel::sys

// The countdown before the computer is restarted or powered off, on a fake clock, and the
// after-playing action going through it with a power port that only counts.

#include "menu_fixture.h"
#include "player/core/countdown.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Runs the countdown on a fake clock, first alone and then through the player. The plain tests
// start a count, advance the clock and compare the seconds left with how often the change and end
// callbacks ran. The player tests bring a one-entry list to its end, which starts the count, then
// let it run out or execute a command that ends it. The power port's counters show whether a
// restart or power-off was asked for.
struct CountdownTest : ::testing::Test {
    sys::FakeClock clock;
    int changes = 0, done = 0;
    // Must stay below the clock and the counter: members are built in declaration order and
    // destroyed in reverse, so both outlive the countdown that uses them.
    core::Countdown countdown{clock, [this] { ++changes; }};
    void start(int seconds = 30) { countdown.start(seconds, [this] { ++done; }); }
};

TEST_F(CountdownTest, CountsWholeSecondsDownAndEndsOnceAtZero) {
    start();
    EXPECT_TRUE(countdown.running());
    EXPECT_EQ(countdown.secondsLeft(), 30);
    clock.advance(200);
    EXPECT_EQ(countdown.secondsLeft(), 30);  // 29.8 s left shows as 30
    clock.advance(800);
    EXPECT_EQ(countdown.secondsLeft(), 29);
    // 200 + 800 + 28'999 = 29'999 ms, so one millisecond is left; rounding up still shows 1, and
    // the end must not have come yet.
    clock.advance(28'999);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(countdown.secondsLeft(), 1);
    clock.advance(200);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(countdown.running());
    clock.advance(60'000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(changes, 31);  // the start, 29 seconds, the end
    EXPECT_EQ(clock.runningTimers(), 0u);
}

TEST_F(CountdownTest, CancelNeverEndsAndNowEndsAtOnceOnlyOnce) {
    start();
    clock.advance(5000);
    countdown.cancel();
    EXPECT_FALSE(countdown.running());
    clock.advance(60'000);
    EXPECT_EQ(done, 0);

    start();
    countdown.now();
    // By now the count is over, so this second call must not run the end callback again.
    countdown.now();
    clock.advance(60'000);
    EXPECT_EQ(done, 1);
}

TEST_F(CountdownTest, ALateClockEndsItOnceAndASecondStartKeepsTheFirstCount) {
    start();
    clock.advance(10'000);
    start(30);  // the list ended again meanwhile: the count goes on as it was
    EXPECT_EQ(countdown.secondsLeft(), 20);
    clock.advance(120'000);  // a machine that slept through it
    EXPECT_EQ(done, 1);
}

TEST(CountdownText, SaysWhatHappensAndWhen) {
    EXPECT_EQ(core::CountdownText(3, 30), "The computer will shut down in 30 seconds.");
    EXPECT_EQ(core::CountdownText(2, 1), "The computer will restart in 1 second.");
}

class AfterPlayCountdownTest : public MenuPlayerTest {
protected:
    // With normal order and no repeat, the end of the only entry is also the end of the list,
    // which is what triggers the chosen action.
    core::Player& playToTheEnd(const char* action) {
        core::Player& player = start();
        player.Execute("PMNormal");
        player.Execute("RMNoRepeat");
        player.Execute(action);
        player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
        endEntry();
        return player;
    }
};

TEST_F(AfterPlayCountdownTest, TheComputerGoesDownOnlyAfterTheCountOrNow) {
    struct Case {
        const char* action;
        const char* exit;  // the command that ends the count; "" lets it run out
        int reboots, powerOffs;
    };
    for (const Case& c : {Case{"ShutdownTheComputer", "", 0, 1}, Case{"RestartTheComputer", "", 1, 0},
                          Case{"ShutdownTheComputer", "countdownNow", 0, 1}, Case{"RestartTheComputer", "countdownNow", 1, 0},
                          Case{"ShutdownTheComputer", "cancelCountdown", 0, 0}, Case{"ShutdownTheComputer", "Donothing", 0, 0},
                          Case{"RestartTheComputer", "ExitKorvel", 0, 0}}) {
        // The cases share one fixture, so counts left from the previous case would spoil the sums
        // below.
        power = {};
        core::Player& player = playToTheEnd(c.action);
        const std::string label = std::string(c.action) + " " + c.exit;
        EXPECT_TRUE(player.countdownRunning()) << label;
        EXPECT_EQ(player.countdownSeconds(), 30) << label;
        clock.advance(29'000);
        EXPECT_EQ(power.reboots + power.powerOffs, 0) << label;
        if (*c.exit) player.Execute(c.exit);
        // Lets the last second run out where no command came, and also proves that a cancelled
        // count stays dead and that "countdownNow" acts once, not again at the old deadline.
        clock.advance(60'000);
        EXPECT_EQ(power.reboots, c.reboots) << label;
        EXPECT_EQ(power.powerOffs, c.powerOffs) << label;
        EXPECT_FALSE(player.countdownRunning()) << label;
    }
}

TEST_F(AfterPlayCountdownTest, CancelLeavesTheChoiceAndTheNextEndCountsAgain) {
    struct Listener : core::PlayerListener {
        int changes = 0;
        void countdownChanged() override { ++changes; }
    } listener;
    core::Player& player = playToTheEnd("ShutdownTheComputer");
    // Subscribed after the count began, so its start is not among the changes counted below.
    player.events().subscribe(listener);
    clock.advance(3000);
    player.Execute("cancelCountdown");
    EXPECT_FALSE(player.countdownRunning());
    EXPECT_EQ(player.afterPlaying().AfterPlayAction(), 3);
    EXPECT_TRUE(player.State("ShutdownTheComputer").checked);
    EXPECT_EQ(listener.changes, 4);  // three seconds down, then the end

    player.LoadThumb("b.mkv", "/m/b.mkv", false, true);
    endEntry();
    EXPECT_TRUE(player.countdownRunning());
    clock.advance(30'000);
    EXPECT_EQ(power.powerOffs, 1);
    // The listener is local to this test while the player belongs to the fixture, so it has to be
    // unsubscribed before it goes out of scope.
    player.events().unsubscribe(listener);
}

}  // namespace
}  // namespace korvel::test

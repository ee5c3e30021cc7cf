// The position timer with a scripted engine and a fake clock: progress, time label, end
// detection, seeking, fast forward, rewind and speed.

#include "fakes.h"
#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/position.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

using engine::EngineState;

class PositionTest : public ::testing::Test {
protected:
    void play(double lengthMs) {
        transport.AddVLCPLayer({});
        transport.VLCPlayer()->playlistAdd("/m/a.mkv", "", {});
        transport.VLCPlayer()->playlistPlay();
        transport.enableMediaControl(MediaState::Playing);
        engines.script.lengthMs = lengthMs;
    }
    engine::FakeEngine engines;
    test::FakeView view;
    sys::FakeClock clock;
    Transport transport{engines, view, clock};
    int ended = 0;
    Position position{transport, view, clock, [this] { ++ended; }};
};

TEST_F(PositionTest, TicksShowProgressAndEndTheEntry) {
    position.StartTimer();
    clock.advance(500);  // no engine control yet: nothing happens
    EXPECT_EQ(ended, 0);

    play(10000);
    engines.script.state = EngineState::Opening;
    clock.advance(500);
    EXPECT_EQ(view.rateLabel, "Loading...");
    EXPECT_TRUE(view.rateVisible);

    engines.script.state = EngineState::Playing;
    engines.script.timeMs = 2500;
    clock.advance(500);
    EXPECT_FALSE(view.rateVisible);
    EXPECT_EQ(view.progressWidth, 50);  // 25 % of 200 pixels
    EXPECT_EQ(view.timeLabel, "00:00:02 / 00:00:10");  // 2.5 to the even 2
    EXPECT_EQ(ended, 0);

    engines.script.timeMs = 9500;  // rounds to the length
    clock.advance(500);
    EXPECT_FALSE(transport.IsPlaying);
    EXPECT_EQ(ended, 1);
}

TEST_F(PositionTest, EngineEndOrErrorEndsTheEntryEvenWhenTimeStopsShort) {
    for (EngineState state : {EngineState::Ended, EngineState::Error}) {
        ended = 0;
        play(30000);
        engines.script.timeMs = 27000;  // time stopped short
        engines.script.state = state;
        position.Tick();
        EXPECT_EQ(ended, 1) << static_cast<int>(state);
    }
}

TEST_F(PositionTest, UnknownLengthNeverEndsAndPausedOrStoppedNeverAdvance) {
    play(0);
    engines.script.timeMs = 5000;
    engines.script.state = EngineState::Playing;
    position.Tick();
    EXPECT_TRUE(transport.IsPlaying);

    transport.enableMediaControl(MediaState::Paused);
    position.Tick();
    transport.enableMediaControl(MediaState::Stopped);
    position.Tick();
    EXPECT_EQ(ended, 0);
}

TEST_F(PositionTest, SeekingOnTheBar) {
    play(10000);
    position.ProgressLeftButton(50);
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    EXPECT_EQ(view.progressWidth, 50);
    position.ProgressLeftButton(199);  // a pixel from the end: ignored
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    position.ProgressOtherButton(120);  // another button seeks to where the bar stands
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "position 0.250000"), 2);

    transport.enableMediaControl(MediaState::Paused);
    position.ProgressLeftButton(10);
    EXPECT_EQ(engines.log.back(), "position 0.250000");
}

TEST_F(PositionTest, FastForwardAndRewindWhileHeld) {
    play(10000);
    position.IncreaseSpeed();
    position.cmdffMouseDown();
    EXPECT_EQ(engines.log.back(), "rate 10.000000");
    position.cmdffMouseUp();
    EXPECT_EQ(engines.log.back(), "rate 1.000000");  // back to 1 whatever the speed was

    engines.script.timeMs = 5000;
    position.RewindMouseDown();
    clock.advance(1000);  // 100 ticks of a thousandth
    position.RewindMouseUp();
    EXPECT_NEAR(engines.script.timeMs, 4000, 1);
    clock.advance(1000);
    EXPECT_NEAR(engines.script.timeMs, 4000, 1);
}

TEST_F(PositionTest, SpeedCommands) {
    play(10000);
    position.IncreaseSpeed();
    EXPECT_EQ(view.rateLabel, "Playing rate:2x");
    for (int i = 0; i < 5; ++i) position.IncreaseSpeed();
    EXPECT_EQ(position.PlayRate, 16);
    EXPECT_FALSE(view.menuEnabled["IncreaseSpeed"]);
    position.ResetSpeed();
    EXPECT_EQ(engines.log.back(), "rate 1.000000");
    for (int i = 0; i < 4; ++i) position.DecreaseSpeed();
    EXPECT_EQ(position.PlayRate, 0.125);
    EXPECT_FALSE(view.menuEnabled["DecreaseSpeed"]);

    // While paused the speed changes but the engine hears nothing.
    transport.enableMediaControl(MediaState::Paused);
    const auto heard = engines.log.size();
    position.IncreaseSpeed();
    EXPECT_EQ(position.PlayRate, 0.25);
    EXPECT_EQ(engines.log.size(), heard);
}

}  // namespace
}  // namespace korvel::core

// The position timer with a scripted engine and a fake clock: progress, time label, end
// detection, seeking, fast forward, rewind and speed.

#include "fakes.h"
#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/position.h"

#include <gtest/gtest.h>

#include <cmath>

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
    PositionTest() { events.subscribe(log); }
    int barPixels() const { return static_cast<int>(position.progress() * kBar); }

    static constexpr int kBar = 200;
    engine::FakeEngine engines;
    test::FakeView view;
    sys::FakeClock clock;
    PlayerEvents events;
    test::EventLog log;
    CommandStates commands{events};
    Transport transport{engines, view, clock, commands, events, [this] { position.ResetProgress(); }};
    int ended = 0;
    Position position{transport, clock, commands, events, [this] { ++ended; }};
};

TEST_F(PositionTest, TicksShowProgressAndEndTheEntry) {
    position.StartTimer();
    clock.advance(500);  // no engine control yet: nothing happens
    EXPECT_EQ(ended, 0);

    play(10000);
    engines.script.state = EngineState::Opening;
    clock.advance(500);
    EXPECT_EQ(position.rateLabel(), "Loading...");
    EXPECT_TRUE(position.rateLabelVisible());

    engines.script.state = EngineState::Playing;
    engines.script.timeMs = 2500;
    clock.advance(500);
    EXPECT_FALSE(position.rateLabelVisible());
    EXPECT_EQ(barPixels(), 50);  // 25 % of 200 pixels
    EXPECT_EQ(position.timeLabel(), "00:00:02 / 00:00:10");  // 2.5 to the even 2
    EXPECT_EQ(ended, 0);

    engines.script.timeMs = 9500;  // rounds to the length
    clock.advance(500);
    EXPECT_FALSE(transport.IsPlaying());
    EXPECT_EQ(ended, 1);

    // an idle player announces nothing, tick after tick
    transport.cmdStopClick();
    EXPECT_EQ(position.timeLabel(), "00:00:00 / 00:00:00");
    log.seen.clear();
    clock.advance(5000);
    EXPECT_TRUE(log.seen.empty());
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
    EXPECT_TRUE(transport.IsPlaying());

    transport.enableMediaControl(MediaState::Paused);
    position.Tick();
    transport.enableMediaControl(MediaState::Stopped);
    position.Tick();
    EXPECT_EQ(ended, 0);
}

TEST_F(PositionTest, TimerRunsOnlyWhileATickHasWork) {
    // Stopped with nothing loaded, as after start-up: no tick would change anything.
    transport.enableMediaControl(MediaState::Stopped);
    position.StartTimer();
    EXPECT_EQ(clock.runningTimers(), 0u);

    play(10000);
    EXPECT_EQ(clock.runningTimers(), 1u) << "an entry plays";
    transport.enableMediaControl(MediaState::Paused);
    EXPECT_EQ(clock.runningTimers(), 0u) << "paused";
    transport.enableMediaControl(MediaState::Playing);
    EXPECT_EQ(clock.runningTimers(), 1u) << "resumed";

    // Ended: the end-of-item step runs on every tick until it has moved on.
    engines.script.state = EngineState::Playing;
    engines.script.timeMs = 10000;
    clock.advance(1000);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(clock.runningTimers(), 1u);

    transport.cmdStopClick();
    EXPECT_EQ(clock.runningTimers(), 0u) << "the list has ended";
    clock.advance(5000);
    EXPECT_EQ(ended, 2);
}

TEST_F(PositionTest, SeekingOnTheBar) {
    play(10000);
    position.ProgressLeftButton(50, kBar);
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    EXPECT_EQ(barPixels(), 50);
    position.ProgressLeftButton(199, kBar);  // a pixel from the end: ignored
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    position.ProgressOtherButton(120, kBar);  // another button seeks to where the bar stands
    EXPECT_EQ(engines.log.back(), "position 0.250000");
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "position 0.250000"), 2);
    EXPECT_EQ(log.count("jumped 2500"), 2);

    // a seek by time: inside the entry only
    EXPECT_TRUE(position.SeekToTime(5000));
    EXPECT_EQ(engines.log.back(), "position 0.500000");
    for (double bad : {-1.0, 10001.0, std::nan("")}) EXPECT_FALSE(position.SeekToTime(bad)) << bad;

    transport.enableMediaControl(MediaState::Paused);
    position.ProgressLeftButton(10, kBar);
    EXPECT_FALSE(position.SeekToTime(1000));
    EXPECT_EQ(engines.log.back(), "position 0.500000");
}

TEST_F(PositionTest, FastForwardAndRewindWhileHeld) {
    play(10000);
    position.IncreaseSpeed();
    position.cmdffMouseDown();
    EXPECT_EQ(engines.log.back(), "rate 10.000000");
    EXPECT_EQ(position.rate(), 10);
    position.cmdffMouseUp();
    EXPECT_EQ(engines.log.back(), "rate 1.000000");  // back to 1 whatever the speed was
    EXPECT_EQ(position.rate(), 1);  // and the rate told is the engine's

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
    EXPECT_EQ(position.rateLabel(), "Playing rate:2x");
    for (int i = 0; i < 5; ++i) position.IncreaseSpeed();
    EXPECT_EQ(position.rate(), 16);
    EXPECT_FALSE(commands.state("IncreaseSpeed").enabled);
    position.ResetSpeed();
    EXPECT_EQ(engines.log.back(), "rate 1.000000");
    for (int i = 0; i < 4; ++i) position.DecreaseSpeed();
    EXPECT_EQ(position.rate(), 0.125);
    EXPECT_FALSE(commands.state("DecreaseSpeed").enabled);

    // While paused the engine would not hear a new speed, so the rate stays what it plays at.
    transport.enableMediaControl(MediaState::Paused);
    const auto heard = engines.log.size();
    position.IncreaseSpeed();
    EXPECT_EQ(position.rate(), 0.125);
    EXPECT_EQ(engines.log.size(), heard);
}

}  // namespace
}  // namespace korvel::core

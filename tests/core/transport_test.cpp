// The transport with a scripted engine: state flags, command and button states, pause, stop,
// the one volume, mute and full screen state, and the volume slider.

#include "fakes.h"
#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/transport.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

class TransportTest : public ::testing::Test {
protected:
    TransportTest() { events.subscribe(log); }
    void startPlaying() {
        transport.AddVLCPLayer({});
        transport.VLCPlayer()->playlistAdd("/m/a.mkv", "", {});
        transport.enableMediaControl(MediaState::Playing);
    }
    int button(ChromeButton b) const { return static_cast<int>(commands.button(b)); }

    engine::FakeEngine engines;
    test::FakeView view;
    sys::FakeClock clock;
    PlayerEvents events;
    test::EventLog log;
    CommandStates commands{events};
    int progressResets = 0;
    Transport transport{engines, view, clock, commands, events, [this] { ++progressResets; }};
};

TEST_F(TransportTest, MediaControlStatesTable) {
    struct Case {
        MediaState state;
        bool playing, paused, stopped, menus;
        int play, pause, stop, others;
    };
    const Case cases[] = {
        {MediaState::Playing, true, false, false, true, 3, 0, 0, 0},
        {MediaState::Stopped, false, true, true, false, 0, 3, 3, 3},
        {MediaState::Paused, false, true, false, true, 0, 3, 0, 3},
    };
    for (const auto& c : cases) {
        transport.enableMediaControl(c.state);
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(transport.IsPlaying(), c.playing);
        EXPECT_EQ(transport.IsPaused(), c.paused);
        EXPECT_EQ(transport.IsStopped(), c.stopped);
        for (const char* key : {"Stop", "FullScreen", "IncreaseSpeed", "DecreaseSpeed", "ResetSpeed"})
            EXPECT_EQ(commands.state(key).enabled, c.menus) << key;
        EXPECT_EQ(button(ChromeButton::Play), c.play);
        EXPECT_EQ(button(ChromeButton::Pause), c.pause);
        EXPECT_EQ(button(ChromeButton::Stop), c.stop);
        for (int b = 11; b <= 16; ++b) EXPECT_EQ(button(static_cast<ChromeButton>(b)), c.others) << b;
    }
    // Each change of state is told once; the same state again tells nothing.
    EXPECT_EQ(log.count("state"), 3);
    transport.enableMediaControl(MediaState::Paused);
    EXPECT_EQ(log.count("state"), 3);
}

TEST_F(TransportTest, EveryControlIsANewEngineWithTheOptionsAndTheVideoFrame) {
    transport.AddVLCPLayer({"overlay", "snapshot-prefix=IMG_"});
    EXPECT_EQ(engines.created, 1);
    EXPECT_EQ(engines.log.front(), "create 77");
    EXPECT_EQ(engines.createdWithOptions[1], "snapshot-prefix=IMG_");
    transport.RemoveVLCPlayer();
    EXPECT_EQ(transport.VLCPlayer(), nullptr);

    engines.refuseCreate = true;  // a missing plugin: nothing plays, nothing breaks
    transport.AddVLCPLayer({});
    EXPECT_EQ(transport.VLCPlayer(), nullptr);
    transport.cmdStopClick();
    transport.cmdMuteClick();
    transport.VolumeSliderAt(50, 110);
    EXPECT_TRUE(transport.IsMuted());
    EXPECT_EQ(transport.volume(), 47);
}

TEST_F(TransportTest, VolumeAndMuteCarryOverToEveryNewControl) {
    startPlaying();
    transport.setVolume(30);
    transport.cmdMuteClick();
    engines.log.clear();
    transport.RemoveVLCPlayer();
    transport.AddVLCPLayer({});
    EXPECT_EQ(engines.log, (std::vector<std::string>{"create 77", "visible on", "autoplay on", "volume 30",
                                                     "toggleMute"}));
    transport.cmdMuteClick();
    EXPECT_FALSE(transport.IsMuted());
    EXPECT_EQ(engines.log.back(), "toggleMute");
    EXPECT_EQ(log.count("volume"), 3);

    // out of range is clamped, and the same value again tells nothing
    transport.setVolume(250);
    transport.setVolume(100);
    EXPECT_EQ(transport.volume(), 100);
    EXPECT_EQ(log.count("volume"), 4);
}

TEST_F(TransportTest, PauseTogglesAndFromStoppedPlays) {
    startPlaying();
    transport.CMDPauseClick();
    EXPECT_TRUE(transport.IsPaused());
    EXPECT_EQ(button(ChromeButton::Play), 0);  // play enabled, pause disabled
    EXPECT_EQ(button(ChromeButton::Pause), 3);
    transport.CMDPauseClick();
    EXPECT_TRUE(transport.IsPlaying());

    transport.enableMediaControl(MediaState::Stopped);
    transport.CMDPauseClick();  // from stopped: the toggle is sent and the state is playing
    EXPECT_TRUE(transport.IsPlaying());
    EXPECT_FALSE(transport.IsPaused());
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "togglePause"), 3);
}

TEST_F(TransportTest, StopWaitsWhileMessagesFlowThenShowsStopped) {
    startPlaying();
    transport.cmdStopClick();
    EXPECT_EQ(clock.nowMs(), 500);
    EXPECT_TRUE(transport.IsStopped());
    EXPECT_EQ(progressResets, 1);
    EXPECT_EQ(button(ChromeButton::Play), 0);

    transport.RemoveVLCPlayer();
    transport.AddVLCPLayer({});  // an empty engine playlist: stop does nothing
    transport.cmdStopClick();
    EXPECT_EQ(clock.nowMs(), 500);
}

TEST_F(TransportTest, PlayDuringTheStopsWaitIsNotUndoneByTheStop) {
    startPlaying();
    // Work handled while the stop waits; on the fake clock, a timer that falls due meanwhile.
    sys::Clock::TimerId play = 0;
    play = clock.startTimer(100, [&] {
        clock.stopTimer(play);
        startPlaying();
    });
    transport.cmdStopClick();
    EXPECT_EQ(clock.nowMs(), 500);
    EXPECT_TRUE(transport.IsPlaying());
    EXPECT_FALSE(transport.IsStopped());
    EXPECT_EQ(button(ChromeButton::Pause), 0);
}

TEST_F(TransportTest, FullScreenIsOneStateOfThePlayer) {
    startPlaying();
    transport.CMDPauseClick();
    transport.cmdFulScreenClick();  // ignored while paused
    EXPECT_FALSE(transport.fullScreen());
    transport.CMDPauseClick();
    transport.cmdFulScreenClick();
    EXPECT_TRUE(transport.fullScreen());

    // a new control for the next entry keeps it; a double click leaves it, another enters it
    transport.RemoveVLCPlayer();
    transport.AddVLCPLayer({});
    EXPECT_TRUE(transport.fullScreen());
    transport.ToggleFullScreen();
    EXPECT_FALSE(transport.fullScreen());
    transport.ToggleFullScreen();
    EXPECT_TRUE(transport.fullScreen());
    // leaving is allowed in any state; entering only while playing
    transport.enableMediaControl(MediaState::Stopped);
    transport.setFullScreen(false);
    transport.setFullScreen(true);
    EXPECT_FALSE(transport.fullScreen());
    EXPECT_EQ(log.count("fullscreen"), 4);
}

TEST_F(TransportTest, VolumeSlider) {
    startPlaying();
    transport.VolumeSliderAt(3, 110);  // 100 pixels of travel
    EXPECT_EQ(engines.log.back(), "volume 0");
    EXPECT_EQ(KnobLeftFor(transport.volume(), 110), 0);
    transport.VolumeSliderAt(53, 110);
    EXPECT_EQ(engines.log.back(), "volume 50");
    transport.VolumeSliderAt(2, 110);    // left of the slider
    transport.VolumeSliderAt(104, 110);  // beyond 100
    EXPECT_EQ(engines.log.back(), "volume 50");
    EXPECT_EQ(VolumeAt(103, 110), 100);
    // the knob drawn for a volume is where a press gives that volume back
    for (int width : {110, 173, 250})
        for (int volume : {0, 1, 33, 50, 99, 100})
            EXPECT_EQ(VolumeAt(KnobLeftFor(volume, width) + 3, width), volume) << width << " " << volume;
}

}  // namespace
}  // namespace korvel::core

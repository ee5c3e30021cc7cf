// The transport with a scripted engine: state flags, menu and button states, pause, stop, mute,
// full screen and the volume slider.

#include "fakes.h"
#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/transport.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

class TransportTest : public ::testing::Test {
protected:
    void startPlaying() {
        transport.AddVLCPLayer({});
        transport.VLCPlayer()->playlistAdd("/m/a.mkv", "", {});
        transport.enableMediaControl(MediaState::Playing);
    }
    engine::FakeEngine engines;
    test::FakeView view;
    sys::FakeClock clock;
    Transport transport{engines, view, clock};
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
        EXPECT_EQ(transport.IsPlaying, c.playing);
        EXPECT_EQ(transport.IsPaused, c.paused);
        EXPECT_EQ(transport.IsStopped, c.stopped);
        for (const char* key : {"Stop", "FullScreen", "IncreaseSpeed", "DecreaseSpeed", "ResetSpeed"})
            EXPECT_EQ(view.menuEnabled[key], c.menus) << key;
        EXPECT_EQ(view.buttons[8], c.play);
        EXPECT_EQ(view.buttons[9], c.pause);
        EXPECT_EQ(view.buttons[10], c.stop);
        for (int b = 11; b <= 16; ++b) EXPECT_EQ(view.buttons[b], c.others) << b;
    }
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
    transport.VolumeSliderAt(50);
    EXPECT_TRUE(transport.IsMuted);
}

TEST_F(TransportTest, PauseTogglesAndFromStoppedPlays) {
    startPlaying();
    transport.CMDPauseClick();
    EXPECT_TRUE(transport.IsPaused);
    EXPECT_EQ(view.buttons[8], 0);  // play enabled, pause disabled
    EXPECT_EQ(view.buttons[9], 3);
    transport.CMDPauseClick();
    EXPECT_TRUE(transport.IsPlaying);

    transport.enableMediaControl(MediaState::Stopped);
    transport.CMDPauseClick();  // from stopped: the toggle is sent and the state is playing
    EXPECT_TRUE(transport.IsPlaying);
    EXPECT_FALSE(transport.IsPaused);
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "togglePause"), 3);
}

TEST_F(TransportTest, StopWaitsWhileMessagesFlowThenShowsStopped) {
    startPlaying();
    transport.cmdStopClick();
    EXPECT_EQ(clock.nowMs(), 500);
    EXPECT_TRUE(transport.IsStopped);
    EXPECT_EQ(view.progressWidth, 0);
    EXPECT_EQ(view.timeLabel, "00:00:00 / 00:00:00");
    EXPECT_EQ(view.buttons[8], 0);

    transport.RemoveVLCPlayer();
    transport.AddVLCPLayer({});  // an empty engine playlist: stop does nothing
    transport.cmdStopClick();
    EXPECT_EQ(clock.nowMs(), 500);
}

TEST_F(TransportTest, FullScreenOnlyWhilePlaying) {
    startPlaying();
    transport.CMDPauseClick();
    transport.cmdFulScreenClick();
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "fullscreen on"), 0);
    transport.CMDPauseClick();
    transport.cmdFulScreenClick();
    EXPECT_EQ(std::count(engines.log.begin(), engines.log.end(), "fullscreen on"), 1);
}

TEST_F(TransportTest, VolumeSlider) {
    startPlaying();
    view.sliderWidth = 110;  // 100 pixels of travel
    transport.VolumeSliderAt(3);
    EXPECT_EQ(engines.log.back(), "volume 0");
    EXPECT_EQ(view.knobLeft, 0);
    transport.VolumeSliderAt(53);
    EXPECT_EQ(engines.log.back(), "volume 50");
    transport.VolumeSliderAt(2);    // left of the slider
    transport.VolumeSliderAt(104);  // beyond 100
    EXPECT_EQ(engines.log.back(), "volume 50");
    EXPECT_EQ(VolumeAt(103, 110), 100);
}

}  // namespace
}  // namespace korvel::core

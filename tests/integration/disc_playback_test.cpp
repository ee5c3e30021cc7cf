// A DVD-Video disc authored with dvdauthor from an ffmpeg clip, presented as a drive to the
// player's core with the real libVLC engine: listed with its label, opened by the polling once,
// opened by the menu whenever chosen, and played by libVLC (dummy outputs, no display).

#include "platform/engine/vlc/vlc_engine.h"
#include "tests/core/menu_fixture.h"
#include "tests/support/headless_engine.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The real engine, counting the controls the player makes.
struct CountingEngine : engine::EngineFactory {
    engine::VlcEngine real;
    int created = 0;
    std::unique_ptr<engine::EngineControl> create(std::uintptr_t window, const std::vector<std::string>& options) override {
        ++created;
        return real.create(window, options);
    }
};

using core::Player;

class DiscPlaybackTest : public MenuPlayerTest {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        // libVLC must find neither the user's settings nor a display or sound server.
        test::UseHeadlessEngine(folder_->path());
        const fs::path clip = folder_->path() / "clip.mpg";
        ASSERT_EQ(0, RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=720x576:rate=25:duration=4", "-f", "lavfi", "-i",
                              "sine=frequency=440:duration=4", "-target", "pal-dvd", "-shortest", clip.string()}));
        const std::vector<std::string> pal = {"VIDEO_FORMAT=PAL"};
        ASSERT_EQ(0, RunTool({"dvdauthor", "-o", Disc().string(), "-t", clip.string()}, pal));
        ASSERT_EQ(0, RunTool({"dvdauthor", "-o", Disc().string(), "-T"}, pal));
        ASSERT_TRUE(fs::exists(Disc() / "VIDEO_TS" / "VIDEO_TS.IFO"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path Disc() { return folder_->path() / "disc"; }

    Player& startWithEngine() {
        player_.reset();
        registry_ = std::make_unique<registry::RegistryStore>(registryFolder());
        player_ = std::make_unique<core::Player>(
            core::PlayerPorts{view, view, list, store, channel, prober, messages, engine, clock, maps, registry_.get(),
                              &menus, &power, &drives},
            env_);
        player_->Load("");
        return *player_;
    }
    bool plays() {
        auto* control = player_->transport().VLCPlayer();
        return control && control->inputState() == engine::EngineState::Playing && control->inputTime() > 0;
    }

    CountingEngine engine;
    static TempFolder* folder_;
};

TempFolder* DiscPlaybackTest::folder_ = nullptr;

TEST_F(DiscPlaybackTest, AnAuthoredDiscIsListedPolledOpenOnceAndPlayed) {
    view.videoHandle = 0;
    drives.list = {{"/dev/sr-none", std::nullopt, ""}, {Disc().string(), "HOLIDAY", Disc().string()}};
    Player& player = startWithEngine();
    const std::string caption = "HOLIDAY (" + Disc().string() + ")";
    player.Execute("rescanDiscs");
    EXPECT_EQ(player.discs().discMenuCaptions(),
              (std::vector<std::string>{"<Please insert a DVD> (/dev/sr-none)", caption}));
    EXPECT_EQ(player.State("DVDList1").caption, caption);

    // Found by the polling: the disc is the playlist and libVLC plays it.
    const int before = engine.created;
    clock.advance(1000);
    EXPECT_EQ(engine.created, before + 1);
    EXPECT_EQ(list.rows, (std::vector<std::string>{caption}));
    EXPECT_EQ(player.playlist().lstFullPath(0), "dvd://" + Disc().string());
    EXPECT_TRUE(WaitFor([&] { return plays(); })) << "state " << static_cast<int>(player.transport().VLCPlayer()->inputState());

    // While it stays in the drive the polling leaves it alone.
    clock.advance(5000);
    EXPECT_EQ(engine.created, before + 1);

    // Chosen in the menu, it opens again, and plays again.
    player.Execute("DVDList1");
    EXPECT_EQ(engine.created, before + 2);
    EXPECT_TRUE(WaitFor([&] { return plays(); }));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DiscPlaybackTest, AnUnreadableDiscEndsInTheMessageOnce) {
    view.videoHandle = 0;
    // A DVD-Video folder whose files are not a disc's.
    const fs::path unreadable = folder_->path() / "unreadable";
    fs::create_directories(unreadable / "VIDEO_TS");
    for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"})
        std::ofstream(unreadable / "VIDEO_TS" / file) << std::string(64 * 1024, 'x');
    drives.list = {{unreadable.string(), "BROKEN", unreadable.string()}};
    Player& player = startWithEngine();
    const std::string caption = "BROKEN (" + unreadable.string() + ")";

    // The polling opens it; libVLC gives up on it after the play command has returned, and the
    // position timer's next tick tells the user.
    clock.advance(1000);
    ASSERT_EQ(list.rows, (std::vector<std::string>{caption}));
    EXPECT_TRUE(WaitFor([&] {
        clock.advance(500);
        return !messages.shown.empty();
    })) << "state " << static_cast<int>(player.transport().VLCPlayer()->inputState());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please insert a valid DVD.");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Critical);
    EXPECT_EQ(player.position().timeLabel(), "");
    EXPECT_EQ(list.rows, (std::vector<std::string>{caption}));
    EXPECT_TRUE(player.transport().IsStopped());
    clock.advance(3000);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(player.history().entries().empty());
}

}  // namespace
}  // namespace korvel::test

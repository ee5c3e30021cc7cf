// What the player does once playback has run out, with a power port that only counts.

#include "menu_fixture.h"
#include "player/core/settings/settings_file.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using core::Player;

// Adds a way to play a short list to its end on top of the menu fixture, whose `power` and `menus`
// fakes count what the after-play action asks for.
class AfterPlayTest : public MenuPlayerTest {
protected:
    // Adds three files (the first plays) and lets entries end until playback stops.
    void playToTheEnd(Player& player) {
        for (const char* f : {"/m/0.mkv", "/m/1.mkv", "/m/2.mkv"}) player.LoadThumb(f, f, false, std::string(f) == "/m/0.mkv");
        // With repeat on, playback need not stop by itself, so the steps are limited. Seven ends
        // go through three entries twice and into a third round, enough to show an action that
        // fires at the end of a round.
        for (int step = 0; step < 7 && player.IsPlaying(); ++step) endEntry();
    }
};

TEST_F(AfterPlayTest, TheActionRunsOnlyWhenNothingMoreIsToBePlayed) {
    struct Case {
        const char* action;
        const char* playMode;
        const char* repeatMode;
        int reboots, powerOffs, closes;
    };
    const Case cases[] = {
        {"RestartTheComputer", "PMContinuous", "RMNoRepeat", 1, 0, 0},
        {"RestartTheComputer", "PMShuffle", "RMNoRepeat", 1, 0, 0},
        {"RestartTheComputer", "PMNormal", "RMNoRepeat", 1, 0, 0},
        {"ShutdownTheComputer", "PMContinuous", "RMNoRepeat", 0, 1, 0},
        {"ShutdownTheComputer", "PMNormal", "RMNoRepeat", 0, 1, 0},
        {"ExitKorvel", "PMNormal", "RMNoRepeat", 0, 0, 1},
        {"ExitKorvel", "PMContinuous", "RMNoRepeat", 0, 0, 1},
        {"Donothing", "PMContinuous", "RMNoRepeat", 0, 0, 0},
        // With repeat the machine is never restarted or powered off.
        {"RestartTheComputer", "PMContinuous", "RMRepeatAll", 0, 0, 0},
        {"ShutdownTheComputer", "PMShuffle", "RMRepeatAll", 0, 0, 0},
        {"RestartTheComputer", "PMNormal", "RMRepeatAll", 0, 0, 0},
        {"ShutdownTheComputer", "PMNormal", "RMSingleRepeat", 0, 0, 0},
        {"RestartTheComputer", "PMContinuous", "RMSingleRepeat", 0, 0, 0},
        {"ExitKorvel", "PMContinuous", "RMSingleRepeat", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters are cleared before each player starts, so a case sees only its own
        // restarts, power-offs and closes.
        power = {};
        menus = {};
        Player& player = start();
        // The modes and the action are chosen before any file is added, so they already hold when
        // the first entry ends.
        player.Execute(c.playMode);
        player.Execute(c.repeatMode);
        player.Execute(c.action);
        playToTheEnd(player);
        const std::string label = std::string(c.action) + " " + c.playMode + " " + c.repeatMode;
        EXPECT_EQ(power.reboots, c.reboots) << label;
        EXPECT_EQ(power.powerOffs, c.powerOffs) << label;
        EXPECT_EQ(menus.closes, c.closes) << label;
    }
}

TEST_F(AfterPlayTest, ChoicesAreOneCheckedGroupAndEveryRunStartsWithDoNothing) {
    Player& player = start();
    EXPECT_EQ(power.queries, 1);  // whether the system lets this user shut down, asked at start-up
    const char* keys[] = {"Donothing", "ExitKorvel", "RestartTheComputer", "ShutdownTheComputer"};
    // Reads through player_ rather than `player`, so the same lambda also serves the player that
    // the second start() creates.
    auto checked = [&] {
        std::vector<bool> marks;
        for (const char* key : keys) marks.push_back(player_->State(key).checked);
        return marks;
    };
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false, false}));
    for (int i = 0; i < 4; ++i) {
        player.Execute(keys[i]);
        // The position in `keys` is also the action's number: ShutdownTheComputer, the last, is 3.
        EXPECT_EQ(player.afterPlaying().AfterPlayAction(), i);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(checked()[j], i == j) << keys[i];
    }
    EXPECT_FALSE(player.Execute("setAfterPlay", 7));  // a number no entry has: the marks stay
    // The loop ended with ShutdownTheComputer, so that mark has to survive the refused 7.
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false, true}));

    // The choice was 3 when this second run began, yet it must not carry over.
    start();
    EXPECT_EQ(player_->afterPlaying().AfterPlayAction(), 0);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false, false}));
}

// The window's close runs the shutdown sequence, as the Qt window's close does.
struct ClosingMenus : FakeMenus {
    // Has to be set before anything closes the window, as closeMainWindow() uses it unchecked. The
    // player needs the address of the menus when it is built, so the link back is made afterwards.
    Player* player = nullptr;
    void closeMainWindow() override {
        ++closes;
        player->Unload();
    }
};

TEST_F(AfterPlayTest, ExitKorvelClosesThroughTheShutdownSequenceAndSaves) {
    // Declared before the player, which keeps a pointer to it, and so destroyed after it.
    ClosingMenus closing;
    registry_ = std::make_unique<registry::RegistryStore>(registryFolder());
    Player player({view, view, list, store, channel, prober, messages, engines, clock, maps, registry_.get(), &closing,
                   &power, &drives},
                  env_);
    closing.player = &player;
    player.Load("");
    // Load() has run by now, so a settings file found at the end must have been written by the
    // shutdown.
    std::filesystem::remove(env_.configPath);
    player.Execute("PMNormal");
    player.Execute("RMNoRepeat");
    player.Execute("ExitKorvel");
    player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
    ASSERT_TRUE(player.IsPlaying());
    // The only entry ends with repeat off. The player then asks for the close, and Unload() runs
    // from inside that request.
    endEntry();
    EXPECT_EQ(closing.closes, 1);
    const auto saved = core::ReadSettingsFile(env_.configPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->PlayMode, 0);
    EXPECT_EQ(saved->RepeatMode, 0);
    // Closing the player must leave the machine running.
    EXPECT_EQ(power.reboots + power.powerOffs, 0);
}

}  // namespace
}  // namespace korvel::test

// The main window's core with a fake window, hand-over channel and adding path.

#include "fakes.h"
#include "player/core/player.h"
#include "player/core/settings/settings_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::core {
namespace {

namespace fs = std::filesystem;
using test::AddCall;

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : folder_(temp_.path()) {
        env_ = {folder_.string() + "/", (folder_ / "Config.cfg").string(), "/home/u/Desktop", "/home/u/Pictures"};
    }

    std::string media(const std::string& name) {
        std::ofstream(folder_ / name) << "x";
        return (folder_ / name).string();
    }
    void writeConfig(const std::function<void(Settings&)>& change) {
        SettingsDefaults d{"/home/u/Desktop", "/home/u/Pictures", 15, 15, 1920, 1080};
        Settings s = DefaultSettings(d);
        change(s);
        ASSERT_FALSE(WriteSettingsFile(env_.configPath, s));
    }

    test::TempFolder temp_;
    fs::path folder_;
    PlayerEnvironment env_;
    test::FakeView view;
    sys::MemoryKeyValueStore store;
    test::FakeChannel channel;
    test::FakeAdder adder;
};

TEST_F(PlayerTest, FirstStartPreparesTheWindowAndBecomesTheRunningPlayer) {
    Player player(view, store, channel, adder, env_);
    const StartupResult result = player.Load("");
    EXPECT_FALSE(result.endProcess);
    EXPECT_FALSE(player.StartupInProgress());
    EXPECT_EQ(view.caption, "Korvel");
    EXPECT_EQ(view.size, std::make_pair(5820, 7725));
    EXPECT_EQ(view.minimum, std::make_pair(5550, 5550));
    // centred on 1920 × 1080: 14400 − 2910, 8100 − 3862.5 (to the even neighbour)
    EXPECT_EQ(view.position.left, 11490);
    EXPECT_EQ(view.position.top, 4238);
    EXPECT_EQ(store.values["Setting/txtHwnd"], "501");
    EXPECT_EQ(store.values["Setting/txtHwnd1"], "502");
    EXPECT_EQ(channel.locks, 1);
    EXPECT_EQ(channel.unlocks, 1);
    EXPECT_TRUE(fs::exists(env_.configPath));
    EXPECT_EQ(player.engineOptions()[2], "snapshot-path=/home/u/Pictures");
    EXPECT_TRUE(adder.calls.empty());
}

TEST_F(PlayerTest, StartupFileIsAddedOnlyWhenItExistsAndIsSupported) {
    const std::string film = media("Film.MKV");
    const std::string notes = media("notes.txt");
    struct Case {
        std::string args;
        std::vector<AddCall> expected;
    };
    const Case cases[] = {
        {"\"" + film + "\"", {{"Film.MKV", film, false, true}}},
        {film + " *Add", {{"Film.MKV", film, false, false}}},
        {notes, {}},
        {(folder_ / "gone.mkv").string(), {}},
        {film + " " + film, {}},  // two files are one path that does not exist
    };
    for (const auto& c : cases) {
        test::FakeAdder fresh;
        sys::MemoryKeyValueStore freshStore;
        Player player(view, freshStore, channel, fresh, env_);
        player.Load(c.args);
        EXPECT_EQ(fresh.calls, c.expected) << c.args;
    }
}

TEST_F(PlayerTest, LaunchFilesAsksToPlayInFullScreen) {
    writeConfig([](Settings& s) { s.LaunchFiles = 1; });
    const std::string film = media("a.mkv");
    Player player(view, store, channel, adder, env_);
    player.Load(film);
    ASSERT_EQ(adder.calls.size(), 1u);
    EXPECT_TRUE(adder.calls[0].playOption);
}

TEST_F(PlayerTest, SecondStartEndsWithoutTouchingTheRecords) {
    store.values = {{"Setting/txtHwnd", "101"}, {"Setting/txtHwnd1", "102"}};
    channel.liveWindows = {{101, 1}, {102, 1}};
    const std::string film = media("a.mkv");
    Player player(view, store, channel, adder, env_);
    const StartupResult result = player.Load(film);
    EXPECT_TRUE(result.endProcess);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(store.values["Setting/txtHwnd"], "101");
    EXPECT_TRUE(adder.calls.empty());
    EXPECT_EQ(channel.unlocks, channel.locks);
}

TEST_F(PlayerTest, HandOverIsAddedWithoutPlaying) {
    writeConfig([](Settings& s) { s.LaunchFiles = 1; });
    Player player(view, store, channel, adder, env_);
    player.Load("");
    player.CommandTextChanged("");
    EXPECT_EQ(view.flashes, 0);
    player.CommandTextChanged("/m/Film.mkv *Add");
    player.CommandTextChanged("/m/b.mp3");
    EXPECT_EQ(view.flashes, 2);
    EXPECT_EQ(adder.calls, (std::vector<AddCall>{{"Film.mkv", "/m/Film.mkv", true, false},
                                                 {"b.mp3", "/m/b.mp3", true, false}}));
    EXPECT_EQ(channel.clears, 2);
}

TEST_F(PlayerTest, OpenFilesAddsInDialogOrderAndPlaysOnlyTheFirstWhenOpening) {
    Player player(view, store, channel, adder, env_);
    player.Load("");
    view.dialogAnswer = {"/m/films/c.mkv", "/m/films/a.mkv", "/m/films/b.mkv"};
    player.OpenFiles(false);
    EXPECT_EQ(adder.calls, (std::vector<AddCall>{{"c.mkv", "/m/films/c.mkv", false, true},
                                                 {"a.mkv", "/m/films/a.mkv", false, false},
                                                 {"b.mkv", "/m/films/b.mkv", false, false}}));
    view.dialogAnswer = {"/m/films/d.mp3"};
    player.OpenFiles(true);
    EXPECT_EQ(adder.calls.back(), (AddCall{"d.mp3", "/m/films/d.mp3", false, false}));
    view.dialogAnswer = {};
    player.OpenFiles(false);
    EXPECT_EQ(adder.calls.size(), 4u);
    // first in the platform's choice, then the parent of the multiple selection's folder
    EXPECT_EQ(view.dialogFolders, (std::vector<std::string>{"", "/m", "/m/films"}));
}

TEST_F(PlayerTest, RememberedGeometryAndTopmostAreApplied) {
    writeConfig([](Settings& s) {
        s.RememberLastPos = 1;
        s.RememberLastSize = 1;
        s.WindowLeft = 300;
        s.WindowTop = 450;
        s.WindowWidth = 9000;
        s.WindowHeight = 6000;
        s.AlwaysOnTop = 1;
    });
    Player player(view, store, channel, adder, env_);
    player.Load("");
    EXPECT_EQ(view.size, std::make_pair(9000, 6000));
    EXPECT_EQ(view.position.left, 300);
    EXPECT_EQ(view.position.top, 450);
    EXPECT_TRUE(view.topmost);
}

TEST_F(PlayerTest, ShutdownSavesThePositionUnlessMaximized) {
    Player player(view, store, channel, adder, env_);
    player.Load("");
    view.position = {1234.5, 77.4};
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 1234);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowTop, 77);

    view.maximized = true;
    view.position = {0, 0};
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 1234);
}

TEST_F(PlayerTest, ShutdownSavesEvenWhenTheFileWasDeleted) {
    Player player(view, store, channel, adder, env_);
    player.Load("");
    player.settings().PlayMode = 2;
    fs::remove(env_.configPath);
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->PlayMode, 2);
}

TEST_F(PlayerTest, BrokenMapFilesDoNotStopInitialisation) {
    std::ofstream(folder_ / "audiomaps.txt") << "mp3, MPEG Audio\nmp3, twice\naac, AAC\n";
    Player player(view, store, channel, adder, env_);
    player.Load("");
    EXPECT_EQ(player.audioNames().find("aac"), "AAC");
    EXPECT_EQ(player.videoNames().size(), 0u);  // missing file
    EXPECT_EQ(view.size, std::make_pair(5820, 7725));
}

}  // namespace
}  // namespace korvel::core

// The main window's core with a fake window, hand-over channel and adding path.

#include "fakes.h"
#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "player/core/command_table.h"
#include "player/core/player.h"
#include "player/core/settings/settings_file.h"
#include "tests/support/temp_folder.h"
#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::core {
namespace {

namespace fs = std::filesystem;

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
    Player make() { return Player(ports(store), env_); }
    PlayerPorts ports(sys::KeyValueStore& kv) {
        return {view, view, list, kv, channel, prober, messages, engines, clock, maps};
    }

    fs::path folder_;
    PlayerEnvironment env_;
    test::FakeView view;
    test::FakeControl list;
    sys::MemoryKeyValueStore store;
    test::FakeChannel channel;
    test::FakeProber prober;
    // Message boxes; whileShown runs while a box waits for the user.
    struct Boxes : common::RecordedMessages {
        std::function<void()> whileShown;
        void showMessage(const std::string& text, common::MessageIcon icon, const std::string& caption) override {
            RecordedMessages::showMessage(text, icon, caption);
            if (whileShown) std::exchange(whileShown, nullptr)();
        }
    } messages;
    engine::FakeEngine engines;
    sys::FakeClock clock;
    NameMaps maps;
};

TEST_F(PlayerTest, FirstStartPreparesTheWindowAndBecomesTheRunningPlayer) {
    Player player = make();
    const StartupResult result = player.Load("");
    EXPECT_FALSE(result.endProcess);
    EXPECT_FALSE(player.StartupInProgress());
    EXPECT_EQ(player.TitleText(), "Korvel");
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
    // the first engine control, stopped; the modes of the settings; an empty list
    EXPECT_EQ(engines.created, 1);
    EXPECT_TRUE(engines.createdWithOptions.empty());  // no empty options before the settings
    EXPECT_TRUE(player.transport().IsStopped());
    EXPECT_TRUE(player.State("PMContinuous").checked);
    EXPECT_TRUE(player.State("RMRepeatAll").checked);
    EXPECT_FALSE(player.State("Remove").enabled);
    EXPECT_EQ(list.itemHeight, 80);
    EXPECT_EQ(list.imageWidth, 64);
}

TEST_F(PlayerTest, StartupFileIsAddedOnlyWhenItExistsAndIsSupported) {
    const std::string film = media("Film.MKV");
    const std::string notes = media("notes.txt");
    struct Case {
        std::string args;
        std::vector<std::string> rows;
        bool plays;
    };
    const Case cases[] = {
        {"\"" + film + "\"", {"Film.MKV"}, true},
        {film + " *Add", {"Film.MKV"}, false},
        {notes, {}, false},
        {(folder_ / "gone.mkv").string(), {}, false},
        {film + " " + film, {}, false},  // two files are one path that does not exist
    };
    for (const auto& c : cases) {
        test::FakeControl freshList;
        engine::FakeEngine freshEngines;
        sys::MemoryKeyValueStore freshStore;
        Player player({view, view, freshList, freshStore, channel, prober, messages, freshEngines, clock, maps}, env_);
        player.Load(c.args);
        EXPECT_EQ(freshList.rows, c.rows) << c.args;
        EXPECT_EQ(player.IsPlaying(), c.plays) << c.args;
        EXPECT_EQ(std::count(freshEngines.log.begin(), freshEngines.log.end(), "add " + film), c.plays ? 1 : 0);
    }
}

TEST_F(PlayerTest, LaunchFilesPlaysInFullScreen) {
    writeConfig([](Settings& s) { s.LaunchFiles = 1; });
    const std::string film = media("a.mkv");
    Player player = make();
    player.Load(film);
    EXPECT_TRUE(player.transport().fullScreen());
}

TEST_F(PlayerTest, SecondStartEndsWithoutTouchingTheRecords) {
    store.values = {{"Setting/txtHwnd", "101"}, {"Setting/txtHwnd1", "102"}};
    channel.liveWindows = {{101, 1}, {102, 1}};
    const std::string film = media("a.mkv");
    Player player = make();
    const StartupResult result = player.Load(film);
    EXPECT_TRUE(result.endProcess);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(store.values["Setting/txtHwnd"], "101");
    EXPECT_TRUE(prober.probed.empty());
    EXPECT_EQ(channel.unlocks, channel.locks);
}

TEST_F(PlayerTest, HandOverIsAddedWithoutPlaying) {
    writeConfig([](Settings& s) { s.LaunchFiles = 1; });
    Player player = make();
    player.Load("");
    player.Execute("handOver", std::string(""));
    player.Execute("handOver", std::string("/m/Film.mkv *Add"));
    player.Execute("handOver", std::string("/m/b.mp3"));
    // The texts are taken at once, so the sender goes on; the files come from the event loop.
    EXPECT_EQ(channel.clears, 2);
    EXPECT_TRUE(list.rows.empty());
    clock.processPendingEvents();
    EXPECT_EQ(view.flashes, 2);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"Film.mkv", "b.mp3"}));
    EXPECT_EQ(player.playlist().lstFullPath(1), "/m/b.mp3");
    EXPECT_FALSE(player.IsPlaying());

    // Texts that name no file of ours are dropped: relative, oversized, only the marker.
    for (const std::string& text : {std::string("clip.mkv"), std::string(" *Add"), std::string("*Add"),
                                    "/m/" + std::string(5000, 'x') + ".mkv", std::string("../m/c.mkv *Add")})
        player.Execute("handOver", std::string(text));
    clock.processPendingEvents();
    EXPECT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(prober.probed.size(), 2u);
}

TEST_F(PlayerTest, OpenFilesAddsInDialogOrderAndPlaysOnlyTheFirstWhenOpening) {
    Player player = make();
    player.Load("");
    view.dialogAnswer = {"/m/films/c.mkv", "/m/films/a.mkv", "/m/films/b.mkv"};
    player.OpenFiles(false);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"c.mkv", "a.mkv", "b.mkv"}));
    EXPECT_EQ(std::count_if(engines.log.begin(), engines.log.end(), [](auto& l) { return l.rfind("add ", 0) == 0; }), 1);
    EXPECT_EQ(player.CurrentFile(), "/m/films/c.mkv");
    view.dialogAnswer = {"/m/films/d.mp3"};
    player.OpenFiles(true);
    EXPECT_EQ(player.CurrentFile(), "/m/films/c.mkv");
    view.dialogAnswer = {};
    player.OpenFiles(false);
    EXPECT_EQ(list.rows.size(), 4u);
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
    Player player = make();
    player.Load("");
    EXPECT_EQ(view.size, std::make_pair(9000, 6000));
    EXPECT_EQ(view.position.left, 300);
    EXPECT_EQ(view.position.top, 450);
    EXPECT_TRUE(view.topmost);
}

// The tray icon follows "Show in Tray." when the settings are applied and goes at shutdown.
TEST_F(PlayerTest, TheTrayIconFollowsTheSettingAndGoesAtShutdown) {
    struct Tray : TrayView {
        std::vector<bool> calls;
        void setTrayVisible(bool shown) override { calls.push_back(shown); }
    };
    for (const int showIn : {0, 1}) {
        writeConfig([&](Settings& s) { s.ShowIn = static_cast<std::int16_t>(showIn); });
        Tray tray;
        sys::MemoryKeyValueStore kv;  // no player ran before
        PlayerPorts p = ports(kv);
        p.tray = &tray;
        Player player(p, env_);
        ASSERT_FALSE(player.Load("").endProcess);
        EXPECT_EQ(tray.calls, std::vector<bool>{showIn != 0}) << showIn;
        player.Unload();
        EXPECT_EQ(tray.calls, (std::vector<bool>{showIn != 0, false})) << showIn;
    }
}

TEST_F(PlayerTest, ShutdownSavesThePositionUnlessMaximized) {
    Player player = make();
    player.Load("");
    view.position = {1234.5, 77.4};
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 1234);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowTop, 77);

    view.maximized = true;
    view.position = {0, 0};
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 1234);

    // Maximized by the window's own toggle, which keeps the place it had before.
    view.maximized = false;
    view.position = {300, 200};
    player.Execute("rememberPosition");
    view.maximized = true;
    view.position = {0, 0};
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 300);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowTop, 200);
    view.maximized = false;
    view.position = {1234.5, 77.4};
    player.Unload();

    // nor in full screen, where the frame stands at the screen's corner
    view.maximized = false;
    player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
    player.Execute("btnFullScreen");
    ASSERT_TRUE(player.transport().fullScreen());
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowLeft, 1234);
}

TEST_F(PlayerTest, StartUpHidesThePlaylist) {
    Player player = make();
    test::EventLog events;
    player.events().subscribe(events);
    player.ShowPlaylist(true);
    player.Load("");
    EXPECT_FALSE(player.playlistShown());
    EXPECT_EQ(events.count("playlist"), 2) << testing::PrintToString(events.seen);  // shown, then hidden by the start-up
    player.events().unsubscribe(events);
}

TEST_F(PlayerTest, ResizedWindowIsSavedAndAnUnchangedSizeKeepsItsTwips) {
    // 5821 twips make 388 pixels (388.07): a window still 388 wide keeps the 5821.
    writeConfig([](Settings& s) {
        s.RememberLastSize = 1;
        s.WindowWidth = 5821;
        s.WindowHeight = 7726;
    });
    Player player = make();
    player.Load("");
    EXPECT_EQ(view.size, std::make_pair(5821, 7726));
    player.Execute("rememberSize", IntPair{388, 515});
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowWidth, 5821);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowHeight, 7726);

    player.Execute("rememberSize", IntPair{500, 433});
    player.Unload();
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowWidth, 7500);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->WindowHeight, 6495);

    // The next start gives the window that size.
    Player next = make();
    next.Load("");
    EXPECT_EQ(view.size, std::make_pair(7500, 6495));
}

// The file associations follow the settings' flags at start-up: a flag set associates its type, a
// flag clear gives the type back to the program it had.
TEST_F(PlayerTest, StartUpAppliesTheAssociationFlags) {
    registry::RegistryStore registry(folder_ / "registry");
    filetypes::Associations associations(registry, "/opt/korvel/korvel", "/opt/korvel/");
    associations.AssociateType(3);
    writeConfig([](Settings& s) { s.AssociationFlags[1] = 1; });
    PlayerPorts p = ports(store);
    p.associations = &associations;
    Player player(p, env_);
    player.Load("");
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}})
        EXPECT_EQ(associations.IsAssociated(filetypes::Extension(i), filetypes::ClassName(i)), i == 1) << i;
}

// A settings file made anew knows nothing of the desktop: it keeps the associations the desktop
// has (made by the association program before the first run) instead of undoing them.
TEST_F(PlayerTest, AFreshSettingsFileTakesTheDesktopsAssociations) {
    registry::RegistryStore registry(folder_ / "registry");
    filetypes::Associations associations(registry, "/opt/korvel/korvel", "/opt/korvel/");
    associations.AssociateType(0);
    associations.AssociateType(5);
    PlayerPorts p = ports(store);
    p.associations = &associations;
    Player player(p, env_);
    player.Load("");
    for (std::size_t i = 0; i < filetypes::kTypeCount; ++i) {
        const bool expected = i == 0 || i == 5;
        EXPECT_EQ(associations.IsAssociated(filetypes::Extension(i), filetypes::ClassName(i)), expected) << i;
        EXPECT_EQ(player.settings().AssociationFlags[i] != 0, expected) << i;
    }
    // Saved at once, so that a second start (a hand-over) reads them too.
    const std::optional<Settings> saved = ReadSettingsFile(env_.configPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->AssociationFlags, player.settings().AssociationFlags);
}

// The options dialog's Apply: the dialog's values are taken (and only those), the associations
// change and the file is written at once; the window takes them when the dialog closes.
TEST_F(PlayerTest, ApplyingOptionsSavesThemAndChangesTheAssociationsAtOnce) {
    struct Listener : PlayerListener {
        int applied = 0;
        void settingsApplied() override { ++applied; }
    } listener;
    registry::RegistryStore registry(folder_ / "registry");
    filetypes::Associations associations(registry, "/opt/korvel/korvel", "/opt/korvel/");
    writeConfig([](Settings&) {});
    PlayerPorts p = ports(store);
    p.associations = &associations;
    Player player(p, env_);
    player.Load("");
    player.events().subscribe(listener);
    player.Execute("setRepeatMode", static_cast<int>(RepeatMode::Single));

    Settings edited = player.ReloadSettings();
    edited.AlwaysOnTop = 1;
    edited.DisableScreenSaver = 0;
    edited.PlaylistPosition = 3;
    edited.AssociationFlags[2] = 1;
    edited.WindowLeft = 12345;  // not the dialog's to change
    player.ApplyOptions(edited);

    EXPECT_TRUE(associations.IsAssociated(filetypes::Extension(2), filetypes::ClassName(2)));
    const std::optional<Settings> saved = ReadSettingsFile(env_.configPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->AlwaysOnTop, 1);
    EXPECT_EQ(saved->PlaylistPosition, 3);
    EXPECT_EQ(saved->AssociationFlags[2], 1);
    EXPECT_EQ(saved->RepeatMode, 1) << "the player's own values are saved as they are";
    EXPECT_NE(saved->WindowLeft, 12345);
    EXPECT_EQ(player.engineOptions()[6], "no-disable-screensaver");
    EXPECT_FALSE(view.topmost) << "the window takes the settings when the dialog closes";

    const int announced = listener.applied;
    player.SetLoadedOptions();
    EXPECT_TRUE(view.topmost);
    EXPECT_EQ(listener.applied, announced + 1);
    // Opening the dialog again (after a Cancel) shows what was applied.
    EXPECT_EQ(player.ReloadSettings().AlwaysOnTop, 1);
    player.events().unsubscribe(listener);

    edited.AssociationFlags[2] = 0;
    player.ApplyOptions(edited);
    EXPECT_FALSE(associations.IsAssociated(filetypes::Extension(2), filetypes::ClassName(2)));
}

TEST_F(PlayerTest, AboutBoxOpensOutOfTheAlwaysOnTopBand) {
    writeConfig([](Settings& s) { s.AlwaysOnTop = 1; });
    Player player = make();
    player.Load("");
    ASSERT_TRUE(view.topmost);
    EXPECT_TRUE(player.Execute("About"));
    EXPECT_EQ(view.abouts, 1);
    EXPECT_FALSE(view.topmostDuringAbout);
    EXPECT_TRUE(view.topmost);
}

TEST_F(PlayerTest, ShutdownSavesEvenWhenTheFileWasDeleted) {
    Player player = make();
    player.Load("");
    player.Execute("PMShuffle");
    fs::remove(env_.configPath);
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->PlayMode, 2);
}

TEST_F(PlayerTest, AddingRefusesDuplicatesAndUnreadableFiles) {
    Player player = make();
    player.Load("");
    player.LoadThumb("a.mkv", "/m/a.mkv", false, false);
    player.LoadThumb("a.mkv", "/m/a.mkv", false, false);
    player.LoadThumb("A.mkv", "/m/A.mkv", false, false);  // another letter case is another file
    player.LoadThumb("bad.wmv", "/m/bad.wmv", false, true);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "A.mkv"}));
    EXPECT_EQ(player.playlist().lstMediaInfo(0), "report of /m/a.mkv");
    EXPECT_EQ(player.playlist().lstMediaInfo(1), "report of /m/A.mkv");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "\"a.mkv\" is already in your playlist");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Information);
    EXPECT_EQ(messages.shown[0].caption, "Korvel");
    EXPECT_EQ(messages.shown[1].text,
              "Cannot open file </m/bad.wmv>\r\nUnsupported file format or the file is corrupted.");
    EXPECT_FALSE(player.IsPlaying());  // a refused file plays nothing
    EXPECT_EQ(player.playlist().lstSequence().entries, (std::vector<std::string>{"0", "1"}));
    // Nothing selected and forcePlay false: added without selecting or playing.
    EXPECT_EQ(list.selected, -1);

    // A duplicate with forcePlay plays the last entry.
    player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
    EXPECT_EQ(player.CurrentFile(), "/m/A.mkv");
}

// Other programs (second starts, MPRIS) may send files by the hundred: what those files have to
// say is told in one box once they are all in, and what comes while that box waits is told in
// the next one; never a box per file.
TEST_F(PlayerTest, WhatFilesSentFromOutsideHaveToSayIsToldInOneBox) {
    Player player = make();
    player.Load("");
    player.AddFiles({"/m/a.mkv"}, false);
    prober.hold = true;
    for (const char* text : {"/m/a.mkv *Add", "/m/bad.mkv", "/m/c.mkv", "/m/a.mkv", "/m/c.mkv *Add"})
        player.Execute("handOver", std::string(text));
    clock.processPendingEvents();
    prober.releaseAll();
    EXPECT_TRUE(messages.shown.empty());  // not before the event loop has taken what came with them
    messages.whileShown = [&] {
        player.Execute("handOver", std::string("/m/bad2.mkv"));
        player.Execute("handOver", std::string("/m/a.mkv"));
        clock.processPendingEvents();
        prober.releaseAll();
    };
    clock.processPendingEvents();
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "c.mkv"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    const std::string duplicate = "\"a.mkv\" is already in your playlist";
    const std::string bad = "Cannot open file </m/bad.mkv>\r\nUnsupported file format or the file is corrupted.";
    EXPECT_EQ(messages.shown[0].text, duplicate + "\n\n" + bad + "\n\n" + duplicate + "\n\n" +
                                          "\"c.mkv\" is already in your playlist");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Exclamation);  // the gravest of them
    EXPECT_EQ(messages.shown[0].caption, "Korvel");
    // What came while the box waited: the next box, once the first is closed.
    EXPECT_EQ(messages.shown[1].text,
              "Cannot open file </m/bad2.mkv>\r\nUnsupported file format or the file is corrupted.\n\n" + duplicate);

    // A box lists twenty; the rest are counted.
    messages.shown.clear();
    for (int i = 0; i < 25; ++i) player.Execute("handOver", std::string("/m/bad" + std::to_string(100 + i) + ".mkv"));
    clock.processPendingEvents();
    prober.releaseAll();
    clock.processPendingEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("</m/bad119.mkv>"), std::string::npos);
    EXPECT_EQ(messages.shown[0].text.find("</m/bad120.mkv>"), std::string::npos);
    EXPECT_TRUE(messages.shown[0].text.ends_with("\n\n... and 5 more."));

    // A file the user adds is told at once, as before; cancelling drops what was left to tell.
    messages.shown.clear();
    player.Execute("handOver", std::string("/m/bad3.mkv"));
    clock.processPendingEvents();
    prober.releaseAll();
    player.AddFiles({"/m/c.mkv"}, false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "\"c.mkv\" is already in your playlist");
    player.Execute("CancelAdding");
    clock.processPendingEvents();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(player.HoldsFile("/m/c.mkv"));
    EXPECT_FALSE(player.HoldsFile("/m/bad3.mkv"));
}

TEST_F(PlayerTest, AddingSeveralFilesShowsHowFarItHasGot) {
    Player player = make();
    player.Load("");
    std::vector<std::string> statusTexts;
    struct StatusLog : PlayerListener {
        Player& player;
        std::vector<std::string>& texts;
        StatusLog(Player& p, std::vector<std::string>& t) : player(p), texts(t) {}
        void statusChanged() override { texts.push_back(player.statusText()); }
    } statusLog(player, statusTexts);
    player.events().subscribe(statusLog);
    player.Execute("dropOnVideo", std::vector<std::string>{"/m/a.mkv", "/m/notes.txt", "/m/b.mp3", "/m/bad.avi"});
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Adding 1 of 3...", "Adding 2 of 3...", "Adding 3 of 3...", ""}));
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mp3"}));
    EXPECT_EQ(player.CurrentFile(), "/m/a.mkv");  // the first dropped on the video plays
    EXPECT_EQ(messages.shown.size(), 1u);         // the unreadable one is refused with its message

    statusTexts.clear();
    player.AddFiles({"/m/c.mkv"}, false);  // a single file needs no count
    EXPECT_TRUE(statusTexts.empty());

    // Files that arrive while a probe runs wait their turn and keep their order.
    prober.whileProbing = [&] {
        prober.whileProbing = nullptr;
        player.AddFiles({"/m/late1.mkv", "/m/late2.mkv"}, false);
        EXPECT_EQ(list.rows.size(), 3u);  // not inside the running probe
    };
    player.AddFiles({"/m/d.mkv", "/m/e.mkv"}, false);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mp3", "c.mkv", "d.mkv", "e.mkv", "late1.mkv",
                                                   "late2.mkv"}));
    EXPECT_EQ(statusTexts.back(), "");
    EXPECT_EQ(std::count(statusTexts.begin(), statusTexts.end(), "Adding 4 of 4..."), 1);
}

TEST_F(PlayerTest, ProbesThatFinishOutOfOrderJoinTheListInArrivalOrder) {
    Player player = make();
    player.Load("");
    prober.hold = true;
    player.AddFiles({"/m/a.mkv", "/m/b.mkv", "/m/bad.mkv", "/m/c.mkv"}, true);
    player.AddFiles({"/m/a.mkv"}, false);  // already queued: no second probe
    EXPECT_EQ(prober.held.size(), 4u);
    prober.release(3);  // c
    prober.release(1);  // b
    EXPECT_TRUE(list.rows.empty());  // a is still on its way
    EXPECT_EQ(player.statusText(), "Adding 1 of 5...");
    EXPECT_TRUE(player.State("CancelAdding").enabled);
    prober.release(0);  // a: a, b, the refusal of bad's slot waits for bad
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mkv"}));
    EXPECT_EQ(player.CurrentFile(), "/m/a.mkv");  // the first of the batch plays on arrival
    prober.release(0);  // bad
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mkv", "c.mkv"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("Cannot open file </m/bad.mkv>"), std::string::npos);
    EXPECT_EQ(messages.shown[1].text, "\"a.mkv\" is already in your playlist");
    EXPECT_EQ(player.statusText(), "");
    EXPECT_FALSE(player.State("CancelAdding").enabled);
    EXPECT_EQ(player.playlist().lstSequence().entries.size(), 3u);

    // Twins of a refused file: the second is probed once the first was refused, and refused too.
    messages.shown.clear();
    player.AddFiles({"/m/bad2.mkv", "/m/bad2.mkv"}, false);
    EXPECT_EQ(prober.held.size(), 1u);
    prober.releaseAll();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(prober.probed.size(), 6u);

    // A probe that cannot even start refuses its file; the next one still arrives.
    messages.shown.clear();
    player.AddFiles({"/m/unstartable.mkv", "/m/d.mkv"}, false);
    prober.releaseAll();
    EXPECT_EQ(list.rows.back(), "d.mkv");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("no worker could be started"), std::string::npos);
}

TEST_F(PlayerTest, CancelAndCloseDropWhatIsStillQueued) {
    Player player = make();
    player.Load("");
    prober.hold = true;
    player.AddFiles({"/m/a.mkv", "/m/b.mkv", "/m/c.mkv"}, false);
    prober.release(0);
    std::vector<core::MediaProber::Done> late;  // answers already on their way when cancelled
    for (auto& [path, done] : prober.held) late.push_back(done);
    EXPECT_TRUE(player.Execute("CancelAdding"));
    EXPECT_EQ(prober.cancels, 1);
    for (auto& done : late) done(prober.outcomeFor("/m/x.mkv"));
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv"}));
    EXPECT_EQ(player.statusText(), "");
    EXPECT_FALSE(player.addingBusy());

    // Adding works as before afterwards; closing drops the rest.
    player.AddFiles({"/m/d.mkv", "/m/e.mkv"}, false);
    prober.release(0);
    EXPECT_EQ(list.rows.back(), "d.mkv");
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(prober.cancels, 2);
    EXPECT_TRUE(prober.held.empty());
}

TEST_F(PlayerTest, TheProbesMessagesComeAtTheFilesTurnBeforeItJoins) {
    Player player = make();
    player.Load("");
    prober.note = "Cannot render thumbnail for";
    player.AddFiles({"/m/a.mkv", "/m/bad.mkv"}, false);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Cannot render thumbnail for /m/a.mkv");
    EXPECT_EQ(messages.shown[1].text, "Cannot render thumbnail for /m/bad.mkv");
    EXPECT_NE(messages.shown[2].text.find("Cannot open file"), std::string::npos);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv"}));
}

TEST_F(PlayerTest, PlayItemGivesTheEngineTheFileAndTitlesTheWindow) {
    writeConfig([](Settings& s) { s.TitleDisplay = 1; });
    Player player = make();
    player.Load("");
    player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
    EXPECT_EQ(player.TitleText(), "Korvel - (/m/a.mkv)");
    EXPECT_EQ(engines.createdWithOptions[2], "snapshot-path=/home/u/Pictures/a.mkv Images");
    EXPECT_EQ(engines.log.back(), "play");
    EXPECT_TRUE(player.IsPlaying());
    player.PlayItem(5, false);  // out of range: nothing
    EXPECT_EQ(engines.created, 2);
    player.Execute("FullScreen");  // a double click on the video
    EXPECT_TRUE(player.transport().fullScreen());

    // Play while playing restarts the selected entry in a new engine control; after pause it resumes.
    player.CMDPlayClick();
    EXPECT_EQ(engines.created, 3);
    EXPECT_TRUE(player.transport().fullScreen());  // full screen stays across entries
    player.Execute("btnPause");
    player.CMDPlayClick();
    EXPECT_EQ(engines.created, 3);
    EXPECT_TRUE(player.IsPlaying());

    // A double click on the row plays it and puts the playlist away.
    player.Execute("listDoubleClick");
    EXPECT_EQ(engines.created, 4);
    EXPECT_FALSE(player.playlistShown());
}

TEST_F(PlayerTest, ThreeEntriesPlayThroughAndStop) {
    writeConfig([](Settings& s) { s.RepeatMode = 0; });  // continuous, no repeat
    Player player = make();
    player.Load("");
    for (const char* f : {"/m/0.mkv", "/m/1.mkv", "/m/2.mkv"}) player.LoadThumb(f, f, false, std::string(f) == "/m/0.mkv");
    std::vector<std::string> played;
    for (int step = 0; step < 8 && player.IsPlaying(); ++step) {
        played.push_back(player.CurrentFile());
        engines.script.lengthMs = 3000;
        engines.script.timeMs = 2902;  // time stops short; the engine reports the end
        engines.script.state = engine::EngineState::Ended;
        clock.advance(500);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"/m/0.mkv", "/m/1.mkv", "/m/2.mkv"}));
    EXPECT_TRUE(player.transport().IsStopped());

    // Play after the list ran out starts the selected entry again, in a new engine control whose
    // end is not the last run's; with repeat all it then keeps playing through the list.
    const int created = engines.created;
    player.Execute("RMRepeatAll");
    player.Execute("btnPlay");
    EXPECT_EQ(engines.created, created + 1);
    EXPECT_EQ(player.CurrentFile(), "/m/2.mkv");
    EXPECT_EQ(engines.script.state, engine::EngineState::Playing);
    clock.advance(500);
    EXPECT_TRUE(player.IsPlaying());
    played.clear();
    for (int step = 0; step < 4; ++step) {
        played.push_back(player.CurrentFile());
        engines.script.lengthMs = 3000;
        engines.script.timeMs = 3000;
        clock.advance(500);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"/m/2.mkv", "/m/0.mkv", "/m/1.mkv", "/m/2.mkv"}));
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(PlayerTest, PlayAfterOnlyAddingPlaysTheSelectedEntry) {
    Player player = make();
    player.Load("");
    player.Execute("handOver", std::string("/m/a.mkv *Add"));
    player.Execute("handOver", std::string("/m/b.mkv *Add"));
    clock.processPendingEvents();
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.selected, -1);
    // nothing selected: the first; the pause button from stopped does the same
    player.Execute("btnPause");
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.CurrentFile(), "/m/a.mkv");
    EXPECT_EQ(engines.log.back(), "play");
    EXPECT_EQ(list.selected, 0);

    player.Execute("btnStop");
    list.setSelectedItem(1);
    player.Execute("buttonClick", static_cast<int>(ChromeButton::Play));
    EXPECT_EQ(player.CurrentFile(), "/m/b.mkv");
    EXPECT_EQ(player.playlist().lstSequence().position, 1);
}

TEST_F(PlayerTest, CommandsRunThroughOneTable) {
    Player player = make();
    player.Load("");
    EXPECT_FALSE(player.Execute("NoSuchCommand"));
    EXPECT_TRUE(player.Execute("PMShuffle"));
    EXPECT_EQ(player.playlist().playMode(), PlayMode::Shuffle);
    EXPECT_TRUE(player.State("PMShuffle").checked);
    EXPECT_FALSE(player.State("PMContinuous").checked);

    // a disabled button does nothing, whoever presses it
    player.LoadThumb("a.mkv", "/m/a.mkv", false, false);
    ASSERT_EQ(player.buttonState(ChromeButton::Next), ButtonState::Disabled);
    player.Execute("buttonClick", static_cast<int>(ChromeButton::Next));
    player.Execute("buttonClick", static_cast<int>(ChromeButton::FullScreen));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.transport().fullScreen());

    // Play/Pause on an empty list opens the dialog and enables Stop; Stop then disables it
    player.Execute("RemoveAll");
    view.dialogAnswer = {"/m/b.mkv"};
    player.Execute("PlayPause");
    EXPECT_EQ(player.CurrentFile(), "/m/b.mkv");
    EXPECT_TRUE(player.State("Stop").enabled);
    player.Execute("Stop");
    EXPECT_FALSE(player.State("Stop").enabled);
    EXPECT_TRUE(player.transport().IsStopped());

    // the mute button shows and keeps the one mute state
    player.Execute("buttonClick", static_cast<int>(ChromeButton::Sound));
    EXPECT_TRUE(player.transport().IsMuted());
    for (const CommandDescriptor& row : CommandTable()) EXPECT_FALSE(row.key.empty());
}

TEST_F(PlayerTest, SettingsSaveTheModesAsLastChosen) {
    Player player = make();
    player.Load("");
    player.Execute("PMShuffle");
    player.Execute("RMSingleRepeat");
    EXPECT_EQ(player.Unload(), 0);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->PlayMode, 2);
    EXPECT_EQ(ReadSettingsFile(env_.configPath)->RepeatMode, 1);
}

TEST_F(PlayerTest, ClicksDuringAProbeKeepTheListsInStep) {
    Player player = make();
    player.Load("");
    player.AddFiles({"/m/0.mkv", "/m/1.mkv"}, true);
    // While each further probe runs, the user clicks through everything.
    int round = 0;
    prober.whileProbing = [&] {
        switch (round++ % 6) {
            case 0: player.Execute("btnNext"); break;
            case 1: player.Execute("btnPlay"); break;
            case 2: player.Execute("btnPrevious"); break;
            case 3: player.Execute("btnStop"); break;
            case 4: list.setSelectedItem(0); player.Execute("Remove"); break;
            case 5: player.Execute("btnPause"); break;
        }
    };
    std::vector<std::string> files;
    for (int i = 2; i < 30; ++i) files.push_back("/m/" + std::to_string(i) + ".mkv");
    player.AddFiles(files, true);
    const auto& pl = player.playlist();
    EXPECT_EQ(static_cast<std::size_t>(pl.count()), list.rows.size());
    EXPECT_EQ(pl.lstSequence().entries.size(), list.rows.size());
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        EXPECT_EQ("/m/" + list.rows[i], pl.lstFullPath(static_cast<int>(i)));
}

TEST_F(PlayerTest, BrokenMapFilesDoNotStopInitialisation) {
    std::ofstream(folder_ / "audiomaps.txt") << "mp3, MPEG Audio\nmp3, twice\naac, AAC\n";
    Player player = make();
    player.Load("");
    EXPECT_EQ(maps.audio.find("aac"), "AAC");
    EXPECT_EQ(maps.video.size(), 0u);  // missing file
    EXPECT_EQ(view.size, std::make_pair(5820, 7725));
}

}  // namespace
}  // namespace korvel::core

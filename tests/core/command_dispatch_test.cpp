// Every key of the command table runs its command: a player with three entries, the first
// playing, recent files and a disc drive, a fake window and a fake engine.

#include "menu_fixture.h"
#include "player/core/command_table.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel::test {
namespace {

using core::Player;

class CommandDispatchTest : public MenuPlayerTest {
protected:
    Player& ready() {
        Player& player = start();
        player.Execute("RMNoRepeat");
        view.dialogAnswer = {"/m/a.mkv", "/m/b.mkv", "/m/c.mkv"};
        player.OpenFiles(false);
        engines.script.lengthMs = 60000;
        engines.script.timeMs = 20000;
        engines.log.clear();
        view.dialogAnswer = {"/m/d.mkv"};
        shownBefore = player.playlistShown();
        power = {};
        menus = {};
        messages.shown.clear();
        prober.cancels = 0;
        view.abouts = 0;
        return player;
    }
    bool shownBefore = false;
    int positions() const {
        return static_cast<int>(std::count_if(engines.log.begin(), engines.log.end(),
                                              [](const std::string& l) { return l.rfind("position ", 0) == 0; }));
    }
    bool logged(const std::string& line) const {
        return std::find(engines.log.begin(), engines.log.end(), line) != engines.log.end();
    }
};

TEST_F(CommandDispatchTest, EveryKeyRunsItsCommand) {
    // The history of an earlier run, h0 .. h9, put back before every command.
    {
        Player& earlier = start();
        for (int i = 0; i <= 9; ++i) {
            view.dialogAnswer = {"/h/h" + std::to_string(i) + ".mkv"};
            earlier.OpenFiles(false);
        }
    }
    const std::filesystem::path savedRegistry = temp_.path() / "registry-saved";
    std::filesystem::copy(registryFolder(), savedRegistry, std::filesystem::copy_options::recursive);
    const std::filesystem::path disc = temp_.path() / "disc";
    std::filesystem::create_directories(disc);
    drives.list = {{disc.string(), "MOVIE", disc.string()}};
    // Snapshots go under the temporary folder.
    const std::filesystem::path shots = temp_.path() / "shots";
    configure([&](core::Settings& s) { s.SnapshotFolder = shots.string(); });
    for (int i = 1; i < 6; ++i) {
        const std::filesystem::path more = temp_.path() / ("disc" + std::to_string(i));
        std::filesystem::create_directories(more);
        drives.list.push_back({more.string(), "M" + std::to_string(i), more.string()});
    }

    using Check = std::function<bool(Player&)>;
    const std::string a = "/m/a.mkv";
    std::map<std::string, Check> checks = {
        {"OpenFile", [&](Player& p) { return p.CurrentFile() == "/m/d.mkv" && list.rows.size() == 4; }},
        {"AddVideoFile", [&](Player& p) { return p.CurrentFile() == a && list.rows.size() == 4; }},
        {"PlayPause", [&](Player& p) { return p.paused() && logged("togglePause"); }},
        {"Stop", [&](Player& p) { return p.transport().IsStopped() && !p.State("Stop").enabled; }},
        {"PMNormal", [&](Player& p) { return p.playlist().playMode() == core::PlayMode::Normal; }},
        {"PMContinuous", [&](Player& p) { return p.playlist().playMode() == core::PlayMode::Continuous; }},
        {"PMShuffle", [&](Player& p) { return p.playlist().playMode() == core::PlayMode::Shuffle; }},
        {"RMNoRepeat", [&](Player& p) { return p.playlist().repeatMode() == core::RepeatMode::None; }},
        {"RMSingleRepeat", [&](Player& p) { return p.playlist().repeatMode() == core::RepeatMode::Single; }},
        {"RMRepeatAll", [&](Player& p) { return p.playlist().repeatMode() == core::RepeatMode::All; }},
        {"FullScreen", [&](Player& p) { return p.transport().fullScreen(); }},
        {"IncreaseSpeed", [&](Player& p) { return p.position().rate() == 2.0; }},
        {"DecreaseSpeed", [&](Player& p) { return p.position().rate() == 0.5; }},
        {"ResetSpeed", [&](Player& p) { return p.position().rate() == 1.0 && logged("rate 1.000000"); }},
        {"Remove", [&](Player& p) { return list.rows == std::vector<std::string>{"b.mkv", "c.mkv"}; }},
        {"RemoveAll", [&](Player& p) { return list.rows.empty() && !p.State("Next").enabled; }},
        {"Next", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv"; }},
        {"Previous", [&](Player& p) { return p.CurrentFile() == "/m/c.mkv"; }},
        {"About", [&](Player& p) { return view.abouts == 1; }},
        {"CancelAdding", [&](Player& p) { return prober.cancels == 1; }},
        {"Exit", [&](Player& p) { return menus.closes == 1; }},
        {"Options", [&](Player& p) { return menus.options == 1; }},
        {"HelpTopics", [&](Player& p) { return menus.opened == std::vector<std::string>{env_.programFolder + "Help.html"}; }},
        {"Donothing", [&](Player& p) { return p.afterPlaying().AfterPlayAction() == 0; }},
        {"ExitKorvel", [&](Player& p) { return p.afterPlaying().AfterPlayAction() == 1; }},
        {"RestartTheComputer", [&](Player& p) { return p.afterPlaying().AfterPlayAction() == 2 && power.reboots == 0; }},
        {"ShutdownTheComputer", [&](Player& p) { return p.afterPlaying().AfterPlayAction() == 3 && power.powerOffs == 0; }},
        {"DVDList", [&](Player& p) { return p.CurrentFile() == a && list.rows.size() == 3; }},
        {"History", [&](Player& p) { return p.CurrentFile() == a && list.rows.size() == 3; }},
        {"rescanDiscs", [&](Player& p) { return p.State("DVDList0").caption == "MOVIE (" + disc.string() + ")"; }},
        {"openDvdMenu", [&](Player& p) { return menus.discMenus == 1 && p.State("DVDList0").enabled; }},
        {"seekForward", [&](Player& p) { return logged("position " + std::to_string(30000.0 / 60000)); }},
        {"seekBack", [&](Player& p) { return logged("position " + std::to_string(10000.0 / 60000)); }},
        {"volumeUp", [&](Player& p) { return p.transport().volume() == 55; }},
        {"volumeDown", [&](Player& p) { return p.transport().volume() == 95; }},
        {"play", [&](Player& p) { return p.IsPlaying() && logged("add " + a); }},
        {"pause", [&](Player& p) { return p.paused(); }},
        {"stop", [&](Player& p) { return p.transport().IsStopped(); }},
        {"previous", [&](Player& p) { return p.CurrentFile() == "/m/c.mkv"; }},
        {"next", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv"; }},
        {"rewindStart", [&](Player& p) { clock.advance(20); return positions() > 0; }},
        {"rewindEnd", [&](Player& p) { const int n = positions(); clock.advance(20); return positions() == n; }},
        {"fastForwardStart", [&](Player& p) { return p.position().rate() == 10.0; }},
        {"fastForwardEnd", [&](Player& p) { return p.position().rate() == 1.0 && logged("rate 1.000000"); }},
        {"mediaInfo", [&](Player& p) { return !messages.shown.empty() && messages.shown.back().text == "report of " + a; }},
        {"fullScreen", [&](Player& p) { return p.transport().fullScreen(); }},
        {"leaveFullScreen", [&](Player& p) { return !p.transport().fullScreen(); }},
        {"togglePlaylist", [&](Player& p) { return p.playlistShown() != shownBefore; }},
        {"mute", [&](Player& p) { return p.transport().IsMuted(); }},
        {"SnapShot", [&](Player& p) { return std::filesystem::exists(shots / "a.mkv Images" / "snapshot1.png"); }},
    };
    for (int k = 0; k <= 9; ++k) {
        const std::string path = "/h/h" + std::to_string(k) + ".mkv";
        checks["History" + std::to_string(k)] = [&, path](Player& p) {
            return p.CurrentFile() == path && list.rows.back() == path.substr(3);
        };
    }
    // a.mkv joined the history as the eleventh file; it is in the list already, so the last
    // entry plays.
    checks["History10"] = [&](Player& p) {
        return p.CurrentFile() == "/m/c.mkv" && !messages.shown.empty() &&
               messages.shown.back().text == "\"a.mkv\" is already in your playlist";
    };
    for (int i = 0; i < 6; ++i) {
        const std::string root = drives.list[static_cast<std::size_t>(i)].root;
        checks["DVDList" + std::to_string(i)] = [&, root](Player& p) {
            return logged("add dvd://" + root) && list.rows.size() == 1;
        };
    }
    // Before a few commands the player has to be where they act.
    const std::map<std::string, std::function<void(Player&)>> before = {
        {"leaveFullScreen", [](Player& p) { p.Execute("FullScreen"); }},
        {"rewindEnd", [](Player& p) { p.Execute("rewindStart"); }},
        {"fastForwardEnd", [](Player& p) { p.Execute("fastForwardStart"); }},
        {"ResetSpeed", [](Player& p) { p.Execute("IncreaseSpeed"); }},
        {"PMNormal", [](Player& p) { p.Execute("PMShuffle"); }},
        {"RMNoRepeat", [](Player& p) { p.Execute("RMRepeatAll"); }},
        {"Donothing", [](Player& p) { p.Execute("ExitKorvel"); }},
        {"DVDList0", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"DVDList1", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"DVDList2", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"DVDList3", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"DVDList4", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"DVDList5", [](Player& p) { p.Execute("rescanDiscs"); }},
        {"volumeUp", [](Player& p) { p.setVolume(50); }},
    };

    std::set<std::string> covered;
    for (const core::CommandRow& row : core::CommandTable()) {
        const std::string key(row.key);
        const auto check = checks.find(key);
        ASSERT_NE(check, checks.end()) << "no check for " << key;
        covered.insert(key);
        player_.reset();
        std::filesystem::remove_all(registryFolder());
        std::filesystem::copy(savedRegistry, registryFolder(), std::filesystem::copy_options::recursive);
        Player& player = ready();
        if (auto setup = before.find(key); setup != before.end()) setup->second(player);
        EXPECT_TRUE(player.Execute(key)) << key;
        EXPECT_TRUE(check->second(player)) << key;
    }
    EXPECT_EQ(covered.size(), checks.size()) << "a check names a key the table does not have";
}

TEST_F(CommandDispatchTest, MenuRulesAroundTheList) {
    Player& player = start();
    // Adding into an empty list selects row 0 and enables the list items, once the probes
    // answer: like the real workers', after the command has returned, and a refused file first.
    prober.hold = true;
    view.dialogAnswer = {"/m/bad.mkv", "/m/a.mkv", "/m/b.mkv"};
    player.Execute("AddVideoFile");
    EXPECT_EQ(list.selected, -1);
    prober.release(0);
    EXPECT_EQ(list.selected, -1);
    prober.releaseAll();
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mkv"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_FALSE(player.IsPlaying());
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_TRUE(player.State(key).enabled) << key;
    player.Execute("Remove");
    EXPECT_EQ(list.rows, (std::vector<std::string>{"b.mkv"}));
    prober.hold = false;
    messages.shown.clear();
    // Removing the last entry empties the lists and disables the four items.
    player.Execute("Remove");
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(player.playlist().entries().empty());
    EXPECT_TRUE(player.playlist().lstSequence().entries.empty());
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_FALSE(player.State(key).enabled) << key;
    // Reset speed only acts while playing.
    engines.log.clear();
    player.Execute("ResetSpeed");
    EXPECT_FALSE(logged("rate 1.000000"));
    // The help page that cannot be opened says so, once.
    menus.openWorks = false;
    player.Execute("HelpTopics");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Help.html"), std::string::npos);
}

}  // namespace
}  // namespace korvel::test

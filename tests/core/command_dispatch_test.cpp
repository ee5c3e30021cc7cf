// Every key of the command table runs its command: a player with three entries, the first
// playing, recent files and a disc drive, a fake window and a fake engine.

#include "menu_fixture.h"
#include "player/core/command_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace korvel::test {
namespace {

using core::Player;

// Brings a player to one known state through ready(), then lets the tests read what a command did
// from the player and from the fakes. The engine's log holds one line of text for each thing
// recorded, such as "rate 1.000000", and logged() and positions() search it.
class CommandDispatchTest : public MenuPlayerTest {
protected:
    // Leaves a.mkv playing at the head of a, b and c with repeat off. The fakes are cleared last,
    // because starting and opening leave traces of their own: a start alone already asks the power
    // port once.
    Player& ready() {
        Player& player = start();
        player.Execute("RMNoRepeat");
        view.dialogAnswer = {"/m/a.mkv", "/m/b.mkv", "/m/c.mkv"};
        player.Execute("OpenFile");
        // A length of 60000 and a time of 20000 give the seeks their expected values. seekBy with
        // 5000 has to log 25000 / 60000, seekTo with 40000 logs 40000 / 60000, and seekForward and
        // seekBack land on 30000 and 10000, ten seconds either way.
        engines.script.lengthMs = 60000;
        engines.script.timeMs = 20000;
        // Opening the files used the engine too. Without this, a line such as "add /m/a.mkv" could
        // be left from the setup and make the btnPlay check pass for nothing.
        engines.log.clear();
        // The next dialog answers with a file not yet in the list, so OpenFile and AddVideoFile
        // both have to end with four rows and differ only in what plays.
        view.dialogAnswer = {"/m/d.mkv"};
        // Kept because btnPlaylist toggles: its check compares with the state before the command,
        // whichever that was.
        shownBefore = player.playlistShown();
        power = {};
        menus = {};
        messages.shown.clear();
        prober.cancels = 0;
        view.abouts = 0;
        return player;
    }
    bool shownBefore = false;
    // rfind with start 0 can match only at the beginning of the line, so this counts the lines
    // that start with "position ".
    int positions() const {
        return static_cast<int>(std::count_if(engines.log.begin(), engines.log.end(),
                                              [](const std::string& l) { return l.rfind("position ", 0) == 0; }));
    }
    bool logged(const std::string& line) const {
        return std::find(engines.log.begin(), engines.log.end(), line) != engines.log.end();
    }
};

// Walks the command table, so a row added there is tested as well. For every key the registry is
// put back, ready() builds a new player, `before` may move it to where the command acts,
// `arguments` supplies the argument, and after Execute() the entry in `checks` judges the result.
TEST_F(CommandDispatchTest, EveryKeyRunsItsCommand) {
    // The history of an earlier run, h0 .. h9, put back before every command.
    {
        // Ten files opened one after another fill the history in the order h0 to h9.
        Player& earlier = start();
        for (int i = 0; i <= 9; ++i) {
            view.dialogAnswer = {"/h/h" + std::to_string(i) + ".mkv"};
            earlier.Execute("OpenFile");
        }
    }
    // This copy is what each round starts from. Commands that open files add to the history, so
    // without it the numbered History keys would soon mean other files.
    const std::filesystem::path savedRegistry = temp_.path() / "registry-saved";
    std::filesystem::copy(registryFolder(), savedRegistry, std::filesystem::copy_options::recursive);
    const std::filesystem::path disc = temp_.path() / "disc";
    // The discs are real folders, each with a label and a root. The menu caption is made of both:
    // "MOVIE" followed by the path in brackets.
    std::filesystem::create_directories(disc);
    drives.list = {{disc.string(), "MOVIE", disc.string()}};
    // Snapshots go under the temporary folder.
    const std::filesystem::path shots = temp_.path() / "shots";
    configure([&](core::Settings& s) { s.SnapshotFolder = shots.string(); });
    // Five more make six discs, one for each of the keys DVDList0 to DVDList5.
    for (int i = 1; i < 6; ++i) {
        const std::filesystem::path more = temp_.path() / ("disc" + std::to_string(i));
        std::filesystem::create_directories(more);
        drives.list.push_back({more.string(), "M" + std::to_string(i), more.string()});
    }

    using Check = std::function<bool(Player&)>;
    const std::string a = "/m/a.mkv";
    // One test of the outcome for each key, run after the command has returned. The lambdas refer
    // to the fixture's fakes, so they see the state of whichever player is current. Some have to
    // move the clock first: rewinding seeks from a timer, so btnRewindStart shows a position only
    // after 20 ms, and btnRewindEnd must show no further one in the same time.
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
        {"btnPlay", [&](Player& p) { return p.IsPlaying() && logged("add " + a); }},
        {"btnPause", [&](Player& p) { return p.paused(); }},
        {"btnStop", [&](Player& p) { return p.transport().IsStopped(); }},
        {"btnPrevious", [&](Player& p) { return p.CurrentFile() == "/m/c.mkv"; }},
        {"btnNext", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv"; }},
        {"btnRewindStart", [&](Player& p) { clock.advance(20); return positions() > 0; }},
        {"btnRewindEnd", [&](Player& p) { const int n = positions(); clock.advance(20); return positions() == n; }},
        {"btnFastForwardStart", [&](Player& p) { return p.position().rate() == 10.0; }},
        {"btnFastForwardEnd", [&](Player& p) { return p.position().rate() == 1.0 && logged("rate 1.000000"); }},
        {"btnMediaInfo", [&](Player& p) { return !messages.shown.empty() && messages.shown.back().text == "report of " + a; }},
        {"btnFullScreen", [&](Player& p) { return p.transport().fullScreen(); }},
        {"leaveFullScreen", [&](Player& p) { return !p.transport().fullScreen(); }},
        {"btnPlaylist", [&](Player& p) { return p.playlistShown() != shownBefore; }},
        {"btnMute", [&](Player& p) { return p.transport().IsMuted(); }},
        {"SnapShot", [&](Player& p) { return std::filesystem::exists(shots / "a.mkv Images" / "snapshot1.png"); }},
        {"openRecentFile", [&](Player& p) { return p.CurrentFile() == "/h/h3.mkv" && list.rows.back() == "h3.mkv"; }},
        {"setPlayMode", [&](Player& p) { return p.playlist().playMode() == core::PlayMode::Shuffle; }},
        {"setRepeatMode", [&](Player& p) { return p.playlist().repeatMode() == core::RepeatMode::All; }},
        {"setAfterPlay", [&](Player& p) { return p.afterPlaying().AfterPlayAction() == 1; }},
        {"setRate", [&](Player& p) { return p.position().rate() == 2.0; }},
        {"playEntry", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv"; }},
        {"removeEntry", [&](Player& p) { return list.rows == std::vector<std::string>{"a.mkv", "c.mkv"}; }},
        {"playFiles", [&](Player& p) { return p.CurrentFile() == "/m/e.mkv" && list.rows.size() == 4; }},
        {"addFiles", [&](Player& p) { return p.CurrentFile() == a && list.rows.size() == 4; }},
        {"seekBy", [&](Player& p) { return logged("position " + std::to_string(25000.0 / 60000)); }},
        {"seekTo", [&](Player& p) { return logged("position " + std::to_string(40000.0 / 60000)); }},
        {"setVolume", [&](Player& p) { return p.transport().volume() == 30; }},
        {"setMute", [&](Player& p) { return p.transport().IsMuted(); }},
        {"buttonPress", [&](Player& p) { return p.position().rate() == 10.0; }},
        {"buttonRelease", [&](Player& p) { return p.position().rate() == 1.0 && logged("rate 1.000000"); }},
        {"buttonClick", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv"; }},
        {"progressPress", [&](Player& p) { return p.position().progress() == 0.5 && positions() == 1; }},
        {"progressOtherPress", [&](Player& p) { return positions() == 1; }},
        {"volumeSlider", [&](Player& p) { return p.transport().volume() == 50; }},
        {"listClick", [&](Player& p) { return p.playlist().lstSequence().position == 2; }},
        {"listDoubleClick", [&](Player& p) { return p.CurrentFile() == "/m/b.mkv" && !p.playlistShown(); }},
        {"dropOnList", [&](Player& p) { return p.CurrentFile() == a && list.rows.size() == 4; }},
        {"dropOnVideo", [&](Player& p) { return p.CurrentFile() == "/m/e.mkv" && list.rows.size() == 4; }},
        {"rememberSize", [&](Player& p) { return p.settings().WindowWidth == 7500 && p.settings().WindowHeight == 6000; }},
        {"rememberPosition", [&](Player& p) { return p.settings().WindowLeft == 150 && p.settings().WindowTop == 300; }},
        {"handOver", [&](Player& p) { clock.processPendingEvents(); return list.rows.size() == 4 && list.rows.back() == "e.mkv"; }},
    };
    for (int k = 0; k <= 9; ++k) {
        const std::string path = "/h/h" + std::to_string(k) + ".mkv";
        // `path` is captured by value, as it ends with the loop pass while the check runs much
        // later. substr(3) drops "/h/", so "/h/h3.mkv" is compared with the row "h3.mkv". The
        // numbers run from the oldest file to the newest.
        checks["History" + std::to_string(k)] = [&, path](Player& p) {
            return p.CurrentFile() == path && list.rows.back() == path.substr(3);
        };
    }
    // a.mkv joined the history as the eleventh file; it is in the list already, so the last
    // entry plays.
    checks["History10"] = [&](Player& p) {
        // The refused duplicate adds no row, but the command still plays the list's last entry,
        // here c.mkv.
        return p.CurrentFile() == "/m/c.mkv" && !messages.shown.empty() &&
               messages.shown.back().text == "\"a.mkv\" is already in your playlist";
    };
    for (int i = 0; i < 6; ++i) {
        const std::string root = drives.list[static_cast<std::size_t>(i)].root;
        // Opening a disc replaces the three files with a single row. `root` is copied for the same
        // reason as `path` above. The disc keys need a rescan first, which `before` runs for each
        // of the six.
        checks["DVDList" + std::to_string(i)] = [&, root](Player& p) {
            return logged("add dvd://" + root) && list.rows.size() == 1;
        };
    }
    // Before a few commands the player has to be where they act.
    const std::map<std::string, std::function<void(Player&)>> before = {
        {"leaveFullScreen", [](Player& p) { p.Execute("FullScreen"); }},
        {"btnRewindEnd", [](Player& p) { p.Execute("btnRewindStart"); }},
        {"btnFastForwardEnd", [](Player& p) { p.Execute("btnFastForwardStart"); }},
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
        {"volumeUp", [](Player& p) { p.Execute("setVolume", 50); }},
        {"buttonRelease", [](Player& p) { p.Execute("buttonPress", static_cast<int>(core::ChromeButton::FastForward)); }},
        {"listClick", [&](Player&) { list.selected = 2; }},
        {"listDoubleClick", [&](Player& p) { list.selected = 1; p.Execute("btnPlaylist"); }},
        {"rememberPosition", [&](Player&) { view.position = {150, 300}; }},
    };
    // The argument each command takes here; the numbered menu keys carry theirs.
    const auto idOf = [](Player& p, int row) { return p.playlist().entries()[static_cast<std::size_t>(row)].id; };
    // These are functions, not values, because an entry id exists only once ready() has built the
    // player. The values are chosen for easy results: 30 of 60 on the progress bar gives 0.5, and
    // play mode 2 is Shuffle. rememberSize expects 500 by 400 to be stored as 7500 by 6000,
    // fifteen to one, while rememberPosition stores 150 and 300 as the view gives them.
    const std::map<std::string, std::function<core::CommandArg(Player&)>> arguments = {
        {"openRecentFile", [](Player&) { return std::string("/h/h3.mkv"); }},
        {"setPlayMode", [](Player&) { return 2; }},
        {"setRepeatMode", [](Player&) { return 2; }},
        {"setAfterPlay", [](Player&) { return 1; }},
        {"setRate", [](Player&) { return 2.0; }},
        {"playEntry", [&](Player& p) { return idOf(p, 1); }},
        {"removeEntry", [&](Player& p) { return idOf(p, 1); }},
        {"playFiles", [](Player&) { return std::vector<std::string>{"/m/e.mkv"}; }},
        {"addFiles", [](Player&) { return std::vector<std::string>{"/m/e.mkv"}; }},
        {"seekBy", [](Player&) { return 5000.0; }},
        {"seekTo", [](Player&) { return 40000.0; }},
        {"setVolume", [](Player&) { return 30; }},
        {"setMute", [](Player&) { return 1; }},
        {"buttonPress", [](Player&) { return static_cast<int>(core::ChromeButton::FastForward); }},
        {"buttonRelease", [](Player&) { return static_cast<int>(core::ChromeButton::FastForward); }},
        {"buttonClick", [](Player&) { return static_cast<int>(core::ChromeButton::Next); }},
        {"progressPress", [](Player&) { return core::IntPair{30, 60}; }},
        {"progressOtherPress", [](Player&) { return core::IntPair{30, 60}; }},
        {"volumeSlider", [](Player&) { return core::IntPair{53, 110}; }},
        {"dropOnList", [](Player&) { return std::vector<std::string>{"/m/e.mkv", "/m/notes.txt"}; }},
        {"dropOnVideo", [](Player&) { return std::vector<std::string>{"/m/e.mkv", "/m/notes.txt"}; }},
        {"rememberSize", [](Player&) { return core::IntPair{500, 400}; }},
        {"handOver", [](Player&) { return std::string("/m/e.mkv"); }},
    };
    // The keys a row answers to: its own, or its numbered menu keys.
    const auto keysOf = [](const core::CommandDescriptor& row) {
        // A row with a numbered prefix is tested only through its numbered keys, while any other
        // row gives just its own key.
        if (row.numbered.empty()) return std::vector<std::string>{std::string(row.key)};
        std::vector<std::string> keys;
        // History runs to 10, the ten old files and a.mkv; the other numbered row is the disc
        // list, which ends at 5. A longer menu needs its limit raised here as well as more checks.
        const int last = row.numbered == "History" ? 10 : 5;
        for (int k = 0; k <= last; ++k) keys.push_back(std::string(row.numbered) + std::to_string(k));
        return keys;
    };

    std::set<std::string> covered;
    for (const core::CommandDescriptor& row : core::CommandTable()) {
      for (const std::string& key : keysOf(row)) {
        const auto check = checks.find(key);
        // A row without a check ends the test here, so no command can join the table untested.
        ASSERT_NE(check, checks.end()) << "no check for " << key;
        covered.insert(key);
        // The old player has to be gone before the registry folder is deleted, and the folder has
        // to be restored before ready() starts the next player on it.
        player_.reset();
        std::filesystem::remove_all(registryFolder());
        std::filesystem::copy(savedRegistry, registryFolder(), std::filesystem::copy_options::recursive);
        Player& player = ready();
        // The setup runs after ready() has cleared the logs, so its own traces stay in them.
        // btnRewindEnd, for one, has to count positions before it moves the clock.
        if (auto setup = before.find(key); setup != before.end()) setup->second(player);
        const auto argument = arguments.find(key);
        // The argument is worked out only now, on the player that will take it. Keys without an
        // entry get an empty CommandArg, which is what a command without an argument expects.
        EXPECT_TRUE(player.Execute(key, argument == arguments.end() ? core::CommandArg{} : argument->second(player))) << key;
        EXPECT_TRUE(check->second(player)) << key;
      }
    }
    // The loop proves that each key has a check; equal sizes prove the reverse, that no check is
    // left for a key that was renamed or removed.
    EXPECT_EQ(covered.size(), checks.size()) << "a check names a key the table does not have";
}

TEST_F(CommandDispatchTest, MenuRulesAroundTheList) {
    Player& player = start();
    // Adding into an empty list selects row 0 and enables the list items, once the probes
    // answer: like the real workers', after the command has returned, and a refused file first.
    prober.hold = true;
    // The refused file comes first on purpose: selecting a row by its place in the dialog would
    // then pick the wrong one.
    view.dialogAnswer = {"/m/bad.mkv", "/m/a.mkv", "/m/b.mkv"};
    player.Execute("AddVideoFile");
    // All three probes are still held back, so the list has no row and nothing is selected.
    EXPECT_EQ(list.selected, -1);
    // This answers for bad.mkv alone. It is refused and adds no row, so the selection must go on
    // waiting for the first file that is accepted.
    prober.release(0);
    EXPECT_EQ(list.selected, -1);
    prober.releaseAll();
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv", "b.mkv"}));
    // Row 0 is a.mkv, although it came second in the dialog.
    EXPECT_EQ(list.selected, 0);
    // Adding fills the list but starts nothing, unlike OpenFile.
    EXPECT_FALSE(player.IsPlaying());
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_TRUE(player.State(key).enabled) << key;
    // Remove acts on the selected row, so a.mkv goes and b.mkv is left as the last one.
    player.Execute("Remove");
    EXPECT_EQ(list.rows, (std::vector<std::string>{"b.mkv"}));
    prober.hold = false;
    // Cleared so that the single message counted at the end of this test is the help page's.
    messages.shown.clear();
    // Removing the last entry empties the lists and disables the four items.
    player.Execute("Remove");
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(player.playlist().entries().empty());
    // The entries and the play sequence are separate lists, and both have to be empty: an id left
    // in the sequence would name an entry that is gone.
    EXPECT_TRUE(player.playlist().lstSequence().entries.empty());
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_FALSE(player.State(key).enabled) << key;
    // So does emptying it with Remove All, and a new entry enables them again.
    view.dialogAnswer = {"/m/a.mkv", "/m/b.mkv"};
    // With `hold` off the probes answer at once, so the items can be checked straight after the
    // command.
    player.Execute("AddVideoFile");
    EXPECT_TRUE(player.State("Next").enabled);
    player.Execute("RemoveAll");
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_FALSE(player.State(key).enabled) << key;
    // Reset speed only acts while playing.
    engines.log.clear();
    // The list is empty and nothing plays, so no rate may reach the engine.
    player.Execute("ResetSpeed");
    EXPECT_FALSE(logged("rate 1.000000"));
    // The help page that cannot be opened says so, once.
    menus.openWorks = false;
    player.Execute("HelpTopics");
    // ASSERT rather than EXPECT, because the next line reads the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Help.html"), std::string::npos);
}

// A key no row has, an argument of the wrong kind or out of range, a numbered key with an
// argument of its own: refused with the reason, and nothing changes.
TEST_F(CommandDispatchTest, BadInputIsRefusedAndChangesNothing) {
    // Starts from a playing list, so there is a state that a wrongly accepted command would
    // disturb.
    Player& player = ready();
    // ready() does not set the play mode, so the current one is noted for the comparison below.
    const core::PlayMode mode = player.playlist().playMode();
    using core::CommandStatus;
    struct Case {
        std::string key;
        core::CommandArg arg;
        CommandStatus status;
    };
    // Two kinds of refusal are told apart. "History03" is no key at all, because of its leading
    // zero, whereas "History11" has the right form but a number past 10, so its argument is bad.
    // "History3" already carries its number and accepts no other. The ranges are tried just
    // outside their ends: -1 and 101 for a volume of 0 to 100, 3 for play modes 0 to 2, and the
    // button count, one past the last button.
    const Case cases[] = {
        {"NoSuchCommand", {}, CommandStatus::UnknownCommand},
        {"", {}, CommandStatus::UnknownCommand},
        {"stop", {}, CommandStatus::UnknownCommand},  // letter case names no other command
        {"History03", {}, CommandStatus::UnknownCommand},
        {"History11", {}, CommandStatus::BadArgument},
        {"History3", 3, CommandStatus::BadArgument},
        {"Stop", 1, CommandStatus::BadArgument},
        {"setVolume", {}, CommandStatus::BadArgument},
        {"setVolume", 101, CommandStatus::BadArgument},
        {"setVolume", -1, CommandStatus::BadArgument},
        {"setVolume", std::string("50"), CommandStatus::BadArgument},
        {"setRate", std::nan(""), CommandStatus::BadArgument},
        {"setRate", std::numeric_limits<double>::infinity(), CommandStatus::BadArgument},
        {"seekTo", -1.0, CommandStatus::BadArgument},
        {"setPlayMode", 3, CommandStatus::BadArgument},
        {"playEntry", 1, CommandStatus::BadArgument},  // a number is no entry id
        {"buttonClick", core::kChromeButtonCount, CommandStatus::BadArgument},
        {"progressPress", 5, CommandStatus::BadArgument},
        {"playFiles", std::string("/m/d.mkv"), CommandStatus::BadArgument},
    };
    for (const Case& c : cases) {
        const core::CommandResult result = player.Execute(c.key, c.arg);
        EXPECT_EQ(result.status, c.status) << c.key;
        // A refused result is false in a condition, so callers can test it without looking at the
        // status.
        EXPECT_FALSE(result) << c.key;
        EXPECT_FALSE(result.message.empty()) << c.key;
    }
    // ready() left the log empty, so a single line here would mean that a refused command had
    // reached the engine.
    EXPECT_TRUE(engines.log.empty());
    EXPECT_EQ(player.CurrentFile(), "/m/a.mkv");
    // 100 is the volume a new player starts with, the same start from which volumeDown arrives at
    // 95.
    EXPECT_EQ(player.transport().volume(), 100);
    EXPECT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(player.playlist().playMode(), mode);
    EXPECT_TRUE(player.IsPlaying());
    // A whole number serves where a number is asked.
    EXPECT_TRUE(player.Execute("setRate", 2));
    EXPECT_EQ(player.position().rate(), 2.0);
}

// What is possible now follows the player, and the list items of the menu bar show it.
TEST_F(CommandDispatchTest, PossibleNowFollowsThePlayer) {
    // Nothing is loaded yet, so there is nothing to play or to remove.
    Player& fresh = start();
    EXPECT_FALSE(fresh.possible("btnPlay"));
    EXPECT_FALSE(fresh.State("Remove").enabled);
    // ready() starts another player, so `fresh` is not used from here on.
    Player& player = ready();
    // Counts how often the player says that the set of possible commands has changed.
    struct Changes : core::PlayerListener {
        int count = 0;
        void availabilityChanged() override { ++count; }
    } changes;
    player.events().subscribe(changes);
    EXPECT_TRUE(player.possible("btnPlay") && player.possible("btnPause") && player.possible("btnNext"));
    EXPECT_TRUE(player.possible("seekTo"));
    EXPECT_TRUE(player.State("Remove").enabled);
    player.Execute("btnPause");
    // Pausing changes several commands at once but is announced a single time.
    EXPECT_EQ(changes.count, 1);
    // btnPause stays possible while paused, whereas moving to another entry, seeking and full
    // screen have to wait until playback goes on.
    EXPECT_TRUE(player.possible("btnPause"));
    EXPECT_FALSE(player.possible("btnNext") || player.possible("seekTo") || player.possible("FullScreen"));
    player.Execute("RemoveAll");
    // An empty list takes away even btnPlay, and the menu item for Next is disabled along with it.
    EXPECT_FALSE(player.possible("btnPlay") || player.possible("Remove") || player.State("Next").enabled);
    // The listener is local to this test while the player belongs to the fixture and outlives it,
    // so the player must let go of it here.
    player.events().unsubscribe(changes);
}

}  // namespace
}  // namespace korvel::test

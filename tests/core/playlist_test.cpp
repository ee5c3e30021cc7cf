// The playlist's lists, orders, modes and what follows an entry's end, with a fake control that
// keeps the list control's selection rules and a host that records what it was asked.

#include "fakes.h"
#include "player/core/playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace korvel::core {
namespace {

// Drives a Playlist against a fake selection control and a host that writes each request down as a
// line of text, then compares those lines with the expected ones. Tests append entries, choose
// modes, set a position and call EndOfItem or a click handler. The playing order holds row numbers
// as text, so a position is a place in that order and not a row. Tests that need a known shuffle
// build their own list with scripted draws.
struct FakeHost : PlaylistHost {
    std::vector<std::string> calls;
    bool playing = true;
    // EndOfItem asks the host for nothing when this is 0, so it starts at 1 to let the advance
    // run.
    int engineItems = 1;
    void PlayItem(int i, bool) override { calls.push_back("play " + std::to_string(i)); }
    bool IsPlaying() const override { return playing; }
    int EngineItemsCount() const override { return engineItems; }
    void cmdStopClick() override { calls.push_back("stop"); }
    void CMDPlayClick() override { calls.push_back("replay"); }
    void DoAfterFinishPlay() override { calls.push_back("after"); }
    void AddFiles(const std::vector<std::string>& paths, bool playFirst) override {
        // Writes one line per path, so a call with an empty list leaves no trace in calls.
        for (const auto& p : paths) calls.push_back("add " + p + (playFirst ? " play" : ""));
    }
    void HidePlaylist() override { calls.push_back("hide"); }
};

std::vector<std::string> paths(const Playlist& list) {
    std::vector<std::string> result;
    for (const PlaylistEntry& entry : list.entries()) result.push_back(entry.path);
    return result;
}

std::vector<std::string> reports(const Playlist& list) {
    std::vector<std::string> result;
    for (const PlaylistEntry& entry : list.entries()) result.push_back(entry.report);
    return result;
}

class PlaylistTest : public ::testing::Test {
protected:
    PlaylistTest() {
        events.subscribe(log);
        playlist.SetPlayMode(PlayMode::Continuous);
    }
    // After fill(3) the paths run from /m/0.mkv to /m/2.mkv, the reports from r0 to r2, row 0 is
    // selected and the order is "0", "1", "2".
    void fill(int n) {
        for (int i = 0; i < n; ++i)
            playlist.Append("t" + std::to_string(i), QImage(), "/m/" + std::to_string(i) + ".mkv", "r" + std::to_string(i));
        control.setSelectedItem(0);
        playlist.BuildNormalOrder();
    }
    test::FakeControl control;
    PlayerEvents events;
    test::EventLog log;
    CommandStates commands{events};
    FakeHost host;
    // Must stay below the control, events, commands and host: members are initialised in
    // declaration order, and this one is built from them.
    Playlist playlist{control, commands, events, host};
};

TEST_F(PlaylistTest, EndOfItemForEveryModeAndPosition) {
    // play and repeat are cast to the enums: play 0 is normal, 1 continuous, 2 shuffle; repeat 1
    // replays the entry and 2 starts the list over. position is a place in the order.
    struct Case {
        std::int32_t play, repeat;
        int position;
        std::vector<std::string> expected;
    };
    // Both begin with "stop"; what follows tells the list running out from the same entry starting
    // again.
    const std::vector<std::string> stopAfter = {"stop", "after"}, replay = {"stop", "replay"};
    const Case cases[] = {
        // normal: one entry, then stop — unless single repeat replays it
        {0, 0, 0, stopAfter}, {0, 0, 2, stopAfter}, {0, 2, 1, stopAfter}, {0, 1, 1, replay},
        // continuous
        {1, 0, 0, {"play 1"}}, {1, 0, 1, {"play 2"}}, {1, 0, 2, stopAfter},
        {1, 2, 2, {"play 0"}}, {1, 1, 2, replay}, {1, 2, 0, {"play 1"}},
        // shuffle over the order 2, 0, 1
        {2, 0, 0, {"play 0"}}, {2, 0, 1, {"play 1"}}, {2, 0, 2, stopAfter}, {2, 2, 2, {"play 2"}}, {2, 1, 0, replay},
    };
    for (const auto& c : cases) {
        test::FakeControl freshControl;
        FakeHost freshHost;
        // draws that shuffle three entries into the order 2, 0, 1
        const double draws[] = {0.5, 0.9, 0.1};
        std::size_t next = 0;
        // The index wraps after three draws, so shuffling again would reach the same order.
        Playlist list(freshControl, commands, events, freshHost, [&] { return draws[next++ % 3]; });
        for (int i = 0; i < 3; ++i) list.Append("t", QImage(), "/m/" + std::to_string(i), "r");
        list.SetPlayMode(static_cast<PlayMode>(c.play));
        list.SetRepeatMode(static_cast<RepeatMode>(c.repeat));
        // The shuffle rows of the table mean nothing under another order, so the test gives up
        // here if the draws lead elsewhere.
        if (c.play == 2) ASSERT_EQ(list.lstSequence().entries, (std::vector<std::string>{"2", "0", "1"}));
        // In shuffle, place 0 holds row 2; when it ends, place 1 is next and holds row 0, hence
        // "play 0". From place 2 with repeat 2 the advance wraps to place 0 and gives "play 2".
        list.SetOrderPosition(c.position);
        list.EndOfItem();
        EXPECT_EQ(freshHost.calls, c.expected) << "play " << c.play << " repeat " << c.repeat << " at " << c.position;
    }
}

TEST_F(PlaylistTest, NothingFollowsWithoutAnEngineItem) {
    fill(3);
    // Three entries wait in continuous mode, where the advance would otherwise ask the host for
    // something from any place.
    host.engineItems = 0;
    playlist.EndOfItem();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PlaylistTest, NextAndPreviousWrapAndWaitForPlayback) {
    fill(3);
    playlist.SetOrderPosition(2);
    // Place 2 is the last of three. The buttons wrap in both directions, while EndOfItem goes from
    // the last place to the first only with repeat 2.
    playlist.cmdNextClick();
    EXPECT_EQ(playlist.lstSequence().position, 0);
    EXPECT_EQ(control.selected, 0);
    playlist.cmdPreviousClick();
    EXPECT_EQ(playlist.lstSequence().position, 2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play 0", "play 2"}));

    host.playing = false;  // paused or stopped
    playlist.cmdNextClick();
    playlist.cmdPreviousClick();
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(PlaylistTest, ShuffleHoldsEveryEntryOnce) {
    fill(5);
    for (int round = 0; round < 50; ++round) {
        playlist.SetPlayMode(core::PlayMode::Shuffle);
        const auto& order = playlist.lstSequence().entries;
        // The draws are not scripted here, so the order itself is unknown; comparing sets shows
        // that no row is lost, and many rounds try many orders.
        EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), (std::set<std::string>{"0", "1", "2", "3", "4"}));
    }
    EXPECT_EQ(playlist.playMode(), PlayMode::Shuffle);
    // The mode commands behave as a radio group: choosing one checks it and clears the other two.
    EXPECT_TRUE(commands.state("PMShuffle").checked);
    EXPECT_FALSE(commands.state("PMNormal").checked);
    EXPECT_FALSE(commands.state("PMContinuous").checked);

    // A click does not move the current position in shuffle mode; a double click does.
    playlist.SetOrderPosition(1);
    control.setSelectedItem(3);
    playlist.Click();
    EXPECT_EQ(playlist.lstSequence().position, 1);
    playlist.DblClick();
    // The position becomes the row's own number, 3, wherever the shuffled order has put "3".
    EXPECT_EQ(playlist.lstSequence().position, 3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play 3", "hide"}));

    playlist.SetPlayMode(core::PlayMode::Continuous);
    control.setSelectedItem(4);
    playlist.Click();
    EXPECT_EQ(playlist.lstSequence().position, 4);
}

TEST_F(PlaylistTest, ShuffleDrawsRoundToEven) {
    // r × 4: 1.5 → 2; 2.5 → 2 (taken, draw again) → 0; 0.67 → 1; 3.96 → 4; 3
    const std::vector<double> draws = {0.375, 0.625, 0.0, 1.0 / 6, 0.99, 0.75};
    std::size_t next = 0;
    Playlist list(control, commands, events, host, [&] { return draws[next++]; });
    for (int i = 0; i < 5; ++i) list.Append("t", QImage(), "/m", "r");
    list.BuildShuffledOrder();
    // Each draw picks a place for the next row, not a row for the next place. Rows 0 to 4 go to
    // places 2, 0, 1, 4 and 3, and reading the places in turn gives 1, 2, 0, 4, 3.
    EXPECT_EQ(list.lstSequence().entries, (std::vector<std::string>{"1", "2", "0", "4", "3"}));
}

TEST_F(PlaylistTest, RemovingKeepsTheListsInStep) {
    fill(3);
    const EntryId lastId = playlist.entries().back().id;
    control.setSelectedItem(1);
    playlist.RemoveSelected();
    EXPECT_EQ(paths(playlist), (std::vector<std::string>{"/m/0.mkv", "/m/2.mkv"}));
    EXPECT_EQ(reports(playlist), (std::vector<std::string>{"r0", "r2"}));
    EXPECT_EQ(control.rows, (std::vector<std::string>{"t0", "t2"}));
    EXPECT_EQ(playlist.lstSequence().entries, (std::vector<std::string>{"0", "2"}));  // nothing renumbered
    // The selection keeps its row number, so it now stands on the entry that was in row 2.
    EXPECT_EQ(control.selected, 1);
    // ids stay with their entries
    EXPECT_EQ(playlist.entries().back().id, lastId);
    EXPECT_EQ(playlist.rowOf(lastId), 1);
    EXPECT_EQ(log.count("removed 2@1"), 1);

    // The advance reaches "2", which names no row: the selected row plays.
    playlist.SetOrderPosition(0);
    playlist.EndOfItem();
    EXPECT_EQ(host.calls.back(), "play 1");

    // Removing the last row keeps the lists in step too.
    control.setSelectedItem(1);
    playlist.RemoveSelected();
    EXPECT_EQ(paths(playlist), (std::vector<std::string>{"/m/0.mkv"}));
    EXPECT_EQ(reports(playlist), (std::vector<std::string>{"r0"}));
    EXPECT_EQ(control.rows.size(), 1u);

    playlist.RemoveAll();
    EXPECT_TRUE(playlist.entries().empty() && control.rows.empty());
    // (The list items' states follow the entries: CommandDispatchTest.MenuRulesAroundTheList.)
    EXPECT_EQ(log.count("cleared"), 1);
    // a new entry never takes an id that was given before
    playlist.Append("t", QImage(), "/m/new.mkv", "r");
    EXPECT_GT(playlist.entries().front().id, lastId);
    playlist.RemoveSelected();  // nothing selected, nothing there: no harm
    // The engine still reports an item, so the advance is really tried; there is no expectation,
    // and returning normally is the test.
    playlist.EndOfItem();
}

TEST_F(PlaylistTest, DropAddsSupportedFilesInOrder) {
    playlist.OLEDragDrop({"/d/b.MKV", "/d/notes.txt", "/d/noext", "/d/a.mp3"});
    // The extension is matched without regard to case, and the missing " play" shows that a drop
    // does not ask to start the first file.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"add /d/b.MKV", "add /d/a.mp3"}));
    playlist.OLEDragDrop({"/d/notes.txt"});  // nothing playable: nothing added
    EXPECT_EQ(host.calls.size(), 2u);
}

}  // namespace
}  // namespace korvel::core

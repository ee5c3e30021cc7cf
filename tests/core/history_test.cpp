// The recently played files across runs of the player, on the registry store.

#include "menu_fixture.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using core::Player;

class HistoryTest : public MenuPlayerTest {
protected:
    // Plays each file as the open dialog would give it.
    void play(Player& player, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            view.dialogAnswer = {path};
            player.OpenFiles(false);
        }
    }
    static std::string file(int n) { return "/m/file" + std::to_string(n) + ".mkv"; }
    static std::vector<std::string> files(int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n) out.push_back(file(n));
        return out;
    }
    // The paths the store holds, slot by slot, up to the last filled slot.
    std::vector<std::string> storedPaths(const char* key = "RecentFileNames") {
        registry::RegistryStore reader(registryFolder());
        registry::Key handle{};
        std::vector<std::string> paths;
        if (reader.openKey(registry::kCurrentUser, std::string("Software\\Lindqvar\\Korvel\\") + key,
                           registry::Access::Read, handle) != registry::Status::Success)
            return paths;
        for (int slot = 0; slot <= 10; ++slot) {
            registry::Value value;
            paths.push_back(reader.queryValue(handle, std::to_string(slot), value) == registry::Status::Success
                                ? value.data
                                : "");
        }
        while (!paths.empty() && paths.back().empty()) paths.pop_back();
        return paths;
    }
    void store(int slot, const std::string& path, const std::string& title) {
        registry::RegistryStore writer(registryFolder());
        for (const auto& [key, value] : {std::pair{"RecentFileNames", path}, std::pair{"RecentFileTitles", title}}) {
            registry::Key handle{};
            ASSERT_EQ(writer.createKey(registry::kCurrentUser, std::string("Software\\Lindqvar\\Korvel\\") + key, handle),
                      registry::Status::Success);
            ASSERT_EQ(writer.setValue(handle, std::to_string(slot), registry::ValueType::String, value),
                      registry::Status::Success);
        }
    }
    // What the menu shows: the captions of the visible entries, in order.
    static std::vector<std::string> menu(const Player& player) {
        std::vector<std::string> shown;
        for (int k = 0; k <= 10; ++k) {
            const core::CommandState& s = player.State("History" + std::to_string(k));
            if (s.visible) shown.push_back(s.caption);
        }
        return shown;
    }
    static std::vector<std::string> names(int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n) out.push_back("file" + std::to_string(n) + ".mkv");
        return out;
    }
};

TEST_F(HistoryTest, FirstRunShowsNoHistoryThenRecordsEachFileOnce) {
    Player& player = start();
    EXPECT_EQ(menu(player), (std::vector<std::string>{"<No History>"}));
    EXPECT_FALSE(player.State("History0").enabled);
    EXPECT_EQ(player.history().HistoryCount(), 0);

    play(player, {"/m/a.mp3", "/m/b.mkv"});
    player.Execute("btnNext");  // continuous mode: a.mp3 again; played twice, recorded once
    list.setSelectedItem(0);
    player.Execute("listDoubleClick");
    // Letter case tells paths apart, as the file system does.
    play(player, {"/m/A.mp3"});
    EXPECT_EQ(menu(player), (std::vector<std::string>{"a.mp3", "b.mkv", "A.mp3"}));
    EXPECT_TRUE(player.State("History0").enabled);
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{"/m/a.mp3", "/m/b.mkv", "/m/A.mp3"}));
    EXPECT_EQ(storedPaths("RecentFileTitles"), (std::vector<std::string>{"a.mp3", "b.mkv", "A.mp3"}));

    // The next run shows the same list; a file played again stays where it was.
    Player& again = start();
    EXPECT_EQ(menu(again), (std::vector<std::string>{"a.mp3", "b.mkv", "A.mp3"}));
    play(again, {"/m/b.mkv"});
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{"/m/a.mp3", "/m/b.mkv", "/m/A.mp3"}));
}

TEST_F(HistoryTest, AFullListKeepsTheNewestElevenOldestFirstAcrossRestarts) {
    Player& player = start();
    play(player, files(1, 11));
    EXPECT_EQ(menu(player), names(1, 11));
    play(player, {file(12)});
    // No blank entry ever shows, and the newest file is never the one that goes.
    EXPECT_EQ(menu(player), names(2, 12));
    EXPECT_EQ(storedPaths(), files(2, 12));

    Player& again = start();
    EXPECT_EQ(menu(again), names(2, 12));
    play(again, {file(13), file(14)});
    EXPECT_EQ(menu(again), names(4, 14));
    EXPECT_EQ(storedPaths(), files(4, 14));
    EXPECT_EQ(storedPaths("RecentFileTitles"), names(4, 14));
}

TEST_F(HistoryTest, StoredListsWithHolesOrBlankTitlesLoseNothingAndShowNoBlankEntry) {
    // As an older player left them: slot 9 emptied by a shift, the newest file in slot 10; and a
    // title that was never written.
    for (int slot = 0; slot <= 8; ++slot) store(slot, file(slot), "file" + std::to_string(slot) + ".mkv");
    store(10, file(10), "file10.mkv");
    store(3, file(3), "");
    Player& player = start();
    std::vector<std::string> expected = names(0, 8);
    expected.push_back("file10.mkv");
    EXPECT_EQ(menu(player), expected);
    EXPECT_EQ(player.history().HistoryCount(), 10);

    play(player, {file(11)});
    expected.push_back("file11.mkv");
    EXPECT_EQ(menu(player), expected);
    std::vector<std::string> paths = files(0, 8);
    paths.push_back(file(10));
    paths.push_back(file(11));
    EXPECT_EQ(storedPaths(), paths);
}

TEST_F(HistoryTest, ChoosingAnEntryAddsItsFileWhenNewAndPlaysIt) {
    Player& first = start();
    play(first, {"/m/a.mkv", "/m/b.mkv", "/m/c.mkv", "/m/d.mkv"});
    Player& player = start();
    ASSERT_TRUE(list.rows.empty());
    EXPECT_TRUE(player.Execute("History3"));
    EXPECT_EQ(list.rows, (std::vector<std::string>{"d.mkv"}));
    EXPECT_EQ(player.CurrentFile(), "/m/d.mkv");
    EXPECT_TRUE(player.IsPlaying());

    // Already in the list: the duplicate message, and the last entry plays.
    player.Execute("History3");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "\"d.mkv\" is already in your playlist");
    EXPECT_EQ(list.rows.size(), 1u);

    // An unused slot does nothing.
    EXPECT_TRUE(player.Execute("History9"));
    EXPECT_EQ(list.rows.size(), 1u);
}

TEST_F(HistoryTest, AVanishedFileOrAStoreThatCannotBeWrittenLeavesThePlayerRunning) {
    store(0, "/m/gone-bad.mkv", "gone-bad.mkv");  // the fake probe refuses paths with "bad" in them
    Player& player = start();
    messages.shown.clear();
    player.Execute("History0");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Exclamation);
    EXPECT_TRUE(list.rows.empty());

    // A store that can be neither read nor written (its folder is a file, which stops root too):
    // the files still play and the menu still shows them.
    std::filesystem::remove_all(registryFolder());
    WriteBytes(registryFolder(), "not a folder");
    Player& broken = start();
    play(broken, {"/m/new.mkv"});
    EXPECT_EQ(broken.CurrentFile(), "/m/new.mkv");
    EXPECT_TRUE(broken.IsPlaying());
    EXPECT_EQ(menu(broken), (std::vector<std::string>{"new.mkv"}));
}

}  // namespace
}  // namespace korvel::test

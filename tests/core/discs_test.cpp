// Disc drives, the disc menus and the polling that opens an inserted DVD-Video disc; folders
// stand in for the drives.

#include "menu_fixture.h"
#include "player/core/discs.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using core::Player;
namespace fs = std::filesystem;

class DiscsTest : public MenuPlayerTest {
protected:
    // A drive whose disc is a folder; video: the disc holds a DVD-Video structure.
    sys::DiscDrive drive(const std::string& name, std::optional<std::string> label, bool video) {
        const fs::path folder = temp_.path() / name;
        fs::create_directories(folder);
        if (video) fs::create_directories(folder / "VIDEO_TS");
        return {folder.string(), std::move(label), label ? folder.string() : ""};
    }
    std::string root(const std::string& name) const { return (temp_.path() / name).string(); }
    int adds(const std::string& location) const {
        return static_cast<int>(std::count(engines.log.begin(), engines.log.end(), "add " + location));
    }
    // The main menu's disc entries that show, with their captions and whether they act.
    static std::vector<std::string> mainMenu(const Player& player) {
        std::vector<std::string> shown;
        for (int i = 0; i < 6; ++i) {
            const core::CommandState& s = player.State("DVDList" + std::to_string(i));
            if (s.visible) shown.push_back(s.caption + (s.enabled ? "" : " [off]"));
        }
        return shown;
    }
};

TEST_F(DiscsTest, DrivesAreListedWithTheirLabelsInBothMenus) {
    Player& player = start();
    EXPECT_EQ(mainMenu(player), (std::vector<std::string>{"<No DVD drives were found> [off]"}));
    player.Execute("rescanDiscs");
    EXPECT_EQ(player.discs().discMenuCaptions(), (std::vector<std::string>{"<No DVD drives were found>"}));

    drives.list = {drive("d1", "MOVIE", true), drive("d2", std::nullopt, false), drive("d3", "Audio CD", false)};
    player.Execute("rescanDiscs");
    const std::vector<std::string> captions = {"MOVIE (" + root("d1") + ")", "<Please insert a DVD> (" + root("d2") + ")",
                                               "Audio CD (" + root("d3") + ")"};
    EXPECT_EQ(player.discs().discMenuCaptions(), captions);
    EXPECT_EQ(mainMenu(player), captions);
    EXPECT_EQ(player.discs().DiscDriveRoots(), (std::vector<std::string>{root("d1"), "", root("d3")}));

    // Eight drives: the main menu has room for six, the disc menu lists them all; fewer again
    // hides the main menu's extra entries.
    drives.list.clear();
    for (int i = 0; i < 8; ++i) drives.list.push_back(drive("e" + std::to_string(i), "E" + std::to_string(i), false));
    player.Execute("rescanDiscs");
    EXPECT_EQ(player.discs().discMenuCaptions().size(), 8u);
    EXPECT_EQ(mainMenu(player).size(), 6u);
    drives.list.resize(1);
    player.Execute("rescanDiscs");
    EXPECT_EQ(mainMenu(player), (std::vector<std::string>{"E0 (" + root("e0") + ")"}));
    drives.list.clear();
    player.Execute("rescanDiscs");
    EXPECT_EQ(mainMenu(player), (std::vector<std::string>{"<No DVD drives were found> [off]"}));
}

TEST_F(DiscsTest, APolledDiscOpensOnceUntilItIsTakenOutAndPutBack) {
    drives.list = {drive("empty", std::nullopt, false), drive("dvd", "HOLIDAY (2019)", true)};
    Player& player = start();
    const std::string location = "dvd://" + root("dvd");
    // Listed from the start; opened at the first tick.
    EXPECT_EQ(player.State("DVDList1").caption, "HOLIDAY (2019) (" + root("dvd") + ")");
    EXPECT_EQ(adds(location), 0);
    clock.advance(1000);
    // Found at start-up: the disc is the whole playlist and plays.
    EXPECT_EQ(adds(location), 1);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"HOLIDAY (2019) (" + root("dvd") + ")"}));
    EXPECT_EQ(player.playlist().lstFullPath(0), location);
    EXPECT_EQ(player.playlist().lstMediaInfo(0), "Video DVD");
    EXPECT_EQ(player.playlist().lstSequence().entries, (std::vector<std::string>{"0"}));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.CurrentFile(), root("dvd"));
    // Opening a disc names no window title and records no history.
    EXPECT_EQ(player.TitleText(), "Korvel");
    EXPECT_EQ(player.history().HistoryCount(), 0);

    // The user's own list, played through while the disc stays in: the disc is left alone.
    player.Execute("PMNormal");
    view.dialogAnswer = {"/m/a.mkv", "/m/b.mkv"};
    player.OpenFiles(false);
    for (int i = 0; i < 6; ++i) {
        endEntry();
        clock.advance(1000);
    }
    EXPECT_EQ(adds(location), 1);
    EXPECT_EQ(list.rows.size(), 3u);

    // Taken out, put back: opened again.
    drives.list[1].label.reset();
    clock.advance(1000);
    drives.list[1].label = "HOLIDAY (2019)";
    clock.advance(1000);
    EXPECT_EQ(adds(location), 2);
    EXPECT_EQ(list.rows.size(), 1u);
    // Another disc put in while the timer looked away (another label) is a new disc.
    drives.list[1].label = "OTHER";
    clock.advance(1000);
    EXPECT_EQ(adds(location), 3);
}

TEST_F(DiscsTest, TwoVideoDiscsOpenInTurnAndTheSecondPlays) {
    drives.list = {drive("a", "FIRST", true), drive("b", "SECOND", true)};
    Player& player = start();
    clock.advance(1000);
    EXPECT_EQ(adds("dvd://" + root("a")), 1);
    EXPECT_EQ(adds("dvd://" + root("b")), 1);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"SECOND (" + root("b") + ")"}));
    EXPECT_EQ(player.CurrentFile(), root("b"));
}

TEST_F(DiscsTest, ChoosingADriveOpensItsDiscWhateverThePolling) {
    drives.list = {drive("dvd", "MOVIE", true), drive("cd", "Audio CD", false), drive("none", std::nullopt, false)};
    Player& player = start();
    clock.advance(3000);
    ASSERT_EQ(adds("dvd://" + root("dvd")), 1);
    // The menu opens the disc every time it is chosen.
    player.Execute("DVDList0");
    player.Execute("openDrive", 0);
    EXPECT_EQ(adds("dvd://" + root("dvd")), 3);
    // An audio CD is never polled open, but the menu hands it to the engine.
    EXPECT_EQ(adds("dvd://" + root("cd")), 0);
    player.Execute("DVDList1");
    EXPECT_EQ(adds("dvd://" + root("cd")), 1);
    // An empty drive, an entry past the drives and the "no drives" entry do nothing.
    const auto before = engines.log.size();
    player.Execute("DVDList2");
    player.Execute("DVDList5");
    player.Execute("openDrive", -1);
    player.Execute("DVDList");
    drives.list.clear();
    player.Execute("rescanDiscs");
    player.Execute("DVDList0");
    EXPECT_EQ(engines.log.size(), before);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DiscsTest, ADiscThatCannotBeOpenedEndsInTheMessage) {
    drives.list = {drive("dvd", "MOVIE", true)};
    Player& player = start();
    player.Execute("rescanDiscs");
    view.dialogAnswer = {"/m/a.mkv"};
    player.OpenFiles(true);
    engines.refuseCreate = true;
    player.Execute("DVDList0");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please insert a valid DVD.");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Critical);
    EXPECT_EQ(player.position().timeLabel(), "");
    // The list was replaced before the failure, as the user sees it.
    EXPECT_EQ(list.rows, (std::vector<std::string>{"MOVIE (" + root("dvd") + ")"}));
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(DiscsTest, ADiscTheEngineCannotReadEndsInTheMessageOnceAndStaysOutOfTheHistory) {
    // No DVD-Video folder: only the menu opens it, never the polling.
    drives.list = {drive("dvd", "MOVIE", false)};
    configure([](core::Settings& s) { s.RepeatMode = 2; });  // all: a disc that plays comes round again
    Player& player = start();
    view.dialogAnswer = {"/m/a.mkv"};
    player.OpenFiles(false);
    player.Execute("rescanDiscs");
    // A readable disc that ends is played again, and kept out of the recently played files.
    player.Execute("DVDList0");
    endEntry();
    EXPECT_EQ(adds("dvd://" + root("dvd")), 2);
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_EQ(player.history().entries().size(), 1u);
    EXPECT_EQ(player.history().entries()[0].path, "/m/a.mkv");
    EXPECT_TRUE(messages.shown.empty());

    // The engine reports that it cannot read the disc, as libVLC does some time after the play
    // command has returned.
    player.Execute("DVDList0");
    engines.script.state = engine::EngineState::Error;
    clock.advance(5000);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please insert a valid DVD.");
    EXPECT_EQ(messages.shown[0].icon, common::MessageIcon::Critical);
    EXPECT_EQ(player.position().timeLabel(), "");
    EXPECT_EQ(list.rows, (std::vector<std::string>{"MOVIE (" + root("dvd") + ")"}));
    EXPECT_TRUE(player.transport().IsStopped());
    EXPECT_EQ(adds("dvd://" + root("dvd")), 3);
}

TEST_F(DiscsTest, TheDvdButtonShowsTheDiscMenuAndListsTheDrivesAfterIt) {
    Player& player = start();
    drives.list = {drive("dvd", "MOVIE", false)};
    int listingsWhileOpen = -1;
    menus.whileDiscMenu = [&] { listingsWhileOpen = drives.listings; };
    const int before = drives.listings;
    player.Execute("buttonClick", static_cast<int>(core::ChromeButton::Dvd));
    EXPECT_EQ(menus.discMenus, 1);
    EXPECT_EQ(listingsWhileOpen, before);
    EXPECT_EQ(drives.listings, before + 1);
    EXPECT_EQ(player.State("DVDList0").caption, "MOVIE (" + root("dvd") + ")");
}

TEST(DiscCaptions, TheDriveIsTheLastParenthesisedPart) {
    EXPECT_EQ(core::DriveOfCaption("MOVIE (/dev/sr0)"), "/dev/sr0");
    EXPECT_EQ(core::DriveOfCaption("HOLIDAY (2019) (/dev/sr1)"), "/dev/sr1");
    EXPECT_EQ(core::DriveOfCaption("<Please insert a DVD> (/media/a b)"), "/media/a b");
    EXPECT_EQ(core::DriveOfCaption(" (/dev/sr0)"), "/dev/sr0");
    EXPECT_EQ(core::DriveOfCaption("no drive"), "");
    EXPECT_EQ(core::DriveOfCaption("(x"), "");
}

}  // namespace
}  // namespace korvel::test

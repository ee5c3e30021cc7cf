// The menus' widgets on a player with a fake engine and fake ports: the menu bar shows the
// player's states by key, choices run commands, the popups apply their opening rules, the
// right button opens them, and the keys reach the player while the window is active.

#include "player/playlist_control/fancy_list.h"
#include "player/ui/window_menus.h"
#include "tests/core/menu_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace korvel::test {
namespace {

using core::Player;

// Drives the real menu bar and popups against a player whose engine, dialogs and playlist view are
// fakes from the base fixture. A test calls ready(), triggers an action found by bar() or item(),
// and then reads the player, the scripted engine or the actions' own state. The menu bar is
// expected to follow the player at once, while popup items are read after open(), which applies
// the opening rules without showing a menu. The Qt objects live as members whose order matters:
// the application comes first, then the window, its children, and the menus that refer to them.
class WindowMenusTest : public MenuPlayerTest {
protected:
    // The playlist covers y 60 to 100 and the video y 100 to 300, so the two areas that open
    // different popups do not overlap. menuView belongs to the base, which is built before widgets
    // exists, so it can only be pointed at widgets here.
    WindowMenusTest() {
        window.resize(400, 300);
        video.setGeometry(0, 100, 400, 200);
        playlist.setGeometry(0, 60, 200, 40);
        menuView = &widgets;
    }
    // Members of this class are destroyed before those of its base, so a player left to the base
    // would outlive the widgets it was attached to. Hence the menus let go first, while the player
    // still exists, and then the player goes.
    ~WindowMenusTest() override {
        widgets.detach();
        player_.reset();
    }
    // As the program does: the menus listen before the start-up sequence runs.
    Player& ready() {
        Player& player = create();
        widgets.attach(player);
        player.Load("");
        return player;
    }
    // Looks up an item in the fixture's own menus; the overload below takes other menus, as the
    // fresh start test needs.
    QAction& bar(const char* key) { return bar(widgets, key); }
    QAction& bar(ui::WindowMenus& menus, const char* key) {
        QAction* action = menus.menuBarAction(key);
        EXPECT_NE(action, nullptr) << key;
        return *action;
    }
    // Popup items are found by their object name, not by the command key that bar() uses, so one
    // command can have two names: "mnuPlayListRemove" here and "Remove" there.
    QAction& item(const char* name) {
        QAction* action = widgets.popupAction(name);
        EXPECT_NE(action, nullptr) << name;
        return *action;
    }
    // Shows the menu's items as its opening leaves them.
    void open(const char* name) { Q_EMIT widgets.popup(name)->aboutToShow(); }
    // Closes the popup that the next step opens, noting its name.
    void closeNextPopup() {
        // The timer can fire only when events are processed, so it has to be armed before the step
        // that opens the popup, and that step must process events while its popup is up. If no
        // popup is active after 50 ms nothing is noted, and the comparison of names at the end
        // fails.
        QTimer::singleShot(50, [this] {
            if (QWidget* shown = QApplication::activePopupWidget()) {
                opened.push_back(shown->objectName().toStdString());
                shown->close();
            }
        });
    }

    // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
    // declared ahead of it. It must also exist before the first QWidget and outlive the last,
    // which the member order ensures in both directions.
    int argc = 1;
    char name[8] = "menus";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QWidget window;
    // A child of window that is also a member: being declared later it is destroyed earlier and
    // leaves its parent by itself. Were window to go first, it would delete a child it did not
    // allocate. The same holds for video.
    playlist_control::FancyList playlist{&window};
    QWidget video{&window};
    ui::WindowMenus widgets{window, playlist, video};
    // Object names of the popups in the order they were closed.
    std::vector<std::string> opened;
};

TEST_F(WindowMenusTest, TheMenuBarIsTheTreeAndShowsThePlayersStates) {
    QStringList titles;
    for (QAction* action : widgets.menuBar()->actions()) titles << action->text();
    // "&Play&List" is shown with one access key, L: P is Play's.
    EXPECT_EQ(titles, (QStringList{"&File", "&Play", "Play&List", "&Tools", "&Help"}));
    // Entries without a key cannot be looked up, so they are passed over; the rest must each have
    // an action.
    for (const ui::menus::MenuBarItem& i : ui::menus::MenuBarTree())
        if (!i.key.empty()) EXPECT_NE(widgets.menuBarAction(i.key), nullptr) << i.key;
    // Shortcuts are checked before a player is attached, so they must come from building the menus
    // and not from the player's state.
    EXPECT_EQ(bar("OpenFile").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(bar("Next").shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(bar("HelpTopics").shortcut(), QKeySequence(Qt::Key_F1));

    Player& player = ready();
    EXPECT_FALSE(bar("Remove").isEnabled());
    EXPECT_FALSE(bar("Stop").isEnabled());
    EXPECT_TRUE(bar("PMContinuous").isChecked());
    EXPECT_FALSE(bar("PMNormal").isChecked());
    EXPECT_TRUE(bar("Donothing").isChecked());
    // The first history slot doubles as the placeholder: with no history it carries the notice and
    // is disabled, while the next slot is hidden.
    EXPECT_EQ(bar("History0").text(), "<No History>");
    EXPECT_FALSE(bar("History0").isEnabled());
    EXPECT_FALSE(bar("History1").isVisible());
    EXPECT_EQ(bar("DVDList0").text(), "<No DVD drives were found>");

    // Choices run their commands; the items follow.
    view.dialogAnswer = {"/m/Tom & Jerry.mkv"};
    bar("OpenFile").trigger();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(bar("History0").text(), "Tom && Jerry.mkv");  // shown as written, not as an access key
    EXPECT_TRUE(bar("History0").isEnabled());
    EXPECT_TRUE(bar("Stop").isEnabled());
    EXPECT_TRUE(bar("Remove").isEnabled());
    // Shuffle must take the mark away from Continuous, which held it at the start; the play modes
    // behave as one exclusive choice.
    bar("PMShuffle").trigger();
    EXPECT_TRUE(bar("PMShuffle").isChecked());
    EXPECT_FALSE(bar("PMContinuous").isChecked());
    // A checkable action on its own flips its mark with every trigger, so a second choice would
    // clear it. The menus have to keep the mark on the mode in force.
    bar("PMShuffle").trigger();  // chosen again: stays the one checked
    EXPECT_TRUE(bar("PMShuffle").isChecked());
    bar("RestartTheComputer").trigger();
    EXPECT_TRUE(bar("RestartTheComputer").isChecked());
    EXPECT_FALSE(bar("Donothing").isChecked());
    // Opening the drives' menu lists them.
    drives.list = {{temp_.path().string(), "MOVIE", temp_.path().string()}};
    // The drive list is read when the submenu opens, so emitting the signal stands in for the user
    // opening it. The caption is the disc's label followed by the path in brackets.
    Q_EMIT bar("OpenDVD").menu()->aboutToShow();
    EXPECT_EQ(bar("DVDList0").text().toStdString(), "MOVIE (" + temp_.path().string() + ")");
    EXPECT_TRUE(bar("DVDList0").isEnabled());
}

TEST_F(WindowMenusTest, AFreshStartChecksExactlyOneItemOfEachChoice) {
    struct Case {
        int playMode, repeatMode;
        std::vector<std::string> play, repeat;
    };
    // Play mode 0, 1, 2 stands for normal, continuous, shuffle, and repeat mode 0, 1, 2 for none,
    // single, all. The last two rows pair 1 with 2 and 2 with 1, so menus that mixed up the two
    // settings would check the wrong items.
    const Case cases[] = {
        {0, 0, {"PMNormal"}, {"RMNoRepeat"}},
        {1, 2, {"PMContinuous"}, {"RMRepeatAll"}},
        {2, 1, {"PMShuffle"}, {"RMSingleRepeat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playMode);
        // The settings are changed before create(), so that the new player starts from them.
        configure([&](core::Settings& s) {
            s.PlayMode = c.playMode;
            s.RepeatMode = c.repeatMode;
        });
        // A fresh program: new menus listening before the start-up sequence.
        ui::WindowMenus fresh{window, playlist, video};
        Player& player = create();
        fresh.attach(player);
        player.Load("");
        // Gathers the checked keys of the whole group that the member belongs to. Comparing that
        // with a one-name list catches both errors: no mark gives an empty list, two marks give
        // two names.
        const auto checkedOf = [&](const char* member) {
            std::vector<std::string> checked;
            const auto group = ui::menus::ChoiceGroupOf(member);
            for (const std::string& key : *group)
                if (bar(fresh, key.c_str()).isChecked()) checked.push_back(key);
            return checked;
        };
        EXPECT_EQ(checkedOf("PMNormal"), c.play);
        EXPECT_EQ(checkedOf("RMNoRepeat"), c.repeat);
        EXPECT_EQ(checkedOf("Donothing"), (std::vector<std::string>{"Donothing"}));
    }
}

TEST_F(WindowMenusTest, PopupsApplyTheirOpeningRules) {
    Player& player = ready();
    // With nothing playing, the opening must disable full screen, the speed items and stop; the
    // same five are expected enabled once a file plays.
    open("mnuPlayBackMenu");
    for (const char* name : {"mnufullscreen", "mnuincspeed", "mnudecSpeed", "mnuresSpeed", "mnustop"})
        EXPECT_FALSE(item(name).isEnabled()) << name;
    EXPECT_TRUE(item("mnuPBCont").isChecked());
    open("mnuPlayListmenu");
    EXPECT_FALSE(item("mnuPlayListRemove").isEnabled());

    view.dialogAnswer = {"/m/a.mkv"};
    item("mnuOpenFile").trigger();
    ASSERT_TRUE(player.IsPlaying());
    open("mnuPlayBackMenu");
    for (const char* name : {"mnufullscreen", "mnuincspeed", "mnudecSpeed", "mnuresSpeed", "mnustop"})
        EXPECT_TRUE(item(name).isEnabled()) << name;
    // The speed items act like the menu bar's.
    item("mnuincspeed").trigger();
    // One step up from normal speed doubles the rate, and the reset item brings it back to 1.
    EXPECT_EQ(player.position().rate(), 2.0);
    item("mnuresSpeed").trigger();
    EXPECT_EQ(player.position().rate(), 1.0);
    // The popup numbers its after-playing choices, and number 3 is the menu bar's
    // ShutdownTheComputer. The popup is opened before its marks are read; the bar needs no
    // opening.
    item("mnuAfterPlaying(3)").trigger();
    open("mnuAfterMenu");
    EXPECT_TRUE(item("mnuAfterPlaying(3)").isChecked());
    EXPECT_FALSE(item("mnuAfterPlaying(0)").isChecked());
    EXPECT_TRUE(bar("ShutdownTheComputer").isChecked());

    // Removing the last entry from the playlist's popup disables its four items.
    open("mnuPlayListmenu");
    EXPECT_TRUE(item("mnuPlayListRemove").isEnabled());
    item("mnuPlayListRemove").trigger();
    // The popup is opened again because its rules are applied on opening. The bar's four
    // counterparts are read directly afterwards and must have followed the removal without that.
    open("mnuPlayListmenu");
    for (const char* name : {"mnuPlayListRemove", "mnuPlayListRemoveAll", "mnuNext", "mnuPrev"})
        EXPECT_FALSE(item(name).isEnabled()) << name;
    for (const char* key : {"Remove", "RemoveAll", "Next", "Previous"}) EXPECT_FALSE(bar(key).isEnabled()) << key;

    // The recent files and the drives are filled as their menus open.
    open("mnuRecentMenu");
    // History outlives the playlist: a.mkv was just removed from the list but is still offered.
    // The action shows the file name and keeps the full path as its data, and triggering it puts
    // the file back in the empty list.
    const QList<QAction*> recent = widgets.popup("mnuRecentMenu")->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), "a.mkv");
    EXPECT_EQ(recent[0]->data().toString(), "/m/a.mkv");
    recent[0]->trigger();
    EXPECT_EQ(list.rows, (std::vector<std::string>{"a.mkv"}));

    drives.list = {{(temp_.path() / "none").string(), std::nullopt, ""}, {temp_.path().string(), "MOVIE", temp_.path().string()}};
    open("mnuOpenDVD");
    const QList<QAction*> discs = widgets.popup("mnuOpenDVD")->actions();
    ASSERT_EQ(discs.size(), 2);
    EXPECT_EQ(discs[0]->text().toStdString(), "<Please insert a DVD> (" + (temp_.path() / "none").string() + ")");
    discs[1]->trigger();
    EXPECT_EQ(player.playlist().lstFullPath(0), "dvd://" + temp_.path().string());
}

TEST_F(WindowMenusTest, TheTrackMenusListThePlayingEntrysTracksAndSwitchThem) {
    Player& player = ready();
    open("mnuAudioTrackMenu");
    QList<QAction*> audio = widgets.popup("mnuAudioTrackMenu")->actions();
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0]->text(), "<No audio tracks>");
    EXPECT_FALSE(audio[0]->isEnabled());
    EXPECT_FALSE(bar("AudioTrack0").isEnabled());

    // The script is filled before the file is opened, so the tracks are there when playing starts.
    // The ids 1, 2 and 3 are the engine's own and differ from menu positions: the single subtitle
    // has id 3.
    engines.script.audio = {{1, "Main - [English]"}, {2, "Commentary & more - [German]"}};
    engines.script.subtitles = {{3, "Track 1 - [English]"}};
    engines.script.audioTrack = 1;
    engines.script.subtitleTrack = 3;
    view.dialogAnswer = {"/m/a.mkv"};
    item("mnuOpenFile").trigger();
    ASSERT_TRUE(player.IsPlaying());

    // Opened again and again, the lists stand ahead of the menu's own items, once.
    for (int opening = 0; opening < 2; ++opening) {
        open("mnuSubtitlesMenu");
        const QList<QAction*> subtitles = widgets.popup("mnuSubtitlesMenu")->actions();
        // Four rows are Off, the one track, a separator and the menu's own load item. If the first
        // opening's three added rows stayed, the second would show seven.
        ASSERT_EQ(subtitles.size(), 4);
        EXPECT_EQ(subtitles[0]->text(), "Off");
        EXPECT_EQ(subtitles[1]->text(), "Track 1 - [English]");
        EXPECT_TRUE(subtitles[1]->isChecked());
        EXPECT_TRUE(subtitles[2]->isSeparator());
        EXPECT_EQ(subtitles[3]->objectName(), "mnuLoadSubtitle");
        EXPECT_TRUE(subtitles[3]->isEnabled());
    }
    open("mnuAudioTrackMenu");
    // The actions are fetched again, since opening refills the menu and the pointers taken earlier
    // may no longer be valid.
    audio = widgets.popup("mnuAudioTrackMenu")->actions();
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[1]->text(), "Commentary && more - [German]");
    audio[1]->trigger();
    EXPECT_EQ(engines.script.audioTrack, 2);
    // Row 0 is Off, which must reach the engine as kNoTrack and not as some track's id.
    widgets.popup("mnuSubtitlesMenu")->actions()[0]->trigger();
    EXPECT_EQ(engines.script.subtitleTrack, engine::kNoTrack);

    // The menu bar's items show the same, and choosing one checks it alone.
    EXPECT_TRUE(bar("AudioTrack1").isChecked());
    EXPECT_FALSE(bar("AudioTrack0").isChecked());
    EXPECT_TRUE(bar("SubtitleTrack0").isChecked());
    // Subtitle slots are shifted by one against audio slots, as Off takes slot 0. The single track
    // therefore sits in slot 1, leaving slot 2 hidden, and choosing slot 1 below sends id 3.
    EXPECT_FALSE(bar("SubtitleTrack2").isVisible());
    bar("AudioTrack1").trigger();  // chosen again: still checked
    EXPECT_TRUE(bar("AudioTrack1").isChecked());
    bar("SubtitleTrack1").trigger();
    EXPECT_EQ(engines.script.subtitleTrack, 3);
    EXPECT_TRUE(bar("SubtitleTrack1").isChecked());
    EXPECT_FALSE(bar("SubtitleTrack0").isChecked());
}

TEST_F(WindowMenusTest, TheRightButtonOpensThePopupsAndTheDvdButtonTheDiscMenu) {
    ready();
    window.show();
    closeNextPopup();
    // The point is in the widget's own coordinates. The press is sent straight to the video, and
    // later to the playlist, so each widget's handling is tested by itself.
    QTest::mousePress(&video, Qt::RightButton, {}, QPoint(20, 20));
    closeNextPopup();
    QTest::mousePress(&playlist, Qt::RightButton, {}, QPoint(10, 10));
    closeNextPopup();
    // The button is passed as the command's integer argument, so the disc menu is reached through
    // the player and back to the menus, with no mouse involved.
    player_->Execute("buttonClick", static_cast<int>(core::ChromeButton::Dvd));
    EXPECT_EQ(opened, (std::vector<std::string>{"mnuPlayBackMenu", "mnuPlayListmenu", "mnuOpenDVD"}));
}

TEST_F(WindowMenusTest, KeysReachThePlayerWhileTheWindowIsActive) {
    Player& player = ready();
    window.show();
    // The keys act only while the window is active, so the test stops here if activation does not
    // come about.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view.dialogAnswer = {"/m/a.mkv", "/m/b.mkv"};
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(player.IsPlaying());
    engines.script.lengthMs = 60000;
    engines.script.timeMs = 20000;

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Evaluated after its key has been sent, so it sees the state that key left behind; the
        // lambdas capture by reference for that reason.
        std::function<bool()> done;
    };
    // The order of rows matters, as each starts from the state the earlier ones left. Space pauses
    // and then resumes, Down takes the volume from 100 to 95 and Up restores it, and full screen
    // is entered by F11, left by Escape, entered by Return and left by Ctrl+F. Delete leaves one
    // of the two files. The Ctrl+Q row accepts anything, because its effect is checked after the
    // loop.
    const Case cases[] = {
        {Qt::Key_Space, {}, [&] { return player.paused(); }},
        {Qt::Key_Space, {}, [&] { return player.IsPlaying(); }},
        {Qt::Key_PageDown, {}, [&] { return player.CurrentFile() == "/m/b.mkv"; }},
        {Qt::Key_PageUp, {}, [&] { return player.CurrentFile() == "/m/a.mkv"; }},
        {Qt::Key_Up, Qt::ControlModifier, [&] { return player.position().rate() == 2.0; }},
        {Qt::Key_R, Qt::ControlModifier, [&] { return player.position().rate() == 1.0; }},
        {Qt::Key_Down, {}, [&] { return player.transport().volume() == 95; }},
        {Qt::Key_Up, {}, [&] { return player.transport().volume() == 100; }},
        {Qt::Key_M, {}, [&] { return player.transport().IsMuted(); }},
        {Qt::Key_F11, {}, [&] { return player.transport().fullScreen(); }},
        {Qt::Key_Escape, {}, [&] { return !player.transport().fullScreen(); }},
        {Qt::Key_Return, {}, [&] { return player.transport().fullScreen(); }},
        {Qt::Key_F, Qt::ControlModifier, [&] { return !player.transport().fullScreen(); }},
        // No help page in this program folder: said so, nothing opened.
        {Qt::Key_F1, {}, [&] { return !messages.shown.empty() && messages.shown.back().text.find("Help.html") != std::string::npos; }},
        {Qt::Key_Delete, {}, [&] { return list.rows.size() == 1; }},
        {Qt::Key_S, Qt::ControlModifier, [&] { return player.transport().IsStopped(); }},
        {Qt::Key_Q, Qt::ControlModifier, [&] { return true; }},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_TRUE(c.done()) << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
    // Exit closes the window once the key's own handling is over.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace korvel::test

// The menu tables: the menu bar's tree, the popups of the menu form, the opening rules and the
// keys, and the help page that lists every key.

#include "player/ui/access_keys.h"
#include "player/ui/menu_tree.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace korvel::ui::menus {
namespace {

// One line per item: parent, key, kind, caption, shortcut, the first states.
std::string describe(const MenuBarItem& i) {
    // The kind is printed as the enum's number, so reordering ItemKind changes the expected lines.
    // An item without a shortcut leaves its column blank.
    std::string line = std::string(i.parent) + " | " + i.key + " | " + std::to_string(static_cast<int>(i.kind)) + " | " +
                       i.caption + " | " + (i.shortcut ? ShortcutText(*i.shortcut) : "") + " |";
    // States are written only where they differ from unchecked, enabled and visible; a plain
    // item's line ends at the last bar.
    if (i.checked) line += " checked";
    if (!i.enabled) line += " disabled";
    if (!i.visible) line += " hidden";
    return line;
}

// Compares the complete tree as text, so a missing, extra or moved item fails as surely as a
// changed caption. An empty first column is a title of the menu bar; the lines of kind 3 have
// neither key nor caption.
TEST(MenuBarTree, ItemsInTheOrderTheyAreAdded) {
    std::vector<std::string> expected = {
        " | File | 0 | &File |  |",
        "File | OpenMenu | 0 | &Open |  |",
        "OpenMenu | OpenFile | 0 | Open Media File... | Ctrl+O |",
        "OpenMenu | OpenDVD | 0 | Open DVD |  |",
        "OpenDVD | DVDList0 | 0 | <No DVD drives were found> |  | disabled",
    };
    // The numbered slots exist from the start, hidden and without a caption; only slot 0 is
    // visible, with a disabled placeholder text. DVDList has six slots in all, 0 to 5.
    for (int i = 1; i <= 5; ++i) expected.push_back("OpenDVD | DVDList" + std::to_string(i) + " | 0 |  |  | hidden");
    expected.push_back("File | RecentMenu | 0 | Recently Played Files |  |");
    expected.push_back("RecentMenu | History0 | 0 | <No History> |  | disabled");
    // History0 is the placeholder, followed by ten hidden slots.
    for (int i = 1; i <= 10; ++i) expected.push_back("RecentMenu | History" + std::to_string(i) + " | 0 |  |  | hidden");
    for (const char* line : {
             "File |  | 3 |  |  |",
             "File | Exit | 0 | E&xit | Ctrl+X |",
             " | Play | 0 | &Play |  |",
             "Play | PlayPause | 0 | Play/Pause | Ctrl+P |",
             "Play | Stop | 0 | Stop | Ctrl+S |",
             "Play |  | 3 |  |  |",
             "Play | PlayMode | 0 | Play Mode |  |",
             "PlayMode | PMNormal | 2 | &Normal |  | checked",
             "PlayMode | PMContinuous | 2 | &Continuous |  |",
             "PlayMode | PMShuffle | 2 | &Shuffle |  |",
             "Play | RepeatMode | 0 | Repeat Mode |  |",
             "RepeatMode | RMNoRepeat | 2 | &No Repeat |  |",
             "RepeatMode | RMSingleRepeat | 2 | &Single Repeat |  |",
             "RepeatMode | RMRepeatAll | 2 | &Repeat All |  |",
             "Play |  | 3 |  |  |",
             "Play | FullScreen | 0 | Full Screen | Ctrl+F |",
             "Play |  | 3 |  |  |",
             "Play | IncreaseSpeed | 0 | Increase Speed | Ctrl+Up |",
             "Play | DecreaseSpeed | 0 | Decrease Speed | Ctrl+Down |",
             "Play | ResetSpeed | 0 | Reset Speed | Ctrl+R |",
             "Play |  | 3 |  |  |",
             "Play | AfterPlay | 0 | After file playing finished |  |",
             "AfterPlay | Donothing | 2 | Do nothing |  |",
             "AfterPlay | ExitKorvel | 2 | Exit Korvel |  |",
             "AfterPlay | RestartTheComputer | 2 | Restart the Computer |  |",
             "AfterPlay | ShutdownTheComputer | 2 | Shutdown the Computer |  |",
             "Play |  | 3 |  |  |",
             "Play | startOver | 0 | Start Over |  |",
             " | PlayList | 0 | &Play&List |  |",
             "PlayList | AddVideoFile | 0 | Add Media File(s)... |  |",
             "PlayList | Remove | 0 | Remove |  |",
             "PlayList | RemoveAll | 0 | Remove All |  |",
             "PlayList |  | 3 |  |  |",
             "PlayList | Next | 0 | Next | PgDown |",
             "PlayList | Previous | 0 | Previous | PgUp |",
             "PlayList |  | 3 |  |  |",
             "PlayList | OpenPlaylist | 0 | Open Playlist... | Ctrl+L |",
             "PlayList | SavePlaylist | 0 | Save Playlist... |  |",
             " | Tools | 0 | &Tools |  |",
             "Tools | Options | 0 | Options |  |",
             " | Help | 0 | &Help |  |",
             "Help | About | 0 | &About |  |",
             "Help | HelpTopics | 0 | &Help Topics | F1 |",
         })
        expected.emplace_back(line);
    // The playing entry's tracks, at the end of the Play menu.
    std::vector<std::string> tracks = {"Play |  | 3 |  |  |", "Play | AudioTrackMenu | 0 | Audio Track |  |",
                                       "AudioTrackMenu | AudioTrack0 | 2 | <No audio tracks> |  | disabled"};
    // Sixteen audio slots, 0 to 15, with the placeholder in slot 0.
    for (int i = 1; i < 16; ++i) tracks.push_back("AudioTrackMenu | AudioTrack" + std::to_string(i) + " | 2 |  |  | hidden");
    tracks.push_back("Play | SubtitlesMenu | 0 | Subtitles |  |");
    // Slot 0 is the checked "Off" choice, not a placeholder, so sixteen hidden slots follow it and
    // the group has seventeen items.
    tracks.push_back("SubtitlesMenu | SubtitleTrack0 | 2 | Off |  | checked");
    for (int i = 1; i <= 16; ++i)
        tracks.push_back("SubtitlesMenu | SubtitleTrack" + std::to_string(i) + " | 2 |  |  | hidden");
    tracks.push_back("SubtitlesMenu |  | 3 |  |  |");
    tracks.push_back("SubtitlesMenu | LoadSubtitle | 0 | Load subtitle file... |  |");
    // The 38 track lines go in just before the PlayList title, which puts them after "Start Over",
    // the last line of the Play menu in the list above.
    expected.insert(std::find(expected.begin(), expected.end(), " | PlayList | 0 | &Play&List |  |"), tracks.begin(),
                    tracks.end());
    std::vector<std::string> actual;
    for (const MenuBarItem& item : MenuBarTree()) actual.push_back(describe(item));
    EXPECT_EQ(actual, expected);
}

// A shortcut is a pair of modifier and key code: 2 with 'O' reads "Ctrl+O", and 0 with 0x70 reads
// "F1" without a prefix. The last case has a code without a name, which gives an empty text and
// not a number.
TEST(MenuBarTree, ShortcutsAreModifierAndVirtualKey) {
    struct Case {
        Shortcut shortcut;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{{{2, 'O'}, "Ctrl+O"},
                                                     {{2, 0x26}, "Ctrl+Up"},
                                                     {{2, 0x28}, "Ctrl+Down"},
                                                     {{0, 0x22}, "PgDown"},
                                                     {{0, 0x21}, "PgUp"},
                                                     {{0, 0x70}, "F1"},
                                                     {{0, 0x7A}, "F11"},
                                                     {{0, 0x13}, ""}})
        EXPECT_EQ(ShortcutText(c.shortcut), c.text);
    // Checks the stored pair itself; the tree test sees only its text, "Ctrl+S".
    EXPECT_EQ(FindMenuBarItem("Stop")->shortcut, (Shortcut{kCtrl, 'S'}));
}

// ChoiceGroupOf() gives all keys of the group a key belongs to, in menu order and including the
// key asked for, or nothing for an item that is not a choice.
TEST(MenuBarTree, ChoiceGroupsAndTheirFirstChecks) {
    EXPECT_EQ(*ChoiceGroupOf("PMShuffle"), (std::vector<std::string>{"PMNormal", "PMContinuous", "PMShuffle"}));
    EXPECT_EQ(*ChoiceGroupOf("RMNoRepeat"), (std::vector<std::string>{"RMNoRepeat", "RMSingleRepeat", "RMRepeatAll"}));
    // Donothing, ExitKorvel, RestartTheComputer and ShutdownTheComputer.
    EXPECT_EQ(ChoiceGroupOf("ExitKorvel")->size(), 4u);
    EXPECT_FALSE(ChoiceGroupOf("Stop"));
    EXPECT_FALSE(ChoiceGroupOf(""));
    // The numbered track items: one group each, as many as the menu bar has.
    EXPECT_EQ(ChoiceGroupOf("AudioTrack3")->size(), 16u);
    EXPECT_EQ(ChoiceGroupOf("SubtitleTrack0")->front(), "SubtitleTrack0");
    EXPECT_EQ(ChoiceGroupOf("SubtitleTrack16")->size(), 17u);
    // A numbered key alone does not make a group: the History items are numbered too, but are not
    // choices.
    EXPECT_FALSE(ChoiceGroupOf("History3"));
    // Every choice item is in a group; at most one of a group starts checked.
    for (const MenuBarItem& item : MenuBarTree()) {
        if (item.kind != ItemKind::Choice) continue;
        const auto group = ChoiceGroupOf(item.key);
        // An assert, because the loop below dereferences the group.
        ASSERT_TRUE(group) << item.key;
        int checked = 0;
        for (const std::string& key : *group) checked += FindMenuBarItem(key)->checked;
        // At most one and not exactly one: the repeat and after-play groups have no item checked
        // in the stored tree.
        EXPECT_LE(checked, 1) << item.key;
    }
}

// Pins the default colours first, then looks for each in the generated sheet as lower-case hex:
// 103, 97, 111 becomes #67616f. The search proves that a value appears somewhere in the sheet, not
// which rule uses it.
TEST(MenuBarTree, ColoursAndFontReachTheStyleSheet) {
    const MenuAppearance a;
    EXPECT_EQ(a.backcolor, (Rgb{103, 97, 111}));
    EXPECT_EQ(a.fontforecolor, (Rgb{242, 255, 255}));
    EXPECT_EQ(a.fontbackcolor, (Rgb{103, 119, 118}));
    EXPECT_EQ(a.checkmarkcolor, (Rgb{255, 255, 255}));
    EXPECT_EQ(a.checkbackcolor, (Rgb{64, 64, 64}));
    for (const Rgb& c : {a.checkboxcolor, a.selbackcolor, a.separatorcolor, a.disabledcolor}) EXPECT_EQ(c, (Rgb{224, 224, 224}));
    const std::string sheet = StyleSheet(a);
    for (const char* part : {"#67616f", "#f2ffff", "#677776", "#ffffff", "#404040", "#e0e0e0", "\"Tahoma\"", "8.25pt",
                             "font-weight: normal"})
        EXPECT_NE(sheet.find(part), std::string::npos) << part;
    EXPECT_EQ(kMenuBarLeft, 15);
    EXPECT_EQ(kMenuBarTop, 31);
}

// The popup items have names and captions of their own, but their commands mostly equal menu bar
// keys: "mnuSettings" runs "Options". "btnStop" is the exception in this table, where the menu
// bar's key is "Stop". An item that opens a submenu has an empty command.
TEST(PopupTree, CaptionsCommandsAndPaddedAccelerators) {
    struct Case {
        const char* name;
        std::string caption;
        const char* command;
    };
    // The accelerator is part of the caption text, set off by spaces, so the exact number of
    // spaces counts: 21 after "Next" but 15 after the longer "Previous".
    const Case cases[] = {
        {"mnuOpenFile", "Open Video File...", "OpenFile"},
        {"mnuExit", "E&xit", "Exit"},
        {"mnuplay", "Play/Pause", "PlayPause"},
        {"mnustop", "Stop", "btnStop"},
        {"mnuincspeed", "Increase Speed" + std::string(36, ' ') + "Ctrl+Up", "IncreaseSpeed"},
        {"mnudecSpeed", "Decrease Speed" + std::string(35, ' ') + "Ctrl+Down", "DecreaseSpeed"},
        {"mnuresSpeed", "Reset Speed", "ResetSpeed"},
        {"mnuAfterMenu", "After playing finish", ""},
        {"mnuAfterPlaying(3)", "Shutdown the Computer", "ShutdownTheComputer"},
        {"mnuPlayListmenu", "Play &List", ""},
        {"mnuNext", "Next" + std::string(21, ' ') + "PgDown", "Next"},
        {"mnuPrev", "Previous" + std::string(15, ' ') + "PgUp", "Previous"},
        {"mnuSettings", "&Options...", "Options"},
        {"mnuHelp", "Help Topics", "HelpTopics"},
        {"mnuRecentMenu", "&Recently Played files", ""},
    };
    for (const Case& c : cases) {
        const PopupItem* item = FindPopupItem(c.name);
        // Stops at an unknown name, since the next lines read through the pointer.
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->caption, c.caption) << c.name;
        EXPECT_EQ(item->command, c.command) << c.name;
    }
    // The popups of their own: the tray's, the video's, the playlist's, tools and help.
    std::vector<std::string_view> tops;
    for (const PopupItem& item : PopupTree())
        if (item.parent.empty()) tops.push_back(item.name);
    // The order is checked as well, as the names are collected in the order of the tree.
    EXPECT_EQ(tops, (std::vector<std::string_view>{"mnuFileMenu", "mnuPlayBackMenu", "mnuPlayListmenu", "mnuToolsMenu",
                                                   "mnuHelpMenu"}));
}

// OnOpening() takes the name of a popup and the player's state, and returns the check and enabled
// states to apply, keyed by item name. The modes count from 0 in menu order: play mode 2 checks
// Shuffle and repeat mode 1 checks Single Repeat.
TEST(PopupRules, OpeningSetsChecksAndEnables) {
    PlayerFacts stopped;
    stopped.playMode = 2;
    stopped.repeatMode = 1;
    auto play = OnOpening("mnuPlayBackMenu", stopped);
    for (const char* name : {"mnufullscreen", "mnuincspeed", "mnudecSpeed", "mnuresSpeed", "mnustop"})
        EXPECT_EQ(play[name], (PopupItemState{false, false})) << name;
    EXPECT_TRUE(play["mnuPBShuffle"].checked);
    EXPECT_FALSE(play["mnuPBNormal"].checked);
    EXPECT_TRUE(play["mnuRMSingleRepeat"].checked);
    EXPECT_FALSE(play["mnuRMRepeatAll"].checked);

    // Copies the stopped state and changes only the playing flag, so that flag alone accounts for
    // the five items becoming enabled.
    PlayerFacts playing = stopped;
    playing.playing = true;
    for (const char* name : {"mnufullscreen", "mnuincspeed", "mnudecSpeed", "mnuresSpeed", "mnustop"})
        EXPECT_TRUE(OnOpening("mnuPlayBackMenu", playing)[name].enabled) << name;

    // The two sides of the limit: an empty list disables all five items, and a single entry
    // already enables them, Next and Previous included.
    for (int entries : {0, 1}) {
        PlayerFacts f;
        f.entries = entries;
        auto list = OnOpening("mnuPlayListmenu", f);
        // The size check matters to the loop below, which would pass without testing anything if
        // the map were empty.
        EXPECT_EQ(list.size(), 5u);  // Remove, Remove All, Next, Previous, Save Playlist
        for (const auto& [name, state] : list) EXPECT_EQ(state.enabled, entries > 0) << name;
    }
    PlayerFacts restart;
    restart.afterPlay = 2;
    // The value of afterPlay is the index in the item's name: 2 checks "mnuAfterPlaying(2)" and
    // leaves index 0 unchecked.
    auto after = OnOpening("mnuAfterMenu", restart);
    EXPECT_TRUE(after["mnuAfterPlaying(2)"].checked);
    EXPECT_FALSE(after["mnuAfterPlaying(0)"].checked);
    // A popup without opening rules gives an empty map.
    EXPECT_TRUE(OnOpening("mnuToolsMenu", restart).empty());

    EXPECT_EQ(DiscPopupPoint(480), (Point{55, 436}));
}

// Ties the help page to the key tables: a shortcut added to the menu bar or to ExtraKeys() fails
// here until the page lists it.
TEST(HelpPage, ListsEveryKey) {
    const std::string page = test::ReadBytes(KORVEL_HELP_PAGE);
    ASSERT_FALSE(page.empty());
    // A set, so that a key text found more than once is looked up and reported once.
    std::set<std::string> keys;
    for (const MenuBarItem& item : MenuBarTree())
        if (item.shortcut) keys.insert(ShortcutText(*item.shortcut));
    for (const ExtraKey& key : ExtraKeys()) keys.insert(std::string(key.keys));
    // The search includes the opening and closing kbd tags, so the entry must match in full:
    // without them a page that lists only "F11" would also pass for "F1".
    for (const std::string& key : keys) EXPECT_NE(page.find("<kbd>" + key + "</kbd>"), std::string::npos) << key;
    // The extra keys take no key of the menu bar.
    for (const ExtraKey& key : ExtraKeys())
        for (const MenuBarItem& item : MenuBarTree())
            if (item.shortcut) EXPECT_NE(ShortcutText(*item.shortcut), key.keys) << key.keys;
}


// A title that marks several letters shows one access key: the first no earlier title took.
TEST(ShownCaption, OneAccessKeyPerTitleTheFirstFreeOne) {
    struct Case {
        const char* caption;
        const char* takenBefore;
        const char* shown;
        const char* takenAfter;
    };
    // When no marked letter is free, the first is used and appended again, so "PL" grows to "PLP".
    // A caption without a mark leaves the string as it was, and so does the "&&" in "Fish &&
    // &Chips", where only the C is added.
    const Case table[] = {
        {"&File", "", "&File", "F"},
        {"&Play&List", "FP", "Play&List", "FPL"},
        {"&Play&List", "F", "&PlayList", "FP"},       // P is free: the first mark stays
        {"&Play&List", "PL", "&PlayList", "PLP"},     // none free: the first, as before
        {"Fish && &Chips", "", "Fish && &Chips", "C"},  // "&&" is an ampersand
        {"Plain", "F", "Plain", "F"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.caption);
        // A fresh string for each case, because the call changes it in place.
        std::string taken = c.takenBefore;
        EXPECT_EQ(ShownCaption(c.caption, taken), c.shown);
        EXPECT_EQ(taken, c.takenAfter);
    }
}

// Built from the stored tree, the menu bar's titles each open by a letter of their own.
TEST(ShownCaption, TheMenuBarTitlesHaveDistinctAccessKeys) {
    // One string shared by all titles, filled in menu order. File takes F and Play takes P, so
    // PlayList falls back to its second mark, L; Tools and Help then add T and H.
    std::string taken;
    std::vector<std::string> shown;
    for (const MenuBarItem& item : MenuBarTree())
        if (item.parent.empty() && item.kind != ItemKind::Separator) shown.push_back(ShownCaption(item.caption, taken));
    EXPECT_EQ(shown, (std::vector<std::string>{"&File", "&Play", "Play&List", "&Tools", "&Help"}));
    EXPECT_EQ(taken, "FPLTH");
    EXPECT_EQ(FindMenuBarItem("PlayList")->caption, "&Play&List");  // stored as it is
}

}  // namespace
}  // namespace korvel::ui::menus

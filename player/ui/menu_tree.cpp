/*
 * Lays out the menu bar and the popup menus as flat lists in which each item names its parent, and
 * works out what changes when a popup opens. Both trees are built on first use and then kept
 * unchanged, with captions and accelerators drawn from the command table, so a mismatch with that
 * table surfaces as an exception from the first call. Accelerators pass between text and key codes
 * here, and the colours and font become a Qt style sheet. OnOpening leaves the popup tree as it is
 * and returns the states to apply, computed from the facts handed in.
 */
#include "player/ui/menu_tree.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <array>
#include <cstdio>

namespace korvel::ui::menus {

namespace {

// Virtual key codes of the accelerators.
constexpr int kVkPageUp = 0x21, kVkPageDown = 0x22, kVkUp = 0x26, kVkDown = 0x28, kVkF1 = 0x70;
// ParseShortcut reads these names, while ShortcutText writes the same four from its own switch. A
// name added to only one of them would no longer survive the trip from text to shortcut and back.
constexpr std::pair<std::string_view, int> kNamedKeys[] = {
    {"PgUp", kVkPageUp}, {"PgDown", kVkPageDown}, {"Up", kVkUp}, {"Down", kVkDown}};

// The row of a command the menus name; a menu naming a command the table lacks is a fault of
// the build, found by the menu tests at once.
const core::CommandDescriptor& rowOf(std::string_view key) {
    if (const core::CommandDescriptor* row = core::FindCommand(key)) return *row;
    // The throw leaves the static tree under construction uninitialised, so the next call builds
    // it again and fails the same way instead of handing out half a menu.
    throw std::logic_error("a menu names a command the table lacks: " + std::string(key));
}

// Empty text is a command without an accelerator and gives none. Text that is present but names no
// key throws, so a misspelt accelerator in a row cannot pass for a missing one.
std::optional<Shortcut> shortcutOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto shortcut = ParseShortcut(text);
    if (!shortcut) throw std::logic_error("a command's accelerator is no key: " + std::string(text));
    return shortcut;
}

// A submenu: its key is no command.
MenuBarItem submenu(std::string_view parent, std::string key, std::string caption) {
    // Nothing in the item marks it as a submenu: its kind is Normal, and it becomes one because
    // later items name its key as their parent. The parent is kept as a view, so callers must pass
    // text that outlives the tree, as the literals here do.
    return {parent, std::move(key), ItemKind::Normal, std::move(caption), std::nullopt};
}
// A command's item: caption, accelerator and kind from its row.
MenuBarItem command(std::string_view parent, std::string_view key) {
    const core::CommandDescriptor& row = rowOf(key);
    // A row that belongs to a group becomes a Choice item, any other a Normal one. The checked,
    // enabled and visible flags keep their defaults.
    return {parent, std::string(key), row.group.empty() ? ItemKind::Normal : ItemKind::Choice, std::string(row.caption),
            shortcutOf(row.shortcut)};
}
// Entry number of a numbered command ("History3"), with the caption and states it starts with.
MenuBarItem numbered(std::string_view parent, std::string_view stem, int number, std::string caption, bool enabled,
                     bool visible) {
    const auto& table = core::CommandTable();
    // The table holds one row for the whole series, matched by its stem, so "History" is looked up
    // once and the items become "History0", "History1" and so on.
    if (std::none_of(table.begin(), table.end(), [&](const core::CommandDescriptor& row) { return row.numbered == stem; }))
        throw std::logic_error("a menu names a numbered command the table lacks: " + std::string(stem));
    MenuBarItem item{parent, std::string(stem) + std::to_string(number), ItemKind::Normal, std::move(caption), std::nullopt};
    item.enabled = enabled;
    item.visible = visible;
    return item;
}
// Separators share the empty key, which is why FindMenuBarItem refuses to look it up.
MenuBarItem separator(std::string_view parent) { return {parent, "", ItemKind::Separator, "", std::nullopt}; }

// The order of the pushes is the order of the items, and each submenu is pushed before the items
// that name it as parent. Keep both when inserting an entry.
std::vector<MenuBarItem> buildMenuBar() {
    std::vector<MenuBarItem> t;
    t.push_back(submenu("", "File", "&File"));
    t.push_back(submenu("File", "OpenMenu", "&Open"));
    t.push_back(command("OpenMenu", "OpenFile"));
    t.push_back(submenu("OpenMenu", "OpenDVD", "Open DVD"));
    // Entry 0 is the placeholder, shown but disabled. Entries 1 to 5 start the other way round:
    // enabled, hidden and without a caption.
    t.push_back(numbered("OpenDVD", "DVDList", 0, "<No DVD drives were found>", false, true));
    for (int i = 1; i <= 5; ++i) t.push_back(numbered("OpenDVD", "DVDList", i, "", true, false));
    t.push_back(submenu("File", "RecentMenu", "Recently Played Files"));
    t.push_back(numbered("RecentMenu", "History", 0, "<No History>", false, true));
    for (int i = 1; i <= 10; ++i) t.push_back(numbered("RecentMenu", "History", i, "", true, false));
    t.push_back(separator("File"));
    t.push_back(command("File", "Exit"));

    t.push_back(submenu("", "Play", "&Play"));
    t.push_back(command("Play", "PlayPause"));
    t.push_back(command("Play", "Stop"));
    t.push_back(separator("Play"));
    t.push_back(submenu("Play", "PlayMode", "Play Mode"));
    t.push_back(command("PlayMode", "PMNormal"));
    // Marks the item pushed just before, PMNormal, so this line must stay directly behind it. No
    // other item of the bar starts checked.
    t.back().checked = true;
    t.push_back(command("PlayMode", "PMContinuous"));
    t.push_back(command("PlayMode", "PMShuffle"));
    t.push_back(submenu("Play", "RepeatMode", "Repeat Mode"));
    t.push_back(command("RepeatMode", "RMNoRepeat"));
    t.push_back(command("RepeatMode", "RMSingleRepeat"));
    t.push_back(command("RepeatMode", "RMRepeatAll"));
    t.push_back(separator("Play"));
    t.push_back(command("Play", "FullScreen"));
    t.push_back(separator("Play"));
    t.push_back(command("Play", "IncreaseSpeed"));
    t.push_back(command("Play", "DecreaseSpeed"));
    t.push_back(command("Play", "ResetSpeed"));
    t.push_back(separator("Play"));
    t.push_back(submenu("Play", "AfterPlay", "After file playing finished"));
    for (const char* key : {"Donothing", "ExitKorvel", "RestartTheComputer", "ShutdownTheComputer"})
        t.push_back(command("AfterPlay", key));

    t.push_back(submenu("", "PlayList", "&Play&List"));
    t.push_back(command("PlayList", "AddVideoFile"));
    t.push_back(command("PlayList", "Remove"));
    t.push_back(command("PlayList", "RemoveAll"));
    t.push_back(separator("PlayList"));
    t.push_back(command("PlayList", "Next"));
    t.push_back(command("PlayList", "Previous"));

    t.push_back(submenu("", "Tools", "&Tools"));
    t.push_back(command("Tools", "Options"));

    t.push_back(submenu("", "Help", "&Help"));
    t.push_back(command("Help", "About"));
    t.push_back(command("Help", "HelpTopics"));
    return t;
}

// A popup of its own or a submenu, a separator, and a command's item (named, captioned and with
// the accelerator it shows from its row).
PopupItem popupMenu(std::string_view name, std::string_view parent, std::string caption) {
    // The two empty strings are the shortcut and the command. Without a command the item is passed
    // over by the enabling rule in OnOpening.
    return {name, parent, std::move(caption), "", ""};
}
PopupItem popupSeparator(std::string_view name, std::string_view parent) { return {name, parent, "-", "", "", true}; }
PopupItem popupCommand(std::string_view parent, std::string_view key) {
    const core::CommandDescriptor& row = rowOf(key);
    // A command may have a row and still no popup item. Its item would then have an empty name,
    // under which neither FindPopupItem nor the states of OnOpening could tell it from another.
    if (row.popup.name.empty()) throw std::logic_error("a popup names a command of no popup item: " + std::string(key));
    // The popup's own caption wins and the row's general caption is the fallback. The shortcut is
    // copied as text without being parsed, since it is only displayed. Name, shortcut and command
    // are views into the row, so the command table must outlive this tree.
    return {row.popup.name, parent, std::string(row.popup.caption.empty() ? row.caption : row.popup.caption),
            row.popup.shortcut, row.key};
}

// An item is tied to its menu by the parent's name alone, and nothing here checks that name: a
// misspelt parent would leave the item attached to no menu.
std::vector<PopupItem> buildPopups() {
    std::vector<PopupItem> t = {
        popupMenu("mnuFileMenu", "", "&File"),
        popupMenu("mnuOpenMenu", "mnuFileMenu", "&Open"),
        popupCommand("mnuOpenMenu", "OpenFile"),
        popupMenu("mnuOpenDVD", "mnuOpenMenu", "Open DVD"),
        // The arrays of drives and recent files, filled at opening.
        popupMenu("dvdsList", "mnuOpenDVD", "<No DVD drives were found>"),
        popupMenu("mnuRecentMenu", "mnuFileMenu", "&Recently Played files"),
        popupMenu("mnuRecent", "mnuRecentMenu", "<No History>"),
        popupSeparator("SepFile1", "mnuFileMenu"),
        popupCommand("mnuFileMenu", "Exit"),

        popupMenu("mnuPlayBackMenu", "", "&Play"),
        popupCommand("mnuPlayBackMenu", "PlayPause"),
        popupCommand("mnuPlayBackMenu", "btnStop"),
        popupSeparator("sepplay1", "mnuPlayBackMenu"),
        popupMenu("mnuPlayModeMenu", "mnuPlayBackMenu", "Play Mode"),
        popupCommand("mnuPlayModeMenu", "PMNormal"),
        popupCommand("mnuPlayModeMenu", "PMContinuous"),
        popupCommand("mnuPlayModeMenu", "PMShuffle"),
        popupMenu("mnuRepeatMode", "mnuPlayBackMenu", "Repeat Mode"),
        popupCommand("mnuRepeatMode", "RMNoRepeat"),
        popupCommand("mnuRepeatMode", "RMSingleRepeat"),
        popupCommand("mnuRepeatMode", "RMRepeatAll"),
        popupSeparator("sepplay2", "mnuPlayBackMenu"),
        popupCommand("mnuPlayBackMenu", "FullScreen"),
        popupSeparator("sepplay3", "mnuPlayBackMenu"),
        popupCommand("mnuPlayBackMenu", "IncreaseSpeed"),
        popupCommand("mnuPlayBackMenu", "DecreaseSpeed"),
        popupCommand("mnuPlayBackMenu", "ResetSpeed"),
        popupSeparator("plsep4", "mnuPlayBackMenu"),
        popupMenu("mnuAfterMenu", "mnuPlayBackMenu", "After playing finish"),
        popupCommand("mnuAfterMenu", "Donothing"),
        popupCommand("mnuAfterMenu", "ExitKorvel"),
        popupCommand("mnuAfterMenu", "RestartTheComputer"),
        popupCommand("mnuAfterMenu", "ShutdownTheComputer"),

        popupMenu("mnuPlayListmenu", "", "Play &List"),
        popupCommand("mnuPlayListmenu", "AddVideoFile"),
        popupCommand("mnuPlayListmenu", "Remove"),
        popupCommand("mnuPlayListmenu", "RemoveAll"),
        popupSeparator("plsep", "mnuPlayListmenu"),
        popupCommand("mnuPlayListmenu", "Next"),
        popupCommand("mnuPlayListmenu", "Previous"),

        popupMenu("mnuToolsMenu", "", "&Tools"),
        popupCommand("mnuToolsMenu", "Options"),

        popupMenu("mnuHelpMenu", "", "&Help"),
        popupCommand("mnuHelpMenu", "About"),
        popupCommand("mnuHelpMenu", "HelpTopics"),
    };
    return t;
}

// Two hex digits for each component, padded with a zero, as in {103, 97, 111} giving "#67616f".
// Components must lie in 0 to 255, as a larger one would take more than two digits and spoil the
// colour.
std::string colour(const Rgb& c) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}


}  // namespace

// Built once, on the first call. The tree is never changed afterwards, so references and item
// pointers taken from it stay valid.
const std::vector<MenuBarItem>& MenuBarTree() {
    static const std::vector<MenuBarItem> tree = buildMenuBar();
    return tree;
}

const MenuBarItem* FindMenuBarItem(std::string_view key) {
    const auto& tree = MenuBarTree();
    // The test for an empty key keeps a search for "" from returning the first separator.
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const MenuBarItem& i) { return !key.empty() && i.key == key; });
    return found == tree.end() ? nullptr : &*found;
}

// Gives the keys of all commands in the same group, in table order. An unknown key and a command
// outside any group both give none.
std::optional<std::vector<std::string>> ChoiceGroupOf(std::string_view key) {
    const core::CommandDescriptor* row = core::FindCommand(key);
    if (!row || row->group.empty()) return std::nullopt;
    std::vector<std::string> keys;
    for (const core::CommandDescriptor& member : core::CommandTable())
        if (member.group == row->group) keys.emplace_back(member.key);
    return keys;
}

std::string ShortcutText(const Shortcut& shortcut) {
    std::string key;
    switch (shortcut.key) {
        case kVkPageUp: key = "PgUp"; break;
        case kVkPageDown: key = "PgDown"; break;
        case kVkUp: key = "Up"; break;
        case kVkDown: key = "Down"; break;
        default:
            // Function keys have consecutive codes, so F1 to F24 are 0x70 to 0x87: 0x74 gives 0x74
            // - 0x70 + 1 = 5, hence "F5". Letters and digits have their character code as key code
            // and are written as they are.
            if (shortcut.key >= kVkF1 && shortcut.key < kVkF1 + 24) key = "F" + std::to_string(shortcut.key - kVkF1 + 1);
            else if ((shortcut.key >= 'A' && shortcut.key <= 'Z') || (shortcut.key >= '0' && shortcut.key <= '9'))
                key = std::string(1, static_cast<char>(shortcut.key));
            else return "";
    }
    return (shortcut.modifiers & kCtrl ? "Ctrl+" : "") + key;
}

// Matching is exact and case-sensitive: "Ctrl+F5" gives modifier 2 and key 0x74, while "Ctrl+o"
// gives none. The key stays 0 until one of the forms below matches, which makes 0 the sign of
// failure.
std::optional<Shortcut> ParseShortcut(std::string_view text) {
    Shortcut shortcut;
    if (text.substr(0, 5) == "Ctrl+") {
        shortcut.modifiers = kCtrl;
        text.remove_prefix(5);
    }
    for (const auto& [name, code] : kNamedKeys)
        if (text == name) shortcut.key = code;
    // At least two characters are required, so a lone "F" is left to the letter test below. The
    // digit check keeps names that merely begin with F away from std::stoi, which throws on text
    // without a number.
    if (text.size() >= 2 && text[0] == 'F' && text.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        const int n = std::stoi(std::string(text.substr(1)));
        // "F0" and "F25" fall outside the range and leave the key at 0, so they parse to none.
        if (n >= 1 && n <= 24) shortcut.key = kVkF1 + n - 1;
    }
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) shortcut.key = text[0];
    if (shortcut.key == 0) return std::nullopt;
    return shortcut;
}

// The bar and the menus share one font declaration, which ends in a semicolon so that further
// properties can follow it directly. The text of a selected item takes checkbackcolor, the same
// colour that fills the check box: by default #404040 on a #e0e0e0 selection. Changing that one
// colour therefore alters both.
std::string StyleSheet(const MenuAppearance& a) {
    const std::string font = "font-family: \"" + a.fontFamily + "\"; font-size: " + [&] {
        char points[16];
        std::snprintf(points, sizeof points, "%.2f", a.fontPoints);
        return std::string(points);
    }() + "pt; font-weight: " + (a.fontBold ? "bold" : "normal") + ";";
    return "QMenuBar { background-color: " + colour(a.backcolor) + "; color: " + colour(a.fontforecolor) + "; " +
           font + " }\n"
           "QMenuBar::item { background: transparent; padding: 4px 8px; }\n"
           "QMenuBar::item:selected, QMenuBar::item:pressed { background-color: " + colour(a.selbackcolor) +
           "; color: " + colour(a.checkbackcolor) + "; }\n"
           "QMenu { background-color: " + colour(a.fontbackcolor) + "; color: " + colour(a.fontforecolor) + "; " +
           font + " border: 1px solid " + colour(a.separatorcolor) + "; }\n"
           "QMenu::item:selected { background-color: " + colour(a.selbackcolor) + "; color: " +
           colour(a.checkbackcolor) + "; }\n"
           "QMenu::item:disabled { color: " + colour(a.disabledcolor) + "; font-style: italic; }\n"
           "QMenu::separator { height: 1px; background: " + colour(a.separatorcolor) + "; margin: 3px 6px; }\n"
           "QMenu::indicator { width: 11px; height: 11px; border: 1px solid " + colour(a.checkboxcolor) +
           "; background-color: " + colour(a.checkbackcolor) + "; }\n"
           "QMenu::indicator:checked { background-color: " + colour(a.checkmarkcolor) + "; }\n";
}

const std::vector<PopupItem>& PopupTree() {
    static const std::vector<PopupItem> tree = buildPopups();
    return tree;
}

// Needs no guard against an empty name, because here separators are named too and each command
// item is checked for a name when it is built.
const PopupItem* FindPopupItem(std::string_view name) {
    const auto& tree = PopupTree();
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const PopupItem& i) { return i.name == name; });
    return found == tree.end() ? nullptr : &*found;
}

namespace {
// The choice groups whose checks a menu's opening sets, and where the player stands in each.
struct CheckedGroup {
    std::string_view menu;
    std::string_view group;
    // Points to the fact that holds the current choice, as a position within the group counted
    // from 0 in table order.
    int PlayerFacts::*current;
};
// The play mode and repeat mode items sit in submenus, yet their checks are set when the play
// popup above them opens. Opening those submenus themselves sets nothing, whereas the after-play
// menu sets its own checks.
constexpr CheckedGroup kCheckedGroups[] = {
    {"mnuPlayBackMenu", "playMode", &PlayerFacts::playMode},
    {"mnuPlayBackMenu", "repeatMode", &PlayerFacts::repeatMode},
    {"mnuAfterMenu", "afterPlay", &PlayerFacts::afterPlay},
};
// The menus whose opening enables their items by what is possible now.
constexpr std::string_view kEnablingMenus[] = {"mnuPlayBackMenu", "mnuPlayListmenu"};
}  // namespace

// Items missing from the result have no state set by this opening, which is different from being
// disabled.
std::map<std::string, PopupItemState> OnOpening(std::string_view menu, const PlayerFacts& facts) {
    std::map<std::string, PopupItemState> states;
    for (const CheckedGroup& checked : kCheckedGroups) {
        if (checked.menu != menu) continue;
        int index = 0;
        for (const core::CommandDescriptor& row : core::CommandTable()) {
            if (row.group != checked.group) continue;
            if (!row.popup.name.empty()) states[std::string(row.popup.name)] = {true, facts.*checked.current == index};
            // Counts each row of the group, including one without a popup item, so the index stays
            // the position within the group. With playMode at 1 the second row is checked and the
            // others are cleared. A value beyond the group clears them all.
            ++index;
        }
    }
    // The after-play menu leaves here with its checks alone, and a menu with no rule leaves with
    // an empty map.
    if (std::find(std::begin(kEnablingMenus), std::end(kEnablingMenus), menu) == std::end(kEnablingMenus)) return states;
    for (const PopupItem& item : PopupTree()) {
        const core::CommandDescriptor* row = item.command.empty() ? nullptr : core::FindCommand(item.command);
        // Only direct children with a condition are given a state; commands that are always
        // possible are left out. The assignment replaces the whole state with checked false, which
        // would wipe the check of a conditional choice item placed directly in this menu. The
        // choice items now sit in submenus and are not touched.
        if (item.parent == menu && row && row->possible != core::Possible::Always)
            states[std::string(item.name)] = {core::Holds(row->possible, facts), false};
    }
    return states;
}

// Measured up from the bottom of the inner area, so the popup follows the window's height: a
// height of 600 gives {55, 556}.
Point DiscPopupPoint(int innerHeight) { return {55, innerHeight - 44}; }

// The list is made once and kept, so the span stays valid. Its entries are views into the command
// rows and own no text.
std::span<const ExtraKey> ExtraKeys() {
    static const std::vector<ExtraKey> keys = [] {
        std::vector<ExtraKey> all;
        for (const core::CommandDescriptor& row : core::CommandTable()) {
            // One row may list several keys, parted by single spaces, and each becomes an entry
            // with the same command and help line: "A B" gives one for "A" and one for "B". Two
            // spaces in a row would add an entry with empty keys.
            for (std::string_view rest = row.keys; !rest.empty();) {
                const std::size_t space = rest.find(' ');
                all.push_back({rest.substr(0, space), row.key, row.help});
                rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            }
        }
        return all;
    }();
    return keys;
}

}  // namespace korvel::ui::menus

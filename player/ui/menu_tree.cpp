#include "player/ui/menu_tree.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvel::ui::menus {

namespace {

// Virtual key codes of the accelerators.
constexpr int kVkPageUp = 0x21, kVkPageDown = 0x22, kVkUp = 0x26, kVkDown = 0x28, kVkF1 = 0x70;
constexpr Shortcut ctrl(char letter) { return {kCtrl, letter}; }

MenuBarItem item(std::string_view parent, std::string key, std::string caption,
                 std::optional<Shortcut> shortcut = std::nullopt) {
    return {parent, std::move(key), ItemKind::Normal, std::move(caption), shortcut};
}
MenuBarItem choice(std::string_view parent, std::string key, std::string caption, bool checked = false) {
    return {parent, std::move(key), ItemKind::Choice, std::move(caption), std::nullopt, checked};
}
MenuBarItem separator(std::string_view parent) { return {parent, "", ItemKind::Separator, "", std::nullopt}; }

std::vector<MenuBarItem> buildMenuBar() {
    std::vector<MenuBarItem> t;
    t.push_back(item("", "File", "&File"));
    t.push_back(item("File", "OpenMenu", "&Open"));
    t.push_back(item("OpenMenu", "OpenFile", "Open Media File...", ctrl('O')));
    t.push_back(item("OpenMenu", "OpenDVD", "Open DVD"));
    MenuBarItem noDrives = item("OpenDVD", "DVDList0", "<No DVD drives were found>");
    noDrives.enabled = false;
    t.push_back(noDrives);
    for (int i = 1; i <= 5; ++i) {
        MenuBarItem drive = item("OpenDVD", "DVDList" + std::to_string(i), "");
        drive.visible = false;
        t.push_back(drive);
    }
    t.push_back(item("File", "RecentMenu", "Recently Played Files"));
    MenuBarItem noHistory = item("RecentMenu", "History0", "<No History>");
    noHistory.enabled = false;
    t.push_back(noHistory);
    for (int i = 1; i <= 10; ++i) {
        MenuBarItem file = item("RecentMenu", "History" + std::to_string(i), "");
        file.visible = false;
        t.push_back(file);
    }
    t.push_back(separator("File"));
    t.push_back(item("File", "Exit", "E&xit", ctrl('X')));

    t.push_back(item("", "Play", "&Play"));
    t.push_back(item("Play", "PlayPause", "Play/Pause", ctrl('P')));
    t.push_back(item("Play", "Stop", "Stop", ctrl('S')));
    t.push_back(separator("Play"));
    t.push_back(item("Play", "PlayMode", "Play Mode"));
    t.push_back(choice("PlayMode", "PMNormal", "&Normal", true));
    t.push_back(choice("PlayMode", "PMContinuous", "&Continuous"));
    t.push_back(choice("PlayMode", "PMShuffle", "&Shuffle"));
    t.push_back(item("Play", "RepeatMode", "Repeat Mode"));
    t.push_back(choice("RepeatMode", "RMNoRepeat", "&No Repeat"));
    t.push_back(choice("RepeatMode", "RMSingleRepeat", "&Single Repeat"));
    t.push_back(choice("RepeatMode", "RMRepeatAll", "&Repeat All"));
    t.push_back(separator("Play"));
    t.push_back(item("Play", "FullScreen", "Full Screen", ctrl('F')));
    t.push_back(separator("Play"));
    t.push_back(item("Play", "IncreaseSpeed", "Increase Speed", Shortcut{kCtrl, kVkUp}));
    t.push_back(item("Play", "DecreaseSpeed", "Decrease Speed", Shortcut{kCtrl, kVkDown}));
    t.push_back(item("Play", "ResetSpeed", "Reset Speed", ctrl('R')));
    t.push_back(separator("Play"));
    t.push_back(item("Play", "AfterPlay", "After file playing finished"));
    t.push_back(choice("AfterPlay", "Donothing", "Do nothing"));
    t.push_back(choice("AfterPlay", "ExitKorvel", "Exit Korvel"));
    t.push_back(choice("AfterPlay", "RestartTheComputer", "Restart the Computer"));
    t.push_back(choice("AfterPlay", "ShutdownTheComputer", "Shutdown the Computer"));

    t.push_back(item("", "PlayList", "&Play&List"));
    t.push_back(item("PlayList", "AddVideoFile", "Add Media File(s)..."));
    t.push_back(item("PlayList", "Remove", "Remove"));
    t.push_back(item("PlayList", "RemoveAll", "Remove All"));
    t.push_back(separator("PlayList"));
    t.push_back(item("PlayList", "Next", "Next", Shortcut{0, kVkPageDown}));
    t.push_back(item("PlayList", "Previous", "Previous", Shortcut{0, kVkPageUp}));

    t.push_back(item("", "Tools", "&Tools"));
    t.push_back(item("Tools", "Options", "Options"));

    t.push_back(item("", "Help", "&Help"));
    t.push_back(item("Help", "About", "&About"));
    t.push_back(item("Help", "HelpTopics", "&Help Topics", Shortcut{0, kVkF1}));
    return t;
}

const std::array<std::array<std::string_view, 4>, 3> kChoiceGroups = {{
    {"PMNormal", "PMContinuous", "PMShuffle", ""},
    {"RMNoRepeat", "RMSingleRepeat", "RMRepeatAll", ""},
    {"Donothing", "ExitKorvel", "RestartTheComputer", "ShutdownTheComputer"},
}};

std::vector<PopupItem> buildPopups() {
    return {
        {"mnuFileMenu", "", "&File", "", ""},
        {"mnuOpenMenu", "mnuFileMenu", "&Open", "", ""},
        {"mnuOpenFile", "mnuOpenMenu", "Open Video File...", "Ctrl+O", "OpenFile"},
        {"mnuOpenDVD", "mnuOpenMenu", "Open DVD", "", ""},
        {"dvdsList", "mnuOpenDVD", "<No DVD drives were found>", "", ""},
        {"mnuRecentMenu", "mnuFileMenu", "&Recently Played files", "", ""},
        {"mnuRecent", "mnuRecentMenu", "<No History>", "", ""},
        {"SepFile1", "mnuFileMenu", "-", "", "", true},
        {"mnuExit", "mnuFileMenu", "E&xit", "", "Exit"},

        {"mnuPlayBackMenu", "", "&Play", "", ""},
        {"mnuplay", "mnuPlayBackMenu", "Play/Pause", "Ctrl+P", "PlayPause"},
        {"mnustop", "mnuPlayBackMenu", "Stop", "Ctrl+S", "stop"},
        {"sepplay1", "mnuPlayBackMenu", "-", "", "", true},
        {"mnuPlayModeMenu", "mnuPlayBackMenu", "Play Mode", "", ""},
        {"mnuPBNormal", "mnuPlayModeMenu", "&Normal", "", "PMNormal"},
        {"mnuPBCont", "mnuPlayModeMenu", "&Continuous", "", "PMContinuous"},
        {"mnuPBShuffle", "mnuPlayModeMenu", "&Shuffle", "", "PMShuffle"},
        {"mnuRepeatMode", "mnuPlayBackMenu", "Repeat Mode", "", ""},
        {"mnuRMNoRepeat", "mnuRepeatMode", "&No Repeat", "", "RMNoRepeat"},
        {"mnuRMSingleRepeat", "mnuRepeatMode", "&Single Repeat", "", "RMSingleRepeat"},
        {"mnuRMRepeatAll", "mnuRepeatMode", "&Repeat All", "", "RMRepeatAll"},
        {"sepplay2", "mnuPlayBackMenu", "-", "", "", true},
        {"mnufullscreen", "mnuPlayBackMenu", "Full Screen", "Ctrl+F", "FullScreen"},
        {"sepplay3", "mnuPlayBackMenu", "-", "", "", true},
        // The speed items show their accelerators padded into the caption; they act like the
        // menu bar's.
        {"mnuincspeed", "mnuPlayBackMenu", "Increase Speed" + std::string(36, ' ') + "Ctrl+Up", "",
         "IncreaseSpeed"},
        {"mnudecSpeed", "mnuPlayBackMenu", "Decrease Speed" + std::string(35, ' ') + "Ctrl+Down", "",
         "DecreaseSpeed"},
        {"mnuresSpeed", "mnuPlayBackMenu", "Reset Speed", "Ctrl+R", "ResetSpeed"},
        {"plsep4", "mnuPlayBackMenu", "-", "", "", true},
        {"mnuAfterMenu", "mnuPlayBackMenu", "After playing finish", "", ""},
        {"mnuAfterPlaying(0)", "mnuAfterMenu", "Do nothing", "", "Donothing"},
        {"mnuAfterPlaying(1)", "mnuAfterMenu", "Exit Korvel", "", "ExitKorvel"},
        {"mnuAfterPlaying(2)", "mnuAfterMenu", "Restart the Computer", "", "RestartTheComputer"},
        {"mnuAfterPlaying(3)", "mnuAfterMenu", "Shutdown the Computer", "", "ShutdownTheComputer"},

        {"mnuPlayListmenu", "", "Play &List", "", ""},
        {"mnuPlayListAdd", "mnuPlayListmenu", "Add Media File(s)...", "", "AddVideoFile"},
        {"mnuPlayListRemove", "mnuPlayListmenu", "Remove", "", "Remove"},
        {"mnuPlayListRemoveAll", "mnuPlayListmenu", "Remove All", "", "RemoveAll"},
        {"plsep", "mnuPlayListmenu", "-", "", "", true},
        {"mnuNext", "mnuPlayListmenu", "Next" + std::string(21, ' ') + "PgDown", "", "Next"},
        {"mnuPrev", "mnuPlayListmenu", "Previous" + std::string(15, ' ') + "PgUp", "", "Previous"},

        {"mnuToolsMenu", "", "&Tools", "", ""},
        {"mnuSettings", "mnuToolsMenu", "&Options...", "", "Options"},

        {"mnuHelpMenu", "", "&Help", "", ""},
        {"mnuAbout", "mnuHelpMenu", "&About", "", "About"},
        {"mnuHelp", "mnuHelpMenu", "Help Topics", "F1", "HelpTopics"},
    };
}

std::string colour(const Rgb& c) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

constexpr ExtraKey kExtraKeys[] = {
    {"Space", "pause", "Play or pause"},
    {"Left", "seekBack", "Back 10 seconds"},
    {"Right", "seekForward", "Forward 10 seconds"},
    {"Up", "volumeUp", "Louder"},
    {"Down", "volumeDown", "Quieter"},
    {"M", "mute", "Sound off or on"},
    {"S", "SnapShot", "Snapshot of the video"},
    {"F11", "FullScreen", "Full screen on or off"},
    {"Return", "FullScreen", "Full screen on or off"},
    {"Enter", "FullScreen", "Full screen on or off (keypad)"},
    {"Esc", "leaveFullScreen", "Leave full screen"},
    {"Del", "Remove", "Remove the selected entry"},
    {"Ctrl+Q", "Exit", "Exit"},
};

}  // namespace

const std::vector<MenuBarItem>& MenuBarTree() {
    static const std::vector<MenuBarItem> tree = buildMenuBar();
    return tree;
}

const MenuBarItem* FindMenuBarItem(std::string_view key) {
    const auto& tree = MenuBarTree();
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const MenuBarItem& i) { return !key.empty() && i.key == key; });
    return found == tree.end() ? nullptr : &*found;
}

std::optional<std::vector<std::string>> ChoiceGroupOf(std::string_view key) {
    for (const auto& group : kChoiceGroups) {
        if (std::find(group.begin(), group.end(), key) == group.end() || key.empty()) continue;
        std::vector<std::string> keys;
        for (std::string_view k : group)
            if (!k.empty()) keys.emplace_back(k);
        return keys;
    }
    return std::nullopt;
}

std::string ShortcutText(const Shortcut& shortcut) {
    std::string key;
    switch (shortcut.key) {
        case kVkPageUp: key = "PgUp"; break;
        case kVkPageDown: key = "PgDown"; break;
        case kVkUp: key = "Up"; break;
        case kVkDown: key = "Down"; break;
        default:
            if (shortcut.key >= kVkF1 && shortcut.key < kVkF1 + 24) key = "F" + std::to_string(shortcut.key - kVkF1 + 1);
            else if ((shortcut.key >= 'A' && shortcut.key <= 'Z') || (shortcut.key >= '0' && shortcut.key <= '9'))
                key = std::string(1, static_cast<char>(shortcut.key));
            else return "";
    }
    return (shortcut.modifiers & kCtrl ? "Ctrl+" : "") + key;
}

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

const PopupItem* FindPopupItem(std::string_view name) {
    const auto& tree = PopupTree();
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const PopupItem& i) { return i.name == name; });
    return found == tree.end() ? nullptr : &*found;
}

std::map<std::string, PopupItemState> OnOpening(std::string_view menu, const PlayerFacts& facts) {
    std::map<std::string, PopupItemState> states;
    if (menu == "mnuPlayBackMenu") {
        const char* modes[] = {"mnuPBNormal", "mnuPBCont", "mnuPBShuffle"};
        const char* repeats[] = {"mnuRMNoRepeat", "mnuRMSingleRepeat", "mnuRMRepeatAll"};
        for (int i = 0; i < 3; ++i) {
            states[modes[i]] = {true, facts.playMode == i};
            states[repeats[i]] = {true, facts.repeatMode == i};
        }
        for (const char* name : {"mnufullscreen", "mnuincspeed", "mnudecSpeed", "mnuresSpeed", "mnustop"})
            states[name] = {facts.playing, false};
    } else if (menu == "mnuAfterMenu") {
        for (int i = 0; i < 4; ++i) states["mnuAfterPlaying(" + std::to_string(i) + ")"] = {true, facts.afterPlay == i};
    } else if (menu == "mnuPlayListmenu") {
        for (const char* name : {"mnuPlayListRemove", "mnuPlayListRemoveAll", "mnuNext", "mnuPrev"})
            states[name] = {facts.entries > 0, false};
    }
    return states;
}

Point DiscPopupPoint(int innerHeight) { return {55, innerHeight - 44}; }

std::span<const ExtraKey> ExtraKeys() { return kExtraKeys; }

}  // namespace korvel::ui::menus

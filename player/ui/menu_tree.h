#pragma once
// The menus as data: the menu bar's items in the order they are added (keys, kinds, first
// states), its colours and font, the popup menus of the hidden menu form, the rules their
// opening applies, and the keys the main window answers beyond the menus' own. The trees are
// laid out here; each command's item takes its caption, accelerator, kind and key from the
// command's row. The widgets are built from these tables; nothing here needs a display.

#include "player/core/command_table.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::ui::menus {

enum class ItemKind : int { Normal = 0, Choice = 2, Separator = 3 };

// A keyboard accelerator as the menu-bar control takes it: a modifier mask (2 = Ctrl) and a
// virtual key code.
struct Shortcut {
    int modifiers = 0;
    int key = 0;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
inline constexpr int kCtrl = 2;

struct MenuBarItem {
    std::string_view parent;  // "" for a top-level item
    std::string key;          // "" for a separator
    ItemKind kind = ItemKind::Normal;
    std::string caption;  // "&" marks the access key
    std::optional<Shortcut> shortcut;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

// The menu bar's items in the order they are added, the numbered entries spelled out
// ("DVDList0" .. "DVDList5", "History0" .. "History10").
const std::vector<MenuBarItem>& MenuBarTree();
const MenuBarItem* FindMenuBarItem(std::string_view key);
// The key of the choice group an item belongs to, or none.
std::optional<std::vector<std::string>> ChoiceGroupOf(std::string_view key);
// A shortcut as text in the portable form ("Ctrl+O", "PgDown", "F1", "Ctrl+Up"), and back;
// none for text that names no key.
std::string ShortcutText(const Shortcut& shortcut);
std::optional<Shortcut> ParseShortcut(std::string_view text);

struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct MenuAppearance {
    Rgb backcolor{103, 97, 111};
    Rgb fontforecolor{242, 255, 255};
    Rgb fontbackcolor{103, 119, 118};
    Rgb checkmarkcolor{255, 255, 255};
    Rgb checkbackcolor{64, 64, 64};
    Rgb checkboxcolor{224, 224, 224};
    Rgb selbackcolor{224, 224, 224};
    Rgb separatorcolor{224, 224, 224};
    Rgb disabledcolor{224, 224, 224};
    std::string fontFamily = "Tahoma";
    double fontPoints = 8.25;
    bool fontBold = false;
};
// The menu bar's place on the menu strip, in window pixels.
inline constexpr int kMenuBarLeft = 15;
inline constexpr int kMenuBarTop = 31;
inline constexpr int kMenuBarHeight = 26;
// A style sheet for the menu bar and its menus in these colours and this font.
std::string StyleSheet(const MenuAppearance& appearance);

// The popup menus of the hidden menu form. A numbered array ("dvdsList", "mnuRecent") is one
// row filled at opening; the rest are items with the command key they run.
struct PopupItem {
    std::string_view name;
    std::string_view parent;  // "" for a popup of its own
    std::string caption;
    std::string_view shortcut;  // shown beside the caption only
    std::string_view command;   // "" for a submenu, separator or array
    bool separator = false;
};
const std::vector<PopupItem>& PopupTree();
const PopupItem* FindPopupItem(std::string_view name);
// The three popups the window opens and the tray's.
inline constexpr std::string_view kPlaylistPopup = "mnuPlayListmenu";
inline constexpr std::string_view kVideoPopup = "mnuPlayBackMenu";
inline constexpr std::string_view kTrayPopup = "mnuFileMenu";

// What the opening rules look at: the facts what is possible now is computed from.
using PlayerFacts = core::PlayerFacts;
struct PopupItemState {
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const PopupItemState&, const PopupItemState&) = default;
};
// The states the opening of a popup or submenu sets, by item name: the checks of the choice
// groups it shows, and its items enabled while their commands are possible; none for a menu
// without an opening rule.
std::map<std::string, PopupItemState> OnOpening(std::string_view menu, const PlayerFacts& facts);

// Where the "Open DVD" popup opens when the DVD button is pressed, in window pixels.
struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
};
Point DiscPopupPoint(int innerHeight);

// The keys the main window answers beyond the menu bar's shortcuts, from the commands' rows,
// and the command each runs; shortcuts in the portable text form.
struct ExtraKey {
    std::string_view keys;
    std::string_view command;
    std::string_view what;  // the help line
};
std::span<const ExtraKey> ExtraKeys();

}  // namespace korvel::ui::menus

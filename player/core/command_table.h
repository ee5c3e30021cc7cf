#pragma once
// The one table from command key to operation: the menu keys as the menus name them, and the
// chrome buttons' own keys (camelCase). The menu bar, popups, shortcuts, buttons, tray and
// MPRIS all run commands through it.

#include "player/core/chrome_buttons.h"

#include <span>
#include <string_view>

namespace korvel::core {

class Player;

struct CommandRow {
    std::string_view key;
    void (*run)(Player& player);
};

// What a chrome button runs; an empty key runs nothing.
struct ButtonRow {
    ChromeButton button;
    std::string_view onPress;
    std::string_view onRelease;
    std::string_view onClick;
};

std::span<const CommandRow> CommandTable();
std::span<const ButtonRow> ButtonTable();
const CommandRow* FindCommand(std::string_view key);
const ButtonRow* FindButton(ChromeButton button);

}  // namespace korvel::core

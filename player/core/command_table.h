#pragma once
// The one table of commands. Each row describes one command whole: its key, the kind of
// argument it takes, its handler, when it is possible, and how the front ends offer it (the
// menu bar's caption and accelerator, the popup item, further keys, the help line). The menu
// bar, popups, keys, chrome buttons, tray and MPRIS run commands only through it; the menus,
// the help page and the README's key list are built from it.
//
// Adding a command is one row of the table (command_table.cpp) and one handler beside it.

#include "player/core/availability.h"
#include "player/core/chrome_buttons.h"
#include "player/core/events.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel::core {

// The kinds of argument a command takes.
enum class ArgKind : std::uint8_t {
    None,
    Int,     // a whole number within the row's range
    Number,  // a finite number within the row's range
    Text,
    Entry,   // the stable id of a playlist entry
    Paths,   // files, in order
    Pair,    // two whole numbers: a point on a bar and the bar's width, or a size
};

struct IntPair {
    int first = 0;
    int second = 0;
    friend bool operator==(const IntPair&, const IntPair&) = default;
};

// An argument; its alternative must be the row's kind (monostate for none).
using CommandArg = std::variant<std::monostate, int, double, std::string, EntryId, std::vector<std::string>, IntPair>;

enum class CommandStatus : std::uint8_t { Done, UnknownCommand, BadArgument };

// What running a command gave: done, or why nothing was done.
struct CommandResult {
    CommandStatus status = CommandStatus::Done;
    std::string message;
    explicit operator bool() const { return status == CommandStatus::Done; }
};

// Where a command is offered.
enum Place : std::uint8_t {
    kMenuBar = 1 << 0,
    kPopup = 1 << 1,
    kKey = 1 << 2,      // a key of the main window beyond the menu bar's accelerators
    kButton = 1 << 3,   // a chrome button
    kRemote = 1 << 4,   // MPRIS
    kWindow = 1 << 5,   // the window's own gestures: the bars, the list, drops, the hand-over
};

// The popup item of the hidden menu form that runs the command, with its own caption and the
// accelerator it shows (display text only).
struct PopupPlace {
    std::string_view name;
    std::string_view caption;  // "" shows the menu bar's caption
    std::string_view shortcut;
};

struct CommandContext;  // the rooms; private to the core

struct CommandDescriptor {
    std::string_view key;
    ArgKind arg = ArgKind::None;
    void (*run)(CommandContext& rooms, const CommandArg& arg) = nullptr;
    std::uint8_t places = 0;
    std::string_view caption;   // the menu bar's; "&" marks the access key
    std::string_view shortcut;  // the menu bar's accelerator ("Ctrl+O", "PgDown", "F1")
    std::string_view keys;      // further keys of the main window, space separated (see KeysOf)
    // The help page's line (a command with no key stays off the page), and the description a
    // screen reader gives of a chrome button that runs the command.
    std::string_view help;
    PopupPlace popup;
    std::string_view group;     // the choice group of a choice item: one of them is checked
    // Menu keys of this stem followed by a number run this command with that number
    // ("History3" is "openHistory" 3).
    std::string_view numbered;
    Possible possible = Possible::Always;
    // The menu bar's item is enabled exactly while the command is possible.
    bool itemFollowsPossible = false;
    double min = 0;  // Int and Number arguments
    double max = 0;
};

std::span<const CommandDescriptor> CommandTable();

// A further key of a row as its keys spell it: "Alt+3@3" is the key Alt+3 running the command
// with the whole number 3.
struct RowKey {
    std::string_view key;
    std::optional<int> number;
};
std::vector<RowKey> KeysOf(const CommandDescriptor& row);
// The row of a key; none for a key no row has (numbered keys are not rows).
const CommandDescriptor* FindCommand(std::string_view key);

// A key with its argument as a row takes it: the row, and the argument for a numbered key.
struct ResolvedCommand {
    const CommandDescriptor* row = nullptr;
    CommandArg arg;
};
// Finds the row of a key or numbered key and checks the argument against it; an error result
// says what was wrong.
CommandResult ResolveCommand(std::string_view key, CommandArg arg, ResolvedCommand& resolved);

// Whether a command is possible in the state facts describe (a key of no row: no).
bool IsPossible(std::string_view key, const PlayerFacts& facts);

// What a chrome button runs, and what it is called; an empty key runs nothing. The title bar's
// buttons run no command: the window minimizes, maximizes and closes itself.
struct ButtonRow {
    ChromeButton button;
    std::string_view onPress;
    std::string_view onRelease;
    std::string_view onClick;
    std::string_view name;  // its tooltip, and its name for assistive technology
    bool runsCommand() const { return !onPress.empty() || !onRelease.empty() || !onClick.empty(); }
};
std::span<const ButtonRow> ButtonTable();
const ButtonRow* FindButton(ChromeButton button);

std::string_view ArgKindName(ArgKind kind);

}  // namespace korvel::core

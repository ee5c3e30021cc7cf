#pragma once
// The state of every command the front ends show: a menu item's enabled, checked, visible and
// caption state by key, and each chrome button's drawing state. Changes are announced.

#include "player/core/chrome_buttons.h"
#include "player/core/events.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace korvel::core {

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    std::string caption;  // empty: the front end's own caption
};

class CommandStates {
public:
    explicit CommandStates(PlayerEvents& events) : events_(events) {}

    // A key never set reads as enabled, unchecked and visible.
    const CommandState& state(std::string_view key) const;
    // Whether the key was ever given a state.
    bool has(std::string_view key) const { return states_.find(key) != states_.end(); }
    void setEnabled(std::string_view key, bool enabled);
    void setChecked(std::string_view key, bool checked);
    void setVisible(std::string_view key, bool visible);
    void setCaption(std::string_view key, const std::string& caption);
    // Checks `key` and unchecks the rest of its choice group.
    void checkOneOf(std::initializer_list<std::string_view> group, std::string_view key);

    ButtonState button(ChromeButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
    void setButton(ChromeButton button, ButtonState state);

private:
    template <typename Change>
    void change(std::string_view key, Change&& apply);

    PlayerEvents& events_;
    std::map<std::string, CommandState, std::less<>> states_;
    std::array<ButtonState, kChromeButtonCount> buttons_{};
};

}  // namespace korvel::core

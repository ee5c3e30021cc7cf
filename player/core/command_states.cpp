/*
 * Holds each key's CommandState and each chrome button's drawing state, and announces changes to
 * the listeners. The four setters share change(): their lambda stores the new value and returns
 * whether it differed.
 */
#include "player/core/command_states.h"

#include <utility>

namespace korvel::core {

const CommandState& CommandStates::state(std::string_view key) const {
    static const CommandState kUnset;
    const auto found = states_.find(key);
    return found == states_.end() ? kUnset : found->second;
}

template <typename Change>
void CommandStates::change(std::string_view key, Change&& apply) {
    auto found = states_.find(key);
    // A key's first state is always announced: a front end may have built the item otherwise
    // (the menu bar starts with "PMNormal" checked).
    const bool first = found == states_.end();
    if (first) found = states_.emplace(std::string(key), CommandState{}).first;
    // apply stands first so that it runs for a new key too; with first in front, || would skip it
    // and the value would be lost. The announced view points at the map's own key, not at the
    // caller's text.
    if (apply(found->second) || first)
        events_.announce(&PlayerListener::commandChanged, std::string_view(found->first));
}

void CommandStates::setEnabled(std::string_view key, bool enabled) {
    change(key, [&](CommandState& s) { return std::exchange(s.enabled, enabled) != enabled; });
}

void CommandStates::setChecked(std::string_view key, bool checked) {
    change(key, [&](CommandState& s) { return std::exchange(s.checked, checked) != checked; });
}

void CommandStates::setVisible(std::string_view key, bool visible) {
    change(key, [&](CommandState& s) { return std::exchange(s.visible, visible) != visible; });
}

void CommandStates::setCaption(std::string_view key, const std::string& caption) {
    change(key, [&](CommandState& s) { return std::exchange(s.caption, caption) != caption; });
}

void CommandStates::checkOneOf(std::initializer_list<std::string_view> group, std::string_view key) {
    // Items that change are announced one by one in group order, so a listener can briefly see two
    // of them checked, or none.
    for (std::string_view item : group) setChecked(item, item == key);
}

void CommandStates::setButton(ChromeButton button, ButtonState state) {
    ButtonState& slot = buttons_[static_cast<std::size_t>(button)];
    if (slot == state) return;
    slot = state;
    events_.announce(&PlayerListener::buttonChanged, button);
}

}  // namespace korvel::core

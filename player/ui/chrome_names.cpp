/*
 * Gives the drawn buttons their names from one constant table, which NamedButtons hands out whole
 * and ButtonName searches by button.
 */
#include "player/ui/chrome_names.h"

#include <algorithm>
#include <array>

namespace korvel::ui::chrome {

namespace {
using core::ChromeButton;

// The rows do not follow the hit indexes, so the table cannot be indexed by button. The title bar
// and the application icon have no row.
constexpr auto kButtons = std::to_array<NamedButton>({
    {ChromeButton::Previous, "Previous"},
    {ChromeButton::Rewind, "Rewind"},
    {ChromeButton::Stop, "Stop"},
    {ChromeButton::Play, "Play"},
    {ChromeButton::Pause, "Pause"},
    {ChromeButton::FastForward, "Fast Forward"},
    {ChromeButton::Next, "Next"},
    {ChromeButton::MediaInfo, "Media Information"},
    {ChromeButton::FullScreen, "Full Screen"},
    {ChromeButton::Playlist, "Playlist"},
    {ChromeButton::Dvd, "DVD"},
    {ChromeButton::Open, "Open"},
    {ChromeButton::Sound, "Mute"},
    {ChromeButton::Minimize, "Minimize"},
    {ChromeButton::Maximize, "Maximize"},
    {ChromeButton::Close, "Close"},
});
}  // namespace

std::span<const NamedButton> NamedButtons() { return kButtons; }

// A button without a row, such as TitleBar, gets an empty view. The other views point to string
// literals and stay valid.
std::string_view ButtonName(core::ChromeButton button) {
    const auto found = std::find_if(kButtons.begin(), kButtons.end(), [&](const NamedButton& b) { return b.button == button; });
    return found == kButtons.end() ? std::string_view() : found->name;
}

}  // namespace korvel::ui::chrome

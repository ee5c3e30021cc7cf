/*
 * Supplies the fixed sequence of drawn buttons that the window chains into its Tab order, from
 * Previous through Close; the returned span views a compile-time array, so it stays valid for the
 * whole run.
 */
#include "player/ui/chrome_tab_order.h"

#include <array>

namespace korvel::ui::chrome {

namespace {
using core::ChromeButton;

constexpr auto kOrder = std::to_array<ChromeButton>({
    ChromeButton::Previous, ChromeButton::Rewind, ChromeButton::Stop, ChromeButton::Play, ChromeButton::Pause,
    ChromeButton::FastForward, ChromeButton::Next, ChromeButton::MediaInfo, ChromeButton::FullScreen,
    ChromeButton::Playlist, ChromeButton::Dvd, ChromeButton::Open, ChromeButton::Sound, ChromeButton::Minimize,
    ChromeButton::Maximize, ChromeButton::Close,
});
}  // namespace

std::span<const ChromeButton> TabOrder() { return kOrder; }

}  // namespace korvel::ui::chrome

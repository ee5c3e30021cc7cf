#pragma once
// The drawn buttons as the keyboard and assistive technology meet them: the order Tab walks
// them in (the transport row from left to right, then the panel's other buttons, then the title
// bar's) and the name each is known by, which is also its tooltip. Plain data.

#include "player/core/chrome_buttons.h"

#include <span>
#include <string_view>

namespace korvel::ui::chrome {

struct NamedButton {
    core::ChromeButton button;
    std::string_view name;
};

// Every drawn button in Tab order.
std::span<const NamedButton> NamedButtons();
// The name of a drawn button; "" for the title bar and the application icon.
std::string_view ButtonName(core::ChromeButton button);

}  // namespace korvel::ui::chrome

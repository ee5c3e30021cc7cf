#pragma once
// The order Tab walks the drawn buttons in: the transport row from left to right, then the
// panel's other buttons, then the title bar's. Their names come with their rows of the command
// table. Plain data.

#include "player/core/chrome_buttons.h"

#include <span>

namespace korvel::ui::chrome {

std::span<const core::ChromeButton> TabOrder();

}  // namespace korvel::ui::chrome

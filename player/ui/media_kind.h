#pragma once
// What an entry's media information says about it.

#include <string_view>

namespace korvel::ui {

// True when the information lists sound streams and no picture stream: the window shows the
// audio logo while it plays.
bool IsSoundOnly(std::string_view mediaInformation);

}  // namespace korvel::ui

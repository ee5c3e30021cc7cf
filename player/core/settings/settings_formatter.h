#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/core/settings/settings.h"

namespace korvel::core {

// The 46 lines of "Config.cfg", each ended by CR LF. A number is written in decimal with a
// leading blank when not negative and one trailing blank (" 1 ", "-5 "). A string is written
// as its text, or in double quotes when the bare text would not read back the same (it holds
// a comma or starts with a blank or a quote).
std::string FormatSettings(const Settings& settings);

// The name of the first field whose value this format cannot hold (a line break or other
// control byte, a quote in a value that needs quoting, or a value over the length cap); nullopt
// when FormatSettings' text reads back as exactly this record.
std::optional<std::string_view> FirstUnstorableField(const Settings& settings);

}  // namespace korvel::core

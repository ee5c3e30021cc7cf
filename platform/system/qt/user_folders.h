#pragma once
#include <string>

namespace korvel::sys {
// The XDG desktop and pictures folders (without a trailing "/").
std::string desktopFolder();
std::string picturesFolder();
}  // namespace korvel::sys

#pragma once
#include <string>

namespace korvel::sys {
// The XDG desktop and pictures folders (without a trailing "/").
std::string DesktopFolder();
std::string PicturesFolder();
}  // namespace korvel::sys

#pragma once

#include <filesystem>

namespace korvel::core {

inline constexpr const char* kSettingsFileName = "Config.cfg";

// Where "Config.cfg" lives: in the program folder when the program may write there (a
// portable or self-built install), else in "korvel" of the user's configuration folder
// (sys::XdgFolder). A folder whose mode bits deny writing counts as read-only even for root, and
// one below /usr (an installed player) is never written. Creates nothing.
std::filesystem::path ChooseSettingsPath(const std::filesystem::path& programFolder);

}  // namespace korvel::core

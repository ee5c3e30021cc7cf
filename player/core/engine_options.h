#pragma once
// The nine options handed to the engine with every item.

#include <array>
#include <string>

namespace korvel::core {

struct Settings;
using EngineOptions = std::array<std::string, 9>;

// Entry 2 (the snapshot folder) is replaced for each entry when it starts playing.
EngineOptions SaveVLCOptions(const Settings& settings);

}  // namespace korvel::core

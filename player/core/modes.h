#pragma once
// The play and repeat modes as the player names them; "Config.cfg" keeps their numbers.

#include <cstdint>
#include <optional>

namespace korvel::core {

enum class PlayMode : std::int32_t { Normal = 0, Continuous = 1, Shuffle = 2 };
enum class RepeatMode : std::int32_t { None = 0, Single = 1, All = 2 };

// The mode a stored number names; none for a number no mode has.
inline std::optional<PlayMode> PlayModeFromNumber(std::int32_t n) {
    if (n < 0 || n > 2) return std::nullopt;
    return static_cast<PlayMode>(n);
}
inline std::optional<RepeatMode> RepeatModeFromNumber(std::int32_t n) {
    if (n < 0 || n > 2) return std::nullopt;
    return static_cast<RepeatMode>(n);
}

}  // namespace korvel::core

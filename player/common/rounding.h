#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace korvel::common {

// Computed values become integers "to the nearest, halves to the even neighbour" (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Written out rather than std::nearbyint so the result never depends
// on the floating-point rounding mode someone else may have set.
inline double RoundHalfEven(double value) {
    const double nearest = std::round(value);  // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return nearest;
}

// RoundHalfEven into a 32-bit integer; out-of-range values stick to the limits and NaN gives 0,
// so a strange screen metric can never make the conversion undefined.
inline std::int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = RoundHalfEven(value);
    if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace korvel::common

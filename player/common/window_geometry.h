#pragma once
// The main window's start-up size, smallest size and centred position, in one place for the
// settings defaults and the start-up sequence.

#include "player/common/rounding.h"

#include <cstdint>
#include <utility>

namespace korvel::common {

inline constexpr int kStartWidthPx = 388;
inline constexpr int kStartHeightPx = 515;
inline constexpr int kMinimumSizePx = 370;

// Pixels to twips, rounded to the even neighbour.
inline std::int32_t PixelsToTwips(int pixels, double twipsPerPixel) { return RoundToInt32(pixels * twipsPerPixel); }

// The left (or top) that centres a window `sizeTwips` long on a screen `screenPx` long.
inline std::int32_t CentredTwips(int screenPx, double twipsPerPixel, double sizeTwips) {
    return RoundToInt32(screenPx * twipsPerPixel / 2.0 - sizeTwips / 2.0);
}

}  // namespace korvel::common

/*
 * Converts a press position to a volume and a volume to a knob position.
 */
#include "player/core/volume_slider.h"

#include <algorithm>
#include <cmath>

namespace korvel::core {

std::optional<int> VolumeAt(int x, int innerWidth) {
    if (innerWidth - 10 <= 0) return std::nullopt;
    // With an inner width of 110, x 53 gives 50; x 2 gives -1, so none.
    const int v = static_cast<int>(std::floor((x - 3) / static_cast<double>(innerWidth - 10) * 100));
    if (v < 0 || v > 100) return std::nullopt;
    return v;
}

int KnobLeftFor(int volume, int innerWidth) {
    if (innerWidth - 10 <= 0) return 0;
    return static_cast<int>(std::ceil(std::clamp(volume, 0, 100) * (innerWidth - 10) / 100.0));
}

}  // namespace korvel::core

/*
 * Maps a bar point to a time and that time to the start of its slot, and tells from the path and
 * media information whether an entry has pictures.
 */
#include "player/core/preview_rules.h"

#include "player/core/media_kind.h"
#include "player/core/position_rules.h"

#include <algorithm>
#include <cmath>

namespace korvel::core {

std::optional<double> PreviewTimeMs(int x, int barWidth, double lengthMs) {
    // SeekFraction sets no lower bound on x, so negatives stop here; the negated comparison also
    // refuses a NaN length.
    if (x < 0 || !(lengthMs > 0) || !std::isfinite(lengthMs)) return std::nullopt;
    const auto fraction = SeekFraction(x, barWidth);
    if (!fraction) return std::nullopt;
    return *fraction * lengthMs;
}

long long PreviewSlotMs(double timeMs, double lengthMs) {
    // Two hours give 7200000 / 400 / 1000 = 18, so slots last 18 s and 100 s falls in the one
    // starting at 90 s.
    const double step = std::max(1000.0, std::ceil(lengthMs / kPreviewSlots / 1000) * 1000);
    return static_cast<long long>(std::floor(std::max(0.0, timeMs) / step) * step);
}

bool HasPreviewPictures(std::string_view path, std::string_view mediaInformation) {
    if (!path.starts_with('/') || path.find("://") != std::string_view::npos) return false;
    return NamesPictureStream(mediaInformation);
}

}  // namespace korvel::core

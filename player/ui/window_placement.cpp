/*
 * Converts window sizes and positions between twips and pixels, and keeps the last placed position
 * in both units so that an unmoved window reports the exact twips it was given.
 */
#include "player/ui/window_placement.h"

#include <cmath>

namespace korvel::ui {

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kUnknownDpi = 96.0;
}  // namespace

core::ScreenMetrics MetricsOf(double dpiX, double dpiY, int widthPx, int heightPx) {
    core::ScreenMetrics m;
    // At 96 dpi a pixel is 1440 / 96 = 15 twips; a dpi of zero or less counts as 96.
    m.twipsPerPixelX = kTwipsPerInch / (dpiX > 0 ? dpiX : kUnknownDpi);
    m.twipsPerPixelY = kTwipsPerInch / (dpiY > 0 ? dpiY : kUnknownDpi);
    m.widthPx = widthPx;
    m.heightPx = heightPx;
    return m;
}

PixelSize SizeInPixels(double widthTwips, double heightTwips, const core::ScreenMetrics& m) {
    return {static_cast<int>(std::lround(widthTwips / m.twipsPerPixelX)),
            static_cast<int>(std::lround(heightTwips / m.twipsPerPixelY))};
}

PixelPoint WindowPlacement::place(int leftTwips, int topTwips, const core::ScreenMetrics& m) {
    placedPx_ = {static_cast<int>(std::floor(leftTwips / m.twipsPerPixelX)),
                 static_cast<int>(std::floor(topTwips / m.twipsPerPixelY))};
    placedTwips_ = {static_cast<double>(leftTwips), static_cast<double>(topTwips)};
    return placedPx_;
}

bool WindowPlacement::confirm(PixelPoint frame) {
    if (!pending_) return false;
    pending_ = false;
    return frame != placedPx_;
}

core::PointTwips WindowPlacement::positionTwips(PixelPoint frame, const core::ScreenMetrics& m) const {
    // At 15 twips per pixel, 100 twips are placed at pixel 6, which would read back as 90; an
    // unmoved frame gives the stored 100 instead.
    if (pending_ || frame == placedPx_) return placedTwips_;
    return {frame.x * m.twipsPerPixelX, frame.y * m.twipsPerPixelY};
}

}  // namespace korvel::ui

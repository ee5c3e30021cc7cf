#pragma once
// Where the main window stands and how big it is, between the core's twips and the screen's
// pixels: the rules apart from the widget, which only moves and resizes by their answers.

#include "player/core/window_view.h"

namespace korvel::ui {

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A screen of this logical DPI (96 when it says none) and size: 1440 twips to the inch.
core::ScreenMetrics MetricsOf(double dpiX, double dpiY, int widthPx, int heightPx);
// A size in twips as whole pixels, rounded to the nearest.
PixelSize SizeInPixels(double widthTwips, double heightTwips, const core::ScreenMetrics& m);

// The window's position: the frame's top-left (what the user sees move), where the core last
// placed it and where it is now.
class WindowPlacement {
public:
    // The core places the window: the frame's top-left in whole pixels (twips rounded down).
    PixelPoint place(int leftTwips, int topTwips, const core::ScreenMetrics& m);
    PixelPoint placedPx() const { return placedPx_; }

    // Placed before the window manager framed the window: the frame's size is not known yet.
    bool pending() const { return pending_; }
    void setPending(bool on) { pending_ = on; }
    // The window is on screen with its frame at `frame`: true when the frame must still be moved
    // to the placed point (a window manager put the inner area there instead).
    bool confirm(PixelPoint frame);

    // Where the window stands, in twips, with its frame now at `frame`. Until the window manager
    // has framed the window, and while the window stays where it was placed, the placed twips
    // are the answer, so a position that falls between two pixels is not rounded away.
    core::PointTwips positionTwips(PixelPoint frame, const core::ScreenMetrics& m) const;

private:
    PixelPoint placedPx_{-1, -1};
    core::PointTwips placedTwips_;
    bool pending_ = false;
};

}  // namespace korvel::ui

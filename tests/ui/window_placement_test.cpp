// Where the main window stands and how big, between twips and pixels, without a display.

#include "player/ui/window_placement.h"

#include <gtest/gtest.h>

namespace korvel::ui {
namespace {

TEST(WindowPlacement, ScreensAndSizesInTwips) {
    const core::ScreenMetrics standard = MetricsOf(96, 96, 1920, 1080);
    EXPECT_DOUBLE_EQ(standard.twipsPerPixelX, 15);
    EXPECT_DOUBLE_EQ(standard.twipsPerPixelY, 15);
    EXPECT_EQ(standard.widthPx, 1920);
    EXPECT_EQ(standard.heightPx, 1080);
    // A screen that says no DPI counts as 96; each axis has its own.
    const core::ScreenMetrics odd = MetricsOf(0, 144, 800, 600);
    EXPECT_DOUBLE_EQ(odd.twipsPerPixelX, 15);
    EXPECT_DOUBLE_EQ(odd.twipsPerPixelY, 10);

    struct Case {
        double width, height;
        PixelSize expected;
    };
    const Case cases[] = {
        {5820, 7725, {388, 515}},  // the start-up size
        {5827, 7718, {388, 515}},  // to the nearest pixel either way
        {5828, 7717, {389, 514}},
        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SizeInPixels(c.width, c.height, standard), c.expected) << c.width;
    EXPECT_EQ(SizeInPixels(5820, 7725, odd), (PixelSize{388, 773}));
}

TEST(WindowPlacement, PlacedTwipsSurviveWhileTheWindowStaysThere) {
    const core::ScreenMetrics m = MetricsOf(96, 96, 1920, 1080);
    WindowPlacement placement;
    // Twips between two pixels: the frame goes to the pixel below them.
    EXPECT_EQ(placement.place(3001, 2259, m), (PixelPoint{200, 150}));
    EXPECT_EQ(placement.placedPx(), (PixelPoint{200, 150}));
    const core::PointTwips there = placement.positionTwips({200, 150}, m);
    EXPECT_DOUBLE_EQ(there.left, 3001);
    EXPECT_DOUBLE_EQ(there.top, 2259);
    // Moved away, the window's own pixels are the answer.
    const core::PointTwips moved = placement.positionTwips({210, 150}, m);
    EXPECT_DOUBLE_EQ(moved.left, 3150);
    EXPECT_DOUBLE_EQ(moved.top, 2250);
    // Negative twips (a screen to the left) round down too.
    EXPECT_EQ(placement.place(-1, -16, m), (PixelPoint{-1, -2}));
}

TEST(WindowPlacement, UntilFramedThePlacedPointIsTheAnswerAndIsCheckedOnce) {
    const core::ScreenMetrics m = MetricsOf(96, 96, 1920, 1080);
    struct Case {
        const char* name;
        PixelPoint shownAt;  // where the frame is once the window shows
        bool moveNeeded;
    };
    const Case cases[] = {
        {"the window manager put the frame there", {200, 150}, false},
        {"it put the inner area there instead", {200, 128}, true},
    };
    for (const Case& c : cases) {
        WindowPlacement placement;
        placement.place(3000, 2250, m);
        placement.setPending(true);
        // Meanwhile the frame's unknown size says nothing.
        const core::PointTwips pending = placement.positionTwips({0, 0}, m);
        EXPECT_DOUBLE_EQ(pending.left, 3000) << c.name;
        EXPECT_DOUBLE_EQ(pending.top, 2250) << c.name;
        EXPECT_EQ(placement.confirm(c.shownAt), c.moveNeeded) << c.name;
        EXPECT_FALSE(placement.pending()) << c.name;
        // Checked once: a later exposure moves nothing.
        EXPECT_FALSE(placement.confirm({0, 0})) << c.name;
    }
}

}  // namespace
}  // namespace korvel::ui

// Row geometry, visible rows, hit testing and scroll ranges with the main window's settings.

#include <gtest/gtest.h>

#include <limits>

#include "player/playlist_control/fancy_list_model.h"
#include "tests/playlist_control/list_test_support.h"

namespace korvel::playlist_control {
namespace {

using test::AddTitles;
using test::UseMainWindowSettings;

// Checks the list model's arithmetic without a widget: where rows lie, which ones are drawn or
// hit, and how far the list scrolls. This helper builds the model many of the tests start from, in
// an order that matters: sizes, surface and rows come first, because ScrollTo keeps the position
// inside a range that depends on them. The tests compare the model with figures worked out by
// hand; ten rows of 80 on a surface of 400, for instance, give a range of 800 - 400 = 400.
FancyListModel MainWindowList(int count, QSize surface, int scrollValue = 0) {
    FancyListModel model;
    UseMainWindowSettings(model);
    model.Resize(surface);
    AddTitles(model, count);
    model.ScrollTo(scrollValue);
    return model;
}

struct RowGeometryCase {
    int row;
    int scrollValue;
    bool thumbnails;
    // 79 high for an 80-pixel row: the last line is left to the separator.
    QRect rowRect;
    int separatorY;
    QRect thumbnailBox;
    QRect textRect;
};

// Row 3 at scroll 100 starts at 3 × 80 - 100 = 140, with its separator at 140 + 79 = 219. Its box
// starts 8 further down at 148; the text starts at x 8 + 64 + 8 = 80 and is 300 - 80 - 8 = 212
// wide. The text box has padding above but none below: 80 - 8 = 72.
TEST(ListLayout, RowGeometryFollowsRowHeightPaddingAndScrollPosition) {
    // Surface 300 × 400 with ten rows: the list can scroll by 400 pixels.
    const RowGeometryCase cases[] = {
        {0, 0, true, {0, 0, 300, 79}, 79, {8, 8, 64, 64}, {80, 8, 212, 72}},
        {2, 0, true, {0, 160, 300, 79}, 239, {8, 168, 64, 64}, {80, 168, 212, 72}},
        {3, 100, true, {0, 140, 300, 79}, 219, {8, 148, 64, 64}, {80, 148, 212, 72}},
        {0, 50, true, {0, -50, 300, 79}, 29, {8, -42, 64, 64}, {80, -42, 212, 72}},
        {9, 400, true, {0, 320, 300, 79}, 399, {8, 328, 64, 64}, {80, 328, 212, 72}},
        // Without the thumbnail column the text starts at the padding.
        {1, 0, false, {0, 80, 300, 79}, 159, {8, 88, 64, 64}, {8, 88, 284, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " at " << c.scrollValue);
        FancyListModel model = MainWindowList(10, {300, 400}, c.scrollValue);
        model.SetThumbnails(c.thumbnails);
        EXPECT_EQ(model.RowRect(c.row), c.rowRect);
        EXPECT_EQ(model.SeparatorY(c.row), c.separatorY);
        EXPECT_EQ(model.ThumbnailBox(c.row), c.thumbnailBox);
        EXPECT_EQ(model.TextRect(c.row), c.textRect);
        EXPECT_EQ(model.ShowsThumbnail(c.row), c.thumbnails);
    }
}

TEST(ListLayout, RowsWithoutPictureShowNoThumbnail) {
    FancyListModel model = MainWindowList(1, {300, 400});
    model.AddItem(QStringLiteral("no picture"));
    EXPECT_TRUE(model.ShowsThumbnail(0));
    EXPECT_FALSE(model.ShowsThumbnail(1));
    EXPECT_FALSE(model.ShowsThumbnail(2));  // past the end
}

TEST(ListLayout, VisibleRowsAreThoseBetweenTheScrollPositionAndTheSurfaceBottom) {
    struct Case {
        int count;
        int surfaceHeight;
        int scrollValue;
        RowSpan rows;
    };
    // Both ends of the span are inclusive, so {0, -1} is empty. From 0 on a surface of 400 the
    // last row is 400 / 80 + 1 = 6; at height 390 it is 4 + 1 = 5; scrolled to 400 it would be 11
    // and stops at 9.
    const Case cases[] = {
        {0, 400, 0, {0, -1}},    // nothing to draw
        {3, 400, 0, {0, 2}},     // all rows, stopping at the last
        {10, 400, 0, {0, 6}},    // one row beyond the surface is drawn too
        {10, 400, 100, {1, 7}},  // the first row is the one cut by the top edge
        {10, 400, 400, {5, 9}},  // scrolled to the end
        {10, 390, 0, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " rows, height " << c.surfaceHeight << " at " << c.scrollValue);
        const FancyListModel model = MainWindowList(c.count, {300, c.surfaceHeight}, c.scrollValue);
        // ScrollTo clamps, so a case outside the range would quietly test another position.
        ASSERT_EQ(model.ScrollValue(), c.scrollValue);
        EXPECT_EQ(model.VisibleRows(), c.rows);
    }
}

TEST(ListLayout, HitTestFindsTheRowUnderTheRoundedScrolledPosition) {
    struct Case {
        int count;
        int scrollValue;
        double y;
        int row;
    };
    // The scroll value counts before the row is found: 100 + 59.5 = 159.5 rounds to 160, row 2,
    // while 158.5 rounds to 158, row 1. A separator line belongs to the row above it, so y 79 is
    // row 0.
    const Case cases[] = {
        {3, 0, 0, 0},   {3, 0, 79, 0},   {3, 0, 79.4, 0},    {3, 0, 79.5, 1},     // 79.5 rounds to 80
        {3, 0, 80, 1},  {3, 0, 239, 2},  {3, 0, 240, -1},    {3, 0, 250, -1},     // below the last row
        {0, 0, 0, -1},  {10, 100, 0, 1}, {10, 100, 59.5, 2}, {10, 100, 58.5, 1},  // halves to even
        {3, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows at " << c.scrollValue << ", y " << c.y);
        const FancyListModel model = MainWindowList(c.count, {300, 400}, c.scrollValue);
        EXPECT_EQ(model.HitTest(c.y), c.row);
    }
}

TEST(ListLayout, RowsOfNoHeightAreNeitherDrawnNorHit) {
    FancyListModel model = MainWindowList(3, {300, 400});
    // A row number is a position divided by the row height, so a height of 0 needs an answer of
    // its own.
    model.SetItemHeight(0);
    EXPECT_TRUE(model.VisibleRows().empty());
    EXPECT_EQ(model.HitTest(10), -1);
    EXPECT_EQ(model.ScrollMax(), 0);
}

TEST(ListLayout, ScrollRangeIsTheRowsOverflowBeyondTheSurface) {
    struct Case {
        int count;
        int itemHeight;
        int surfaceHeight;
        int max;
    };
    // The range is count × height - surface, never below 0: 6 × 80 - 400 = 80. Two rows of
    // 2,000,000,000 exceed an int, so the result stops at its largest value.
    const Case cases[] = {
        {0, 80, 400, 0},
        {5, 80, 400, 0},  // exactly fills the surface
        {6, 80, 400, 80},
        {1, 80, 79, 1},
        {415, 80, 400, 32800},  // beyond 16 bits: still reachable
        {2, 2'000'000'000, 0, std::numeric_limits<int>::max()},
        {3, -80, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " rows of " << c.itemHeight << " in " << c.surfaceHeight);
        FancyListModel model;
        model.Resize({300, c.surfaceHeight});
        model.SetItemHeight(c.itemHeight);
        AddTitles(model, c.count);
        EXPECT_EQ(model.ScrollMax(), c.max);
        EXPECT_EQ(model.ScrollBarVisible(), c.max > 0);
    }
}

TEST(ListLayout, AShorterRangePullsTheScrollPositionBack) {
    struct Case {
        const char* change;
        void (*apply)(FancyListModel&);
        int value;
    };
    // The position starts at 400, the end of the range. Nine rows leave 720 - 400 = 320, a surface
    // of 600 leaves 800 - 600 = 200, rows of 50 leave 500 - 400 = 100. An eleventh row lengthens
    // the range and leaves the position alone.
    const Case cases[] = {
        {"remove a row", [](FancyListModel& m) { m.RemoveItem(0); }, 320},
        {"clear", [](FancyListModel& m) { m.Clear(); }, 0},
        {"taller surface",
         [](FancyListModel& m) {
             m.Resize({300, 600});
         },
         200},
        {"lower rows", [](FancyListModel& m) { m.SetItemHeight(50); }, 100},
        {"add a row", [](FancyListModel& m) { m.AddItem(QStringLiteral("more")); }, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        FancyListModel model = MainWindowList(10, {300, 400}, 400);
        c.apply(model);
        EXPECT_EQ(model.ScrollValue(), c.value);
    }
}

TEST(ListLayout, ScrollBarPositionIsKeptInsideTheRange) {
    FancyListModel model = MainWindowList(10, {300, 400});
    model.ScrollTo(-5);
    EXPECT_EQ(model.ScrollValue(), 0);
    model.ScrollTo(1000);
    EXPECT_EQ(model.ScrollValue(), 400);
}

TEST(ListLayout, WheelScrollsBySixteenthsOfTheDeltaRoundedHalfToEven) {
    struct Case {
        int count;  // 6 rows scroll by 80 pixels, 10 by 400 in a 400-pixel surface
        int from;
        int amount;
        int to;
    };
    // A positive amount scrolls up: 100 - 120 / 16 = 92.5, which becomes 92. Small amounts can get
    // lost: 50 - 8 / 16 = 49.5 goes back to 50. From 70, -240 would reach 85 and stops at the
    // maximum of 80.
    const Case cases[] = {
        {6, 0, 120, 0},                         // already at the top
        {10, 100, 120, 92},                     // 92.5 to the even 92
        {6, 0, -120, 8},                        // 7.5 to the even 8
        {6, 40, 120, 32},                       // 32.5
        {6, 40, -240, 55},  {6, 70, -240, 80},  // stops at the end
        {6, 50, 8, 50},                         // 49.5
        {6, 50, 24, 48},                        // 48.5
        {6, 50, 0, 50},     {5, 0, -120, 0},    // nothing to scroll
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, from " << c.from << " by " << c.amount);
        FancyListModel model = MainWindowList(c.count, {300, 400}, c.from);
        model.Scroll(c.amount);
        EXPECT_EQ(model.ScrollValue(), c.to);
    }
}

TEST(ListLayout, ScrollBarSitsInsideTheRightEdge) {
    FancyListModel model = MainWindowList(10, {300, 400});
    EXPECT_EQ(model.ScrollBarRect(), QRect(279, 0, 17, 396));
}

}  // namespace
}  // namespace korvel::playlist_control

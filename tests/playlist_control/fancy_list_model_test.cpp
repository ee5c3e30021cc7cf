// Rows, the selection rules and when the list asks to be repainted.

#include "player/playlist_control/fancy_list_model.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "tests/playlist_control/list_test_support.h"

namespace korvel::playlist_control {
namespace {

using test::AddTitles;
using test::UseMainWindowSettings;

// The row texts in list order. Joined without a separator they spell the rows that are left, as
// "ac" once "b" is gone.
QStringList Titles(const FancyListModel& model) {
    QStringList titles;
    for (int i = 0; i < model.Count(); ++i) titles.append(model.Item(i).Text);
    return titles;
}

// Rows titled "a", "b", "c", ... with row `selected` selected (-1: none).
FancyListModel Lettered(int count, int selected) {
    FancyListModel model;
    for (int i = 0; i < count; ++i) model.AddItem(QString(QChar(u'a' + i)));
    // For -1 this call does nothing, since the setter ignores values that are no row index. The
    // result is still -1 because a new model starts that way and adding rows selects nothing.
    model.SetSelectedItem(selected);
    return model;
}

TEST(FancyListModel, StartsEmptyWithItsInitialProperties) {
    const FancyListModel model;
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.SelectedItem(), -1);
    EXPECT_EQ(model.SelectedText(), QString());
    EXPECT_EQ(model.ItemHeight(), 64);
    EXPECT_EQ(model.Padding(), 8);
    EXPECT_EQ(model.ImageWidth(), 0);
    EXPECT_EQ(model.ImageHeight(), 0);
    // Without an argument Refresh only reads the auto repaint switch; it asks for no repaint.
    EXPECT_TRUE(model.Refresh());
    EXPECT_TRUE(model.Thumbnails());
    EXPECT_FALSE(model.NoThumbBlack());
    EXPECT_EQ(model.ScrollValue(), 0);
    EXPECT_EQ(model.ScrollMax(), 0);
}

// Removing any row but the last selects the removed index, whatever was selected before: with
// "abc" and row 2 selected, removing row 0 leaves "bc" and selects 0, the "b". Removing the last
// row leaves the selection number alone, and an index outside the rows changes nothing.
TEST(FancyListModel, RemoveItemSelectsTheRowThatTakesTheRemovedPlace) {
    struct Case {
        const char* what;
        int count;
        int selectedBefore;
        int index;
        int selectedAfter;
        QString titlesAfter;
        QString selectedText;
    };
    const Case cases[] = {
        {"selected middle row", 3, 1, 1, 1, "ac", "c"},
        {"selected first row", 3, 0, 0, 0, "bc", "b"},
        {"first row while the last is selected", 3, 2, 0, 0, "bc", "b"},
        {"middle row while none is selected", 3, -1, 1, 1, "ac", "c"},
        // The last row: the index stays, pointing one past the rows, and nothing shows selected.
        {"selected last row", 3, 2, 2, 2, "ab", ""},
        {"last row while another is selected", 3, 0, 2, 0, "ab", "a"},
        {"last row while none is selected", 3, -1, 2, -1, "ab", ""},
        {"the only row, selected", 1, 0, 0, 0, "", ""},
        {"index past the rows", 3, 1, 3, 1, "abc", "b"},
        {"negative index", 3, 1, -1, 1, "abc", "b"},
        {"empty list", 0, -1, 0, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FancyListModel model = Lettered(c.count, c.selectedBefore);
        // Stops here if the helper did not reach the wanted start, since the checks below would
        // then say nothing about RemoveItem.
        ASSERT_EQ(model.SelectedItem(), c.selectedBefore);
        model.RemoveItem(c.index);
        EXPECT_EQ(model.SelectedItem(), c.selectedAfter);
        EXPECT_EQ(Titles(model).join(QString()), c.titlesAfter);
        // Holds as a row count because each title is a single letter.
        EXPECT_EQ(model.Count(), c.titlesAfter.size());
        // A selection past the rows reads as empty text: after the selected last of three rows
        // goes, the index is 2 with two rows left.
        EXPECT_EQ(model.SelectedText(), c.selectedText);
    }
}

// A write outside 0 to count - 1 is ignored rather than clamped or taken as "none", so -1 does not
// clear the selection here; Clear or a click below the rows does that.
TEST(FancyListModel, SelectedItemAcceptsOnlyRowIndexes) {
    struct Case {
        int count;
        int write;
        int selectedAfter;
    };
    const Case cases[] = {
        {3, 2, 2}, {3, 0, 0}, {3, -1, 1}, {3, 3, 1}, {3, -7, 1}, {0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, write " << c.write);
        // Starting on row 1 tells an ignored write apart from one that resets to -1 or clamps to
        // the first or last row. The empty list has no row to start on.
        FancyListModel model = Lettered(c.count, c.count > 1 ? 1 : -1);
        model.SetSelectedItem(c.write);
        EXPECT_EQ(model.SelectedItem(), c.selectedAfter);
    }
}

// Unlike RemoveItem on the only row, which leaves the selection at 0, Clear sets it back to -1.
TEST(FancyListModel, ClearEmptiesTheListAndTheSelection) {
    FancyListModel model = Lettered(3, 1);
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.SelectedItem(), -1);
    EXPECT_EQ(model.SelectedText(), QString());
}

TEST(FancyListModel, LeftButtonSelectsTheRowUnderItAndClearsBelowTheLastRow) {
    FancyListModel model;
    UseMainWindowSettings(model);
    // With these settings a row is 80 pixels high, so three rows fill 240 of the 400 and nothing
    // is scrolled. Row 2 covers 160 to 239, which is why 170 hits it and 250 misses every row.
    model.Resize({300, 400});
    AddTitles(model, 3);
    model.LeftButtonDown(170);
    EXPECT_EQ(model.SelectedItem(), 2);
    EXPECT_EQ(model.SelectedText(), QStringLiteral("title 2"));
    model.LeftButtonDown(250);  // 10 pixels below the last row
    EXPECT_EQ(model.SelectedItem(), -1);
}

// Which changes ask for a repaint, with auto repaint on and off.
TEST(FancyListModel, ChangesRepaintAsTheRefreshRuleSays) {
    struct Case {
        const char* change;
        std::function<void(FancyListModel&)> apply;
        bool repaintsWhenOn;
        bool repaintsWhenOff;
    };
    // Changes to rows, selection and appearance repaint only while auto repaint is on. Scrolling,
    // resizing and writing Refresh repaint regardless of the switch, while ignored writes and
    // Thumbnails never do.
    const Case cases[] = {
        {"AddItem", [](FancyListModel& m) { m.AddItem(QStringLiteral("x")); }, true, false},
        {"RemoveItem", [](FancyListModel& m) { m.RemoveItem(0); }, true, false},
        {"RemoveItem out of range", [](FancyListModel& m) { m.RemoveItem(3); }, false, false},
        {"Clear", [](FancyListModel& m) { m.Clear(); }, true, false},
        {"SelectedItem", [](FancyListModel& m) { m.SetSelectedItem(2); }, true, false},
        {"SelectedItem ignored", [](FancyListModel& m) { m.SetSelectedItem(-1); }, false, false},
        {"ItemHeight", [](FancyListModel& m) { m.SetItemHeight(40); }, true, false},
        {"Padding", [](FancyListModel& m) { m.SetPadding(4); }, true, false},
        {"ImageWidth", [](FancyListModel& m) { m.SetImageWidth(32); }, true, false},
        {"ImageHeight", [](FancyListModel& m) { m.SetImageHeight(32); }, true, false},
        {"NoThumbBlack", [](FancyListModel& m) { m.SetNoThumbBlack(true); }, true, false},
        {"Thumbnails", [](FancyListModel& m) { m.SetThumbnails(false); }, false, false},
        {"left button", [](FancyListModel& m) { m.LeftButtonDown(10); }, true, false},
        {"Refresh written", [](FancyListModel& m) { m.SetRefresh(m.Refresh()); }, true, true},
        {"Scroll", [](FancyListModel& m) { m.Scroll(-120); }, true, true},
        {"scroll bar moved", [](FancyListModel& m) { m.ScrollTo(20); }, true, true},
        {"resize",
         [](FancyListModel& m) {
             m.Resize({300, 100});
         },
         true, true},
    };
    for (const auto& c : cases) {
        for (const bool autoRepaint : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.change << (autoRepaint ? " with" : " without") << " auto repaint");
            FancyListModel model;
            UseMainWindowSettings(model);
            // Three rows of 80 make 240 pixels, 40 more than this height, which leaves the scroll
            // cases room to move.
            model.Resize({300, 200});
            AddTitles(model, 3);  // 40 pixels to scroll
            model.SetRefresh(autoRepaint);
            int repaints = 0;
            // Installed only after the setup, because writing Refresh asks for a repaint whatever
            // value it gets, and that one must not be counted.
            model.SetRepaintHandler([&] { ++repaints; });
            c.apply(model);
            // The count must match exactly, so a change that asks twice fails as well as one that
            // does not ask.
            EXPECT_EQ(repaints, autoRepaint ? (c.repaintsWhenOn ? 1 : 0) : (c.repaintsWhenOff ? 1 : 0));
        }
    }
}

TEST(FancyListModel, WithoutAutoRepaintTheRangeWaitsUntilRefreshIsWritten) {
    FancyListModel model;
    UseMainWindowSettings(model);
    model.Resize({300, 400});
    // Must come before the rows are added; with auto repaint on, the range would not stay at 0.
    model.SetRefresh(false);
    AddTitles(model, 6);
    EXPECT_EQ(model.ScrollMax(), 0);
    model.SetRefresh(true);
    // Writing Refresh brings the range up to date: 6 rows of 80 are 480 pixels, 80 more than the
    // surface's 400.
    EXPECT_EQ(model.ScrollMax(), 80);
}

// Halves go to the even neighbour, so 8.5 gives 8 but 9.5 gives 10. A size that would round to 0
// is raised to 1.
TEST(FancyListModel, RowFontCellHeightIsThePointSizeRounded) {
    EXPECT_EQ(RowFontPixelSize(kSurfaceFontPointSize), 8);
    EXPECT_EQ(RowFontPixelSize(8.5), 8);
    EXPECT_EQ(RowFontPixelSize(9.5), 10);
    EXPECT_EQ(RowFontPixelSize(0.2), 1);  // never a zero-height font
}

// The keys of the focused list: where each moves the selection.
TEST(FancyListModel, SelectionKeysMoveWithinTheRows) {
    using Key = FancyListModel::ListKey;
    struct Case {
        int count, selected;
        Key key;
        int target;
    };
    // Up and Down stop at the ends instead of wrapping round. With nothing selected Down starts at
    // the first row and Up at the last, and an empty list answers -1 to the keys tried here.
    const Case cases[] = {
        {5, 2, Key::Up, 1},   {5, 0, Key::Up, 0},     {5, 2, Key::Down, 3}, {5, 4, Key::Down, 4},
        {5, 2, Key::Home, 0}, {5, 2, Key::End, 4},    {5, -1, Key::Down, 0}, {5, -1, Key::Up, 4},
        {0, -1, Key::Down, -1}, {0, -1, Key::End, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, " << c.selected << " selected, key " << int(c.key));
        // KeyTarget returns the row to go to, so it can be asked of a temporary model.
        EXPECT_EQ(Lettered(c.count, c.selected).KeyTarget(c.key), c.target);
    }
    // After the selected last row was removed the selection points past the end: Up takes the
    // new last row.
    FancyListModel model = Lettered(3, 2);
    model.RemoveItem(2);
    EXPECT_EQ(model.KeyTarget(Key::Up), 1);
}

// Rows are 80 high and the surface 400. Row 7 ends at 640, so the value becomes 640 - 400 = 240;
// row 1 starts at 80, above that, so the view goes back to 80. The steps build on each other, and
// their order matters.
TEST(FancyListModel, ScrollIntoViewMovesOnlyAsFarAsNeeded) {
    FancyListModel model;
    UseMainWindowSettings(model);
    AddTitles(model, 20);  // 1600 pixels of rows
    model.Resize(QSize(300, 400));
    model.ScrollIntoView(2);
    EXPECT_EQ(model.ScrollValue(), 0);  // already whole on the surface
    model.ScrollIntoView(7);
    EXPECT_EQ(model.ScrollValue(), 8 * 80 - 400);  // its bottom at the surface's bottom
    model.ScrollIntoView(1);
    EXPECT_EQ(model.ScrollValue(), 80);  // its top at the surface's top
    model.ScrollIntoView(25);
    EXPECT_EQ(model.ScrollValue(), 80);  // no such row
}

// The revision tells whether the rows themselves changed. Selection and row height leave it alone
// even though they can cause a repaint, and so does a removal that finds no row.
TEST(FancyListModel, RevisionChangesWithTheRowsOnly) {
    FancyListModel model = Lettered(3, 0);
    const auto before = model.Revision();
    model.SetSelectedItem(2);
    model.SetItemHeight(40);
    EXPECT_EQ(model.Revision(), before);
    model.RemoveItem(7);  // nothing removed
    EXPECT_EQ(model.Revision(), before);
    model.RemoveItem(0);
    EXPECT_NE(model.Revision(), before);
    // Taken again so that Clear is compared with the state after the removal, when two rows are
    // still there to be cleared.
    const auto removed = model.Revision();
    model.Clear();
    EXPECT_NE(model.Revision(), removed);
}

}  // namespace
}  // namespace korvel::playlist_control

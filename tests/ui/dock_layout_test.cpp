// Docking the playlist in the five-pane splitter and the window's resize steps, without a
// display: what each position gives each pane, and what a resize does in which order.

#include "player/ui/dock_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace korvel::ui {
namespace {

// Gives left,top and then width x height, so Rect{15, 56, 358, 312} becomes "15,56 358x312". The
// expected step strings below rely on exactly this spacing.
std::string text(const Rect& r) {
    std::ostringstream out;
    out << r.left << "," << r.top << " " << r.width << "x" << r.height;
    return out.str();
}

// The window's side, step by step, as words.
struct RecordingTarget : LayoutTarget {
    // One string per call, in order of arrival. labelWidth is only a question and leaves no entry,
    // so indexes and counts in the tests cover just the calls that place or change something.
    std::vector<std::string> steps;
    // Copy of what the latest applyDock received, for the pane sizes that the step text leaves
    // out.
    DockState lastDock;
    Rect lastClient;
    // The same answer for each label, so the expected positions don't depend on a font.
    int timeLabelWidth = 120;
    bool failPlacingLabels = false;

    // Two letters per pane, width before height: "whwHwhwHWh" has the left and centre panes free,
    // the heights of top and bottom locked and the width of the right locked. Static, so a test
    // can also apply it to a DockState that never went through a target.
    static std::string locks(const DockState& d) {
        std::string s;
        for (Pane p : {Pane::Left, Pane::Top, Pane::Centre, Pane::Bottom, Pane::Right})
            s += std::string(d[p].widthLocked ? "W" : "w") + (d[p].heightLocked ? "H" : "h");
        return s;
    }
    void setPaneLocks(const DockState& d) override { steps.push_back("locks " + locks(d)); }
    void applyDock(const DockState& d, const Rect& client) override {
        lastDock = d;
        lastClient = client;
        // Fill wins over a pane. A state that hides the playlist but still names its pane reads
        // "pane N" here too, so whether it takes any room has to be checked in the sizes of
        // lastDock.
        std::string where = d.fill ? "fill" : d.playlistPane ? "pane " + std::to_string(int(*d.playlistPane)) : "none";
        steps.push_back("dock " + where);
    }
    void repaintChrome() override { steps.push_back("repaint"); }
    void placeLabel(LayoutLabel label, int left, int top) override {
        // Throws before recording, so a label that fails leaves no entry in the steps.
        if (failPlacingLabels) throw std::runtime_error("no label yet");
        steps.push_back("label " + std::to_string(int(label)) + " " + std::to_string(left) + "," + std::to_string(top));
    }
    int labelWidth(LayoutLabel) const override { return timeLabelWidth; }
    void placeFilledPlaylist(const Rect& r) override { steps.push_back("filled " + text(r)); }
    void placeSplitter(const Rect& r) override { steps.push_back("splitter " + text(r)); }
    void rememberSize(int w, int h) override { steps.push_back("remember " + std::to_string(w) + "x" + std::to_string(h)); }
    void placeCaption(const Rect& r) override { steps.push_back("caption " + text(r)); }
};

// Leaves the configured position and the state flags at their defaults. With those the playlist
// docks in the left pane, which is what the resize test below sees as "pane 0".
WindowState window(int w, int h) {
    WindowState s;
    s.width = w;
    s.height = h;
    s.playlistVisible = true;
    return s;
}

// Both sizes give the same margins: the client area starts at 15,56 and is 30 narrower and 203
// lower than the window, so 388 × 515 leaves 358 × 312 and 1280 × 800 leaves 1250 × 597.
TEST(DockLayout, ClientAreaOfTheStartUpWindow) {
    EXPECT_EQ(ClientArea(388, 515), (Rect{15, 56, 358, 312}));
    EXPECT_EQ(ClientArea(1280, 800), (Rect{15, 56, 1250, 597}));
}

TEST(DockLayout, EachPositionGivesThePlaylistAThirdOfItsSideAndLocksTheOthers) {
    // The start-up window's splitter: 358 × 312.
    struct Case {
        int position;
        int left, top, bottom, right;
        std::optional<Pane> pane;
        bool fill;
        std::string locks;  // left, top, centre, bottom, right: W/w width lock on/off, H/h height lock
    };
    // The thirds round down: 358 / 3 is 119 and 312 / 3 is exactly 104. The side that takes the
    // playlist stays unlocked, the other three are locked across their thickness, and the centre
    // is free; with fill all four sides are locked.
    const Case cases[] = {
        {kPlaylistLeft, 119, 0, 0, 0, Pane::Left, false, "whwHwhwHWh"},
        {kPlaylistRight, 0, 0, 0, 119, Pane::Right, false, "WhwHwhwHwh"},
        {kPlaylistTop, 0, 104, 0, 0, Pane::Top, false, "WhwhwhwHWh"},
        {kPlaylistBottom, 0, 0, 104, 0, Pane::Bottom, false, "WhwHwhwhWh"},
        {kPlaylistFill, 0, 0, 0, 0, std::nullopt, true, "WhwHwhwHWh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        DockState dock;
        // Whatever was there before: locked and docked elsewhere.
        ApplyPlaylistPosition(dock, kPlaylistBottom, 358, 312);
        // The bottom position leaves the centre unlocked, so it is locked by hand here; otherwise
        // a position that forgot to release it would go unnoticed.
        dock[Pane::Centre].widthLocked = dock[Pane::Centre].heightLocked = true;
        ApplyPlaylistPosition(dock, c.position, 358, 312);
        EXPECT_EQ(dock[Pane::Left].size, c.left);
        EXPECT_EQ(dock[Pane::Top].size, c.top);
        EXPECT_EQ(dock[Pane::Bottom].size, c.bottom);
        EXPECT_EQ(dock[Pane::Right].size, c.right);
        EXPECT_EQ(dock.playlistPane, c.pane);
        EXPECT_EQ(dock.fill, c.fill);
        EXPECT_EQ(RecordingTarget::locks(dock), c.locks);
    }
}

TEST(DockLayout, HiddenEmptiesTheSidesButKeepsThePlaylistsPaneAndOtherNumbersChangeNothing) {
    DockState dock;
    ApplyPlaylistPosition(dock, kPlaylistRight, 358, 312);
    // Only the sizes go to zero. The pane stays recorded as Right, and the right side is locked
    // like the others, unlike when it shows the playlist.
    ApplyPlaylistPosition(dock, kPlaylistHidden, 358, 312);
    EXPECT_EQ(dock[Pane::Right].size, 0);
    EXPECT_EQ(dock.playlistPane, Pane::Right);
    EXPECT_FALSE(dock.fill);
    EXPECT_EQ(RecordingTarget::locks(dock), "WhwHwhwHWh");

    ApplyPlaylistPosition(dock, kPlaylistFill, 358, 312);
    // Fill is set first because it differs from a plain dock in both the flag and the locks, so an
    // unknown number that reset either one would show.
    for (int nonsense : {-1, 6, 1000}) {
        DockState before = dock;
        ApplyPlaylistPosition(dock, nonsense, 358, 312);
        EXPECT_EQ(dock.panes, before.panes);
        EXPECT_TRUE(dock.fill);
    }
}

TEST(DockLayout, ResizeRunsItsStepsInOrder) {
    RecordingTarget target;
    DockLayout layout(target);
    layout.WindowResize(window(388, 515));
    // Compared as a whole list, so an extra, missing or swapped step fails. The locks must come
    // off before the splitter gets its new size and go back on as the very last step.
    const std::vector<std::string> expected = {
        "locks whwhwhwhwh",  // left and right widths, top and centre heights unlocked
        "repaint",
        "label 0 60,383",
        "label 1 134,383",  // (388 − 120) / 2: centred
        "label 2 371,487",
        "splitter 15,56 358x312",
        "dock pane 0",
        "remember 388x515",
        "caption 30,8 278x16",
        "locks WhwHwHwHWh",  // and locked again, the centre's height too
    };
    EXPECT_EQ(target.steps, expected);
    EXPECT_EQ(target.lastDock[Pane::Left].size, 119);
    EXPECT_EQ(target.lastClient, (Rect{15, 56, 358, 312}));
}

TEST(DockLayout, SizeIsRememberedOnlyWhenTheUserGaveIt) {
    struct Case {
        const char* what;
        bool minimized, maximized, fullScreen, startup;
        bool remembers, relocks;
    };
    // Remembering and locking again are separate decisions: maximized and full screen skip the
    // first but still lock, starting skips both although the other steps run, and minimized does
    // nothing at all.
    const Case cases[] = {
        {"normal", false, false, false, false, true, true},
        {"maximized", false, true, false, false, false, true},
        {"full screen", false, false, true, false, false, true},
        {"starting", false, false, false, true, false, false},
        {"minimized", true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTarget target;
        DockLayout layout(target);
        WindowState state = window(500, 600);
        state.minimized = c.minimized;
        state.maximized = c.maximized;
        state.fullScreen = c.fullScreen;
        state.startupInProgress = c.startup;
        layout.WindowResize(state);
        const auto has = [&](const std::string& step) {
            return std::find(target.steps.begin(), target.steps.end(), step) != target.steps.end();
        };
        EXPECT_EQ(has("remember 500x600"), c.remembers);
        // The emptiness check comes first because back() on an empty vector is undefined, and the
        // minimized case records no steps.
        EXPECT_EQ(!target.steps.empty() && target.steps.back() == "locks WhwHwHwHWh", c.relocks);
        if (c.minimized) {
            EXPECT_TRUE(target.steps.empty());
        }
    }
}

TEST(DockLayout, FullScreenGivesTheVideoTheWholeWindowAndLeavingGivesTheClientAreaBack) {
    RecordingTarget target;
    DockLayout layout(target);
    WindowState state = window(388, 515);
    state.configuredPosition = kPlaylistLeft;
    state.fullScreen = true;
    layout.WindowResize(state);
    EXPECT_NE(std::find(target.steps.begin(), target.steps.end(), "splitter 0,0 388x515"), target.steps.end());
    EXPECT_EQ(target.lastDock[Pane::Left].size, 0);  // the playlist steps aside

    // Without clearing, steps from the first resize would still be in the list when the second one
    // is searched.
    target.steps.clear();
    state.fullScreen = false;
    layout.WindowResize(state);
    EXPECT_NE(std::find(target.steps.begin(), target.steps.end(), "splitter 15,56 358x312"), target.steps.end());
    EXPECT_EQ(target.lastDock[Pane::Left].size, 119);
}

TEST(DockLayout, FillCoversTheClientAreaAcrossResizes) {
    RecordingTarget target;
    DockLayout layout(target);
    WindowState state = window(388, 515);
    state.configuredPosition = kPlaylistFill;
    layout.WindowResize(state);
    EXPECT_TRUE(target.lastDock.fill);
    EXPECT_EQ(target.lastClient, (Rect{15, 56, 358, 312}));

    target.steps.clear();
    state.width = 640;
    state.height = 480;
    layout.WindowResize(state);
    // Moved with the window before the splitter, and docked over it again.
    ASSERT_GE(target.steps.size(), 7u);
    // Index 5 follows the locks, the repaint and the three labels, which puts the filled playlist
    // just before the splitter. The size is 640 - 30 = 610 by 480 - 203 = 277.
    EXPECT_EQ(target.steps[5], "filled 15,56 610x277");
    EXPECT_EQ(target.lastClient, (Rect{15, 56, 610, 277}));
    EXPECT_TRUE(target.lastDock.fill);
}

TEST(DockLayout, HiddenPlaylistStaysHiddenAcrossResizes) {
    RecordingTarget target;
    DockLayout layout(target);
    WindowState state = window(388, 515);
    state.configuredPosition = kPlaylistTop;
    layout.WindowResize(state);
    // Shows that the playlist really was docked, so the zeros below mean it was taken away. As an
    // ASSERT it stops the test, since the rest would prove nothing.
    ASSERT_EQ(target.lastDock[Pane::Top].size, 104);

    state.playlistVisible = false;
    // The first element spells out std::pair because the element type is deduced from it; the bare
    // braces after it could not supply one.
    for (auto [w, h] : {std::pair{388, 515}, {800, 600}, {370, 370}}) {
        state.width = w;
        state.height = h;
        layout.WindowResize(state);
        for (Pane side : {Pane::Left, Pane::Top, Pane::Bottom, Pane::Right}) EXPECT_EQ(target.lastDock[side].size, 0);
        EXPECT_FALSE(target.lastDock.fill);
    }
    // Shown again, the configured position comes back at the window's present size.
    state.playlistVisible = true;
    // Docks again without a resize. The state still holds 370 × 370 from the last round of the
    // loop, so the top pane gets 167 / 3 = 55.
    layout.dockFor(state);
    EXPECT_EQ(target.lastDock[Pane::Top].size, (370 - 203) / 3);
}

TEST(DockLayout, AFailingStepDoesNotStopTheOthers) {
    RecordingTarget target;
    target.failPlacingLabels = true;
    DockLayout layout(target);
    layout.WindowResize(window(388, 515));
    // Of the ten steps of a normal resize the three labels are gone, and the exception must not
    // escape WindowResize either. The final locks matter most: without them the panes would stay
    // unlocked after one failure.
    EXPECT_EQ(target.steps.size(), 7u);  // all but the three labels
    EXPECT_EQ(target.steps.back(), "locks WhwHwHwHWh");
}

}  // namespace
}  // namespace korvel::ui

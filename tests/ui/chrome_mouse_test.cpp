// The mouse on the drawn surface: faces, actions by piece, the title bar's move, the edge drags
// with their minimums, and the maximize toggle.

#include "player/ui/chrome_mouse.h"

#include <gtest/gtest.h>

namespace korvel::ui::chrome {
namespace {

using core::ButtonState;
using core::ChromeButton;

constexpr int kPlay = 8, kPause = 9, kStop = 10, kRewind = 12, kMinimize = 2;

// A 388 × 515 window at 15 twips per pixel: edge zone 64 twips (the last 4 pixels), 370 pixels
// (5550 twips) the smallest size.
class ChromeMouseTest : public ::testing::Test {
protected:
    ChromeMouseTest() { resize(388, 515); }
    void resize(int w, int h) { mouse.setSize(w, h); }
    // The window after an outcome that resized it.
    void follow(const Outcome& out) {
        if (out.sizeTwips) resize(out.sizeTwips->first / 15, out.sizeTwips->second / 15);
    }
    // A press, release and click at one point, as a click with the mouse delivers them.
    std::vector<Step> clickAt(int x, int y) {
        std::vector<Step> steps;
        for (const Outcome& out : {mouse.press(x, y), mouse.release(x, y), mouse.click(x, y)})
            steps.insert(steps.end(), out.steps.begin(), out.steps.end());
        return steps;
    }
    ChromeMouse mouse;
};

TEST_F(ChromeMouseTest, HoverAndPressChangeOnlyTheFacesUnderThePointer) {
    Outcome out = mouse.move(190, 440, false);
    EXPECT_EQ(out.changed, std::vector<int>{kPlay});
    EXPECT_EQ(mouse.state(kPlay), ButtonState::Hovered);
    // Moving within the same button changes nothing: nothing to repaint.
    EXPECT_TRUE(mouse.move(195, 445, false).changed.empty());
    out = mouse.move(240, 470, false);
    EXPECT_EQ(out.changed, (std::vector<int>{kPlay, kPause}));
    out = mouse.press(240, 470);
    EXPECT_EQ(out.changed, std::vector<int>{kPause});
    EXPECT_EQ(mouse.state(kPause), ButtonState::Pressed);
    // Held down, the face stays pressed wherever the pointer goes.
    EXPECT_TRUE(mouse.move(190, 440, true).changed.empty());
    EXPECT_EQ(mouse.state(kPause), ButtonState::Pressed);
    // Released over play: pause comes up, play is hovered.
    mouse.release(190, 440);
    EXPECT_EQ(mouse.state(kPause), ButtonState::Normal);
    EXPECT_EQ(mouse.state(kPlay), ButtonState::Hovered);
    EXPECT_EQ(mouse.leave().changed, std::vector<int>{kPlay});
    // The title bar and the icon have no faces: hovering them repaints nothing.
    EXPECT_TRUE(mouse.move(200, 15, false).changed.empty());
    EXPECT_TRUE(mouse.move(10, 10, false).changed.empty());
}

TEST_F(ChromeMouseTest, EachPieceRunsItsActionAndTheCutOffPartNone) {
    EXPECT_EQ(clickAt(190, 440), (std::vector<Step>{{Step::PressButton, kPlay}, {Step::ReleaseButton, kPlay},
                                                    {Step::ClickButton, kPlay}}));
    EXPECT_TRUE(clickAt(190, 490).empty()) << "the lower part of play";
    EXPECT_EQ(clickAt(370, 10), (std::vector<Step>{{Step::Close}}));
    EXPECT_EQ(clickAt(340, 10), (std::vector<Step>{{Step::ToggleMaximize}}));
    EXPECT_EQ(clickAt(315, 10), (std::vector<Step>{{Step::Minimize}}));
    EXPECT_EQ(clickAt(10, 10), std::vector<Step>{}) << "a single click on the icon does nothing";
    EXPECT_EQ(clickAt(200, 200), std::vector<Step>{});
    // The title bar moves the window on a press of any button.
    EXPECT_EQ(mouse.press(200, 15).steps, (std::vector<Step>{{Step::BeginWindowDrag}}));
    EXPECT_EQ(mouse.captionPress().steps, (std::vector<Step>{{Step::BeginWindowDrag}}));
    // Double-clicks: the title bar (or the caption over it) toggles, the icon closes.
    EXPECT_EQ(mouse.doubleClick(200, 15).steps, (std::vector<Step>{{Step::ToggleMaximize}}));
    EXPECT_EQ(mouse.captionDoubleClick(100, 15).steps, (std::vector<Step>{{Step::ToggleMaximize}}));
    EXPECT_EQ(mouse.doubleClick(10, 10).steps, (std::vector<Step>{{Step::Close}}));
    // Elsewhere the second click of a pair presses again.
    EXPECT_EQ(mouse.doubleClick(240, 470).steps, (std::vector<Step>{{Step::PressButton, kPause}}));
}

TEST_F(ChromeMouseTest, DisabledButtonIgnoresTheMouseAndKeepsItsFace) {
    EXPECT_TRUE(mouse.setDisabled(kPause, true));
    EXPECT_FALSE(mouse.setDisabled(kPause, true));
    EXPECT_TRUE(mouse.move(240, 470, false).changed.empty());
    EXPECT_TRUE(clickAt(240, 470).empty());
    EXPECT_TRUE(mouse.doubleClick(240, 470).steps.empty());
    EXPECT_TRUE(mouse.leave().changed.empty());
    EXPECT_EQ(mouse.state(kPause), ButtonState::Disabled);
    // Enabled again it comes back normal and answers.
    EXPECT_TRUE(mouse.setDisabled(kPause, false));
    EXPECT_EQ(mouse.state(kPause), ButtonState::Normal);
    EXPECT_EQ(mouse.click(240, 470).steps, (std::vector<Step>{{Step::ClickButton, kPause}}));
}

TEST_F(ChromeMouseTest, ReleaseAndClickGoToThePieceUnderThePointerNotThePressedOne) {
    EXPECT_EQ(mouse.press(80, 440).steps, (std::vector<Step>{{Step::PressButton, kRewind}}));
    mouse.move(140, 470, true);
    // Released over stop: stop gets the release and the click, rewind nothing.
    EXPECT_EQ(mouse.release(140, 470).steps, (std::vector<Step>{{Step::ReleaseButton, kStop}}));
    EXPECT_EQ(mouse.click(140, 470).steps, (std::vector<Step>{{Step::ClickButton, kStop}}));
    // Pressed on play, released beside any piece: nothing.
    mouse.press(190, 440);
    EXPECT_TRUE(mouse.release(200, 200).steps.empty());
    EXPECT_TRUE(mouse.click(200, 200).steps.empty());
}

TEST_F(ChromeMouseTest, PointerShapeShowsTheEdgeZones) {
    struct Case {
        int x, y;
        Pointer expected;
    } cases[] = {
        {383, 200, Pointer::Arrow},  {384, 200, Pointer::SizeWE},  {387, 200, Pointer::SizeWE},
        {200, 510, Pointer::Arrow},  {200, 511, Pointer::SizeNS},  {386, 512, Pointer::SizeNWSE},
        {200, 200, Pointer::Arrow},
    };
    for (const Case& c : cases) EXPECT_EQ(mouse.move(c.x, c.y, false).pointer, c.expected) << c.x << "," << c.y;
}

TEST_F(ChromeMouseTest, RightEdgeStopsAtTheMinimumAndEndsTheDrag) {
    mouse.move(386, 200, false);
    EXPECT_EQ(mouse.press(386, 200).steps, (std::vector<Step>{{Step::BeginResize, -1, RightEdge}}));
    EXPECT_EQ(mouse.edgeDrag(), RightEdge);
    Outcome out = mouse.move(400, 200, true);
    ASSERT_TRUE(out.sizeTwips);
    EXPECT_EQ(*out.sizeTwips, std::make_pair(402 * 15, 515 * 15));
    follow(out);
    // Far to the left: the width stops at 370 pixels and the drag is over.
    out = mouse.move(300, 200, true);
    EXPECT_EQ(*out.sizeTwips, std::make_pair(5550, 515 * 15));
    follow(out);
    EXPECT_EQ(mouse.edgeDrag(), NoEdge);
    EXPECT_FALSE(mouse.move(380, 200, true).sizeTwips) << "moving back does not widen the window";
}

TEST_F(ChromeMouseTest, BottomEdgeStopsAtTheMinimumButTheDragGoesOn) {
    mouse.move(200, 513, false);
    EXPECT_EQ(mouse.press(200, 513).steps, (std::vector<Step>{{Step::BeginResize, -1, BottomEdge}}));
    Outcome out = mouse.move(200, 300, true);
    EXPECT_EQ(*out.sizeTwips, std::make_pair(388 * 15, 5550));
    follow(out);
    EXPECT_EQ(mouse.edgeDrag(), BottomEdge);
    // Still following: back down, the window grows again.
    out = mouse.move(200, 400, true);
    ASSERT_TRUE(out.sizeTwips);
    EXPECT_EQ(out.sizeTwips->second, 5550 + 100 * 15);
    follow(out);
    mouse.release(200, 400);
    EXPECT_EQ(mouse.edgeDrag(), NoEdge);
    EXPECT_FALSE(mouse.move(200, 450, false).sizeTwips);

    // At the narrowest width the bottom edge ends at its minimum too.
    resize(370, 515);
    mouse.move(200, 513, false);
    mouse.press(200, 513);
    follow(mouse.move(200, 0, true));
    EXPECT_EQ(mouse.edgeDrag(), NoEdge);
}

TEST_F(ChromeMouseTest, CornerDragsBothWaysUntilBothAreAtTheirMinimum) {
    mouse.move(386, 513, false);
    EXPECT_EQ(mouse.press(386, 513).steps, (std::vector<Step>{{Step::BeginResize, -1, RightEdge | BottomEdge}}));
    Outcome out = mouse.move(396, 493, true);
    EXPECT_EQ(*out.sizeTwips, std::make_pair(398 * 15, 495 * 15));
    follow(out);
    out = mouse.move(300, 493, true);  // the width at its minimum, the height not
    follow(out);
    EXPECT_EQ(mouse.edgeDrag(), RightEdge | BottomEdge);
    out = mouse.move(-5, -5, true);  // left of and above the window: both minimums
    EXPECT_EQ(*out.sizeTwips, std::make_pair(5550, 5550));
    EXPECT_EQ(mouse.edgeDrag(), NoEdge);
}

TEST_F(ChromeMouseTest, WindowSystemTakingTheDragOverEndsOurs) {
    mouse.press(386, 200);
    mouse.endEdgeDrag();
    EXPECT_FALSE(mouse.move(300, 200, true).sizeTwips);
}

TEST_F(ChromeMouseTest, MaximizeToggleDisablesMinimizeUntilRestored) {
    Outcome out = mouse.toggleMaximize(false);
    EXPECT_EQ(out.steps, (std::vector<Step>{{Step::Maximize}}));
    EXPECT_EQ(out.changed, std::vector<int>{kMinimize});
    EXPECT_TRUE(mouse.maximized());
    EXPECT_EQ(mouse.state(kMinimize), ButtonState::Disabled);
    EXPECT_TRUE(clickAt(315, 10).empty()) << "minimize does nothing while maximized";

    out = mouse.toggleMaximize(true);
    EXPECT_EQ(out.steps, (std::vector<Step>{{Step::Restore}}));
    EXPECT_EQ(out.changed, std::vector<int>{kMinimize});
    EXPECT_FALSE(mouse.maximized());
    EXPECT_EQ(mouse.state(kMinimize), ButtonState::Normal);
    EXPECT_EQ(clickAt(315, 10), (std::vector<Step>{{Step::Minimize}}));
}

}  // namespace
}  // namespace korvel::ui::chrome

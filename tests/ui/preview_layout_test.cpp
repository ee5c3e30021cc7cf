// The progress bar's preview box: its layout, and its place over the pointer on the screen.

#include "player/ui/preview_layout.h"

#include <gtest/gtest.h>

namespace korvel::ui::preview {
namespace {

using chrome::Rect;

TEST(PreviewLayout, ThePictureStandsOverTheTime) {
    const Layout wide = LayOut(160, 90, 60);
    EXPECT_EQ(wide.width, 160 + 2 * kFrame);
    EXPECT_EQ(wide.height, kFrame + 90 + kTextHeight + kFrame);
    EXPECT_EQ(wide.picture, Rect::at(kFrame, kFrame, 160, 90));
    EXPECT_EQ(wide.text, Rect::at(kFrame, kFrame + 90, 160, kTextHeight));
    // A narrow (portrait) picture: the box is as wide as the time needs, the picture centred.
    const Layout narrow = LayOut(68, 120, 70);
    EXPECT_EQ(narrow.width, 74 + 2 * kFrame);
    EXPECT_EQ(narrow.picture, Rect::at(kFrame + 3, kFrame, 68, 120));
    // No picture yet: the box has its usual size.
    EXPECT_EQ(LayOut(0, 0, 60).picture, Rect::at(kFrame, kFrame, kEmptyWidth, kEmptyHeight));
}

TEST(PreviewLayout, CentredOverThePointerAboveTheBarAndOnTheScreen) {
    const Rect screen = Rect::at(0, 0, 1920, 1080);
    struct Case {
        int pointerX, barTop, barBottom;
        Rect place;
    };
    const Case cases[] = {
        {500, 700, 714, Rect::at(418, 700 - kGap - 112, 164, 112)},
        {10, 700, 714, Rect::at(0, 700 - kGap - 112, 164, 112)},        // kept off the left edge
        {1915, 700, 714, Rect::at(1920 - 164, 700 - kGap - 112, 164, 112)},  // and the right one
        {500, 50, 64, Rect::at(418, 64 + kGap, 164, 112)},              // no room above: below the bar
    };
    for (const Case& c : cases) EXPECT_EQ(Place(c.pointerX, c.barTop, c.barBottom, 164, 112, screen), c.place) << c.pointerX;
    // A second screen to the left of the first (negative coordinates).
    EXPECT_EQ(Place(-1910, 700, 714, 164, 112, Rect::at(-1920, 0, 1920, 1080)), Rect::at(-1920, 584, 164, 112));
}

}  // namespace
}  // namespace korvel::ui::preview

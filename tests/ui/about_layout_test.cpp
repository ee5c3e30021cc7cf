// The about box's pieces and its mouse rules.

#include "player/ui/about_layout.h"

#include <gtest/gtest.h>

namespace korvel::ui {
namespace {

TEST(AboutLayout, PiecesOfTheDialogInDrawingOrder) {
    const std::vector<AboutPiece> pieces = AboutPieces(kAboutWidth, kAboutHeight);
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[0].image, AboutImage::TitleBar);
    EXPECT_EQ(pieces[0].rect, (Rect{0, 0, 416, 31}));
    EXPECT_EQ(pieces[1].rect, (Rect{386, 1, 23, 24}));  // close
    EXPECT_EQ(pieces[4].rect, (Rect{0, 199, 416, 14}));  // bottom band
    EXPECT_EQ(pieces[5].rect, (Rect{12, 31, 391, 168}));  // client background
    EXPECT_EQ(pieces[6].rect, (Rect{20, 51, 80, 80}));   // logo
    EXPECT_EQ(pieces[7].rect, (Rect{341, 168, 60, 30}));  // OK face
    EXPECT_EQ(AboutOkLabel(kAboutWidth, kAboutHeight), (Rect{364, 175, 60, 30}));
    EXPECT_EQ(AboutImageFile(AboutImage::BottomBand), "images/BGCd.jpg");
    EXPECT_EQ(std::string(StateFolder(2)) + std::string(AboutImageFile(AboutImage::ButtonFace)), "images/Press/Button.png");
}

TEST(AboutLayout, PressHoverAndClick) {
    AboutButtons buttons;
    buttons.setRects(AboutPieces(kAboutWidth, kAboutHeight));
    // The close button lies on the title bar and wins; the rectangles are not cut.
    EXPECT_EQ(buttons.hitTest(390, 5), kAboutClose);
    EXPECT_EQ(buttons.hitTest(100, 5), kAboutTitle);
    EXPECT_EQ(buttons.hitTest(345, 197), kAboutOk);
    EXPECT_EQ(buttons.hitTest(200, 100), -1);

    buttons.hover(345, 170);
    EXPECT_EQ(buttons.state(kAboutOk), 1);
    buttons.hover(390, 5);  // only the piece under the pointer is hovered
    EXPECT_EQ(buttons.state(kAboutOk), 0);
    EXPECT_EQ(buttons.state(kAboutClose), 1);

    EXPECT_TRUE(buttons.press(100, 10));  // the title bar: the dialog is dragged
    EXPECT_FALSE(buttons.press(345, 170));
    EXPECT_EQ(buttons.state(kAboutOk), 2);

    EXPECT_TRUE(buttons.click(390, 5));
    EXPECT_TRUE(buttons.click(345, 170));
    EXPECT_FALSE(buttons.click(100, 10));
    EXPECT_FALSE(buttons.click(200, 100));
    buttons.leave();
    for (int hit = 0; hit < kAboutHits; ++hit) EXPECT_EQ(buttons.state(hit), 0);
}

}  // namespace
}  // namespace korvel::ui

// The drawn chrome's table: where the pieces go, which part of each answers the mouse, and which
// picture each slot holds.

#include "player/ui/chrome_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel::ui::chrome {
namespace {

using core::ButtonState;
using core::ChromeButton;

const Piece& piece(const Layout& l, std::string_view name) {
    for (const Piece& p : l.pieces)
        if (p.row->name == name) return p;
    throw std::runtime_error("no piece " + std::string(name));
}
Rect hit(const Layout& l, ChromeButton b) { return l.hits[static_cast<std::size_t>(b)]; }

TEST(ChromeLayout, StartUpSizePutsThePanelAndTheTransportButtonsWhereTheyBelong) {
    const Layout l = LayOut(388, 515);
    EXPECT_EQ(l.base, 368);
    EXPECT_EQ(l.mid, 160);
    EXPECT_EQ(piece(l, "bottom panel middle").rect, Rect::at(58, 368, 278, 147));
    EXPECT_EQ(piece(l, "play").rect, Rect::at(160, 428, 69, 83));
    EXPECT_EQ(piece(l, "pause").rect, Rect::at(229, 458, 35, 44));
    EXPECT_EQ(piece(l, "stop").rect, Rect::at(124, 458, 36, 47));
    EXPECT_EQ(piece(l, "close").rect, Rect::at(358, 1, 23, 24));
    EXPECT_EQ(piece(l, "sound").rect, Rect::at(284, 483, 23, 31));
    EXPECT_EQ(l.client, Rect::at(15, 56, 358, 312));
    EXPECT_EQ(l.caption.left, 30);
    EXPECT_EQ(l.caption.width(), 278);
    EXPECT_EQ(l.progress, Rect::at(56, 406, 276, 14));
    EXPECT_EQ(l.slider, Rect::at(308, 488, 61, 12));
}

TEST(ChromeLayout, LargeWindowKeepsTheButtonsOnTheirEdges) {
    const Layout l = LayOut(1280, 800);
    EXPECT_EQ(l.base, 653);
    EXPECT_EQ(l.mid, 606);  // 605.5, halves to the even neighbour
    EXPECT_EQ(piece(l, "play").rect, Rect::at(606, 713, 69, 83));
    EXPECT_EQ(piece(l, "next").rect, Rect::at(1214, 716, 28, 34));
    EXPECT_EQ(piece(l, "fast forward").rect, Rect::at(1185, 717, 29, 37));
    EXPECT_EQ(piece(l, "full screen").rect, Rect::at(1242, 685, 30, 39));
    EXPECT_EQ(piece(l, "right border").rect, Rect::at(1264, 31, 16, 634));
    EXPECT_EQ(piece(l, "bottom panel right").rect, Rect::at(1222, 653, 58, 147));
    EXPECT_EQ(l.client, Rect::at(15, 56, 1250, 597));
    EXPECT_EQ(l.progress, Rect::at(56, 691, 1168, 14));
    EXPECT_EQ(l.slider, Rect::at(1200, 773, 61, 12));
}

TEST(ChromeLayout, PiecesAreDrawnInTheTablesOrderAndNoneOverlapsAnotherButton) {
    const Layout l = LayOut(388, 515);
    EXPECT_EQ(l.pieces.front().row->name, "menu strip");
    EXPECT_EQ(l.pieces[1].row->name, "title bar");
    EXPECT_EQ(l.pieces.back().row->name, "sound");
    // At the start-up size and at the smallest one, no two buttons share a pixel, and every
    // button lies inside the window.
    for (const Layout& at : {LayOut(388, 515), LayOut(370, 370), LayOut(1280, 800)}) {
        for (std::size_t a = 0; a < at.pieces.size(); ++a) {
            const Piece& pa = at.pieces[a];
            if (!pa.row->button) continue;
            EXPECT_GE(pa.rect.left, 0) << pa.row->name;
            EXPECT_LE(pa.rect.right, at.width) << pa.row->name;
            EXPECT_LE(pa.rect.bottom, at.height) << pa.row->name;
            for (std::size_t b = a + 1; b < at.pieces.size(); ++b) {
                const Piece& pb = at.pieces[b];
                if (!pb.row->button) continue;
                const bool apart = pa.rect.right <= pb.rect.left || pb.rect.right <= pa.rect.left ||
                                   pa.rect.bottom <= pb.rect.top || pb.rect.bottom <= pa.rect.top;
                EXPECT_TRUE(apart) << pa.row->name << " and " << pb.row->name << " at " << at.width;
            }
        }
    }
}

TEST(ChromeLayout, OnlyTheUpperPartOfThePanelButtonsAndTheIconAnswers) {
    const Layout l = LayOut(388, 515);
    EXPECT_EQ(hit(l, ChromeButton::Play), (Rect{160, 428, 229, 487}));
    EXPECT_EQ(hit(l, ChromeButton::AppIcon), (Rect{3, 3, 27, 20}));
    // The title bar and its buttons answer over their whole height.
    EXPECT_EQ(hit(l, ChromeButton::Close), Rect::at(358, 1, 23, 24));
    EXPECT_EQ(hit(l, ChromeButton::TitleBar), Rect::at(0, 0, 388, 31));
    // Indexes no piece has stay empty.
    for (int unused : {3, 4, 5, 6, 21, 22}) EXPECT_TRUE(l.hits[unused].empty()) << unused;
    // A cut of 1/3.5 of the height, to the nearest pixel.
    EXPECT_EQ(CutLowerPart({0, 0, 10, 7}).bottom, 5);
    EXPECT_EQ(CutLowerPart({0, 10, 10, 17}).bottom, 15);
    EXPECT_EQ(CutLowerPart({0, 0, 10, 35}).bottom, 25);
}

TEST(ChromeLayout, HitTestFindsThePieceUnderThePointer) {
    const Layout l = LayOut(388, 515);
    struct Case {
        int x, y, expected;
    } cases[] = {
        {160, 428, 8},   // play's corner
        {228, 486, 8},   // its last answering pixel
        {194, 487, -1},  // the cut-off lower part
        {194, 490, -1},
        {229, 460, 9},   // pause starts where play ends
        {124, 460, 10},  // stop
        {370, 10, 0},    // close
        {340, 10, 1},    // maximize
        {315, 10, 2},    // minimize
        {10, 10, 23},    // the icon, on top of the title bar
        {10, 25, 7},     // the title bar below the icon's answering part
        {200, 15, 7},    // the title bar
        {200, 40, -1},   // the menu strip
        {200, 200, -1},  // the client area
        {20, 490, 17},   // playlist
        {295, 490, 20},  // sound
        {-1, 10, -1},
        {388, 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTestButtons(l.hits, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(ChromeLayout, EachButtonStateHasItsFolderAndTheDesignPicturesTheirFiles) {
    EXPECT_EQ(SkinFile(slot::TitleBar), "images/TitleBar.jpg");
    EXPECT_EQ(SkinFile(slot::AppIcon), "images/About.png");
    EXPECT_EQ(SkinFile(slot::AboutLogo), "images/About.png");
    EXPECT_EQ(SkinFile(FaceSlot(slot::Play, ButtonState::Normal)), "images/Normal/Play.png");
    EXPECT_EQ(SkinFile(FaceSlot(slot::Maximize, ButtonState::Hovered)), "images/Over/Maxmize.png");
    EXPECT_EQ(SkinFile(FaceSlot(slot::SnapShoot, ButtonState::Pressed)), "images/Press/SnapShoot.png");
    EXPECT_EQ(SkinFile(FaceSlot(slot::SoundOff, ButtonState::Disabled)), "images/Disabel/SoundOFF.png");
    EXPECT_EQ(SkinFile(FaceSlot(slot::FastForward, ButtonState::Normal)), "images/Normal/ff.png");
    EXPECT_EQ(SkinFile(slot::ProgressBack), "images/ProgressBarBack.jpg");
    EXPECT_EQ(SkinFile(slot::SliderKnob), "images/SliderButton.png");
    EXPECT_TRUE(SkinFile(9).empty());
    EXPECT_TRUE(SkinFile(-1).empty());
    EXPECT_TRUE(SkinFile(slot::Count).empty());
    // The about dialog's band takes the disabled push button's slot.
    EXPECT_EQ(SkinFile(slot::AboutBand), "images/BGCd.jpg");
    EXPECT_EQ(SkinFile(FaceSlot(slot::PushButton, ButtonState::Pressed)), "images/Press/Button.png");
    // 17 single pictures (About.png twice), 18 buttons in four states less the one slot, 4
    // design pictures, and every file named once but About.png.
    std::set<std::string> files;
    int slots = 0;
    for (int s = 0; s < slot::Count; ++s)
        if (!SkinFile(s).empty()) ++slots, files.insert(SkinFile(s));
    EXPECT_EQ(slots, 17 + 18 * 4 - 1 + 4);
    EXPECT_EQ(files.size(), static_cast<std::size_t>(slots - 1));
}

TEST(ChromeLayout, PiecesPickTheirFaceByStateAndSoundByMute) {
    const Layout l = LayOut(388, 515);
    EXPECT_EQ(PieceSlot(*piece(l, "play").row, ButtonState::Hovered, false), 27);
    EXPECT_EQ(PieceSlot(*piece(l, "sound").row, ButtonState::Normal, false), 146);
    EXPECT_EQ(PieceSlot(*piece(l, "sound").row, ButtonState::Disabled, true), 159);
    EXPECT_EQ(PieceSlot(*piece(l, "title bar").row, ButtonState::Pressed, false), slot::TitleBar);
}

TEST(ChromeLayout, ProgressFillFollowsThePlayedFraction) {
    const Rect bar = Rect::at(56, 406, 276, 14);
    EXPECT_EQ(ProgressFill(bar, 0.5), Rect::at(0, 2, 138, 9));
    EXPECT_EQ(ProgressFill(bar, 0).width(), 0);
    EXPECT_EQ(ProgressFill(bar, 2).width(), 276);
    EXPECT_EQ(ProgressFill(bar, -1).width(), 0);
    EXPECT_EQ(ProgressFill(bar, std::numeric_limits<double>::quiet_NaN()).width(), 0);
}

}  // namespace
}  // namespace korvel::ui::chrome

// The options dialog's drawing, pages and mouse without a display: the pieces at the design size
// and at another one, the line under the tabs and the list buttons by page, where each page
// puts its controls, and the faces' states with the action of each piece.

#include "player/options/options_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace korvel::options {
namespace {

namespace slot = ui::chrome::slot;

struct Expected {
    int slot;
    int x, y, w, h;
    int hit;
};

void ExpectPieces(const Layout& layout, const std::vector<Expected>& expected) {
    ASSERT_EQ(layout.pieces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(layout.pieces[i], (Piece{e.slot, Rect::at(e.x, e.y, e.w, e.h), e.hit})) << "piece " << i;
    }
}

TEST(OptionsLayout, PaintTableFollowsTheClientSize) {
    // The design size, page 1, in drawing order.
    ASSERT_EQ(std::pair(kDesignWidth, kDesignHeight), std::pair(524, 445));
    ExpectPieces(LayOut(kPlayerPage, 524, 445), {
        {slot::TitleBar, 0, 0, 524, 31, kHitTitleBar},
        {slot::Close, 494, 1, 23, 24, kHitClose},
        {slot::LeftBorder, 0, 31, 15, 400, -1},
        {slot::RightBorder, 508, 31, 16, 400, -1},
        {slot::ClientBackground, 12, 31, 499, 400, -1},
        {slot::BottomLeftCorner, 0, 431, 15, 14, -1},
        {slot::BottomRightCorner, 516, 431, 8, 14, -1},
        {slot::BottomCorner, 15, 431, 505, 14, -1},
        {slot::TabButton, 35, 40, 90, 30, kHitFirstTab},
        {slot::TabButton, 120, 40, 90, 30, kHitSecondTab},
        {slot::HLine, 17, 62, 26, 14, -1},
        {slot::HLine, 118, 62, 388, 14, -1},
        {slot::HLine, 16, 381, 487, 14, -1},
        {slot::VLine, 11, 69, 12, 319, -1},
        {slot::VLine, 499, 69, 12, 319, -1},
        {slot::PushButton, 444, 405, 60, 20, kHitCancel},
        {slot::PushButton, 369, 405, 60, 20, kHitOk},
        {slot::PushButton, 294, 405, 60, 20, kHitApply},
    });
    // Larger: the right and bottom pieces move with the corner, the frame's lines stay put in
    // height, the tabs and the list buttons stay where they are.
    ExpectPieces(LayOut(kAssociationsPage, 600, 520), {
        {slot::TitleBar, 0, 0, 600, 31, kHitTitleBar},
        {slot::Close, 570, 1, 23, 24, kHitClose},
        {slot::LeftBorder, 0, 31, 15, 475, -1},
        {slot::RightBorder, 584, 31, 16, 475, -1},
        {slot::ClientBackground, 12, 31, 575, 475, -1},
        {slot::BottomLeftCorner, 0, 506, 15, 14, -1},
        {slot::BottomRightCorner, 592, 506, 8, 14, -1},
        {slot::BottomCorner, 15, 506, 581, 14, -1},
        {slot::TabButton, 35, 40, 90, 30, kHitFirstTab},
        {slot::TabButton, 120, 40, 90, 30, kHitSecondTab},
        {slot::HLine, 17, 62, 110, 14, -1},
        {slot::HLine, 204, 62, 377, 14, -1},
        {slot::PushButton, 390, 90, 80, 30, kHitSelectAll},
        {slot::PushButton, 390, 127, 80, 30, kHitDeselectAll},
        {slot::PushButton, 390, 163, 80, 30, kHitAudioFiles},
        {slot::PushButton, 390, 200, 80, 30, kHitVideoFiles},
        {slot::HLine, 16, 381, 563, 14, -1},
        {slot::VLine, 11, 69, 12, 319, -1},
        {slot::VLine, 575, 69, 12, 319, -1},
        {slot::PushButton, 520, 480, 60, 20, kHitCancel},
        {slot::PushButton, 445, 480, 60, 20, kHitOk},
        {slot::PushButton, 370, 480, 60, 20, kHitApply},
    });
}

TEST(OptionsLayout, TabLineAndListButtonsDependOnThePage) {
    struct Case {
        int page;
        std::vector<Rect> tabLine;  // the line pieces at the tabs' foot
        bool listButtons;
    };
    const Case cases[] = {
        {kPlayerPage, {Rect::at(17, 62, 26, 14), Rect::at(118, 62, 388, 14)}, false},
        {kAssociationsPage, {Rect::at(17, 62, 110, 14), Rect::at(204, 62, 301, 14)}, true},
        {kSnapShotPage, {}, false},
    };
    for (const Case& c : cases) {
        const Layout layout = LayOut(c.page, kDesignWidth, kDesignHeight);
        std::vector<Rect> line;
        for (const Piece& piece : layout.pieces)
            if (piece.slot == slot::HLine && piece.rect.top == 62) line.push_back(piece.rect);
        EXPECT_EQ(line, c.tabLine) << "page " << c.page;
        for (int hit = kHitSelectAll; hit <= kHitVideoFiles; ++hit)
            EXPECT_EQ(layout.hits[hit].empty(), !c.listButtons) << "page " << c.page << " hit " << hit;
        // The pieces every page stores; index 3 and those past the title bar are never set.
        for (int hit : {kHitClose, kHitFirstTab, kHitSecondTab, kHitApply, kHitOk, kHitCancel, kHitTitleBar})
            EXPECT_FALSE(layout.hits[hit].empty()) << "page " << c.page << " hit " << hit;
        for (std::size_t hit = kHitCount; hit < layout.hits.size(); ++hit) EXPECT_TRUE(layout.hits[hit].empty());
        EXPECT_TRUE(layout.hits[kHitUnused].empty());
    }
}

TEST(OptionsLayout, FacesAreDrawnByStateAndTheRestFromOnePicture) {
    const Layout layout = LayOut(kAssociationsPage, kDesignWidth, kDesignHeight);
    for (const Piece& piece : layout.pieces) {
        const bool face = piece.slot == slot::Close || piece.slot == slot::PushButton;
        EXPECT_EQ(PieceSlot(piece, ButtonState::Pressed), face ? piece.slot + 2 : piece.slot) << piece.slot;
        EXPECT_EQ(PieceSlot(piece, ButtonState::Normal), piece.slot);
    }
}

TEST(OptionsLayout, ChoosingAPageShowsItsControlsAndSendsTheListAway) {
    // Everything visible before, to see what each choice hides.
    std::array<ControlState, kControlCount> all{};
    for (ControlState& state : all) state = {true, {1, 1}};
    const std::set<Control> page1 = {Control::SSFrame1, Control::SSFrame2, Control::SSFrPlayList, Control::lblOther,
                                     Control::SSCAlwaysOnTop, Control::SSCShowIn, Control::SSCRememberLastPos,
                                     Control::SSCRememberLastSize, Control::SSCKeepHistory,
                                     Control::SSCDisableScreenSaver};
    const std::set<Control> page2 = {Control::lblFileExtensions, Control::LstViewIcons, Control::lblSelectAll,
                                     Control::lblDeselectAll, Control::lblAudioFiles, Control::lblVideoFiles};
    for (int page = 1; page <= kPageCount; ++page) {
        // From the page before as well as from nothing: the end state is the chosen page's.
        for (int before : {0, 1, 2, 3}) {
            const auto start = before ? PlaceControls(ChoosePage(before), all) : all;
            const auto states = PlaceControls(ChoosePage(page), start);
            for (int i = 0; i < kControlCount; ++i) {
                const auto control = static_cast<Control>(i);
                const bool shown = (page == 1 && page1.count(control)) || (page == 2 && page2.count(control));
                EXPECT_EQ(states[i].visible, shown) << ControlName(control) << " page " << page << " from " << before;
            }
            const Point list = states[static_cast<std::size_t>(Control::LstViewIcons)].position;
            EXPECT_EQ(list, page == 2 ? (Point{30, 90}) : (Point{-400, -400})) << "page " << page << " from " << before;
        }
    }
    // Page 1 moves the list out of sight whether shown or hidden, without touching its visibility.
    for (bool shown : {true, false}) {
        const std::vector<Placement> steps = ShowPage(kPlayerPage, shown);
        EXPECT_NE(std::find(steps.begin(), steps.end(), Placement{Control::LstViewIcons, std::nullopt, Point{-400, -400}}),
                  steps.end());
    }
    EXPECT_TRUE(ShowPage(kSnapShotPage, true).empty());
    const auto places = PlaceControls(ChoosePage(kPlayerPage));
    EXPECT_EQ(places[static_cast<std::size_t>(Control::SSFrPlayList)].position, (Point{257, 172}));
    EXPECT_EQ(places[static_cast<std::size_t>(Control::SSCDisableScreenSaver)].position, (Point{276, 358}));
    EXPECT_EQ(places[static_cast<std::size_t>(Control::lblVideoFiles)].position, (Point{405, 206}));
}

TEST(OptionsLayout, PageControlsFitBetweenTheFrameLinesWithoutOverlapping) {
    // Inside the vertical lines (their inner edges at 23 and W - 25), below the tabs and above the
    // bottom line, at the design size.
    const Rect inner{23, 70, kDesignWidth - 25, 381};
    for (int page : {kPlayerPage, kAssociationsPage}) {
        std::vector<std::pair<Control, Rect>> rects;
        for (const Placement& step : ShowPage(page, true)) {
            if (!step.position || step.position->x < 0) continue;
            const Size size = ControlSize(step.control);
            rects.push_back({step.control, Rect::at(step.position->x, step.position->y, size.width, size.height)});
        }
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i].second;
            EXPECT_TRUE(r.left >= inner.left && r.right <= inner.right && r.top >= inner.top && r.bottom <= inner.bottom)
                << ControlName(rects[i].first);
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& o = rects[j].second;
                const bool overlap = r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom;
                EXPECT_FALSE(overlap) << ControlName(rects[i].first) << " and " << ControlName(rects[j].first);
            }
        }
    }
    // The list buttons' texts lie on their faces.
    const Layout page2 = LayOut(kAssociationsPage, kDesignWidth, kDesignHeight);
    const std::pair<Control, int> texts[] = {{Control::lblSelectAll, kHitSelectAll}, {Control::lblDeselectAll, kHitDeselectAll},
                                             {Control::lblAudioFiles, kHitAudioFiles}, {Control::lblVideoFiles, kHitVideoFiles}};
    const auto states = PlaceControls(ChoosePage(kAssociationsPage));
    for (const auto& [control, hit] : texts) {
        const Point at = states[static_cast<std::size_t>(control)].position;
        const Size size = ControlSize(control);
        const Rect face = page2.hits[static_cast<std::size_t>(hit)];
        EXPECT_TRUE(face.contains(at.x, at.y) && face.contains(at.x + size.width - 1, at.y + size.height - 1))
            << ControlName(control);
    }
}

TEST(OptionsLayout, TextsSitOnTheirPiecesAtAnySize) {
    for (auto [w, h] : {std::pair{kDesignWidth, kDesignHeight}, std::pair{620, 530}}) {
        const Layout layout = LayOut(kPlayerPage, w, h);
        const auto buttons = ButtonTexts(w, h);
        const std::pair<std::string_view, int> faces[] = {{"lblCancle", kHitCancel}, {"lblOK", kHitOk}, {"lblApply", kHitApply}};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].name, faces[i].first);
            EXPECT_TRUE(layout.hits[static_cast<std::size_t>(faces[i].second)].contains(buttons[i].at.x, buttons[i].at.y))
                << buttons[i].name << " at " << w << "x" << h;
        }
        EXPECT_EQ(Label1Rect(w, h), Rect::at(12, 70, w - 25, h - 130));
    }
    const auto tabs = TabTexts();
    EXPECT_EQ(tabs[0].at, (Point{67, 52}));
    EXPECT_EQ(tabs[1].at, (Point{135, 52}));
    EXPECT_EQ(tabs[2].at, (Point{228, 52}));
    for (std::size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(TabTextPage(tabs[i].name), static_cast<int>(i) + 1);
    EXPECT_EQ(TabTextPage("lblApply"), 0);
}

class OptionsMouseTest : public ::testing::Test {
protected:
    Action clickAt(int x, int y) {
        mouse.press(x, y);
        mouse.release(x, y);
        return mouse.click(x, y).action;
    }
    OptionsMouse mouse;
};

TEST_F(OptionsMouseTest, EachPieceRunsItsAction) {
    struct Case {
        int page;
        int x, y;
        Action action;
    };
    const Case cases[] = {
        {1, 500, 12, Action::Close},           // the close button, on the title bar
        {1, 200, 12, Action::None},            // the title bar itself
        {1, 50, 50, Action::ShowPlayerPage},
        {1, 122, 50, Action::ShowPlayerPage},  // where the tabs overlap, the first wins
        {1, 200, 50, Action::ShowAssociationsPage},
        {1, 300, 410, Action::Apply},
        {1, 375, 410, Action::ApplyAndClose},
        {1, 450, 410, Action::Close},
        {1, 200, 300, Action::None},           // the background
        {2, 400, 95, Action::SelectAll},
        {2, 400, 130, Action::DeselectAll},
        {2, 400, 170, Action::AudioFiles},
        {2, 400, 229, Action::VideoFiles},
        {2, 400, 232, Action::None},           // between and below the list buttons
        {3, 400, 95, Action::None},
    };
    for (const Case& c : cases) {
        mouse.setPage(c.page);
        EXPECT_EQ(clickAt(c.x, c.y), c.action) << "page " << c.page << " at " << c.x << "," << c.y;
    }
}

TEST_F(OptionsMouseTest, ListButtonsAnswerOnlyOnTheirPage) {
    mouse.setPage(kAssociationsPage);
    EXPECT_EQ(clickAt(420, 100), Action::SelectAll);
    // Back on page 1, where the list buttons were: no face lights up and a click does nothing.
    mouse.setPage(kPlayerPage);
    mouse.move(420, 100, false);
    for (int hit = 0; hit < kHitCount; ++hit) EXPECT_EQ(mouse.state(hit), ButtonState::Normal) << hit;
    EXPECT_EQ(clickAt(420, 100), Action::None);
    // A size change keeps the page.
    mouse.setSize(560, 480);
    EXPECT_EQ(mouse.page(), kPlayerPage);
    EXPECT_EQ(clickAt(420, 100), Action::None);
}

TEST_F(OptionsMouseTest, FacesFollowThePointer) {
    // Hover Apply: only its face changes.
    Outcome out = mouse.move(300, 410, false);
    EXPECT_EQ(out.changed, std::vector<int>{kHitApply});
    EXPECT_EQ(mouse.state(kHitApply), ButtonState::Hovered);
    EXPECT_TRUE(mouse.move(305, 412, false).changed.empty());
    // Tabs and the title bar have no faces: moving over them repaints only what lets go.
    EXPECT_EQ(mouse.move(50, 50, false).changed, std::vector<int>{kHitApply});
    EXPECT_TRUE(mouse.move(200, 12, false).changed.empty());
    // Press OK: pressed; held down, the pointer changes nothing.
    out = mouse.press(375, 410);
    EXPECT_EQ(out.changed, std::vector<int>{kHitOk});
    EXPECT_FALSE(out.beginDrag);
    EXPECT_EQ(mouse.state(kHitOk), ButtonState::Pressed);
    EXPECT_TRUE(mouse.move(300, 410, true).changed.empty());
    // With no button down over it, a pressed face stays pressed; elsewhere it lets go.
    EXPECT_TRUE(mouse.move(377, 411, false).changed.empty());
    EXPECT_EQ(mouse.state(kHitOk), ButtonState::Pressed);
    EXPECT_EQ(mouse.move(450, 410, false).changed, (std::vector<int>{kHitOk, kHitCancel}));
    // Pressed and released on Cancle: hovered again; leaving lets go of everything.
    mouse.press(450, 410);
    EXPECT_EQ(mouse.release(450, 410).changed, std::vector<int>{kHitCancel});
    EXPECT_EQ(mouse.state(kHitCancel), ButtonState::Hovered);
    EXPECT_EQ(mouse.leave().changed, std::vector<int>{kHitCancel});
    // The title bar starts the drag, the close button on it does not; so does the title text.
    EXPECT_TRUE(mouse.press(200, 12).beginDrag);
    EXPECT_FALSE(mouse.press(500, 12).beginDrag);
    EXPECT_TRUE(OptionsMouse::captionPress().beginDrag);
}

TEST_F(OptionsMouseTest, ADisabledFaceIsLeftAloneAndDoesNothing) {
    EXPECT_TRUE(mouse.setDisabled(kHitOk, true));
    EXPECT_FALSE(mouse.setDisabled(kHitOk, true));
    for (const Outcome& out : {mouse.move(375, 410, false), mouse.press(375, 410), mouse.release(375, 410), mouse.leave()})
        EXPECT_TRUE(out.changed.empty());
    EXPECT_EQ(mouse.state(kHitOk), ButtonState::Disabled);
    EXPECT_EQ(mouse.click(375, 410).action, Action::None);
    EXPECT_TRUE(mouse.setDisabled(kHitOk, false));
    EXPECT_EQ(clickAt(375, 410), Action::ApplyAndClose);
}

}  // namespace
}  // namespace korvel::options

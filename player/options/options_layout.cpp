/*
 * Computes the dialog's geometry and mouse behaviour as plain values. LayOut turns a page and a
 * size into pieces to draw and, through the same calls, the rectangles that HitTest searches, so a
 * face and its click area cannot drift apart. OptionsMouse feeds pointer positions through
 * HitTest, updates one state per hit index and reports which faces to repaint; ActionOf turns a
 * clicked index into an action. Page controls take a separate path: ChoosePage lists steps in
 * order and PlaceControls replays them, later steps overriding earlier ones.
 */
#include "player/options/options_layout.h"

namespace korvel::options {

namespace slot = ui::chrome::slot;

Layout LayOut(int page, int w, int h) {
    Layout l;
    l.page = page;
    l.width = w;
    l.height = h;
    // Pieces are kept in call order, so a later one is drawn over an earlier one. Each hit index
    // has one rectangle: a second piece with the same index would replace the first one's.
    const auto draw = [&](int s, int x, int y, int width, int height, int hit = -1) {
        const Rect rect = Rect::at(x, y, width, height);
        l.pieces.push_back({s, rect, hit});
        if (hit >= 0) l.hits[static_cast<std::size_t>(hit)] = rect;
    };
    draw(slot::TitleBar, 0, 0, w, 31, kHitTitleBar);
    draw(slot::Close, w - 30, 1, 23, 24, kHitClose);
    // The 45 is the title bar's 31 plus the bottom row's 14. At height 445 the borders are 400
    // high and end at 431, where the bottom row starts.
    draw(slot::LeftBorder, 0, 31, 15, h - 45);
    draw(slot::RightBorder, w - 16, 31, 16, h - 45);
    draw(slot::ClientBackground, 12, 31, w - 25, h - 45);
    draw(slot::BottomLeftCorner, 0, h - 14, 15, 14);
    draw(slot::BottomRightCorner, w - 8, h - 14, 8, 14);
    draw(slot::BottomCorner, 15, h - 14, w - 19, 14);
    draw(slot::TabButton, 35, 40, 90, 30, kHitFirstTab);
    // Overlaps the first tab, which ends at 125, by 5 pixels. This tab is drawn on top there, but
    // the mouse gets the first tab, whose hit index is lower.
    draw(slot::TabButton, 120, 40, 90, 30, kHitSecondTab);
    // The line under the tabs leaves a gap at the current one; the last page has none.
    if (page == kPlayerPage) {
        // The gap runs from 43 to 118 here, and from 127 to 204 on the associations page.
        draw(slot::HLine, 17, 62, 26, 14);
        draw(slot::HLine, 118, 62, w - 136, 14);
    } else if (page == kAssociationsPage) {
        draw(slot::HLine, 17, 62, 110, 14);
        draw(slot::HLine, 204, 62, w - 223, 14);
    }
    // On the other pages these four rectangles stay empty, so the buttons cannot be hit where they
    // are not drawn.
    if (page == kAssociationsPage) {
        draw(slot::PushButton, 390, 90, 80, 30, kHitSelectAll);
        draw(slot::PushButton, 390, 127, 80, 30, kHitDeselectAll);
        draw(slot::PushButton, 390, 163, 80, 30, kHitAudioFiles);
        draw(slot::PushButton, 390, 200, 80, 30, kHitVideoFiles);
    }
    // The frame lines follow the width but not the height, while the push buttons below follow the
    // bottom edge.
    draw(slot::HLine, 16, 381, w - 37, 14);
    draw(slot::VLine, 11, 69, 12, 319);
    draw(slot::VLine, w - 25, 69, 12, 319);
    // The three faces step by 75 pixels. At 524 × 445 they start at 444, 369 and 294, each 60 wide
    // with a gap of 15, and their top is 405.
    draw(slot::PushButton, w - 80, h - 40, 60, 20, kHitCancel);
    draw(slot::PushButton, w - 155, h - 40, 60, 20, kHitOk);
    draw(slot::PushButton, w - 230, h - 40, 60, 20, kHitApply);
    return l;
}

int PieceSlot(const Piece& piece, ButtonState state) {
    // Relies on the skin's slots for a face lying in ButtonState order: a pressed close button is
    // drawn from slot::Close + 2. Pieces with hit -1 keep their own slot.
    return DrawnByState(piece.hit) ? piece.slot + static_cast<int>(state) : piece.slot;
}

int HitTest(const Layout& layout, int x, int y) {
    // The main window's rule, which tests its title bar (index 7) after every other piece: here
    // 7 is "Select All", which lies on no other piece, so the first holding index wins.
    return ui::chrome::HitTestButtons(layout.hits, x, y);
}

std::string_view ControlName(Control control) {
    // Must stay in the order of the Control enum, which is used as the index. A missing name would
    // still compile and leave an empty one at the end.
    static constexpr std::array<std::string_view, kControlCount> names = {
        "SSFrame1", "SSFrame2", "SSFrPlayList", "lblOther",
        "SSCAlwaysOnTop", "SSCShowIn", "SSCRememberLastPos", "SSCRememberLastSize", "SSCKeepHistory",
        "SSCDisableScreenSaver", "lblFileExtensions", "LstViewIcons", "lblSelectAll", "lblDeselectAll",
        "lblAudioFiles", "lblVideoFiles",
    };
    return names[static_cast<std::size_t>(control)];
}

Size ControlSize(Control control) {
    switch (control) {
        case Control::SSFrame1: return {467, 86};
        case Control::SSFrame2: return {220, 92};
        case Control::SSFrPlayList: return {240, 92};
        case Control::lblOther: return {100, 18};
        // Two columns of check boxes: the left one ends before the right one starts, the right
        // one inside the frame line at the design size.
        case Control::SSCAlwaysOnTop:
        // Placed at 39, these end at 275, one pixel before the right column at 276. That column
        // ends at 497, and the frame line starts at 499 when the width is 524.
        case Control::SSCRememberLastPos:
        case Control::SSCKeepHistory: return {236, 22};
        case Control::SSCShowIn:
        case Control::SSCRememberLastSize:
        case Control::SSCDisableScreenSaver: return {221, 22};
        case Control::lblFileExtensions: return {200, 16};
        case Control::LstViewIcons: return {337, 285};
        // Inside their faces: 390 to 470.
        case Control::lblSelectAll: return {62, 20};
        case Control::lblDeselectAll: return {63, 20};
        case Control::lblAudioFiles: return {64, 20};
        case Control::lblVideoFiles: return {63, 20};
    }
    return {};
}

std::vector<Placement> ShowPage(int page, bool shown) {
    std::vector<Placement> steps;
    // Sets the position when hiding too, so a control is already in place when its page is next
    // shown.
    const auto place = [&](Control control, int x, int y) { steps.push_back({control, shown, Point{x, y}}); };
    if (page == kPlayerPage) {
        place(Control::SSFrame1, 30, 80);
        place(Control::SSFrame2, 30, 172);
        place(Control::SSFrPlayList, 257, 172);
        place(Control::lblOther, 36, 268);
        place(Control::SSCAlwaysOnTop, 39, 298);
        place(Control::SSCShowIn, 276, 298);
        place(Control::SSCRememberLastPos, 39, 328);
        place(Control::SSCRememberLastSize, 276, 328);
        place(Control::SSCKeepHistory, 39, 358);
        place(Control::SSCDisableScreenSaver, 276, 358);
        // Only the position is set, whether page 1 is being shown or hidden; the list's visibility
        // is left to page 2's steps.
        steps.push_back({Control::LstViewIcons, std::nullopt, Point{-400, -400}});
    } else if (page == kAssociationsPage) {
        place(Control::lblFileExtensions, 30, 74);
        // No position here: the list stays at -400, -400, where page 1's steps put it.
        if (shown) place(Control::LstViewIcons, 30, 90);
        else steps.push_back({Control::LstViewIcons, false, std::nullopt});
        place(Control::lblSelectAll, 406, 95);
        place(Control::lblDeselectAll, 405, 132);
        place(Control::lblAudioFiles, 404, 168);
        place(Control::lblVideoFiles, 405, 206);
    }
    return steps;
}

std::vector<Placement> ChoosePage(int page) {
    std::vector<Placement> steps;
    // The order matters for the list. Choosing page 2 first moves it to -400, -400 by page 1's
    // steps, then shows it at 30, 90. With page 2 run before page 1 it would end out of sight
    // although visible.
    for (int p = 1; p <= kPageCount; ++p) {
        const std::vector<Placement> one = ShowPage(p, p == page);
        steps.insert(steps.end(), one.begin(), one.end());
    }
    return steps;
}

std::array<ControlState, kControlCount> PlaceControls(const std::vector<Placement>& steps,
                                            std::array<ControlState, kControlCount> states) {
    for (const Placement& step : steps) {
        ControlState& state = states[static_cast<std::size_t>(step.control)];
        // An empty optional leaves that half of the state as earlier steps, or the caller's
        // starting states, had it.
        if (step.visible) state.visible = *step.visible;
        if (step.position) state.position = *step.position;
    }
    return states;
}

std::array<TextPlace, 3> TabTexts() {
    // The order is the page order, because TabTextPage derives the page from the index:
    // "lblSnapShot" at index 2 gives page 3. That page has no hit rectangle or action of its own,
    // so its text is what leads to it.
    return {{{"lblPlayerSettings", {67, 52}}, {"lblAssocciations", {135, 52}}, {"lblSnapShot", {228, 52}}}};
}

int TabTextPage(std::string_view name) {
    const std::array<TextPlace, 3> tabs = TabTexts();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

std::array<TextPlace, 3> ButtonTexts(int w, int h) {
    // Each text starts 3 pixels below its face's top at h - 40. The left offsets differ per text,
    // so moving a face in LayOut means moving its text here as well.
    return {{{"lblCancle", {w - 65, h - 37}}, {"lblOK", {w - 133, h - 37}}, {"lblApply", {w - 213, h - 37}}}};
}

Rect Label1Rect(int w, int h) { return Rect::at(12, 70, w - 25, h - 130); }

// The title bar, the unused index and -1 all fall through to None; dragging is reported by press
// instead.
Action ActionOf(int hit) {
    switch (hit) {
        case kHitClose: return Action::Close;
        case kHitFirstTab: return Action::ShowPlayerPage;
        case kHitSecondTab: return Action::ShowAssociationsPage;
        case kHitApply: return Action::Apply;
        case kHitOk: return Action::ApplyAndClose;
        case kHitCancel: return Action::Close;
        case kHitSelectAll: return Action::SelectAll;
        case kHitDeselectAll: return Action::DeselectAll;
        case kHitAudioFiles: return Action::AudioFiles;
        case kHitVideoFiles: return Action::VideoFiles;
        default: return Action::None;
    }
}

ButtonState OptionsMouse::state(int hit) const {
    return hit >= 0 && hit < kHitCount ? states_[static_cast<std::size_t>(hit)] : ButtonState::Normal;
}

// The result concerns the face, not the state: disabling a tab changes its state but returns
// false, as tabs are not drawn by state. Enabling a button that is not disabled leaves a hover or
// press untouched.
bool OptionsMouse::setDisabled(int hit, bool disabled) {
    if (hit < 0 || hit >= kHitCount) return false;
    ButtonState& state = states_[static_cast<std::size_t>(hit)];
    const ButtonState after = disabled ? ButtonState::Disabled : ButtonState::Normal;
    if ((state == ButtonState::Disabled) == disabled) return false;
    state = after;
    return DrawnByState(hit);
}

// Visits every hit index, so one event can both release the old face and light the new one. States
// of tabs and the title bar are updated too but not reported for repainting. The template can be
// defined here because its callers are all in this file.
template <typename Change>
void OptionsMouse::changeStates(Outcome& out, Change&& change) {
    for (int hit = 0; hit < kHitCount; ++hit) {
        ButtonState& state = states_[static_cast<std::size_t>(hit)];
        if (state == ButtonState::Disabled) continue;
        const ButtonState after = change(hit, state);
        if (after == state) continue;
        state = after;
        if (DrawnByState(hit)) out.changed.push_back(hit);
    }
}

Outcome OptionsMouse::move(int x, int y, bool buttonDown) {
    Outcome out;
    // Keeps a pressed face down while the pointer is dragged off it; release or leave puts it back
    // up.
    if (buttonDown) return out;
    const int under = HitTest(layout_, x, y);
    changeStates(out, [&](int hit, ButtonState state) {
        // With no piece under the pointer, under is -1 and matches no index, so every enabled
        // piece returns to normal.
        if (hit != under) return ButtonState::Normal;
        return state == ButtonState::Pressed ? state : ButtonState::Hovered;
    });
    return out;
}

Outcome OptionsMouse::press(int x, int y) {
    Outcome out;
    const int under = HitTest(layout_, x, y);
    changeStates(out, [&](int hit, ButtonState) { return hit == under ? ButtonState::Pressed : ButtonState::Normal; });
    // A press on the close button does not start a drag, since HitTest returns its index 0 before
    // the title bar's 11.
    out.beginDrag = under == kHitTitleBar;
    return out;
}

Outcome OptionsMouse::release(int x, int y) {
    Outcome out;
    const int under = HitTest(layout_, x, y);
    // Goes by the release point alone: a piece is hovered here even if the press began on another
    // one.
    changeStates(out, [&](int hit, ButtonState) { return hit == under ? ButtonState::Hovered : ButtonState::Normal; });
    return out;
}

Outcome OptionsMouse::click(int x, int y) const {
    Outcome out;
    const int under = HitTest(layout_, x, y);
    // Does not check that the press went down on the same piece; the caller must do so before
    // asking for the action. It reads only the Disabled state, so calling it before or after
    // release gives the same answer.
    if (under >= 0 && state(under) != ButtonState::Disabled) out.action = ActionOf(under);
    return out;
}

Outcome OptionsMouse::leave() {
    Outcome out;
    changeStates(out, [](int, ButtonState) { return ButtonState::Normal; });
    return out;
}

}  // namespace korvel::options

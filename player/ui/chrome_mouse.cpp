/*
 * Decides what mouse events do to the drawn window and returns it as an Outcome, without touching
 * the window itself. An event is hit-tested against the layout from setSize, may change face
 * states, and queues steps for the caller to run. Edge drags span several calls: press picks the
 * edge and records the pointer in twips, move turns the distance since the last event into a new
 * size, and release or endEdgeDrag stops it. The caller must report each new size through setSize,
 * because move adds to the layout's size, not to the one it returned last.
 */
#include "player/ui/chrome_mouse.h"

#include "player/common/rounding.h"

#include <algorithm>

namespace korvel::ui::chrome {

namespace {
using core::ButtonState;
using core::ChromeButton;
constexpr int kClose = static_cast<int>(ChromeButton::Close);
constexpr int kMaximize = static_cast<int>(ChromeButton::Maximize);
constexpr int kMinimize = static_cast<int>(ChromeButton::Minimize);
constexpr int kTitleBar = static_cast<int>(ChromeButton::TitleBar);
constexpr int kAppIcon = static_cast<int>(ChromeButton::AppIcon);
// The pieces whose actions the player runs: play to sound.
constexpr bool playerButton(int index) {
    // Relies on the enum values from Play to Sound being consecutive.
    return index >= static_cast<int>(ChromeButton::Play) && index <= static_cast<int>(ChromeButton::Sound);
}
}  // namespace

ChromeMouse::ChromeMouse(MouseMetrics metrics) : m_(metrics) {}

// Before the first call the hit rectangles are empty, so no piece answers.
void ChromeMouse::setSize(int width, int height) { layout_ = LayOut(width, height); }

ButtonState ChromeMouse::state(int index) const {
    if (index < 0 || index >= core::kChromeButtonCount) return ButtonState::Normal;
    const auto i = static_cast<std::size_t>(index);
    // Disabled lies over the local state, so hovering or pressing cannot show through it.
    return disabled_[i] ? ButtonState::Disabled : local_[i];
}

bool ChromeMouse::setDisabled(int index, bool disabled) {
    if (index < 0 || index >= core::kChromeButtonCount) return false;
    const auto i = static_cast<std::size_t>(index);
    if (disabled_[i] == disabled) return false;
    disabled_[i] = disabled;
    // A button enabled again starts from the normal face, not from a hover or press left from
    // before.
    local_[i] = ButtonState::Normal;
    return DrawnByState(index);
}

// Disabled pieces are skipped. The state of the title bar or the icon is stored but not reported,
// as their picture does not depend on it.
template <typename Change>
void ChromeMouse::changeStates(Outcome& out, Change&& change) {
    for (int index = 0; index < core::kChromeButtonCount; ++index) {
        const auto i = static_cast<std::size_t>(index);
        if (disabled_[i]) continue;
        const ButtonState before = local_[i];
        local_[i] = change(index);
        if (local_[i] != before && DrawnByState(index)) out.changed.push_back(index);
    }
}

unsigned ChromeMouse::edgesAt(int x, int y) const {
    const double widthTwips = layout_.width * m_.twipsPerPixelX, heightTwips = layout_.height * m_.twipsPerPixelY;
    unsigned edges = NoEdge;
    // With 15 twips per pixel and a border of 64, a 400-pixel window is 6000 twips wide: x = 396
    // is 60 from the edge and grabs it, x = 395 is 75 away and does not.
    if (m_.borderTwips >= widthTwips - x * m_.twipsPerPixelX) edges |= RightEdge;
    if (m_.borderTwips >= heightTwips - y * m_.twipsPerPixelY) edges |= BottomEdge;
    return edges;
}

unsigned ChromeMouse::edgeDrag() const {
    if (resizingCorner_) return RightEdge | BottomEdge;
    if (resizingRight_) return RightEdge;
    if (resizingBottom_) return BottomEdge;
    return NoEdge;
}

void ChromeMouse::endEdgeDrag() { resizingRight_ = resizingBottom_ = resizingCorner_ = false; }

Outcome ChromeMouse::press(int x, int y) {
    Outcome out;
    const int index = hitTest(x, y);
    changeStates(out, [&](int i) { return i == index ? ButtonState::Pressed : ButtonState::Normal; });

    const unsigned edges = edgesAt(x, y);
    if (edges & RightEdge) resizingRight_ = true, resizingBottom_ = resizingCorner_ = false;
    if (edges & BottomEdge) resizingBottom_ = true, resizingRight_ = resizingCorner_ = false;
    // Comes last, because a corner press has passed through both lines above. Only one flag may
    // remain set, since edgeDrag and move test them in turn.
    if (edges == (RightEdge | BottomEdge)) resizingCorner_ = true, resizingRight_ = resizingBottom_ = false;
    lastX_ = common::RoundToInt32(x * m_.twipsPerPixelX);
    lastY_ = common::RoundToInt32(y * m_.twipsPerPixelY);

    if (edges != NoEdge) {
        // An edge wins over the piece under it: the title bar's right end resizes.
        out.steps.push_back({Step::BeginResize, -1, edges});
        return out;
    }
    if (usable(index) && playerButton(index)) out.steps.push_back({Step::PressButton, index});
    if (index == kTitleBar) out.steps.push_back({Step::BeginWindowDrag});
    return out;
}

Outcome ChromeMouse::move(int x, int y, bool buttonDown) {
    Outcome out;
    // With a button held, the faces stay as the press left them.
    if (!buttonDown) {
        const int index = hitTest(x, y);
        changeStates(out, [&](int i) { return i == index ? ButtonState::Hovered : ButtonState::Normal; });
    }
    const unsigned edges = edgesAt(x, y);
    out.pointer = edges == (RightEdge | BottomEdge) ? Pointer::SizeNWSE
                  : edges == RightEdge              ? Pointer::SizeWE
                  : edges == BottomEdge             ? Pointer::SizeNS
                                                    : Pointer::Arrow;

    const int xTwips = common::RoundToInt32(x * m_.twipsPerPixelX);
    const int yTwips = common::RoundToInt32(y * m_.twipsPerPixelY);
    const int w = common::RoundToInt32(layout_.width * m_.twipsPerPixelX);
    const int h = common::RoundToInt32(layout_.height * m_.twipsPerPixelY);
    const int minW = m_.minimumWidthTwips, minH = m_.minimumHeightTwips;
    const int dx = xTwips - lastX_, dy = yTwips - lastY_;
    if (resizingCorner_) {
        // A width of 6000 with the pointer going from 5940 to 6090 twips becomes 6150. A pointer
        // at or left of x = 0 goes straight to the minimum.
        const int width = std::max(x > 0 ? w + dx : minW, minW);
        const int height = std::max(y > 0 ? h + dy : minH, minH);
        if (width == minW && height == minH) resizingCorner_ = false;
        out.sizeTwips = {width, height};
    } else if (resizingRight_) {
        const int width = std::max(x > 0 ? w + dx : minW, minW);
        // Reaching the minimum ends this drag, so widening again takes a new press.
        if (width == minW) resizingRight_ = false;
        out.sizeTwips = {width, h};
    } else if (resizingBottom_) {
        // The bottom edge keeps following the pointer at its minimum, unless the window is
        // at its narrowest too.
        const int height = std::max(y > 0 ? h + dy : minH, minH);
        if (height == minH && w <= minW) resizingBottom_ = false;
        out.sizeTwips = {w, height};
    }
    lastX_ = xTwips;
    lastY_ = yTwips;
    return out;
}

Outcome ChromeMouse::release(int x, int y) {
    Outcome out;
    endEdgeDrag();
    const int index = hitTest(x, y);
    // Goes by the piece under the pointer now, not by the one pressed, so a release away from the
    // player's buttons queues no step.
    if (usable(index) && playerButton(index)) out.steps.push_back({Step::ReleaseButton, index});
    // A pressed face comes back up: hovered under the pointer, normal elsewhere.
    changeStates(out, [&](int i) { return i == index ? ButtonState::Hovered : ButtonState::Normal; });
    return out;
}

Outcome ChromeMouse::click(int x, int y) {
    Outcome out;
    const int index = hitTest(x, y);
    // Stops both a point with no piece (-1) and a disabled piece.
    if (!usable(index)) return out;
    if (index == kClose) out.steps.push_back({Step::Close});
    else if (index == kMaximize) out.steps.push_back({Step::ToggleMaximize});
    else if (index == kMinimize) out.steps.push_back({Step::Minimize});
    else if (playerButton(index)) out.steps.push_back({Step::ClickButton, index});
    return out;
}

Outcome ChromeMouse::doubleClick(int x, int y) {
    const int index = hitTest(x, y);
    Outcome out;
    if (index == kTitleBar) out.steps.push_back({Step::ToggleMaximize});
    else if (index == kAppIcon) out.steps.push_back({Step::Close});
    // Elsewhere the second click of a quick pair is a click like the first.
    else return press(x, y);
    return out;
}

Outcome ChromeMouse::leave() {
    Outcome out;
    changeStates(out, [](int) { return ButtonState::Normal; });
    return out;
}

Outcome ChromeMouse::captionPress() {
    Outcome out;
    out.steps.push_back({Step::BeginWindowDrag});
    return out;
}

// The point is in window pixels, not the label's own, because it is tested against the layout's
// rectangles.
Outcome ChromeMouse::captionDoubleClick(int x, int y) {
    Outcome out;
    if (hitTest(x, y) == kTitleBar) out.steps.push_back({Step::ToggleMaximize});
    return out;
}

Outcome ChromeMouse::toggleMaximize(bool windowMaximized) {
    Outcome out;
    // The argument decides, not the old flag, so a window maximized by other means is still
    // restored.
    maximized_ = !windowMaximized;
    // Minimize stays disabled while the window is maximized.
    if (setDisabled(kMinimize, maximized_)) out.changed.push_back(kMinimize);
    out.steps.push_back({maximized_ ? Step::Maximize : Step::Restore});
    return out;
}

}  // namespace korvel::ui::chrome

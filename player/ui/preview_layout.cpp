/*
 * Pure pixel arithmetic for the preview box, with no widget involved. The width and height that
 * LayOut yields are what Place needs to position the box.
 */
#include "player/ui/preview_layout.h"

#include <algorithm>

namespace korvel::ui::preview {

Layout LayOut(int pictureWidth, int pictureHeight, int textWidth) {
    if (pictureWidth <= 0 || pictureHeight <= 0) pictureWidth = kEmptyWidth, pictureHeight = kEmptyHeight;
    // A 30 pixel picture over a 40 pixel text gives inner 44 and a box 48 wide, with the picture's
    // left at 2 + 7 = 9.
    const int inner = std::max(pictureWidth, textWidth + 2 * kFrame);
    Layout layout;
    layout.width = inner + 2 * kFrame;
    layout.height = kFrame + pictureHeight + kTextHeight + kFrame;
    layout.picture = chrome::Rect::at(kFrame + (inner - pictureWidth) / 2, kFrame, pictureWidth, pictureHeight);
    layout.text = chrome::Rect::at(kFrame, kFrame + pictureHeight, inner, kTextHeight);
    return layout;
}

chrome::Rect Place(int pointerX, int barTop, int barBottom, int width, int height, const chrome::Rect& screen) {
    int left = pointerX - width / 2;
    // The right edge first, so a box wider than the screen keeps its left edge on it.
    left = std::max(std::min(left, screen.right - width), screen.left);
    int top = barTop - kGap - height;
    // A box 110 high over a bar at 100 on a screen starting at 0 gets top -14, so it flips below.
    if (top < screen.top) top = barBottom + kGap;
    return chrome::Rect::at(left, top, width, height);
}

}  // namespace korvel::ui::preview

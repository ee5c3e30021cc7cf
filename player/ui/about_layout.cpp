/*
 * Places the about box's pieces for a given size and tracks which mouse piece is hovered or
 * pressed. AboutPieces supplies the rectangles, setRects stores those that have a hit number, and
 * the mouse methods test points against the stored copies. setRects therefore has to run before
 * the first mouse event and again after a size change.
 */
#include "player/ui/about_layout.h"

namespace korvel::ui {

std::string_view AboutImageFile(AboutImage image) {
    switch (image) {
        case AboutImage::TitleBar: return "images/TitleBar.jpg";
        case AboutImage::Close: return "Close.png";
        case AboutImage::LeftBorder: return "images/BGCL.jpg";
        case AboutImage::RightBorder: return "images/BGCR.jpg";
        case AboutImage::BottomBand: return "images/BGCd.jpg";
        case AboutImage::Background: return "images/BGCC.jpg";
        case AboutImage::Logo: return "images/About.png";
        case AboutImage::ButtonFace: return "Button.png";
    }
    return {};
}

std::string_view StateFolder(int state) {
    switch (state) {
        case 1: return "images/Over/";
        case 2: return "images/Press/";
        case 3: return "images/Disabel/";
        default: return "images/Normal/";
    }
}

// At 416 × 213 the side borders run from 31 down to 199, where the bottom band starts. The
// background spans 12 to 403 and comes after the borders, so it covers 3 pixels of each.
std::vector<AboutPiece> AboutPieces(int w, int h) {
    return {
        {AboutImage::TitleBar, {0, 0, w, 31}, kAboutTitle},
        {AboutImage::Close, {w - 30, 1, 23, 24}, kAboutClose},
        {AboutImage::LeftBorder, {0, 31, 15, h - 45}, std::nullopt},
        {AboutImage::RightBorder, {w - 16, 31, 16, h - 45}, std::nullopt},
        {AboutImage::BottomBand, {0, h - 14, w, 14}, std::nullopt},
        {AboutImage::Background, {12, 31, w - 25, h - 45}, std::nullopt},
        {AboutImage::Logo, {20, 51, 80, 80}, std::nullopt},
        {AboutImage::ButtonFace, {w - 75, h - 45, 60, 30}, kAboutOk},
    };
}

Rect AboutOkLabel(int w, int h) { return {w - 52, h - 38, 60, 30}; }

namespace {
bool contains(const Rect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}
}  // namespace

void AboutButtons::setRects(const std::vector<AboutPiece>& pieces) {
    for (const AboutPiece& piece : pieces)
        if (piece.hit) rects_.at(static_cast<std::size_t>(*piece.hit)) = piece.rect;
}

// The close button lies inside the title bar's rectangle; it wins because its number, 0, is tested
// before the title's 1.
int AboutButtons::hitTest(int x, int y) const {
    for (int i = 0; i < kAboutHits; ++i)
        if (contains(rects_[static_cast<std::size_t>(i)], x, y)) return i;
    return -1;
}

bool AboutButtons::press(int x, int y) {
    const int hit = hitTest(x, y);
    if (hit < 0) return false;
    states_[static_cast<std::size_t>(hit)] = 2;
    return hit == kAboutTitle;
}

void AboutButtons::hover(int x, int y) {
    // Clearing all states first also ends a pressed look left by press.
    states_.fill(0);
    if (const int hit = hitTest(x, y); hit >= 0) states_[static_cast<std::size_t>(hit)] = 1;
}

// Looks only at the point; whether the press began on the same piece is for the caller to check.
bool AboutButtons::click(int x, int y) const {
    const int hit = hitTest(x, y);
    return hit == kAboutClose || hit == kAboutOk;
}

}  // namespace korvel::ui

/*
 * Computes the geometry of the main window from one table. A row of kPieces gives a position and
 * size relative to the window's width, its height or two derived anchors, and LayOut resolves
 * these into pixel rectangles for drawing and for the mouse. HitTestButtons then searches the
 * mouse rectangles, while PieceSlot and SkinFile lead from a piece and its state to a picture
 * file. The table's last column ties these together: it is the index into both hits and drawn.
 */
#include "player/ui/chrome_layout.h"

#include "player/common/rounding.h"

#include <algorithm>
#include <cmath>

namespace korvel::ui::chrome {

namespace {

using core::ButtonState;

// Shorthands for the table: W(-30) as an x is 30 pixels in from the right edge, and as a width it
// is the window's width less 30.
constexpr Coord k(int value) { return {Coord::Zero, value}; }
constexpr Coord W(int offset = 0) { return {Coord::W, offset}; }
constexpr Coord H(int offset = 0) { return {Coord::H, offset}; }
constexpr Coord mid(int offset = 0) { return {Coord::Mid, offset}; }
constexpr Coord base(int offset = 0) { return {Coord::Base, offset}; }

// clang-format off
constexpr std::array<PieceRow, kPieceCount> kPieces{{
    {"menu strip",          slot::MenuStrip,        false, k(15),   k(31),    W(-15),  k(26),   -1},
    {"title bar",           slot::TitleBar,         false, k(0),    k(0),     W(),     k(31),    7},
    {"application icon",    slot::AppIcon,          false, k(3),    k(3),     k(24),   k(24),   23},
    {"client background",   slot::ClientBackground, false, k(15),   k(56),    W(-30),  H(-203), -1},
    {"left border",         slot::LeftBorder,       false, k(0),    k(31),    k(15),   H(-166), -1},
    {"right border",        slot::RightBorder,      false, W(-16),  k(31),    k(16),   H(-166), -1},
    {"bottom panel middle", slot::PanelMiddle,      false, k(58),   base(),   W(-110), k(147),  -1},
    {"bottom panel left",   slot::PanelLeft,        false, k(0),    base(),   k(58),   k(147),  -1},
    {"bottom panel right",  slot::PanelRight,       false, W(-58),  base(),   k(58),   k(147),  -1},
    {"close",               slot::Close,            true,  W(-30),  k(1),     k(23),   k(24),    0},
    {"maximize",            slot::Maximize,         true,  W(-53),  k(1),     k(23),   k(24),    1},
    {"minimize",            slot::Minimize,         true,  W(-76),  k(1),     k(22),   k(24),    2},
    {"play",                slot::Play,             true,  mid(),   base(60), k(69),   k(83),    8},
    {"pause",               slot::Pause,            true,  mid(69), base(90), k(35),   k(44),    9},
    {"stop",                slot::Stop,             true,  mid(-36),base(90), k(36),   k(47),   10},
    {"previous",            slot::Previous,         true,  k(42),   base(63), k(29),   k(37),   11},
    {"rewind",              slot::Rewind,           true,  k(71),   base(65), k(30),   k(37),   12},
    {"next",                slot::Next,             true,  W(-66),  base(63), k(28),   k(34),   13},
    {"fast forward",        slot::FastForward,      true,  W(-95),  base(64), k(29),   k(37),   14},
    {"media information",   slot::SnapShoot,        true,  k(6),    base(32), k(29),   k(39),   15},
    {"full screen",         slot::FullScreen,       true,  W(-38),  base(32), k(30),   k(39),   16},
    {"playlist",            slot::PlayList,         true,  k(8),    H(-33),   k(25),   k(31),   17},
    {"dvd",                 slot::Dvd,              true,  k(45),   H(-34),   k(25),   k(32),   18},
    {"open",                slot::Open,             true,  k(85),   H(-33),   k(26),   k(30),   19},
    {"sound",               slot::SoundOn,          true,  W(-104), H(-32),   k(23),   k(31),   20},
}};
// clang-format on

constexpr int kTitleBar = static_cast<int>(core::ChromeButton::TitleBar);
// From this hit index on, the lower part does not answer the mouse: that takes in play (8) to
// sound (20) and the application icon (23), but not the window buttons or the title bar.
constexpr int kFirstCutIndex = 8;

std::array<std::string, slot::Count> makeFiles() {
    std::array<std::string, slot::Count> files;
    // Written after the faces: AboutBand is 199, which is also PushButton (196) plus state 3, so
    // the other order would leave a button face there.
    const std::pair<int, const char*> fixed[] = {
        {slot::LeftBorder, "images/BGCL.jpg"},       {slot::ClientBackground, "images/BGCC.jpg"},
        {slot::RightBorder, "images/BGCR.jpg"},      {slot::PanelMiddle, "images/BGDC.jpg"},
        {slot::PanelLeft, "images/BGDL.jpg"},        {slot::PanelRight, "images/BGDR.jpg"},
        {slot::BottomCorner, "images/BGBCorner.jpg"}, {slot::BottomLeftCorner, "images/BGBLCorner.jpg"},
        {slot::BottomRightCorner, "images/BGBRCorner.jpg"}, {slot::HLine, "images/HLine.png"},
        {slot::VLine, "images/VLine.png"},           {slot::TitleBar, "images/TitleBar.jpg"},
        {slot::MenuStrip, "images/menu.jpg"},        {slot::AboutBand, "images/BGCd.jpg"},
        {slot::AboutLogo, "images/About.png"},       {slot::TabButton, "images/TabButton.png"},
        {slot::AppIcon, "images/About.png"},         {slot::Slider, "images/Slider.png"},
        {slot::SliderKnob, "images/SliderButton.png"}, {slot::ProgressBack, "images/ProgressBarBack.jpg"},
        {slot::ProgressFill, "images/Progress.png"},
    };
    const std::pair<int, const char*> faces[] = {
        {slot::Play, "Play.png"},         {slot::Pause, "Pause.png"},       {slot::Stop, "Stop.png"},
        {slot::FastForward, "ff.png"},    {slot::Rewind, "Rewind.png"},     {slot::Next, "Next.png"},
        {slot::Previous, "Previous.png"}, {slot::FullScreen, "FullScreen.png"}, {slot::SnapShoot, "SnapShoot.png"},
        {slot::PlayList, "PlayList.png"}, {slot::Dvd, "dvd.png"},           {slot::Open, "Open.png"},
        {slot::SoundOn, "SoundOn.png"},   {slot::SoundOff, "SoundOFF.png"}, {slot::Minimize, "Minimize.png"},
        {slot::Maximize, "Maxmize.png"},  {slot::Close, "Close.png"},       {slot::PushButton, "Button.png"},
    };
    // The folder of each state, in the order of core::ButtonState.
    const char* folders[] = {"images/Normal/", "images/Over/", "images/Press/", "images/Disabel/"};
    // Play starts at 26, so files[26] is images/Normal/Play.png and files[28] is
    // images/Press/Play.png.
    for (const auto& [at, file] : faces)
        for (int state = 0; state < 4; ++state) files[at + state] = std::string(folders[state]) + file;
    // The about dialog's bottom band takes the slot of a disabled push button, which no window
    // draws.
    for (const auto& [at, file] : fixed) files[at] = file;
    return files;
}

}  // namespace

const std::string& SkinFile(int slot) {
    // Built once, on the first call. Both statics live on, so the returned reference stays valid,
    // also for an index out of range.
    static const std::array<std::string, slot::Count> files = makeFiles();
    static const std::string none;
    return slot >= 0 && slot < slot::Count ? files[slot] : none;
}

std::span<const PieceRow, kPieceCount> PaintTable() { return kPieces; }

Rect CutLowerPart(const Rect& r) {
    return {r.left, r.top, r.right, common::RoundToInt32(r.bottom - (r.bottom - r.top) / 3.5)};
}

Layout LayOut(int width, int height) {
    Layout l;
    l.width = width;
    l.height = height;
    // Centres the 69-pixel play button: a width of 801 gives 366.
    l.mid = common::RoundToInt32((width - 69) / 2.0);
    l.base = common::RoundToInt32(height - 147.0);
    const auto at = [&](Coord c) {
        switch (c.ref) {
        case Coord::W: return width + c.offset;
        case Coord::H: return height + c.offset;
        case Coord::Mid: return l.mid + c.offset;
        case Coord::Base: return l.base + c.offset;
        case Coord::Zero: break;
        }
        return c.offset;
    };
    // Pieces keep the table's order, because later ones are drawn over earlier ones: the right
    // panel covers the last 6 pixels of the middle one.
    for (std::size_t i = 0; i < kPieces.size(); ++i) {
        const PieceRow& row = kPieces[i];
        l.pieces[i] = {&row, Rect::at(at(row.x), at(row.y), at(row.width), at(row.height))};
        // The full rectangle stays in drawn, since the cut below touches only hits.
        if (row.hit >= 0) l.hits[row.hit] = l.drawn[row.hit] = l.pieces[i].rect;
    }
    for (std::size_t index = kFirstCutIndex; index < l.hits.size(); ++index) l.hits[index] = CutLowerPart(l.hits[index]);
    // The same rectangle as the client background row of the table, so the two have to change
    // together.
    l.client = Rect::at(15, 56, width - 30, height - 203);
    l.caption = Rect::at(30, 8, width - 110, 18);
    l.progress = Rect::at(56, l.base + 38, width - 112, kProgressHeight);
    l.slider = Rect::at(width - 80, l.base + 120, kSliderWidth, kSliderHeight);
    return l;
}

// Pieces that are not buttons ignore both state and muted. The sound button, muted and hovered,
// counts from 156 instead of 146 and gives 157.
int PieceSlot(const PieceRow& row, core::ButtonState state, bool muted) {
    if (!row.button) return row.slot;
    const int faces = row.slot == slot::SoundOn && muted ? slot::SoundOff : row.slot;
    return FaceSlot(faces, state);
}

// By index the title bar (7) comes before the application icon (23), so a plain ascending search
// would let it hide the icon. It is therefore skipped in the loop and tried last.
int HitTestButtons(const HitRects& hits, int x, int y) {
    for (int index = 0; index < static_cast<int>(hits.size()); ++index)
        if (index != kTitleBar && hits[index].contains(x, y)) return index;
    return hits[kTitleBar].contains(x, y) ? kTitleBar : -1;
}

// NaN and infinity count as nothing played, and other values are held between 0 and 1. Half of a
// 689-pixel bar is 344.5, which lround takes to 345.
Rect ProgressFill(const Rect& background, double fraction) {
    const double part = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return Rect::at(0, 2, static_cast<int>(std::lround(part * background.width())), 9);
}

}  // namespace korvel::ui::chrome

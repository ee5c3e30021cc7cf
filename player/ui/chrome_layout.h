#pragma once
// The main window's drawn chrome as data: which picture each skin slot holds, where each of the
// 25 pieces goes in a window W × H and in which order, which pieces answer the mouse and where,
// and where the progress bar, the volume slider, the caption and the client area sit. Plain C++,
// tested without a display; the widget only draws what this computes.

#include "player/core/chrome_buttons.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace korvel::ui::chrome {

// A rectangle in window pixels; right and bottom are exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    static constexpr Rect at(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Skin slots: the shared table of 204 pictures, then the main window's own design pictures.
namespace slot {
inline constexpr int LeftBorder = 0, ClientBackground = 1, RightBorder = 2, PanelMiddle = 3, PanelLeft = 4,
                     PanelRight = 5, BottomCorner = 6, BottomLeftCorner = 7, BottomRightCorner = 8, HLine = 13,
                     VLine = 14, TitleBar = 15, MenuStrip = 17, AboutBand = 199, AboutLogo = 200, TabButton = 201,
                     AppIcon = 202;
// Button faces: four consecutive slots from the base, one per core::ButtonState.
inline constexpr int Play = 26, Pause = 36, Stop = 46, FastForward = 56, Rewind = 66, Next = 76, Previous = 86,
                     FullScreen = 96, SnapShoot = 106, PlayList = 116, Dvd = 126, Open = 136, SoundOn = 146,
                     SoundOff = 156, Minimize = 166, Maximize = 176, Close = 186, PushButton = 196;
inline constexpr int SkinCount = 204;
inline constexpr int Slider = 204, SliderKnob = 205, ProgressBack = 206, ProgressFill = 207;
inline constexpr int Count = 208;
}  // namespace slot

// The picture file of a slot, relative to the program folder ("images/Normal/Play.png"); empty
// for a slot that holds none.
const std::string& SkinFile(int slot);
// The slot of a button face in a state.
constexpr int FaceSlot(int base, core::ButtonState state) { return base + static_cast<int>(state); }

// A length of the paint table: a constant plus nothing, W, H, mid or base.
struct Coord {
    enum Ref : unsigned char { Zero, W, H, Mid, Base } ref = Zero;
    int offset = 0;
};

// One row of the paint table. A button's slot is its face base; the sound button swaps to the
// muted faces while muted.
struct PieceRow {
    std::string_view name;
    int slot;
    bool button;
    Coord x, y, width, height;
    int hit;  // -1: the piece does not answer the mouse
};
inline constexpr int kPieceCount = 25;
// The 25 pieces in drawing order.
std::span<const PieceRow, kPieceCount> PaintTable();

struct Piece {
    const PieceRow* row;
    Rect rect;  // where it is drawn
};

using HitRects = std::array<Rect, core::kChromeButtonCount>;

// Everything the chrome of a W × H window puts somewhere.
struct Layout {
    int width = 0, height = 0;
    int mid = 0;   // left of the play button
    int base = 0;  // top of the bottom panel
    std::array<Piece, kPieceCount> pieces{};
    // Where each hit index answers the mouse: the drawn rectangle, with the lower part of the
    // pieces from index 8 on cut off. Indexes no piece has stay empty.
    HitRects hits{};
    // Where each hit index's piece is drawn (what to repaint when its face changes).
    HitRects drawn{};
    Rect client;        // the video and playlist
    Rect caption;       // the title label
    Rect progress;      // the progress bar's background; its fill is progressFill() inside it
    Rect slider;        // the volume slider's background
};
Layout LayOut(int width, int height);

// The slot a piece is drawn from in its state (sound: the muted faces when muted).
int PieceSlot(const PieceRow& row, core::ButtonState state, bool muted);

// Only the upper part of a piece answers the mouse: about 71 % of its height.
Rect CutLowerPart(const Rect& rect);

// The piece under (x, y): the first hit index whose rectangle holds the point, -1 for none. The
// title bar lies under the pieces drawn on it (its buttons and the application icon), so it
// answers only where none of them does.
int HitTestButtons(const HitRects& hits, int x, int y);

// Hit indexes whose face is drawn by state (the title bar and the icon have one picture).
constexpr bool DrawnByState(int index) { return (index >= 0 && index <= 2) || (index >= 8 && index <= 20); }

// The progress bar's played part inside its background (in the bar's own pixels): 2 pixels below
// its top, 9 high, as wide as the played fraction.
Rect ProgressFill(const Rect& background, double fraction);
inline constexpr int kProgressHeight = 14;
inline constexpr int kSliderWidth = 61, kSliderHeight = 12, kKnobWidth = 10, kKnobHeight = 17;

}  // namespace korvel::ui::chrome

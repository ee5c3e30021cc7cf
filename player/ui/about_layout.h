#pragma once
// The about box's drawn pieces and the rules of its three mouse pieces (close, title bar, OK
// face): plain numbers and states, drawn and fed by the dialog widget.

#include "player/ui/dock_layout.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::ui {

inline constexpr int kAboutWidth = 416;
inline constexpr int kAboutHeight = 213;

// The skin's files, relative to the program folder; a button's face is in one folder per state.
enum class AboutImage { TitleBar, Close, LeftBorder, RightBorder, BottomBand, Background, Logo, ButtonFace };
std::string_view AboutImageFile(AboutImage image);
// The state folders: normal, hovered, pressed, disabled.
std::string_view StateFolder(int state);

// The hit pieces.
enum AboutHit : int { kAboutClose = 0, kAboutTitle = 1, kAboutOk = 2 };
inline constexpr int kAboutHits = 3;

struct AboutPiece {
    AboutImage image;
    Rect rect;
    std::optional<int> hit;  // the piece the mouse tests this rectangle for
};

// The pieces in drawing order for a dialog of w × h.
std::vector<AboutPiece> AboutPieces(int w, int h);
// Where the "OK" label sits over the button face.
Rect AboutOkLabel(int w, int h);

// The mouse on the dialog. States: 0 normal, 1 hovered, 2 pressed (no piece is ever disabled).
class AboutButtons {
public:
    // The piece under a point, -1 for none; rectangles from the last drawing.
    int hitTest(int x, int y) const;
    void setRects(const std::vector<AboutPiece>& pieces);

    // A press: the piece becomes pressed; true when it is the title bar (the dialog is dragged).
    bool press(int x, int y);
    // A move with no button down: only the piece under the pointer is hovered.
    void hover(int x, int y);
    // A click: true when it closes the dialog (close button or OK face).
    bool click(int x, int y) const;
    // The pointer left the dialog.
    void leave() { states_.fill(0); }

    int state(int hit) const { return states_.at(static_cast<std::size_t>(hit)); }

private:
    std::array<Rect, kAboutHits> rects_{};
    std::array<int, kAboutHits> states_{};
};

}  // namespace korvel::ui

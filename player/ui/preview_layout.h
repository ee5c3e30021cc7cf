#pragma once
// Where the progress bar's preview goes and how it is laid out: the picture over the time, in a
// framed box centred over the pointer just above the bar, kept on the screen.

#include "player/ui/chrome_layout.h"

namespace korvel::ui::preview {

inline constexpr int kFrame = 2;     // the frame around the box
inline constexpr int kTextHeight = 16;
inline constexpr int kGap = 4;       // between the box and the bar
// The picture's place while no frame has come (the box keeps this size then).
inline constexpr int kEmptyWidth = 160, kEmptyHeight = 90;

struct Layout {
    int width = 0, height = 0;  // the whole box
    chrome::Rect picture;       // inside the box
    chrome::Rect text;
};

// The box for a picture of pictureWidth × pictureHeight (0 × 0: none yet). The box is never
// narrower than the time needs (textWidth).
Layout LayOut(int pictureWidth, int pictureHeight, int textWidth);

// The box's place on the screen: centred over pointerX, its bottom kGap above barTop; below
// barBottom instead when there is no room above; inside screen wherever the screen allows.
chrome::Rect Place(int pointerX, int barTop, int barBottom, int width, int height, const chrome::Rect& screen);

}  // namespace korvel::ui::preview

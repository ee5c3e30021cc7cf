#pragma once
// The mouse on the main window's drawn surface: the buttons' hovered and pressed faces, what a
// press, release, click or double-click on a piece starts, moving the window by its title bar,
// resizing it by its right and bottom edges, and the maximize toggle. Plain C++: each event
// returns what the window has to do, so the rules are tested without a display.

#include "player/core/chrome_buttons.h"
#include "player/ui/chrome_layout.h"

#include <array>
#include <optional>
#include <vector>

namespace korvel::ui::chrome {

enum class Pointer { Arrow, SizeWE, SizeNS, SizeNWSE };

enum Edges : unsigned { NoEdge = 0, RightEdge = 1, BottomEdge = 2 };

struct Step {
    enum Kind {
        PressButton,     // the player's press action of the button at index
        ReleaseButton,   // its release action
        ClickButton,     // its click action
        Close,           // close the main window
        Minimize,
        ToggleMaximize,  // ask toggleMaximize() with the window's state
        Maximize,        // the toggle's outcome: maximize the window (its place is remembered first)
        Restore,         // the toggle's outcome: back to its normal size
        BeginWindowDrag, // hand the window to the window system's move
        BeginResize,     // an edge drag starts at `edges`: the window system's, if it offers one
    } kind;
    int index = -1;
    unsigned edges = NoEdge;
    friend bool operator==(const Step&, const Step&) = default;
};

struct Outcome {
    std::vector<int> changed;  // hit indexes whose face changed: repaint their pieces
    std::vector<Step> steps;   // to run in this order
    // An edge drag of our own: the window's new width and height in twips.
    std::optional<std::pair<int, int>> sizeTwips;
    Pointer pointer = Pointer::Arrow;
};

struct MouseMetrics {
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    int borderTwips = 64;       // the grab zone along the right and bottom edges
    int minimumWidthTwips = 5550;   // 370 pixels
    int minimumHeightTwips = 5550;
};

class ChromeMouse {
public:
    explicit ChromeMouse(MouseMetrics metrics = {});

    void setMetrics(const MouseMetrics& metrics) { m_ = metrics; }
    // The window's size changed: the pieces and their rectangles follow.
    void setSize(int width, int height);
    const Layout& layout() const { return layout_; }

    // The state a button is drawn in.
    core::ButtonState state(int index) const;
    // Disabled from outside (the player's media buttons). Returns whether the face changed.
    bool setDisabled(int index, bool disabled);
    bool maximized() const { return maximized_; }

    // Mouse events on the surface, (x, y) in window pixels.
    Outcome press(int x, int y);
    Outcome move(int x, int y, bool buttonDown);
    Outcome release(int x, int y);
    Outcome click(int x, int y);
    Outcome doubleClick(int x, int y);
    // The pointer left the window: no face stays hovered.
    Outcome leave();
    // The title label: a press moves the window, a double-click on the title bar toggles.
    Outcome captionPress();
    Outcome captionDoubleClick(int x, int y);

    // The maximize toggle, given whether the window is maximized now.
    Outcome toggleMaximize(bool windowMaximized);
    // The window system took an edge drag over: ours ends.
    void endEdgeDrag();
    unsigned edgeDrag() const;  // the edges being dragged; corner = both

private:
    int hitTest(int x, int y) const { return HitTestButtons(layout_.hits, x, y); }
    bool usable(int index) const { return index >= 0 && !disabled_[static_cast<std::size_t>(index)]; }
    // Runs change over the local states and reports the faces that changed.
    template <typename Change>
    void changeStates(Outcome& out, Change&& change);
    unsigned edgesAt(int x, int y) const;

    MouseMetrics m_;
    Layout layout_;
    std::array<core::ButtonState, core::kChromeButtonCount> local_{};
    std::array<bool, core::kChromeButtonCount> disabled_{};
    bool resizingRight_ = false, resizingBottom_ = false, resizingCorner_ = false;
    int lastX_ = 0, lastY_ = 0;  // twips
    bool maximized_ = false;
};

}  // namespace korvel::ui::chrome

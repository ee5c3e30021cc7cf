#pragma once
// The options dialog as data: the pieces it draws from the skin for a page and a client size
// W × H, the rectangles the mouse answers in, where each page puts its controls and where the
// tab and button texts sit, and the button faces' states under the mouse. Plain C++, tested
// without a display; the dialog widget only carries it out.

#include "player/core/chrome_buttons.h"
#include "player/ui/chrome_layout.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::options {

using core::ButtonState;
using ui::chrome::Rect;

// The size the dialog is designed for: every placement below fits in it.
inline constexpr int kDesignWidth = 524;
inline constexpr int kDesignHeight = 445;

// The pages, as the tabs number them.
inline constexpr int kPlayerPage = 1, kAssociationsPage = 2, kSnapShotPage = 3;
inline constexpr int kPageCount = 3;

// Hit indexes: where the drawing stores each rectangle the mouse is tested against.
enum Hit : int {
    kHitClose = 0,
    kHitFirstTab = 1,
    kHitSecondTab = 2,
    kHitUnused = 3,  // no piece ever stores a rectangle here
    kHitApply = 4,
    kHitOk = 5,
    kHitCancel = 6,
    kHitSelectAll = 7,
    kHitDeselectAll = 8,
    kHitAudioFiles = 9,
    kHitVideoFiles = 10,
    kHitTitleBar = 11,
};
inline constexpr int kHitCount = 12;

// Hit indexes whose face is drawn by state: the close button and the push buttons.
constexpr bool DrawnByState(int hit) { return hit == kHitClose || (hit >= kHitApply && hit <= kHitVideoFiles); }

// One drawn piece. A face's slot is its base; it is drawn from base + its button's state.
struct Piece {
    int slot;
    Rect rect;
    int hit = -1;  // -1: nothing is stored for the mouse
    friend bool operator==(const Piece&, const Piece&) = default;
};

struct Layout {
    int page = kPlayerPage;
    int width = 0, height = 0;
    std::vector<Piece> pieces;  // in drawing order
    // By hit index; the indexes no piece of this page stores stay empty (the list buttons off
    // page 2, index 3 always). Indexes from kHitCount on are never used.
    ui::chrome::HitRects hits{};
};
Layout LayOut(int page, int width, int height);

// The slot a piece is drawn from while its button is in `state`.
int PieceSlot(const Piece& piece, ButtonState state);

// The first hit index whose rectangle holds (x, y), -1 for none. The close button lies on the
// title bar and comes first.
int HitTest(const Layout& layout, int x, int y);

// The controls a page shows, hides and places.
enum class Control {
    SSFrame1, SSFrame2, SSFrPlayList, lblOther,
    SSCAlwaysOnTop, SSCShowIn, SSCRememberLastPos, SSCRememberLastSize, SSCKeepHistory, SSCDisableScreenSaver,
    lblFileExtensions, LstViewIcons, lblSelectAll, lblDeselectAll, lblAudioFiles, lblVideoFiles,
};
inline constexpr int kControlCount = 16;
std::string_view ControlName(Control control);

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size a page control is given (the list's is fixed; the others are chosen to fit the
// design size without overlapping).
Size ControlSize(Control control);

// One step of showing or hiding a page: a visibility and/or a place for one control.
struct Placement {
    Control control;
    std::optional<bool> visible;
    std::optional<Point> position;
    friend bool operator==(const Placement&, const Placement&) = default;
};
// Showing (shown) or hiding a page, steps in order. Either way page 1 sends the list out of
// sight; page 2 puts it in its place only when shown. Page 3 has no controls.
std::vector<Placement> ShowPage(int page, bool shown);
// Choosing a page: each page in turn, 1 to 3, shown when it is the one chosen and hidden
// otherwise, so the list ends where the chosen page wants it.
std::vector<Placement> ChoosePage(int page);

// Where the page controls stand once the steps so far have run: the end state of ChoosePage.
struct ControlState {
    bool visible = false;
    Point position;
};
std::array<ControlState, kControlCount> PlaceControls(const std::vector<Placement>& steps,
                                            std::array<ControlState, kControlCount> from = {});

// Texts drawn over the pieces, by control name, left and top.
struct TextPlace {
    std::string_view name;
    Point at;
};
// The tab texts: "Player", "Assocciations", "SnapShot". A click on one chooses its page.
std::array<TextPlace, 3> TabTexts();
int TabTextPage(std::string_view name);  // 0 for a name that is no tab text
// The push buttons' texts: Cancle, OK and Apply, following the bottom right corner.
std::array<TextPlace, 3> ButtonTexts(int width, int height);
// The empty label over the client area below the tabs.
Rect Label1Rect(int width, int height);
// The title's top; it is centred across the dialog.
inline constexpr int kCaptionTop = 8;

// What a click runs.
enum class Action { None, Close, ShowPlayerPage, ShowAssociationsPage, Apply, ApplyAndClose,
                    SelectAll, DeselectAll, AudioFiles, VideoFiles };
Action ActionOf(int hit);

struct Outcome {
    std::vector<int> changed;  // hit indexes whose face changed: repaint them
    bool beginDrag = false;    // hand the dialog to the window system's move
    Action action = Action::None;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The mouse on the dialog's drawn surface, with the faces' states (0 normal, 1 hovered,
// 2 pressed, 3 disabled; disabled faces are left alone by every rule).
class OptionsMouse {
public:
    OptionsMouse() : layout_(LayOut(kPlayerPage, kDesignWidth, kDesignHeight)) {}

    const Layout& layout() const { return layout_; }
    int page() const { return layout_.page; }
    // The page or the size changed: the pieces and their rectangles follow.
    void setPage(int page) { layout_ = LayOut(page, layout_.width, layout_.height); }
    void setSize(int width, int height) { layout_ = LayOut(layout_.page, width, height); }

    ButtonState state(int hit) const;
    // Returns whether the face changed.
    bool setDisabled(int hit, bool disabled);

    // A move with no button down hovers the face under the pointer (a pressed one stays pressed)
    // and lets every other face go; with a button down nothing changes.
    Outcome move(int x, int y, bool buttonDown);
    // A press: the face under the pointer is pressed, every other one normal; on the title bar
    // the window drag starts.
    Outcome press(int x, int y);
    // A release: the pressed face comes back up, hovered when the pointer is still on it.
    Outcome release(int x, int y);
    // A click: the action of the piece under the pointer (none for a disabled one).
    Outcome click(int x, int y) const;
    // The pointer left the dialog: no face stays hovered or pressed.
    Outcome leave();
    // A press on the title text: the window drag.
    static Outcome captionPress() { return {{}, true, Action::None}; }

private:
    template <typename Change>
    void changeStates(Outcome& out, Change&& change);

    Layout layout_;
    std::array<ButtonState, kHitCount> states_{};
};

}  // namespace korvel::options

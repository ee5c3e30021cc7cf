#pragma once
// Where the video, the playlist and the labels go inside the drawn chrome: the playlist docked
// in one side pane of the five-pane splitter, covering the client area (fill) or hidden, and the
// steps the window runs whenever its size changes. Plain numbers, so the rules are tested
// without a display; the widgets only carry them out (LayoutTarget).

#include <array>
#include <cstddef>
#include <optional>

namespace korvel::ui {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The panes of the splitter; the centre holds the video frame.
enum class Pane { Left, Top, Centre, Bottom, Right };
inline constexpr std::size_t kPaneCount = 5;

// The playlist positions as the settings store them; hidden is only ever asked for.
enum PlaylistPosition : int {
    kPlaylistLeft = 0,
    kPlaylistRight = 1,
    kPlaylistTop = 2,
    kPlaylistBottom = 3,
    kPlaylistFill = 4,
    kPlaylistHidden = 5,
};

// The window's area for video and playlist, between the borders, the menu strip and the
// bottom panel: (15, 56, W - 30, H - 203).
Rect ClientArea(int windowWidth, int windowHeight);

// One pane: its width (left, right) or height (top, bottom) in pixels, and its locks. A locked
// pane keeps its size when the splitter itself is resized; the user may still drag the bar
// between the playlist and the video.
struct PaneState {
    int size = 0;
    bool widthLocked = false;
    bool heightLocked = false;
    bool operator==(const PaneState&) const = default;
};

struct DockState {
    std::array<PaneState, kPaneCount> panes{};
    // The side pane that hosts the playlist; none while it covers the client area (fill) or
    // before it was first docked.
    std::optional<Pane> playlistPane;
    // The playlist covers the client area, above the video.
    bool fill = false;

    PaneState& operator[](Pane pane) { return panes[static_cast<std::size_t>(pane)]; }
    const PaneState& operator[](Pane pane) const { return panes[static_cast<std::size_t>(pane)]; }
};

// Applies a playlist position to a splitter of splitterWidth × splitterHeight: the playlist's
// pane gets a third of the splitter, the other side panes nothing. Hidden keeps the playlist
// where it is, with every side pane empty. A number that is no position changes nothing.
void ApplyPlaylistPosition(DockState& dock, int position, int splitterWidth, int splitterHeight);

// The labels the resize places.
enum class LayoutLabel { Rate, TimeElapsed, Volume };

// What the window carries out, one call per step.
class LayoutTarget {
public:
    virtual ~LayoutTarget() = default;
    // Sets the pane locks only.
    virtual void setPaneLocks(const DockState& dock) = 0;
    // Sets the pane sizes, then the playlist's place (a side pane, the client area or none) and
    // the locks, and brings the playlist to the front.
    virtual void applyDock(const DockState& dock, const Rect& clientArea) = 0;
    virtual void repaintChrome() = 0;
    virtual void placeLabel(LayoutLabel label, int left, int top) = 0;
    virtual int labelWidth(LayoutLabel label) const = 0;
    virtual void placeFilledPlaylist(const Rect& area) = 0;
    virtual void placeSplitter(const Rect& area) = 0;
    // The window's size as the one to save.
    virtual void rememberSize(int width, int height) = 0;
    // The title label's place; the title is shortened to its width.
    virtual void placeCaption(const Rect& area) = 0;
};

// The window as the resize sees it.
struct WindowState {
    int width = 0;
    int height = 0;
    bool minimized = false;
    bool maximized = false;
    // The video covers the whole window: the splitter fills it and the playlist steps aside.
    bool fullScreen = false;
    bool startupInProgress = false;
    bool playlistVisible = false;
    int configuredPosition = kPlaylistLeft;
};

// The title label: right of the application icon, as wide as the title bar leaves.
Rect CaptionArea(int windowWidth);
inline constexpr int kCaptionHeight = 16;

class DockLayout {
public:
    explicit DockLayout(LayoutTarget& target) : target_(target) {}

    // Docks the playlist in a splitter of the given size and has the window carry it out.
    void SetPlaylistPosition(int position, int splitterWidth, int splitterHeight);
    // The playlist's place for a window of this size and state: the configured position while
    // the playlist is visible, hidden otherwise.
    void dockFor(const WindowState& window);
    // The window's resize, step by step; each step runs even when an earlier one failed.
    void WindowResize(const WindowState& window);

    const DockState& dock() const { return dock_; }

private:
    LayoutTarget& target_;
    DockState dock_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
};

// The splitter's area: the client area, or all of the window in full screen.
Rect SplitterArea(const WindowState& window);

}  // namespace korvel::ui

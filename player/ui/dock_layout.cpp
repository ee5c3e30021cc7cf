/*
 * Computes where the video, playlist and labels go and drives a LayoutTarget to put them there. A
 * resize runs a fixed series of steps; one of them, dockFor, picks the playlist position, has
 * ApplyPlaylistPosition update the dock state and passes that to applyDock. The state carries over
 * between calls, so a hidden playlist keeps its pane. The window size is stored before docking
 * because the client area is worked out from it.
 */
#include "player/ui/dock_layout.h"

#include "player/core/tolerant.h"

namespace korvel::ui {

// An 800 by 600 window gives (15, 56, 770, 397): 15 pixels stay free at each side and 147 below.
Rect ClientArea(int windowWidth, int windowHeight) { return {15, 56, windowWidth - 30, windowHeight - 203}; }

Rect CaptionArea(int windowWidth) { return {30, 8, windowWidth - 110, kCaptionHeight}; }

Rect SplitterArea(const WindowState& window) {
    if (window.fullScreen) return {0, 0, window.width, window.height};
    return ClientArea(window.width, window.height);
}

namespace {

void lockSidePanes(DockState& dock, bool on) {
    dock[Pane::Left].widthLocked = on;
    dock[Pane::Right].widthLocked = on;
    dock[Pane::Top].heightLocked = on;
    dock[Pane::Bottom].heightLocked = on;
}

// The resize's own locks: left and right widths, top and centre heights.
void lockForResize(DockState& dock, bool on) {
    dock[Pane::Left].widthLocked = on;
    dock[Pane::Right].widthLocked = on;
    dock[Pane::Top].heightLocked = on;
    dock[Pane::Centre].heightLocked = on;
}

}  // namespace

void ApplyPlaylistPosition(DockState& dock, int position, int splitterWidth, int splitterHeight) {
    if (position < kPlaylistLeft || position > kPlaylistHidden) return;
    dock.fill = false;
    lockSidePanes(dock, false);
    dock[Pane::Centre].heightLocked = false;
    dock[Pane::Centre].widthLocked = false;

    for (Pane side : {Pane::Left, Pane::Top, Pane::Bottom, Pane::Right}) dock[side].size = 0;
    // All side panes are locked first, then dockIn frees the one that hosts the playlist. With
    // position right and a splitter 770 wide, the right pane gets 770 / 3 = 256 and an unlocked
    // width.
    lockSidePanes(dock, true);
    const auto dockIn = [&](Pane pane, int size) {
        dock[pane].size = size;
        dock.playlistPane = pane;
        if (pane == Pane::Left || pane == Pane::Right) dock[pane].widthLocked = false;
        else dock[pane].heightLocked = false;
    };
    switch (position) {
        case kPlaylistLeft: dockIn(Pane::Left, splitterWidth / 3); break;
        case kPlaylistRight: dockIn(Pane::Right, splitterWidth / 3); break;
        case kPlaylistTop: dockIn(Pane::Top, splitterHeight / 3); break;
        case kPlaylistBottom: dockIn(Pane::Bottom, splitterHeight / 3); break;
        case kPlaylistFill:
            dock.playlistPane.reset();
            dock.fill = true;
            break;
        default: break;  // hidden: the playlist stays where it is
    }
}

void DockLayout::SetPlaylistPosition(int position, int splitterWidth, int splitterHeight) {
    ApplyPlaylistPosition(dock_, position, splitterWidth, splitterHeight);
    target_.applyDock(dock_, ClientArea(windowWidth_, windowHeight_));
}

void DockLayout::dockFor(const WindowState& window) {
    windowWidth_ = window.width;
    windowHeight_ = window.height;
    const Rect splitter = SplitterArea(window);
    const bool visible = window.playlistVisible && !window.fullScreen;
    // Full screen counts as hidden, whatever position is configured.
    SetPlaylistPosition(visible ? window.configuredPosition : kPlaylistHidden, splitter.width, splitter.height);
}

void DockLayout::WindowResize(const WindowState& window) {
    using core::tolerant;
    if (window.minimized) return;
    windowWidth_ = window.width;
    windowHeight_ = window.height;
    const int w = window.width;
    const int h = window.height;
    const Rect client = ClientArea(w, h);

    tolerant("unlocking the panes", [&] {
        // The locks set at the end of the last resize are lifted before the splitter changes size,
        // so they do not steer how the new space is shared.
        lockForResize(dock_, false);
        target_.setPaneLocks(dock_);
    });
    tolerant("repainting the chrome", [&] { target_.repaintChrome(); });
    tolerant("placing the rate label", [&] { target_.placeLabel(LayoutLabel::Rate, 60, h - 132); });
    tolerant("placing the time label", [&] {
        // For an 800 pixel window and a 120 pixel label this gives (800 - 120) / 2 = 340.
        target_.placeLabel(LayoutLabel::TimeElapsed, (w - target_.labelWidth(LayoutLabel::TimeElapsed)) / 2, h - 132);
    });
    tolerant("placing the volume label", [&] { target_.placeLabel(LayoutLabel::Volume, w - 17, h - 28); });
    // The audio logo fills the video frame, so it follows the splitter.
    if (dock_.fill) tolerant("placing the filling playlist", [&] { target_.placeFilledPlaylist(client); });
    // The splitter takes its new size before docking, because applying pane sizes divides the size
    // it has at that moment.
    tolerant("placing the splitter", [&] { target_.placeSplitter(SplitterArea(window)); });
    // The playlist's third is worked out afresh here, so a bar the user dragged returns to it on a
    // resize.
    tolerant("docking the playlist", [&] { dockFor(window); });
    // Maximized, in full screen or while starting the window is not the size the user gave it.
    if (!window.maximized && !window.fullScreen && !window.startupInProgress)
        tolerant("remembering the window size", [&] { target_.rememberSize(w, h); });
    tolerant("placing the title", [&] { target_.placeCaption(CaptionArea(w)); });
    if (!window.startupInProgress) {
        tolerant("locking the panes", [&] {
            lockForResize(dock_, true);
            target_.setPaneLocks(dock_);
        });
    }
}

}  // namespace korvel::ui

#pragma once
// What the player asks of the window manager on X11 itself, where Qt's way would not do.

class QWidget;

namespace korvel::ui {

// Whether a window manager is there to maximize the player's window. Asking for "maximized"
// is only a request to it: with none (a bare X server) the window would stay as it is.

// True unless the window system is X and no running window manager announces that it
// maximizes windows (through _NET_SUPPORTING_WM_CHECK and _NET_SUPPORTED).
bool WindowManagerMaximizes();

// Keeping a top-level window above the others, asked of the window manager on the native window
// that exists (_NET_WM_STATE_ABOVE). Qt's own way, the window flag, makes the native window anew
// on X11, and every native child window with it: the engine's video would be left without the
// window it draws into. Returns false where the window system has no such state (Wayland).
bool SetKeptAbove(QWidget& window, bool on);

}  // namespace korvel::ui

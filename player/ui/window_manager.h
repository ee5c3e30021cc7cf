#pragma once
// Whether a window manager is there to maximize the player's window. Asking for "maximized"
// is only a request to it: with none (a bare X server) the window would stay as it is.

namespace korvel::ui {

// True unless the window system is X and no running window manager announces that it
// maximizes windows (through _NET_SUPPORTING_WM_CHECK and _NET_SUPPORTED).
bool WindowManagerMaximizes();

}  // namespace korvel::ui

#pragma once
// Keeping a top-level window above the others, asked of the window manager on the native window
// that exists (_NET_WM_STATE_ABOVE). Qt's own way, the window flag, makes the native window anew
// on X11, and every native child window with it: the engine's video would be left without the
// window it draws into.

class QWidget;

namespace korvel::ui {

// Returns false where the window system has no such state (Wayland).
bool SetKeptAbove(QWidget& window, bool on);

}  // namespace korvel::ui

#pragma once
// The numbers the control's events carry, in the codes its hosts are written against:
// mouse buttons 1 left, 2 right, 4 middle; shift state 1 Shift, 2 Ctrl, 4 Alt; virtual-key
// codes for released keys; drop effects 1 copy, 2 move, 4 link.

#include <Qt>

namespace korvel::playlist_control {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// One button (the one that went down) or the set of buttons held (while moving).
int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);
// True when any of Shift, Ctrl, Alt is down (the key event's Shift argument).
bool AnyShiftKey(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key; 0 for keys that have none.
int VirtualKeyCode(int qtKey);
int DropEffectCode(Qt::DropAction action);

}  // namespace korvel::playlist_control

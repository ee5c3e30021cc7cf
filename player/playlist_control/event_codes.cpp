/*
 * Translates Qt's buttons, modifiers, keys and drop actions into plain integers for the list's
 * signals. Each function is stateless, and input without a code contributes nothing or yields 0.
 */
#include "player/playlist_control/event_codes.h"

#include <array>
#include <utility>

namespace korvel::playlist_control {

// Sums one bit per held button, so left and right together give 3; side buttons add nothing.
int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= kLeftButton;
    if (buttons & Qt::RightButton) code |= kRightButton;
    if (buttons & Qt::MiddleButton) code |= kMiddleButton;
    return code;
}

// Ctrl with Alt gives 6. Meta and keypad flags are dropped, so AnyShiftKey is false for them
// alone.
int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

bool AnyShiftKey(Qt::KeyboardModifiers modifiers) { return ShiftCode(modifiers) != 0; }

int VirtualKeyCode(int qtKey) {
    // Letters and digits share their codes with upper-case ASCII.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // Relies on Qt numbering its function keys consecutively: F5 is 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    // Several Qt keys may share a code: Return and the keypad's Enter both give 0x0D, Tab and
    // Backtab both 0x09.
    static constexpr std::array<std::pair<int, int>, 22> kKeys{{
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Backtab, 0x09}, {Qt::Key_Return, 0x0D},
        {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},  {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},
        {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20},   {Qt::Key_PageUp, 0x21},
        {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},    {Qt::Key_Home, 0x24},    {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},    {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},    {Qt::Key_Menu, 0x5D},
    }};
    for (const auto& [qt, vk] : kKeys) {
        if (qt == qtKey) return vk;
    }
    return 0;
}

// Qt::IgnoreAction and Qt::TargetMoveAction fall to the default and give 0.
int DropEffectCode(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return 1;
        case Qt::MoveAction:
            return 2;
        case Qt::LinkAction:
            return 4;
        default:
            return 0;
    }
}

}  // namespace korvel::playlist_control

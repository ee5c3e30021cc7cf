// The codes the control's events carry.

#include "player/playlist_control/event_codes.h"

#include <gtest/gtest.h>

namespace korvel::playlist_control {
namespace {

// Each button or modifier sets its own bit, so a combination is the sum: left 1 and right 2 give
// 3, Shift with Alt gives 5. The keypad flag has no bit, so Control with it stays 2, and alone it
// does not count as a shift key.
TEST(EventCodes, ButtonsAndShiftStateAreBitSets) {
    EXPECT_EQ(ButtonCode(Qt::LeftButton), 1);
    EXPECT_EQ(ButtonCode(Qt::RightButton), 2);
    EXPECT_EQ(ButtonCode(Qt::MiddleButton), 4);
    EXPECT_EQ(ButtonCode(Qt::LeftButton | Qt::RightButton), 3);
    EXPECT_EQ(ButtonCode(Qt::NoButton), 0);
    EXPECT_EQ(ShiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(ShiftCode(Qt::ControlModifier | Qt::KeypadModifier), 2);
    EXPECT_FALSE(AnyShiftKey(Qt::KeypadModifier));
    EXPECT_TRUE(AnyShiftKey(Qt::ControlModifier));
}

// Letters and digits take their upper-case ASCII codes, Return and keypad Enter share 0x0D, and a
// key without a code, such as Eacute, gives 0.
TEST(EventCodes, KeysMapToVirtualKeyCodes) {
    struct Case {
        int qtKey;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_A, 0x41},    {Qt::Key_Z, 0x5A},      {Qt::Key_7, 0x37},      {Qt::Key_F1, 0x70},
        {Qt::Key_F12, 0x7B},  {Qt::Key_Delete, 0x2E}, {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
        {Qt::Key_Down, 0x28}, {Qt::Key_Escape, 0x1B}, {Qt::Key_Eacute, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(VirtualKeyCode(c.qtKey), c.code);
    }
}

}  // namespace
}  // namespace korvel::playlist_control

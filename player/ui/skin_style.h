#pragma once
// One look for the whole application, taken from the skin's colours: graphite surfaces, light
// text and the teal accent for selections, links and keyboard focus. Set once on the
// application, so every window the player opens (message boxes, the stream information, the
// options dialog's controls, Qt's own file dialog) wears it; the drawn windows read their
// colours from here too.

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QPainter;
class QRect;

namespace korvel::ui::skin {

// The skin generator's colours (tools/skin), for what is painted by hand.
inline const QColor kAccent{0x2e, 0xc9, 0xb8};
inline const QColor kAccentLight{0x86, 0xf5, 0xe8};
inline const QColor kSurface{0x1c, 0x1b, 0x20};  // dialogs, and the playlist below its rows
inline const QColor kRow{0x24, 0x22, 0x29};      // a playlist row, an entry field
inline const QColor kRule{0x3a, 0x37, 0x41};     // separators between rows
inline const QColor kText{0xe6, 0xea, 0xee};
inline const QColor kQuietText{0x9a, 0x96, 0xa4};  // hints, disabled items
inline const QColor kSelectedText{0x0e, 0x0e, 0x12};  // dark on the accent

QPalette SkinPalette();
// What the palette cannot say: the tooltips' frame.
QString SkinStyleSheet();
// The style, palette and style sheet for the whole application.
void ApplySkinStyle(QApplication& app);

// The keyboard focus mark around a drawn control: a rounded accent ring just inside rect.
void DrawFocusRing(QPainter& painter, const QRect& rect);

}  // namespace korvel::ui::skin

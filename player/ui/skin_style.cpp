/*
 * Builds the application-wide look from the shared colour constants and draws the focus mark for
 * hand-painted controls. ApplySkinStyle sets the style, then the palette, then the style sheet,
 * each adding to the one before. DrawFocusRing stands apart from these and works on whichever
 * painter it is given.
 */
#include "player/ui/skin_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QStyleFactory>

namespace korvel::ui::skin {

QPalette SkinPalette() {
    QPalette p;
    // Leaves the Disabled group out, since its text and selection colours are set separately
    // further down.
    const auto both = [&p](QPalette::ColorRole role, const QColor& colour) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, kSurface);
        p.setColor(group, QPalette::Base, kRow);
        p.setColor(group, QPalette::AlternateBase, QColor(0x29, 0x27, 0x2e));
        p.setColor(group, QPalette::Button, QColor(0x31, 0x2e, 0x37));
        p.setColor(group, QPalette::Light, QColor(0x55, 0x50, 0x5c));
        p.setColor(group, QPalette::Midlight, QColor(0x45, 0x41, 0x4b));
        p.setColor(group, QPalette::Mid, kRule);
        p.setColor(group, QPalette::Dark, QColor(0x10, 0x10, 0x13));
        p.setColor(group, QPalette::Shadow, QColor(0x08, 0x08, 0x0b));
        p.setColor(group, QPalette::ToolTipBase, QColor(0x29, 0x27, 0x2e));
        p.setColor(group, QPalette::ToolTipText, kText);
        p.setColor(group, QPalette::Link, kAccentLight);
        p.setColor(group, QPalette::LinkVisited, kAccent);
        p.setColor(group, QPalette::PlaceholderText, kQuietText);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        both(role, kText);
    both(QPalette::BrightText, Qt::white);
    both(QPalette::Highlight, kAccent);
    both(QPalette::HighlightedText, kSelectedText);
    // Disabled text goes quiet, and a disabled selection loses the accent for the separator
    // colour, so neither looks active.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kQuietText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, kRule);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, kQuietText);
    return p;
}

QString SkinStyleSheet() {
    // These hex values repeat kText, the palette's ToolTipBase and kAccent; a colour changed there
    // has to be changed here too.
    return QStringLiteral(
        "QToolTip { color: #e6eaee; background-color: #29272e; border: 1px solid #2ec9b8; padding: 2px; }\n");
}

// QApplication takes ownership of the created style. If the factory returns null, the current
// style stays and the palette and sheet are still applied.
void ApplySkinStyle(QApplication& app) {
    // The one style that draws with the palette alone, whatever the desktop's theme is.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(SkinPalette());
    app.setStyleSheet(SkinStyleSheet());
}

void DrawFocusRing(QPainter& painter, const QRect& rect) {
    // Saved and restored so that the pen, brush and antialiasing set here do not leak into the
    // caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kAccentLight, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path and reaches 0.75 outside it. Inset by 1, a 61 × 17 control
    // gets a 59 × 15 path, and the ring stays 0.25 inside the edge instead of being clipped.
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 4, 4);
    painter.restore();
}

}  // namespace korvel::ui::skin

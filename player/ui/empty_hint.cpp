/*
 * Provides the two-line hint for an empty video area and draws it centred in the given rectangle,
 * leaving the painter's font and pen as they were; an area under 120 by 48 gets nothing.
 */
#include "player/ui/empty_hint.h"

#include "player/ui/skin_style.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace korvel::ui {

QString EmptyHintText() { return QStringLiteral("Open media files with Ctrl+O\nor drop them here"); }

void PaintEmptyHint(QPainter& painter, const QRect& area) {
    if (area.width() < 120 || area.height() < 48) return;  // no room to say it legibly
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(skin::kQuietText);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, EmptyHintText());
    painter.restore();
}

}  // namespace korvel::ui

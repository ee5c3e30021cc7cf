#include "player/playlist_control/fancy_list_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "player/playlist_control/fancy_list_model.h"
#include "player/playlist_control/thumb_fit.h"

namespace korvel::playlist_control {

namespace {

// Titles may carry Windows line ends; each break, whatever its form, starts a new line.
QString WithPlainLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The title's lines, each shortened with an ellipsis to the box's width, as one block centred
// on the thumbnail's height (on the box's when there is no thumbnail), so the title reads beside
// its picture rather than at its top corner.
void DrawTitle(QPainter& painter, const QString& text, const QRect& box, int top, int height) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList lines = TitleLines(text, metrics, box.width());
    const int lineHeight = metrics.lineSpacing();
    const int block = lineHeight * static_cast<int>(lines.size());
    int y = std::max(box.top(), top + (height - block) / 2);
    for (const QString& line : lines) {
        if (y >= box.bottom()) break;
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void PaintRow(QPainter& painter, const FancyListModel& model, int row, const RowColours& colours) {
    const bool selected = model.IsSelected(row);
    const QRect rowRect = model.RowRect(row);
    painter.fillRect(rowRect, selected ? colours.highlight : colours.window);
    // A selected row's last pixel row keeps the surface's colour.
    if (!selected) painter.fillRect(QRect(0, model.SeparatorY(row), rowRect.width(), 1), colours.face);

    const FancyListItem& item = model.Item(row);
    const QRect thumb = model.ThumbnailBox(row);
    if (model.ShowsThumbnail(row)) RenderThumb(painter, item.Image, thumb, !model.NoThumbBlack());

    // Left aligned, no wrapping, "&" shown as it is, never beyond the box's edges.
    const QRect textRect = model.TextRect(row);
    if (!textRect.isValid()) return;
    painter.save();
    painter.setClipRect(textRect);
    painter.setPen(selected ? colours.highlightText : colours.text);
    if (model.Thumbnails() && thumb.height() > 0) DrawTitle(painter, item.Text, textRect, thumb.top(), thumb.height());
    else DrawTitle(painter, item.Text, textRect, textRect.top(), textRect.height());
    painter.restore();
}

}  // namespace

QStringList TitleLines(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines = WithPlainLineBreaks(text).split(QLatin1Char('\n'));
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}

RowColours RowColours::FromPalette(const QPalette& palette) {
    return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText),
            palette.color(QPalette::Base), palette.color(QPalette::ButtonText),
            palette.color(QPalette::Mid), palette.color(QPalette::Window)};
}

void PaintFancyList(QPainter& painter, const FancyListModel& model, const RowColours& colours,
                    const QFont& rowFont) {
    const QSize surface = model.SurfaceSize();
    painter.fillRect(QRect(QPoint(0, 0), surface), colours.surface);
    painter.setFont(rowFont);
    const RowSpan rows = model.VisibleRows();
    for (int row = rows.first; row <= rows.last; ++row) PaintRow(painter, model, row, colours);
}

void PaintFocusMark(QPainter& painter, const FancyListModel& model, const RowColours& colours) {
    const int selected = model.SelectedItem();
    const bool row = selected >= 0 && selected < model.Count();
    QRect mark = row ? model.RowRect(selected) : QRect(QPoint(0, 0), model.SurfaceSize());
    if (model.ScrollBarVisible()) mark.setRight(std::min(mark.right(), model.ScrollBarRect().left() - 2));
    painter.save();
    // On the selected row's accent the ring takes the row's text colour.
    painter.setPen(QPen(row ? colours.highlightText : colours.highlight, 2, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark.adjusted(2, 2, -2, -2));
    painter.restore();
}

void RenderThumb(QPainter& painter, const QImage& image, QRect box, bool blackBox) {
    if (blackBox && box.isValid()) painter.fillRect(box, Qt::black);
    const QRect target = FitThumb(image.size(), box);
    if (image.isNull() || target.isEmpty()) return;
    // Area-averaged scaling, the counterpart of halftone stretching.
    painter.drawImage(target.topLeft(),
                      image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace korvel::playlist_control

#include "player/playlist_control/fancy_list_painter.h"

#include <QPainter>
#include <QString>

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

void PaintRow(QPainter& painter, const FancyListModel& model, int row, const RowColours& colours) {
    const bool selected = model.IsSelected(row);
    const QRect rowRect = model.RowRect(row);
    painter.fillRect(rowRect, selected ? colours.highlight : colours.window);
    // A selected row's last pixel row keeps the surface grey.
    if (!selected) painter.fillRect(QRect(0, model.SeparatorY(row), rowRect.width(), 1), colours.face);

    const FancyListItem& item = model.Item(row);
    if (model.ShowsThumbnail(row))
        RenderThumb(painter, item.Image, model.ThumbnailBox(row), !model.NoThumbBlack());

    // Left and top aligned, no wrapping, "&" shown as it is, cut off at the box's edges.
    const QRect textRect = model.TextRect(row);
    if (!textRect.isValid()) return;
    painter.save();
    painter.setClipRect(textRect);
    painter.setPen(selected ? colours.highlightText : colours.text);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, WithPlainLineBreaks(item.Text));
    painter.restore();
}

}  // namespace

RowColours RowColours::FromPalette(const QPalette& palette) {
    return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText),
            palette.color(QPalette::Base), palette.color(QPalette::ButtonText),
            palette.color(QPalette::Button)};
}

void PaintFancyList(QPainter& painter, const FancyListModel& model, const RowColours& colours,
                    const QFont& rowFont) {
    const QSize surface = model.SurfaceSize();
    painter.fillRect(QRect(QPoint(0, 0), surface), QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    painter.setFont(rowFont);
    const RowSpan rows = model.VisibleRows();
    for (int row = rows.first; row <= rows.last; ++row) PaintRow(painter, model, row, colours);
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

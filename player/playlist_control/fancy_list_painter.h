#pragma once
// Draws the playlist control: the surface, then each visible row's background, separator,
// thumbnail and title, all where the model puts them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStringList>

class QFontMetrics;

class QPainter;

namespace korvel::playlist_control {

class FancyListModel;

// The colours the list is drawn in: the application's palette, which the skin sets.
struct RowColours {
    QColor highlight;      // selected row
    QColor highlightText;  // selected row's title
    QColor window;         // other rows (the colour of text-entry backgrounds)
    QColor text;           // other rows' titles (button text)
    QColor face;           // separator line
    QColor surface;        // behind and below the rows

    static RowColours FromPalette(const QPalette& palette);
};

// A title's lines as drawn: each too long for width ends in an ellipsis instead of being cut
// mid-letter.
QStringList TitleLines(const QString& text, const QFontMetrics& metrics, int width);

void PaintFancyList(QPainter& painter, const FancyListModel& model, const RowColours& colours,
                    const QFont& rowFont);

// The keyboard focus mark: a ring inside the selected row, or round the surface when none is.
void PaintFocusMark(QPainter& painter, const FancyListModel& model, const RowColours& colours);

// The picture fitted into box, smoothly scaled; the box is painted black first when blackBox.
void RenderThumb(QPainter& painter, const QImage& image, QRect box, bool blackBox);

}  // namespace korvel::playlist_control

#pragma once
// Draws the playlist control: the grey surface, then each visible row's background,
// separator, thumbnail and title, all where the model puts them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>

class QPainter;

namespace korvel::playlist_control {

class FancyListModel;

// The system colours the rows use.
struct RowColours {
    QColor highlight;      // selected row
    QColor highlightText;  // selected row's title
    QColor window;         // other rows (the colour of text-entry backgrounds)
    QColor text;           // other rows' titles (button text)
    QColor face;           // separator line (3D face)

    static RowColours FromPalette(const QPalette& palette);
};

void PaintFancyList(QPainter& painter, const FancyListModel& model, const RowColours& colours,
                    const QFont& rowFont);

// The picture fitted into box, smoothly scaled; the box is painted black first when blackBox.
void RenderThumb(QPainter& painter, const QImage& image, QRect box, bool blackBox);

}  // namespace korvel::playlist_control

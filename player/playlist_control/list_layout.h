#pragma once
// Row geometry of the playlist control at a scroll position: which rows are on the surface,
// where a row's background, separator, thumbnail box and text go, which row a point hits,
// and how far the list can scroll. All values are surface pixels.

#include <QRect>
#include <QSize>

namespace korvel::playlist_control {

// Rows first..last (inclusive) are on the surface; none when last < first.
struct RowSpan {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
    bool operator==(const RowSpan&) const = default;
};

struct ListLayout {
    int itemHeight = 64;
    int padding = 8;  // margin round the thumbnail and the text
    int imageWidth = 0;
    int imageHeight = 0;
    bool thumbnails = true;
    int scrollValue = 0;  // pixels by which the list is scrolled up
    QSize surface;        // the drawing surface fills the whole control

    RowSpan VisibleRows(int count) const;
    // The row's background, without its last pixel row (that one holds the separator).
    QRect RowRect(int row) const;
    // The row's last pixel row, where an unselected row draws its separator line.
    int SeparatorY(int row) const;
    QRect ThumbnailBox(int row) const;
    QRect TextRect(int row) const;
    // The row under surface y, or -1 below the last row (and for rows of no height).
    int HitTest(int count, double y) const;
    // How far count rows can scroll in this surface: 0 when they fit.
    int ScrollRangeMax(int count) const;
};

// The wheel rule: amount / 16 pixels per unit, towards the top for positive amounts,
// kept inside 0..max.
int ScrollPosition(int value, int max, int amount);

// The flat scroll bar sits inside the surface, 4 pixels in from its right and bottom edges.
inline constexpr int kScrollBarWidth = 17;
QRect ScrollBarRect(QSize surface);

}  // namespace korvel::playlist_control

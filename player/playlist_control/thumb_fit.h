#pragma once
// Where a thumbnail picture lands inside its box: scaled to fit with its proportions kept
// (small pictures are scaled up too) and centred on the axis it does not fill.

#include <QRect>
#include <QSize>

namespace korvel::playlist_control {

// The rectangle the whole picture is stretched into. A picture with a zero side keeps its
// size (scale 1); a box with a side below 1 gets an empty rectangle.
QRect FitThumb(QSize picture, QRect box);

}  // namespace korvel::playlist_control

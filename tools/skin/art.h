#pragma once
// The drawings of the skin: every picture is vector drawn with QPainter at any scale, from
// nothing but this code (no fonts, no files), so the same build gives the same bytes.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace korvel::skin {

// The four faces of a button; their order is the order of the state folders.
enum class State { Normal, Over, Press, Disabled };

// Draws the picture named by its file name ("Play.png", "BGDC.jpg", "Video.JPG") at size
// pixels times scale. JPEG pictures come out opaque, PNG pictures with an alpha channel.
// A null image when no drawing has that name.
QImage drawPicture(const QString& fileName, State state, QSize size, int scale);

// The application's icon (the logo) at size x size pixels, and the same drawing as SVG text.
QImage drawAppIcon(int size);
QByteArray appIconSvg();

}  // namespace korvel::skin

/*
 * Picks one scale for both sides, the largest at which the whole picture fits the box, then halves
 * the space left over to centre it.
 */
#include "player/playlist_control/thumb_fit.h"

#include <algorithm>

#include "player/common/rounding.h"

namespace korvel::playlist_control {

using common::RoundToInt32;

QRect FitThumb(QSize picture, QRect box) {
    const int width = box.width();
    const int height = box.height();
    if (width < 1 || height < 1) return {box.topLeft(), QSize(0, 0)};

    const double srcW = std::max(0, picture.width());
    const double srcH = std::max(0, picture.height());
    double scale = 1.0;
    // Both sides divide below, so a picture with a zero side must not get there.
    if (srcW > 0 && srcH > 0) {
        // The side that is relatively longer decides; a tie gives the same value either way.
        scale = (srcH / height < srcW / width) ? width / srcW : height / srcH;
    }
    // A 200 by 100 picture in a 64 by 64 box gets scale 0.32, so it lands as 64 by 32, 16 pixels
    // down.
    const int destW = common::RoundToInt32(srcW * scale);
    const int destH = common::RoundToInt32(srcH * scale);
    const int offsetX = destW < width ? common::RoundToInt32((width - destW) / 2.0) : 0;
    const int offsetY = destH < height ? common::RoundToInt32((height - destH) / 2.0) : 0;
    return {box.x() + offsetX, box.y() + offsetY, destW, destH};
}

}  // namespace korvel::playlist_control

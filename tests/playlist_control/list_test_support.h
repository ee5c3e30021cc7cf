#pragma once
// A list set up as the main window sets it up: 80-pixel rows, 64 × 64 thumbnail boxes,
// padding 8, every row with a picture.

#include <QImage>
#include <QSize>
#include <QString>

#include "player/playlist_control/fancy_list_model.h"

namespace korvel::playlist_control::test {

inline QImage Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

inline void UseMainWindowSettings(FancyListModel& model) {
    model.SetImageWidth(64);
    model.SetImageHeight(64);
    model.SetItemHeight(80);
}

inline void AddTitles(FancyListModel& model, int count) {
    const QImage picture = Picture(640, 480);  // shared by the rows, as pictures are
    for (int i = 0; i < count; ++i) model.AddItem(QStringLiteral("title %1").arg(i), picture);
}

}  // namespace korvel::playlist_control::test

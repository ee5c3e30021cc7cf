#pragma once
// A plain skin written at test time: every picture of the slot table as a flat, labelled block
// (each button state its own shade), so tests and benchmarks can draw and look at the chrome
// without the real skin.

#include "player/ui/chrome_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

#include <filesystem>
#include <map>

namespace korvel::test {

// Writes the plain skin into programFolder/images/...; returns how many files it wrote.
inline int WritePlainSkin(const std::filesystem::path& programFolder) {
    using namespace korvel::ui::chrome;
    // The size each picture is drawn at in the start-up window, so nothing is stretched there.
    std::map<int, QSize> sizes;
    const Layout l = LayOut(388, 515);
    for (const Piece& p : l.pieces) sizes[p.row->slot] = QSize(p.rect.width(), p.rect.height());
    sizes[slot::SoundOff] = sizes[slot::SoundOn];
    sizes[slot::Slider] = QSize(kSliderWidth, kSliderHeight);
    sizes[slot::SliderKnob] = QSize(kKnobWidth, kKnobHeight);
    sizes[slot::ProgressBack] = QSize(64, kProgressHeight);
    sizes[slot::ProgressFill] = QSize(64, 9);
    const QColor shades[] = {QColor(0x3a, 0x40, 0x4c), QColor(0x5a, 0x66, 0x7a), QColor(0x24, 0x28, 0x30),
                             QColor(0x30, 0x30, 0x30)};
    int written = 0;
    for (int s = 0; s < slot::Count; ++s) {
        const std::string& file = SkinFile(s);
        if (file.empty()) continue;
        int base = s, state = 0;
        const char* folders[] = {"images/Normal/", "images/Over/", "images/Press/", "images/Disabel/"};
        for (int f = 0; f < 4; ++f)
            if (file.rfind(folders[f], 0) == 0) state = f, base = s - f;
        const QSize size = sizes.count(base) ? sizes[base] : QSize(32, 32);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        const bool face = file.find('/', 7) != std::string::npos;  // in a state folder
        QColor fill = face ? shades[state] : QColor(0x22 + (s * 37) % 40, 0x26 + (s * 13) % 30, 0x30);
        if (s == slot::ProgressFill) fill = QColor(0x3d, 0x9b, 0xe9);
        if (s == slot::SliderKnob) fill = QColor(0xd0, 0xd6, 0xe0);
        image.fill(fill);
        QPainter painter(&image);
        painter.setPen(state == 3 ? QColor(0x60, 0x60, 0x60) : QColor(0xe0, 0xe6, 0xf0));
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
        if (face) {
            QFont font = painter.font();
            font.setPixelSize(9);
            painter.setFont(font);
            painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWrapAnywhere,
                             QFileInfo(QString::fromStdString(file)).baseName().left(4));
        }
        painter.end();
        const QString path = QString::fromStdString((programFolder / file).string());
        QDir().mkpath(QFileInfo(path).path());
        if (image.save(path, nullptr, 95)) ++written;
    }
    return written;
}

}  // namespace korvel::test

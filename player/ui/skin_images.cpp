/*
 * Loads the skin's pictures and hands them out at the size and pixel ratio a widget draws at.
 * LoadSkinImages reads the normal files up front and notes where the double-size ones would be. A
 * draw goes from DrawSkinImage to ScaledSkin::pixmap, which asks SkinImages::image for a source
 * only to scale it when its cached copy does not match. Failed pictures travel as null, and the
 * draw is then skipped.
 */
#include "player/ui/skin_images.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

Q_LOGGING_CATEGORY(lcSkin, "korvel.skin", QtInfoMsg)

namespace korvel::ui {

namespace {

QImage read(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Drawn often, converted once: premultiplied alpha is what the raster painter blends fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QString doubleName(const QString& path) {
    const int dot = path.lastIndexOf(u'.');
    if (dot < 0) return QString(path + QStringLiteral("@2x"));
    return QString(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
}

}  // namespace

SkinImages LoadSkinImages(const std::string& programFolder) {
    SkinImages skin;
    const QString folder = QString::fromStdString(programFolder);
    int missing = 0;
    for (int slot = 0; slot < chrome::slot::Count; ++slot) {
        const std::string& file = chrome::SkinFile(slot);
        // A slot without a file name is left empty on purpose and does not count as missing.
        if (file.empty()) continue;
        const QString path = folder + QString::fromStdString(file);
        skin.normal_[slot] = read(path);
        if (skin.normal_[slot].isNull()) {
            ++missing;
            qCDebug(lcSkin).noquote() << "no picture:" << path;
            // Skipping the rest leaves doublePath_ empty, so image() does not look for a
            // double-size file when the normal one failed.
            continue;
        }
        skin.doublePath_[slot] = doubleName(path);
    }
    if (missing > 0) qCInfo(lcSkin) << missing << "skin pictures missing or unreadable in" << folder;
    return skin;
}

const QImage* SkinImages::image(int slot, qreal devicePixelRatio) const {
    if (slot < 0 || slot >= chrome::slot::Count) return nullptr;
    const auto i = static_cast<std::size_t>(slot);
    if (devicePixelRatio > 1 && !doublePath_[i].isEmpty()) {
        // An unset optional means not tried yet; a null image inside it means tried without
        // success. Storing that failure keeps later draws from going back to the disk, and they
        // use the normal picture.
        std::optional<QImage>& hi = double_[i];
        if (!hi) hi = QFileInfo::exists(doublePath_[i]) ? read(doublePath_[i]) : QImage();
        if (!hi->isNull()) return &*hi;
    }
    return normal_[i].isNull() ? nullptr : &normal_[i];
}

const QPixmap* ScaledSkin::pixmap(int slot, QSize size, qreal ratio) {
    const QImage* image = skin_.image(slot, ratio);
    // image() has already turned down slots out of range, so the array index below relies on this
    // check coming first.
    if (!image || size.isEmpty()) return nullptr;
    Scaled& scaled = scaled_[static_cast<std::size_t>(slot)];
    // One copy is kept per slot, so drawing a slot at two sizes in turn rescales it each time. The
    // returned pointer refers to that copy, which the next such call overwrites.
    if (scaled.size != size || scaled.ratio != ratio || scaled.pixmap.isNull()) {
        // Rounded up to whole device pixels: 61 wide at ratio 1.25 is 76.25, so 77.
        const QSize device(static_cast<int>(std::ceil(size.width() * ratio)),
                           static_cast<int>(std::ceil(size.height() * ratio)));
        const QImage fitted = image->size() == device
                                  ? *image
                                  : image->scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.pixmap = QPixmap::fromImage(fitted);
        scaled.pixmap.setDevicePixelRatio(ratio);
        scaled.size = size;
        scaled.ratio = ratio;
    }
    return &scaled.pixmap;
}

chrome::Rect DrawSkinImage(QPainter& painter, ScaledSkin& skin, int slot, int x, int y, int width, int height) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (const QPixmap* pixmap = skin.pixmap(slot, QSize(width, height), ratio))
        painter.drawPixmap(QRect(x, y, width, height), *pixmap);
    return chrome::Rect::at(x, y, width, height);
}

}  // namespace korvel::ui

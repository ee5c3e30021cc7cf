// korvel-pictures FOLDER: draws the stock pictures the player shows in its playlist when a file
// has no frame of its own: "Video.JPG", "Audio.JPG" and "DVD.jpg".

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The whole image is filled because a new QImage starts with undefined pixels. RGB32 has no
// transparency, as befits a JPEG.
QImage canvas(QColor top, QColor bottom) {
    QImage image(90, 72, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Opens its own painter on the image, so the caller must have ended its own first. The caption is
// centred in rows 52 to 67 of the 72.
void label(QImage& image, const QString& text) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xe8, 0xe8, 0xe8));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the caption the same whatever resolution the image reports.
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 52, image.width(), 16), Qt::AlignCenter, text);
}

QImage videoPicture() {
    QImage image = canvas(QColor(0x3a, 0x42, 0x50), QColor(0x1c, 0x20, 0x28));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // a film frame with a play mark
    painter.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), 2));
    // Centred on column 45, half of the width of 90: 24 + 42 / 2 = 45. Its middle row is 10 + 36 /
    // 2 = 28, which the play mark shares.
    painter.drawRoundedRect(QRectF(24, 10, 42, 36), 4, 4);
    QPainterPath play;
    play.moveTo(40, 18);
    play.lineTo(54, 28);
    play.lineTo(40, 38);
    play.closeSubpath();
    painter.fillPath(play, QColor(0x4a, 0x9e, 0xe8));
    // An image takes one active painter at a time, so this one ends before label() starts another.
    painter.end();
    label(image, QStringLiteral("VIDEO"));
    return image;
}

QImage audioPicture() {
    QImage image = canvas(QColor(0x40, 0x36, 0x52), QColor(0x1e, 0x1a, 0x28));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // a note: two heads and their stems
    painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(30, 34, 12, 9));
    painter.drawEllipse(QRectF(50, 30, 12, 9));
    // Each stem ends about the middle of its head: 12 + 27 = 39, and the left head spans rows 34
    // to 43.
    painter.fillRect(QRectF(40, 12, 2.5, 27), QColor(0xe8, 0xe8, 0xe8));
    painter.fillRect(QRectF(60, 8, 2.5, 27), QColor(0xe8, 0xe8, 0xe8));
    painter.fillRect(QRectF(40, 8, 22.5, 5), QColor(0xe8, 0xe8, 0xe8));
    painter.end();
    label(image, QStringLiteral("AUDIO"));
    return image;
}

QImage discPicture() {
    QImage image = canvas(QColor(0x2e, 0x48, 0x44), QColor(0x16, 0x22, 0x20));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), 2));
    painter.setBrush(QColor(0x8a, 0xc4, 0xbc));
    painter.drawEllipse(QPointF(45, 28), 20, 20);
    // The hole is not cut out but painted in the colour of the background's lower end.
    painter.setBrush(QColor(0x16, 0x22, 0x20));
    painter.drawEllipse(QPointF(45, 28), 5, 5);
    painter.end();
    label(image, QStringLiteral("DVD"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Text drawing needs the application object. It also takes Qt's own options out of argc, so
    // the count is tested afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel-pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    // The first save that fails stops the rest, leaves the pictures already written and makes the
    // exit code 1.
    const bool ok = videoPicture().save(folder + QStringLiteral("Video.JPG"), "JPG", 92) &&
                    audioPicture().save(folder + QStringLiteral("Audio.JPG"), "JPG", 92) &&
                    discPicture().save(folder + QStringLiteral("DVD.jpg"), "JPG", 92);
    return ok ? 0 : 1;
}

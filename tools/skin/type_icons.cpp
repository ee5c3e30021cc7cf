/*
 * Paints square icons with QPainter and packs finished images into an ICO container. drawTypeIcon
 * layers a page, a note or film strip and a coloured band, then letters the band through
 * pixelText; drawUnknownIcon reuses the page and the lettering for a question mark. Shapes are
 * fractions of the icon's size, while letters are built from whole-pixel cells and are left out
 * when they would not fit. icoFile takes whatever images it is handed, and nothing but the
 * constant glyph and audio tables outlives a call.
 */
#include "tools/skin/type_icons.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace korvel::skin {
namespace {

// A 5 x 7 pixel font for the characters the extensions need; each row's bits, left = 0x10.
const QHash<QChar, std::array<quint8, 7>>& glyphs() {
    // Built on the first call and kept, so the returned reference stays valid. pixelText skips
    // characters that have no entry, so a new extension may need its letters added here.
    static const QHash<QChar, std::array<quint8, 7>> table = {
        {QLatin1Char('A'), {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
        {QLatin1Char('C'), {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}},
        {QLatin1Char('D'), {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}},
        {QLatin1Char('E'), {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}},
        {QLatin1Char('F'), {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
        {QLatin1Char('G'), {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}},
        {QLatin1Char('H'), {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
        {QLatin1Char('I'), {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
        {QLatin1Char('K'), {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {QLatin1Char('L'), {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
        {QLatin1Char('M'), {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {QLatin1Char('O'), {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
        {QLatin1Char('P'), {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
        {QLatin1Char('Q'), {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}},
        {QLatin1Char('S'), {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
        {QLatin1Char('T'), {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {QLatin1Char('V'), {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
        {QLatin1Char('W'), {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}},
        {QLatin1Char('2'), {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
        {QLatin1Char('3'), {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
        {QLatin1Char('4'), {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
        {QLatin1Char('?'), {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    };
    return table;
}

// Writes text in the pixel font, centred in `area`, each font pixel `cell` wide and high.
void pixelText(QPainter& p, const QString& text, const QRectF& area, double cell, const QColor& color) {
    // Five columns and one blank column between characters.
    const double advance = 6 * cell;
    // The last character needs no gap after it: three letters with a cell of 2 take 3 * 12 - 2 =
    // 34 pixels.
    const double width = text.size() * advance - cell;
    const double left = area.center().x() - width / 2;
    // 3.5 cells are half of the seven rows.
    const double top = area.center().y() - 3.5 * cell;
    for (int i = 0; i < text.size(); ++i) {
        // The table holds capitals, so lower-case text is raised before the lookup.
        const auto found = glyphs().find(text[i].toUpper());
        // A skipped character still leaves its blank space, because positions come from i.
        if (found == glyphs().end()) continue;
        // The mask starts at the left column and moves right with x: 0x10 at x = 0, 0x04 at x = 2,
        // 0x01 at x = 4.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if ((*found)[y] & (0x10 >> x))
                    p.fillRect(QRectF(left + i * advance + x * cell, top + y * cell, cell, cell), color);
    }
}

// The page: a sheet with its upper right corner folded.
QPainterPath page(double s) {
    // With s = 100 the sheet runs from 14 to 86 across and from 4 to 96 down, and the fold cuts 22
    // off both edges of the corner.
    const double left = s * 0.14, right = s * 0.86, top = s * 0.04, bottom = s * 0.96, fold = s * 0.22;
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right - fold, top);
    path.lineTo(right, top + fold);
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
    path.closeSubpath();
    return path;
}

// Paints the sheet, then the folded flap over its cut corner. The outline pen and the flap's brush
// stay set on p, so whatever is drawn next must choose its own.
void drawPage(QPainter& p, double s, const QColor& paper) {
    // The outline is one pixel wide up to size 32 and grows from there, to 2 at size 64.
    p.setPen(QPen(QColor(0x30, 0x2e, 0x36), std::max(1.0, s / 32)));
    p.setBrush(paper);
    p.drawPath(page(s));
    // These fractions repeat those in page(); change them together or the flap no longer meets the
    // cut corner.
    const double right = s * 0.86, top = s * 0.04, fold = s * 0.22;
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    p.setBrush(paper.darker(125));
    p.drawPath(corner);
}

// Builds two joined notes from ellipses, stems and a slanted beam, all in fractions of box. The
// right note sits a tenth of the height above the left one, which gives the beam its slope.
void drawNote(QPainter& p, QRectF box, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double w = box.width(), h = box.height();
    p.drawEllipse(QRectF(box.left(), box.top() + h * 0.62, w * 0.42, h * 0.34));
    p.drawEllipse(QRectF(box.left() + w * 0.54, box.top() + h * 0.52, w * 0.42, h * 0.34));
    // Each stem ends flush with the right side of its head: 0.32 + 0.1 = 0.42 here, and 0.86 + 0.1
    // = 0.96 for the other.
    p.fillRect(QRectF(box.left() + w * 0.32, box.top() + h * 0.08, w * 0.1, h * 0.72), color);
    // Starts 2% of the height above box, so the drawing slightly overshoots its rectangle.
    p.fillRect(QRectF(box.left() + w * 0.86, box.top() - h * 0.02, w * 0.1, h * 0.72), color);
    QPainterPath beam;
    beam.moveTo(box.left() + w * 0.32, box.top() + h * 0.08);
    beam.lineTo(box.left() + w * 0.96, box.top() - h * 0.02);
    beam.lineTo(box.left() + w * 0.96, box.top() + h * 0.2);
    beam.lineTo(box.left() + w * 0.32, box.top() + h * 0.3);
    beam.closeSubpath();
    p.drawPath(beam);
}

void drawFilm(QPainter& p, QRectF box, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(box);
    // The strip is measured in ninths of its width, so the holes keep their spacing at any size.
    const double hole = box.width() / 9;
    for (int i = 0; i < 4; ++i) {
        // The four holes start at 0.6, 2.8, 5.0 and 7.2 ninths; the last ends at 8.2, inside the
        // strip.
        const double x = box.left() + hole * (0.6 + i * 2.2);
        p.fillRect(QRectF(x, box.top() + hole * 0.4, hole, hole * 0.8), Qt::white);
        // 1.2 up from the bottom less the height of 0.8 leaves the same 0.4 margin as at the top.
        p.fillRect(QRectF(x, box.bottom() - hole * 1.2, hole, hole * 0.8), Qt::white);
    }
    // a play mark in the frame
    QPainterPath play;
    const QPointF c = box.center();
    const double r = box.height() * 0.2;
    play.moveTo(c.x() - r * 0.8, c.y() - r);
    play.lineTo(c.x() + r, c.y());
    play.lineTo(c.x() - r * 0.8, c.y() + r);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
}

}  // namespace

// The comparison is exact and case-sensitive: "mp3" is sound, "MP3" is not. drawTypeIcon relies on
// it for both the hue and the choice of glyph.
bool isAudioType(const QString& name) {
    static const QStringList audio = {QStringLiteral("wav"), QStringLiteral("mka"), QStringLiteral("mp3"),
                                      QStringLiteral("aac"), QStringLiteral("m4a"), QStringLiteral("ogg"),
                                      QStringLiteral("wma")};
    return audio.contains(name);
}

// Paints from back to front: page, glyph, band, letters. The hue moves 15 degrees per index, and
// pictures are shifted by 7 more, so index 3 gives 45 for sound and 52 for pictures. The remainder
// by 360 keeps the hue in range, and index 24 repeats the hue of index 0.
QImage drawTypeIcon(const QString& name, int index, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Each type its own hue, spread round the circle; sound warmer and lighter than pictures.
    const QColor band = QColor::fromHsv((index * 360 / 24 + (isAudioType(name) ? 0 : 7)) % 360, 200,
                                        isAudioType(name) ? 190 : 175);
    drawPage(p, s, QColor(0xf4, 0xf3, 0xf6));
    // Ends at 0.46 of the size, clear of the band that starts at 0.54.
    const QRectF glyphBox(s * 0.3, s * 0.16, s * 0.36, s * 0.3);
    if (isAudioType(name))
        drawNote(p, glyphBox, band.darker(130));
    else
        drawFilm(p, glyphBox, band.darker(130));
    // The band with the extension, as wide as the page; small sizes give each letter one pixel.
    const QRectF bandRect(s * 0.02, s * 0.54, s * 0.96, s * 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // The band runs from 0.02 to 0.98 of the size and so overhangs the sheet, which spans 0.14 to
    // 0.86.
    p.drawRoundedRect(bandRect, s * 0.05, s * 0.05);
    // The text's origin can fall between pixels, and smoothing would then blur the edges of the
    // cells.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The largest whole cell that fits both ways, but at least 1. Three letters at size 64 allow
    // 61.44 / 18 = 3.4 across and 23.04 / 9 = 2.56 down, so the cell is 2. At size 16 the cell is
    // raised to 1, the text needs 17 pixels against 15.36, and the test below drops it.
    const double cell = std::max(1.0, std::floor(std::min(bandRect.width() / (6.0 * name.size()), bandRect.height() / 9)));
    // Too small for the letters (16 pixels): the colour and the glyph tell the type.
    if (6 * cell * name.size() - cell <= bandRect.width()) pixelText(p, name, bandRect, cell, Qt::white);
    return image;
}

QImage drawUnknownIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);  // the picture is opaque: BMP keeps no alpha
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, size, QColor(0xd8, 0xd6, 0xdc));
    p.setRenderHint(QPainter::Antialiasing, false);
    // At size 32 the cell is floor(2.67) = 2, so the mark is 10 by 14 pixels, centred a little
    // below the middle.
    pixelText(p, QStringLiteral("?"), QRectF(0, size * 0.2, size, size * 0.7), std::max(1.0, std::floor(size / 12.0)),
              QColor(0x50, 0x4c, 0x58));
    return image.convertToFormat(QImage::Format_RGB32);
}

// Writes a header, one directory entry per image, then the PNG data. The images are encoded first
// because each entry states its data's length and position.
QByteArray icoFile(const QList<QImage>& images) {
    QList<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(image);
        pngs.push_back(data);
    }
    QByteArray out;
    // The low byte goes first whatever the host's byte order: 0x1234 becomes 34 12.
    const auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)); put16(quint16(v >> 16)); };
    put16(0);  // reserved
    put16(1);  // icon
    put16(quint16(images.size()));
    // Data starts after the 6-byte header and the 16-byte entries: at 70 for four images.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        // Each dimension has a single byte, in which 0 stands for 256.
        out.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h));
        out.append(char(0)).append(char(0));  // no palette, reserved
        put16(1);                              // colour planes
        put16(32);                             // bits per pixel
        put32(quint32(pngs[i].size()));
        put32(offset);
        // The next image begins where this one ends.
        offset += quint32(pngs[i].size());
    }
    // Must keep the order of the entries, since the offsets were summed in that order.
    for (const QByteArray& png : pngs) out.append(png);
    return out;
}

}  // namespace korvel::skin

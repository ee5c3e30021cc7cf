#pragma once
// The file types' icons: a page with a coloured band, a note (sound) or a film strip
// (pictures), and the extension written on the band in a pixel font of its own (no fonts, so
// the bytes are the same on every machine).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace korvel::skin {

// The sizes each "icons/<name>.ico" holds; the first is the one a plain reader shows.
inline constexpr int kIconSizes[] = {32, 16, 48, 64};

// index: the type's place in the table (its colour); name: the extension, written in capitals.
QImage drawTypeIcon(const QString& name, int index, int size);
// "icons/Unkowen.bmp": a grey page with a question mark.
QImage drawUnknownIcon(int size);
// An ICO file holding the images as PNG entries, in the order given.
QByteArray icoFile(const QList<QImage>& images);
// Whether a type's files are sound only.
bool isAudioType(const QString& name);

}  // namespace korvel::skin

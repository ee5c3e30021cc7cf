/*
 * Finds a file type's picture by following its class's DefaultIcon value to an image file, and
 * falls back step by step to the stock icon and then a transparent square, so the caller gets a
 * drawable image in each case.
 */
#include "filetypes/type_icon.h"

#include "filetypes/file_types.h"

#include <QImageReader>

#include <algorithm>
#include <cctype>

namespace korvel::filetypes {
namespace {

QImage load(const std::string& file) {
    QImageReader reader(QString::fromStdString(file));
    // Scaled to exactly this size, so a picture that is not square is stretched.
    reader.setScaledSize(QSize(kTypeIconSize, kTypeIconSize));
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::string TypeIconFile(const Associations& associations, std::string_view progID) {
    std::string text =
        associations.ReadRegString(registry::kClassesRoot, std::string(progID) + "\\DefaultIcon", "", "-1");
    // "-1" is the fallback passed to the read above, so it stands for a missing entry.
    if (text == "-1") return {};
    std::erase(text, '"');
    if (const auto comma = text.find(','); comma != std::string::npos) text.resize(comma);
    std::string suffix;
    if (const auto dot = text.rfind('.'); dot != std::string::npos) suffix = text.substr(dot + 1);
    // Lower-cased so that "DLL" and "dll" are both caught; unsigned char keeps tolower() defined
    // for non-ASCII bytes.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (suffix == "dll" || suffix == "exe") return {};
    return text;
}

QImage TypeIcon(const Associations& associations, std::string_view progID) {
    if (const std::string file = TypeIconFile(associations, progID); !file.empty())
        if (QImage image = load(file); !image.isNull()) return image;
    if (QImage image = load(UnknownIconFile(associations.iconFolder())); !image.isNull()) return image;
    QImage blank(kTypeIconSize, kTypeIconSize, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    return blank;
}

}  // namespace korvel::filetypes

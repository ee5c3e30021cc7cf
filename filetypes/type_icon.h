#pragma once
// The picture the options list shows for a file type: the icon its class names.

#include "filetypes/associations.h"

#include <QImage>

#include <string>
#include <string_view>

namespace korvel::filetypes {

inline constexpr int kTypeIconSize = 32;

// The file a class's DefaultIcon names (quotes removed, the ",index" cut off), or "" when the
// class has no icon entry or names a program (Linux programs carry no icon resources).
std::string TypeIconFile(const Associations& associations, std::string_view progID);

// The class's icon at 32 x 32; the stock "icons/Unkowen.bmp" of the icon folder when it has none
// or it cannot be loaded; a blank picture when even that is missing.
QImage TypeIcon(const Associations& associations, std::string_view progID);

}  // namespace korvel::filetypes

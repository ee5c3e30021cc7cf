#include "player/common/path_text.h"

namespace korvel::common {

std::string FolderOfPath(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, slash));
}

std::string StripTrailingNulls(std::string_view text) {
    const auto last = text.find_last_not_of('\0');
    if (last == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, last + 1));
}

}  // namespace korvel::common

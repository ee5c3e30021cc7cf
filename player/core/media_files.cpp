/*
 * Cuts names and extensions out of paths as plain text and looks extensions up in the two type
 * tables; only FileExists asks the file system.
 */
#include "player/core/media_files.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace korvel::core {

std::string FileNameOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOfPath(const std::string& path) {
    // Cutting the folder off first keeps its dots out: "/a.b/clip" has no extension.
    const std::string name = FileNameOfPath(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    // The unsigned parameter matters, because tolower is undefined for negative char values such
    // as UTF-8 bytes can give.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsSupportedMediaFile(const std::string& path) {
    const std::string ext = ExtensionOfPath(path);
    if (ext.empty()) return false;
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end() ||
           std::find(kFurtherExtensions.begin(), kFurtherExtensions.end(), ext) != kFurtherExtensions.end();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace korvel::core

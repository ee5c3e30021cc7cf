/*
 * Works on paths and text as strings; only the one-argument AbsolutePath asks the system, for the
 * current folder.
 */
#include "player/common/path_text.h"

#include <filesystem>
#include <system_error>

namespace korvel::common {

std::string FolderOfPath(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, slash));
}

std::string StripTrailingNulls(std::string_view text) {
    const auto last = text.find_last_not_of('\0');
    // Covers both the empty text and one of NULs alone.
    if (last == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, last + 1));
}

std::string AbsolutePath(std::string_view path, std::string_view workingFolder) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    const fs::path given(path);
    if (given.is_absolute()) return given.lexically_normal().string();
    const fs::path folder(workingFolder);
    if (!folder.is_absolute()) return std::string(path);
    // "../a.mp4" in "/media/tv" becomes "/media/a.mp4".
    return (folder / given).lexically_normal().string();
}

std::string AbsolutePath(std::string_view path) {
    // An absolute path needs no base, so the current folder is not looked up and "/" merely fills
    // the parameter.
    if (path.empty() || path.front() == '/') return AbsolutePath(path, "/");
    // A current folder that was removed meanwhile has no name; the path then stays as given.
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // The empty folder is not absolute, which makes the other overload return the path as given.
    return AbsolutePath(path, error ? std::string() : folder);
}

}  // namespace korvel::common

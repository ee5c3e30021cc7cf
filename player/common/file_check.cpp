/*
 * Sorts a path by what stat finds there and words the reason when it is not a regular file.
 */
#include "player/common/file_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace korvel::common {

std::optional<std::string> NotARegularFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        // An empty path never reaches stat, so errno would be left over from some earlier call.
        const int error = path.empty() ? ENOENT : errno;
        if (error == ENOENT || error == ENOTDIR) return "The file does not exist";
        return std::string("The file cannot be reached: ") + std::strerror(error);
    }
    // stat follows links: a link to a file passes, while a dangling one was reported above as not
    // existing.
    if (S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return "The path names a folder, not a file";
    if (S_ISFIFO(info.st_mode)) return "The path names a pipe (FIFO), not a file";
    if (S_ISSOCK(info.st_mode)) return "The path names a socket, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "The path names a device, not a file";
    return "The path names no regular file";
}

}  // namespace korvel::common

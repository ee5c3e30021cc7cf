/*
 * Locates the folder of the running executable through /proc/self/exe, with the current directory
 * as fallback, and tests folders for write access.
 */
#include "platform/system/program_folder.h"

#include <filesystem>
#include <unistd.h>

namespace korvel::sys {

std::string programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool isFolderWritable(const std::string& folder) {
    // Creating an entry needs search permission as well as write.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace korvel::sys

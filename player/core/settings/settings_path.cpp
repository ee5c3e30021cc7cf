#include "player/core/settings/settings_path.h"

#include "platform/system/xdg_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string_view>

namespace korvel::core {
namespace {

namespace fs = std::filesystem;

// Writable, and meant to be written: the mode bits must grant it too, so that a folder made
// read-only stays so for rights that ignore them (root's).
bool IsWritableFolder(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK) != 0)
        return false;
    if (::geteuid() != 0) return true;  // access() has answered by the mode bits already
    const mode_t bit = st.st_uid == 0 ? S_IWUSR : st.st_gid == ::getegid() ? S_IWGRP : S_IWOTH;
    return (st.st_mode & bit) != 0;
}

// A program folder below /usr belongs to the package manager (an installed player), whoever may
// write there.
bool IsSystemFolder(const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    return normal.is_absolute() && normal.begin() != normal.end() && std::next(normal.begin()) != normal.end() &&
           *std::next(normal.begin()) == "usr";
}

}  // namespace

fs::path ChooseSettingsPath(const fs::path& programFolder) {
    if (IsSystemFolder(programFolder) || !IsWritableFolder(programFolder)) {
        const fs::path user = sys::XdgFolder(sys::XdgBase::Config);
        if (!user.empty()) return user / "korvel" / kSettingsFileName;
    }
    return programFolder / kSettingsFileName;
}

}  // namespace korvel::core

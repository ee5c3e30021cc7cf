#include "player/core/settings/settings_path.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace korvel::core {
namespace {

namespace fs = std::filesystem;

bool IsWritableFolder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

// The XDG base-directory rule: only an absolute $XDG_CONFIG_HOME counts.
fs::path UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && fs::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".config";
    return {};
}

}  // namespace

fs::path ChooseSettingsPath(const fs::path& programFolder) {
    if (!IsWritableFolder(programFolder)) {
        const fs::path user = UserConfigFolder();
        if (!user.empty()) return user / "korvel" / kSettingsFileName;
    }
    return programFolder / kSettingsFileName;
}

}  // namespace korvel::core

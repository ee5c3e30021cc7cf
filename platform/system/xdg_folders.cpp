/*
 * Works in two layers: the two From functions apply the rules to values passed in, while
 * HomeFolder and XdgFolder fetch those values from the environment and the account database. An
 * empty path means no folder was found.
 */
#include "platform/system/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace korvel::sys {

namespace fs = std::filesystem;

namespace {

struct BaseRule {
    const char* variable;
    const char* belowHome;  // nullptr: no default
};

BaseRule ruleOf(XdgBase base) {
    switch (base) {
        case XdgBase::Config: return {"XDG_CONFIG_HOME", ".config"};
        case XdgBase::Cache: return {"XDG_CACHE_HOME", ".cache"};
        case XdgBase::Data: return {"XDG_DATA_HOME", ".local/share"};
        case XdgBase::State: return {"XDG_STATE_HOME", ".local/state"};
        case XdgBase::Runtime: return {"XDG_RUNTIME_DIR", nullptr};
    }
    return {"", nullptr};
}

bool usable(const char* value) { return value != nullptr && value[0] == '/'; }

// A failed lookup, a missing account entry or a relative folder all end in an empty path.
fs::path accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 for an unknown user too, hence the test of found. pw_dir points into
    // buffer, so it must be copied into the path before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && usable(found->pw_dir))
        return found->pw_dir;
    return {};
}

}  // namespace

fs::path HomeFolderFrom(const char* value, const fs::path& accountHome) {
    if (usable(value)) return fs::path(value).lexically_normal();
    return accountHome.is_absolute() ? accountHome.lexically_normal() : fs::path();
}

// With home "/home/u" and no variable set, Cache gives "/home/u/.cache".
fs::path XdgFolderFrom(XdgBase base, const char* value, const fs::path& home) {
    const BaseRule rule = ruleOf(base);
    fs::path folder;
    if (usable(value))
        folder = fs::path(value).lexically_normal();
    else if (rule.belowHome != nullptr && home.is_absolute())
        folder = (home / rule.belowHome).lexically_normal();
    // "/x/cache/" and "/x/cache" name one folder.
    if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    return folder;
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    // The account database is asked only when $HOME is of no use.
    return HomeFolderFrom(home, usable(home) ? fs::path() : accountHome());
}

fs::path XdgFolder(XdgBase base) {
    const BaseRule rule = ruleOf(base);
    const char* value = std::getenv(rule.variable);
    // The home folder is looked up only if the default will need it.
    return XdgFolderFrom(base, value, usable(value) || rule.belowHome == nullptr ? fs::path() : HomeFolder());
}

}  // namespace korvel::sys

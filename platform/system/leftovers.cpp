#include "platform/system/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace korvel::sys {
namespace {

namespace fs = std::filesystem;

// The boot time in seconds since the epoch; 0 when /proc does not tell.
std::time_t BootTime() {
    static const std::time_t boot = [] {
        std::ifstream in("/proc/stat");
        std::string word;
        while (in >> word) {
            if (word == "btime") {
                long long seconds = 0;
                in >> seconds;
                return static_cast<std::time_t>(seconds);
            }
        }
        return std::time_t{0};
    }();
    return boot;
}

// When the process holding `pid` started, in seconds since the epoch; nullopt when unknown.
std::optional<std::time_t> StartOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command name (field 2) may hold blanks and ')'; the fields after the last ')' are plain.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i != 22) continue;
        const long ticks = ::sysconf(_SC_CLK_TCK);
        const std::time_t boot = BootTime();
        if (ticks <= 0 || boot == 0) return std::nullopt;
        return boot + static_cast<std::time_t>(std::strtoull(field.c_str(), nullptr, 10) / ticks);
    }
    return std::nullopt;
}

bool IsKind(const struct stat& info, LeftoverKind kind) {
    switch (kind) {
        case LeftoverKind::RegularFile:
            return S_ISREG(info.st_mode);
        case LeftoverKind::Folder:
            return S_ISDIR(info.st_mode);
        case LeftoverKind::Socket:
            return S_ISSOCK(info.st_mode);
    }
    return false;
}

}  // namespace

bool WriterIsGone(pid_t pid, std::time_t changed) {
    if (pid <= 0 || pid == ::getpid()) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    // Someone has the pid. Boot time is whole seconds and start times are rounded down, so only a
    // start well after the change proves the pid was given again.
    const std::optional<std::time_t> started = StartOf(pid);
    return started && *started > changed + 2;
}

std::optional<pid_t> PidAtStart(std::string_view text, std::string_view end) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::string_view after = text.substr(digits);
    if (digits == 0 || digits > 9 || !after.starts_with(end) || (end.empty() && !after.empty()))
        return std::nullopt;
    pid_t pid = 0;
    std::from_chars(text.data(), text.data() + digits, pid);
    return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

int RemoveLeftovers(const fs::path& folder, LeftoverKind kind,
                    const std::function<std::optional<pid_t>(std::string_view name)>& writerOf) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::optional<pid_t> writer = writerOf(name);
        if (!writer) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!IsKind(info, kind) || info.st_uid != ::geteuid()) continue;
        if (!WriterIsGone(*writer, info.st_mtime)) continue;
        std::error_code error;
        if (kind == LeftoverKind::Folder)
            fs::remove_all(folder / entry->d_name, error);
        else if (::unlinkat(::dirfd(listing), entry->d_name, 0) != 0)
            error = std::error_code(errno, std::generic_category());
        if (!error) ++removed;
    }
    ::closedir(listing);
    return removed;
}

}  // namespace korvel::sys

/*
 * Finds and vets the private folder in which this user's processes meet, sorts out the sockets
 * that ended processes left there, and reads process start times from /proc. The folder is created
 * first and inspected afterwards, so one that already existed passes the same checks as a new one.
 * Refusals leave through one throwing helper, while the /proc reader reports failure as 0.
 */
#include "platform/winsys/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/system/leftovers.h"
#include "platform/system/xdg_folders.h"

namespace korvel::winsys::detail {

namespace {

std::string defaultFolder() {
    if (const auto runtime = sys::XdgFolder(sys::XdgBase::Runtime); !runtime.empty()) return (runtime / "korvel").string();
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    return base + "/korvel-" + std::to_string(geteuid());
}

[[noreturn]] void fail(const std::string& folder, const std::string& why) {
    throw std::runtime_error("the runtime folder " + folder + " is refused: " + why);
}

// The mask keeps the permission bits and drops the file type: 040755 prints as 0755.
std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

}  // namespace

std::string prepareRuntimeFolder(const std::string& requested) {
    std::string folder = requested.empty() ? defaultFolder() : requested;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // EEXIST is let through because the checks below judge whatever is already there.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail(folder, std::strerror(errno));
    struct stat st {};
    // lstat looks at the link itself; stat would follow it, and the link test below could not be
    // true.
    if (lstat(folder.c_str(), &st) != 0) fail(folder, std::strerror(errno));
    if (S_ISLNK(st.st_mode)) fail(folder, "it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) fail(folder, "it is not a folder");
    if (st.st_uid != geteuid()) fail(folder, "it belongs to user " + std::to_string(st.st_uid));
    // Others could have planted files in it while it was open.
    if ((st.st_mode & 077) != 0) fail(folder, "others may use it (mode " + modeText(st.st_mode) + ")");
    return folder;
}

int removeStaleSockets(const std::string& folder) {
    return sys::RemoveLeftovers(folder, sys::LeftoverKind::Socket,
                                [](std::string_view name) -> std::optional<pid_t> {
                                    // For "ipc.1234" the part from index 4, "1234", goes to the
                                    // pid parser; names without the prefix yield no pid.
                                    if (!name.starts_with("ipc.")) return std::nullopt;
                                    return sys::PidAtStart(name.substr(4), "");
                                });
}

unsigned long long processStartTime(pid_t pid) {
    if (pid <= 0) return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The command name (field 2) may hold blanks and ')'; the fields after the last ')' are plain.
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // The first word after the last ')' is field 3, so the count starts there and the start time
    // is the 20th word; a shorter line ends in 0.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

}  // namespace korvel::winsys::detail

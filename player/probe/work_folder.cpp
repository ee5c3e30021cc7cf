/*
 * Gives the process a scratch folder that lives as long as its WorkFolder object, clears away
 * folders left by earlier processes, and finds the tools to run. MakeIn writes the process id into
 * the folder's name and WorkFolderWriter reads it back during the sweep, so the two must change
 * together.
 */
#include "player/probe/work_folder.h"

#include "platform/system/leftovers.h"
#include "platform/system/xdg_folders.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::probe {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "korvel-work-";

std::optional<pid_t> WorkFolderWriter(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    // For "korvel-work-812-abc123" the rest is "812-abc123": length 10 less dash position 3 gives
    // 7, the dash and its six characters.
    const std::optional<pid_t> pid = sys::PidAtStart(name, "-");
    // mkdtemp's six characters follow the dash.
    if (!pid || name.size() - name.find('-') != 7) return std::nullopt;
    return pid;
}

bool MakeIn(const fs::path& base, std::string& made) {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string; made changes
    // only on success.
    std::string pattern = (base / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    made = pattern;
    return true;
}

}  // namespace

fs::path WorkBaseFolder(std::string* refusal) {
    if (refusal) refusal->clear();
    if (const fs::path runtime = sys::XdgFolder(sys::XdgBase::Runtime); !runtime.empty()) {
        struct stat st {};
        const char* why = nullptr;
        // A failed stat counts as not a folder. The mask 077 covers group and others: mode 0700
        // passes, 0750 is refused.
        if (::stat(runtime.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            why = "it is not a folder";
        else if (st.st_uid != ::geteuid())
            why = "it belongs to another user";
        else if ((st.st_mode & 077) != 0)
            why = "others may use it";
        else
            return runtime;
        if (refusal)
            *refusal = std::string("work files go to the temp folder, not to $XDG_RUNTIME_DIR ") + runtime.string() +
                       ": " + why;
    }
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : temp;
}

int RemoveStaleWorkFolders(const fs::path& base) {
    if (!base.empty()) return sys::RemoveLeftovers(base, sys::LeftoverKind::Folder, WorkFolderWriter);
    const fs::path work = WorkBaseFolder();
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    int removed = sys::RemoveLeftovers(work, sys::LeftoverKind::Folder, WorkFolderWriter);
    // When the work base is the temp folder itself, this test avoids sweeping it twice.
    if (!error && !fs::equivalent(temp, work, error))
        removed += sys::RemoveLeftovers(temp, sys::LeftoverKind::Folder, WorkFolderWriter);
    return removed;
}

WorkFolder::WorkFolder() {
    // mkdtemp makes a fresh folder of mode 0700 that no one else can have prepared.
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    // Each further place is tried only after the one before failed, and the temp folder is skipped
    // when its lookup failed.
    if (!MakeIn(WorkBaseFolder(), path_) && (error || !MakeIn(temp, path_)) && !MakeIn("/tmp", path_))
        throw std::runtime_error("cannot create a work folder in " + WorkBaseFolder().string());
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    // The error_code overload is used because an exception must not leave a destructor.
    fs::remove_all(path_, ignored);
}

WorkFiles WorkFolder::files() const {
    return {path_ + "/analyse.txt", path_ + "/mpgtx.txt", path_ + "/img.jpg"};
}

std::string ToolPath(const std::string& programFolder, const std::string& name) {
    // Joined without a separator, so programFolder must end in "/".
    const std::string own = programFolder + name;
    if (::access(own.c_str(), X_OK) == 0 && fs::is_regular_file(own)) return own;
    if (const char* path = std::getenv("PATH")) {
        std::string folders = path;
        std::size_t start = 0;
        while (start <= folders.size()) {
            // The last entry has no colon, so the end of the string stands in: "/a:/b" gives colon
            // 2, then 5, and start 6 ends the loop.
            const auto colon = std::min(folders.find(':', start), folders.size());
            const std::string folder = folders.substr(start, colon - start);
            // Empty and relative entries are skipped, as they would depend on the current folder.
            if (!folder.empty() && folder.front() == '/') {
                const std::string candidate = folder + "/" + name;
                if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
            }
            start = colon + 1;
        }
    }
    // Not found: the start fails later with a clear "missing program" error.
    return own;
}

}  // namespace korvel::probe

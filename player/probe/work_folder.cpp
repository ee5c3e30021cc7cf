#include "player/probe/work_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::probe {

namespace fs = std::filesystem;

namespace {
// $XDG_RUNTIME_DIR when it is really this user's private folder, else the temp folder.
fs::path baseFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) == 0)
            return runtime;
    }
    return fs::temp_directory_path();
}
}  // namespace

WorkFolder::WorkFolder() {
    // mkdtemp makes a fresh folder of mode 0700 that no one else can have prepared.
    std::string pattern = (baseFolder() / "korvel-work-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a work folder in " + pattern);
    path_ = pattern;
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

WorkFiles WorkFolder::files() const {
    return {path_ + "/analyse.txt", path_ + "/mpgtx.txt", path_ + "/img.jpg"};
}

std::string ToolPath(const std::string& programFolder, const std::string& name) {
    const std::string own = programFolder + name;
    if (::access(own.c_str(), X_OK) == 0 && fs::is_regular_file(own)) return own;
    if (const char* path = std::getenv("PATH")) {
        std::string folders = path;
        std::size_t start = 0;
        while (start <= folders.size()) {
            const auto colon = std::min(folders.find(':', start), folders.size());
            const std::string folder = folders.substr(start, colon - start);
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

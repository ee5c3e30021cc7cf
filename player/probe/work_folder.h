#pragma once
// The private work folder of this process (mode 0700, under $XDG_RUNTIME_DIR or the temp
// folder): two players never overwrite each other's work files and no other user can plant one.
// Its name, "korvel-work-<pid>-XXXXXX", tells whose it is, so that one left by a killed player
// is removed at the next start.

#include "player/probe/probe_context.h"

#include <filesystem>
#include <string>

namespace korvel::probe {

class WorkFolder {
public:
    // Creates it with mkdtemp, fresh, in WorkBaseFolder() or else the temp folder; throws
    // std::runtime_error when no folder can be made.
    WorkFolder();
    ~WorkFolder();  // removes it with what is left inside
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& path() const { return path_; }
    // "analyse.txt", "mpgtx.txt" and "img.jpg" in this folder.
    WorkFiles files() const;

private:
    std::string path_;
};

// Where work folders go: $XDG_RUNTIME_DIR when it is a private folder of this user, else the
// temp folder. When $XDG_RUNTIME_DIR is set but refused, `refusal` says so in one line.
std::filesystem::path WorkBaseFolder(std::string* refusal = nullptr);

// Removes the work folders of processes that are gone from `base` (empty: where work folders
// go, and the temp folder); only folders of this user named as ours. Returns how many.
int RemoveStaleWorkFolders(const std::filesystem::path& base = {});

// The tool's path: the program folder's copy when there is one, else the system's.
std::string ToolPath(const std::string& programFolder, const std::string& name);

}  // namespace korvel::probe

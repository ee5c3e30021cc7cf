#pragma once
// The private work folder of this process (mode 0700, under $XDG_RUNTIME_DIR or the temp
// folder): two players never overwrite each other's work files and no other user can plant one.

#include "player/probe/probe_context.h"

#include <string>

namespace korvel::probe {

class WorkFolder {
public:
    WorkFolder();   // creates it; throws std::runtime_error when it cannot
    ~WorkFolder();  // removes it with what is left inside
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& path() const { return path_; }
    // "analyse.txt", "mpgtx.txt" and "img.jpg" in this folder.
    WorkFiles files() const;

private:
    std::string path_;
};

// The tool's path: the program folder's copy when there is one, else the system's.
std::string ToolPath(const std::string& programFolder, const std::string& name);

}  // namespace korvel::probe

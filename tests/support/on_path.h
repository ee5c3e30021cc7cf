#pragma once
// Whether a program can be found on $PATH: tests that need a desktop tool skip without it.

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace korvel::test {

inline bool OnPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace korvel::test

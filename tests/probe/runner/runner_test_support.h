#pragma once
// Fake tools for the runner tests: small shell scripts written into a temporary folder, and
// checks that a process is really gone.

#include "tests/support/temp_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace korvel::test {

// Writes an executable /bin/sh script and returns its path.
inline std::string WriteScript(const std::filesystem::path& path, const std::string& body) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path.string();
}

// The number a fake tool wrote into a file (its pid, for example); waits up to 5 s for it.
inline pid_t ReadPid(const std::filesystem::path& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// True when pid is gone or only a zombie (a grandchild that init has not collected yet has
// ended all the same). Waits up to 5 s.
inline bool HasEnded(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// True when this process has no child at all, collected or not (no zombie left by the runner).
inline bool HasNoChildren() {
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace korvel::test

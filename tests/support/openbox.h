#pragma once
// A window manager of the test's own on the test's X server: openbox, which frames windows with a
// title bar and places them the way a desktop does. Its settings folders are the test's; it is
// stopped by its pid.

#include "tests/support/spawn_logged.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::test {

class Openbox {
public:
    // home: a temporary folder standing in for the user's; openbox's messages go to log.
    Openbox(const std::string& display, const std::filesystem::path& home, const std::filesystem::path& log) {
        std::vector<std::string> env = {
            "DISPLAY=" + display,
            "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_CACHE_HOME=" + (home / ".cache").string(),
            "PATH=/usr/bin:/bin",
        };
        std::vector<std::string> args = {"openbox", "--sm-disable"};
        pid_ = SpawnLogged(std::move(args), std::move(env), log, false);
    }
    ~Openbox() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace korvel::test

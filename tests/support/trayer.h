/*
 * Runs trayer as a child process for as long as a Trayer object lives, so that a test can take the
 * tray away and bring it back. The constructor spawns it through SpawnLogged, stop() ends and
 * reaps it, and pid_ decides whether start() and stop() have anything to do.
 */
#pragma once
// A notification area of the test's own on the test's X server: trayer, an XEmbed system tray.
// Stopped (and restartable) by its pid.

#include "tests/support/spawn_logged.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::test {

class Trayer {
public:
    Trayer(const std::string& display, const std::filesystem::path& home, const std::filesystem::path& log)
        : display_(display), home_(home), log_(log) {
        start();
    }
    ~Trayer() { stop(); }
    Trayer(const Trayer&) = delete;
    Trayer& operator=(const Trayer&) = delete;

    // Tells only that the spawn succeeded, not that the tray is already on the display.
    bool started() const { return pid_ > 0; }

    void start() {
        if (pid_ > 0) return;
        std::vector<std::string> env = {"DISPLAY=" + display_, "HOME=" + home_.string(),
                                        "XDG_CONFIG_HOME=" + (home_ / ".config").string(), "PATH=/usr/bin:/bin"};
        std::vector<std::string> args = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                         "--width", "240", "--heighttype", "pixel", "--height", "24",
                                         "--SetDockType", "true", "--transparent", "false"};
        // Appending keeps the output of earlier runs in the log when a test calls stop() and then
        // start().
        pid_ = SpawnLogged(std::move(args), std::move(env), log_, true);
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string display_;
    std::filesystem::path home_, log_;
    pid_t pid_ = -1;
};

}  // namespace korvel::test

#pragma once
// A Wayland compositor of the test's own: weston with its X11 backend in a window of the test's
// Xvfb (so the screen can be read and input typed with the X tools), optionally with Xwayland.
// Its headless backend made Xwayland crash when a client went full screen. Stopped by its pid;
// weston ends Xwayland and its shell clients itself.

#include "tests/support/spawn_logged.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {

class Weston {
public:
    // xDisplay: the Xvfb weston draws into; runtime: the XDG_RUNTIME_DIR of the test (mode 0700)
    // where weston's socket goes; width × height: its output, the whole Xvfb screen.
    Weston(const std::string& xDisplay, const std::filesystem::path& runtime, const std::filesystem::path& home,
           const std::filesystem::path& log, bool xwayland, int width, int height)
        : socket_("wayland-korvel-" + std::to_string(::getpid())), log_(log) {
        std::vector<std::string> env = {
            "DISPLAY=" + xDisplay,
            "HOME=" + home.string(),
            "XDG_RUNTIME_DIR=" + runtime.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "PATH=/usr/bin:/bin",
        };
        std::vector<std::string> args = {"weston", "--backend=x11-backend.so", "--socket=" + socket_,
                                         "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                                         "--idle-time=0"};
        if (xwayland) args.push_back("--xwayland");
        pid_ = SpawnLogged(std::move(args), std::move(env), log.string(), false);
        // Ready once its socket takes connections and, with Xwayland, once it said where X is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            const bool socket = std::filesystem::exists(runtime / socket_);
            if (socket && xwayland) xwaylandDisplay_ = FindXDisplay();
            if (socket && (!xwayland || !xwaylandDisplay_.empty())) {
                ready_ = true;
                break;
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Weston() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool ready() const { return ready_; }
    // WAYLAND_DISPLAY for its clients.
    const std::string& socket() const { return socket_; }
    // DISPLAY of its Xwayland (":N"), empty without one.
    const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string FindXDisplay() const {
        static const std::regex listening("xserver listening on display (:[0-9]+)");
        std::smatch match;
        const std::string text = log();
        return std::regex_search(text, match, listening) ? match[1].str() : std::string();
    }

    pid_t pid_ = -1;
    std::string socket_;
    std::filesystem::path log_;
    std::string xwaylandDisplay_;
    bool ready_ = false;
};

}  // namespace korvel::test

#pragma once
// An X server of the test's own on a display number of its choosing; stopped by its pid.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace korvel::test {

class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1024x768x24") {
        // A display number of our own choosing, so that the servers of tests started together do
        // not all probe from :0 and race for one number; one that is taken makes the server end
        // at once, and the next number is tried.
        const int first = 100 + static_cast<int>(::getpid() % 97) * 8;
        for (int n = first; n < first + 24 && display_.empty(); ++n) start(screen, n);
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    void start(const std::string& screen, int number) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
        std::vector<std::string> args = {"Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-nolisten", "tcp",
                                         "-screen", "0", screen};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string ready;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') ready += c;
        ::close(fds[0]);
        if (ready == std::to_string(number)) {
            display_ = ":" + ready;
        } else if (pid_ > 0) {  // the number was taken, or the server did not come up in time
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace korvel::test

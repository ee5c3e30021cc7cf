// The time from starting a program to its first top-level window on the screen, measured on the
// X server the caller gives (DISPLAY): the root window's map notifications are watched while the
// program starts; the program is then ended with SIGTERM. Used by startup_window_bench.sh, which
// runs the player and VLC's Qt interface side by side under Xvfb with a private session bus.
//
//   korvel_startup_window_bench RUNS PROGRAM [ARGUMENTS...]
// prints each run's milliseconds, then "median <ms>".

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until a top-level window maps; negative when none does within 30 s.
double timeToWindow(Display* display, char** argv) {
    while (XPending(display)) {
        XEvent skipped;
        XNextEvent(display, &skipped);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    double elapsed = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() - start < std::chrono::seconds(30) && elapsed < 0) {
        if (!XPending(display)) {
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Whatever the program leaves behind settles before the next run.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::vector<double> times;
    for (int run = 0; run < std::atoi(argv[1]); ++run) {
        const double ms = timeToWindow(display, argv + 2);
        std::printf("%.1f\n", ms);
        if (ms >= 0) times.push_back(ms);
    }
    if (times.empty()) return 1;
    std::sort(times.begin(), times.end());
    std::printf("median %.1f\n", times[times.size() / 2]);
    XCloseDisplay(display);
    return 0;
}

// The time from starting a program to its first top-level window on the screen, measured on the
// X server the caller gives (DISPLAY): the root window's map notifications are watched while the
// program starts; the program is then ended with SIGTERM. Several programs, separated by "--", are
// measured in turns (one run of each per round), so that a machine busy with other work weighs on
// them alike. Used by startup_window_bench.sh, which runs the player and VLC's Qt interface under
// Xvfb with a private session bus.
//
//   korvel_startup_window_bench RUNS PROGRAM [ARGUMENTS...] [-- PROGRAM [ARGUMENTS...]]...
// prints each round's milliseconds, then "first <n> <ms>" (the first run of program n) and
// "median <n> <ms>" (over every run after the first).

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
#include <string_view>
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
        // A window of some size: not a helper window of a few pixels, nor a menu or tooltip.
        XWindowAttributes attributes;
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width >= 64 &&
            attributes.height >= 64)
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
    std::vector<std::vector<char*>> programs(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            programs.emplace_back();
            continue;
        }
        programs.back().push_back(argv[i]);
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 2 || std::any_of(programs.begin(), programs.end(), [](const auto& p) { return p.empty(); })) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGUMENTS...] [-- PROGRAM [ARGUMENTS...]]...\n", argv[0]);
        return 2;
    }
    for (auto& program : programs) program.push_back(nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    // A window gone before its attributes are read is no error of ours.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::vector<std::vector<double>> times(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double ms = timeToWindow(display, programs[p].data());
            std::printf("%s%.1f", p ? " " : "", ms);
            if (ms < 0) return 1;
            times[p].push_back(ms);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("first %zu %.1f\n", p + 1, times[p].front());
        std::vector<double> warm(times[p].begin() + 1, times[p].end());
        std::sort(warm.begin(), warm.end());
        std::printf("median %zu %.1f\n", p + 1, warm[warm.size() / 2]);
    }
    XCloseDisplay(display);
    return 0;
}

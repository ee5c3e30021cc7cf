// What showing the video costs: a 720p clip played by the real player, its CPU time (user and
// system, all threads, from /proc) measured over a stretch of playback, where the engine draws
// into the window's X11 window (Xvfb) and where the player paints the frames itself (weston
// without an X server, the fallback). For comparison, libVLC alone plays the same clip with the
// same arguments into a plain X window of the pane's size. The three take turns, round after
// round, so that the load of other programs falls on each alike; the median round is printed as
// the share of one core.
//
//   build/bench/korvel_video_cpu_bench [seconds] [rounds]

#include "tests/integration/player_process.h"
#include "tests/support/weston.h"
#include "tests/support/xvfb.h"

#include <signal.h>
#include <unistd.h>
#include <vlc/vlc.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using korvel::test::PlayerSandbox;

// The video pane in the player's window of the starting size.
constexpr int kPaneWidth = 358, kPaneHeight = 312;
constexpr const char* kArgumentLine = "korvel.engine: libVLC argument: ";

// utime + stime of the process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of a core the process uses over `seconds` of playback, once started (-1: it did not
// start or ended meanwhile). The process is ended afterwards; `after` reads its log first.
double Measure(PlayerSandbox& sandbox, pid_t pid, const std::function<bool()>& started, int seconds,
               const std::function<void()>& after = {}) {
    if (pid < 0 || !started()) return -1;
    std::this_thread::sleep_for(4s);  // probing, the thumbnail and the start of playback
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = CpuSeconds(pid) - before;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool alive = sandbox.running(pid);
    if (after) after();
    ::kill(pid, SIGTERM);
    sandbox.waitExit(pid, 20s);
    return alive ? 100.0 * used / elapsed : -1;
}

// The arguments the player's engine gave libVLC for the entry playing (the last instance made),
// as its log tells them, one a line.
std::vector<std::string> EngineArguments(const std::string& log) {
    std::vector<std::string> arguments;
    std::istringstream lines(log);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        const bool argument = line.starts_with(kArgumentLine);
        if (argument && !inGroup) arguments.clear();
        if (argument) arguments.push_back(line.substr(std::strlen(kArgumentLine)));
        inGroup = argument;
    }
    return arguments;
}

// libVLC alone, in a process of its own: a plain X window, libVLC drawing into it, until ended.
int PlayWithLibvlcAlone(const std::string& clip, const std::vector<std::string>& arguments) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kPaneWidth, kPaneHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    libvlc_instance_t* instance = libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (!instance) return 1;
    libvlc_media_player_t* player = libvlc_media_player_new(instance);
    libvlc_media_player_set_xwindow(player, window);
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_key_input(player, 0);
    libvlc_media_t* media = libvlc_media_new_path(instance, clip.c_str());
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);

    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    int signal = 0;
    sigwait(&ending, &signal);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    xcb_disconnect(connection);
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--libvlc-alone")
        return PlayWithLibvlcAlone(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    PlayerSandbox sandbox;
    const std::string clip = (sandbox.root() / "clip720.mkv").string();
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=25:duration=" +
                             std::to_string(seconds + 30) + " -c:v mpeg4 -q:v 4 " + clip;
    if (std::system(make.c_str()) != 0) return 1;
    korvel::test::Xvfb xvfb("1600x1000x24");
    if (xvfb.display().empty()) return 1;
    korvel::test::Weston weston(xvfb.display(), sandbox.root() / "run", sandbox.home(), sandbox.root() / "weston.log",
                                false, 1600, 1000);
    if (!weston.ready()) {
        std::printf("weston did not start:\n%s\n", weston.log().c_str());
        return 1;
    }
    const std::vector<std::string> onX11 = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb"};
    const std::vector<std::string> onWayland = {"WAYLAND_DISPLAY=" + weston.socket(), "XDG_SESSION_TYPE=wayland"};

    const auto korvel = [&](const std::vector<std::string>& environment, const std::vector<std::string>& unset,
                            std::vector<std::string>* arguments) {
        sandbox.extraEnvironment = environment;
        sandbox.unsetEnvironment = unset;
        const pid_t pid = sandbox.start({clip});
        return Measure(
            sandbox, pid, [&] { return sandbox.waitUntilRunningPlayer(pid, 30s); }, seconds,
            [&] { if (arguments) *arguments = EngineArguments(sandbox.log(pid)); });
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto alone = [&](const std::vector<std::string>& arguments) {
        sandbox.extraEnvironment = onX11;
        sandbox.unsetEnvironment = {};
        std::vector<std::string> command = {self, "--libvlc-alone", clip};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const pid_t pid = sandbox.startProgram(command);
        return Measure(sandbox, pid, [&] { return sandbox.running(pid); }, seconds);
    };

    std::vector<double> bare, x11, frames;
    std::vector<std::string> arguments;
    for (int round = 0; round < rounds; ++round) {
        x11.push_back(korvel(onX11, {}, &arguments));
        if (arguments.empty()) {
            std::printf("the player's log names no libVLC arguments\n");
            return 1;
        }
        bare.push_back(alone(arguments));
        frames.push_back(korvel(onWayland, {"QT_QPA_PLATFORM"}, nullptr));
        std::printf("round %d: libVLC alone %5.1f %%, Korvel X11 %5.1f %%, Korvel frames %5.1f %%\n", round + 1,
                    bare.back(), x11.back(), frames.back());
        std::fflush(stdout);
    }

    std::printf("\nlibVLC arguments:");
    for (const std::string& argument : arguments) std::printf(" %s", argument.c_str());
    std::printf("\n720p mpeg4 at 25 fps, %d s a run, median of %d rounds, %% of one core:\n", seconds, rounds);
    const double b = Median(bare), x = Median(x11), f = Median(frames);
    std::vector<double> ratios;  // round by round, as the load changes slowly
    for (std::size_t k = 0; k < x11.size(); ++k) ratios.push_back(x11[k] / bare[k]);
    std::printf("  libVLC alone, X11 output in a plain X window:  %6.1f\n", b);
    std::printf("  Korvel, X11 output in the video pane:          %6.1f   (%.2f x libVLC alone; %.2f x its round)\n", x,
                x / b, Median(ratios));
    std::printf("  Korvel, frames painted by the window (weston): %6.1f\n", f);
    return b < 0 || x < 0 || f < 0 ? 1 : 0;
}

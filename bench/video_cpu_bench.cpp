// What showing the video costs: the real player plays a 720p clip and its CPU time (user and
// system, all threads, from /proc) is measured over a stretch of playback, once where the engine
// draws into the window's X11 window (Xvfb) and once where the player paints the frames itself
// (weston without an X server, the fallback). Printed as the share of one core.
//
//   build/bench/korvel_video_cpu_bench [seconds]

#include "tests/integration/player_process.h"
#include "tests/support/weston.h"
#include "tests/support/xvfb.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using korvel::test::PlayerSandbox;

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

double Measure(PlayerSandbox& sandbox, const std::string& clip, int seconds) {
    const pid_t pid = sandbox.start({clip});
    if (pid < 0 || !sandbox.waitUntilRunningPlayer(pid, 30s)) return -1;
    std::this_thread::sleep_for(4s);  // probing, the thumbnail and the start of playback
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = CpuSeconds(pid) - before;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool alive = sandbox.running(pid);
    ::kill(pid, SIGTERM);
    sandbox.waitExit(pid, 20s);
    return alive ? 100.0 * used / elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    PlayerSandbox sandbox;
    const std::string clip = (sandbox.root() / "clip720.mkv").string();
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=25:duration=" +
                             std::to_string(seconds + 30) + " -c:v mpeg4 -q:v 4 " + clip;
    if (std::system(make.c_str()) != 0) return 1;
    korvel::test::Xvfb xvfb("1600x1000x24");
    if (xvfb.display().empty()) return 1;

    sandbox.extraEnvironment = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb"};
    const double x11 = Measure(sandbox, clip, seconds);
    std::printf("X11 window (libVLC's X11 output):      %6.1f %% of a core\n", x11);

    korvel::test::Weston weston(xvfb.display(), sandbox.root() / "run", sandbox.home(), sandbox.root() / "weston.log",
                                false, 1600, 1000);
    if (!weston.ready()) {
        std::printf("weston did not start:\n%s\n", weston.log().c_str());
        return 1;
    }
    sandbox.extraEnvironment = {"WAYLAND_DISPLAY=" + weston.socket(), "XDG_SESSION_TYPE=wayland"};
    sandbox.unsetEnvironment = {"QT_QPA_PLATFORM"};
    const double frames = Measure(sandbox, clip, seconds);
    std::printf("Wayland, frames painted by the window: %6.1f %% of a core\n", frames);
    return x11 < 0 || frames < 0 ? 1 : 0;
}

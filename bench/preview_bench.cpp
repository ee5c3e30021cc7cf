// The progress bar's preview of a two-hour film in the real player (Xvfb, X11 video output):
// how long after the pointer comes to 25 %, 50 % and 75 % of the bar the picture of that moment
// shows, the first time (grabbed with ffmpeg) and the second (kept from the first), as the
// player's log tells it and as seen from outside (the pointer moved, the log line read); and the
// player's own CPU while it plays, with the pointer resting on the video, hovering the three
// points in turn, and sweeping over the whole bar. The grabs' ffmpeg runs are children of the
// player: their CPU is printed apart.
//
//   build/bench/korvel_preview_bench [seconds per CPU stretch]

#include "player/probe/preview_frames.h"
#include "tests/integration/player_process.h"
#include "tests/support/xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korvel::test::PlayerSandbox;

constexpr const char* kShown = "shown after ";

struct Cpu {
    double own = 0;       // the player's threads
    double children = 0;  // its tools that ended (ffmpeg)
};

// utime + stime and cutime + cstime of the process, in seconds.
Cpu CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks[4] = {};
    for (int i = 3; i <= 17 && fields >> field; ++i)
        if (i >= 14) ticks[i - 14] = std::stod(field);
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return {(ticks[0] + ticks[1]) / hz, (ticks[2] + ticks[3]) / hz};
}

// Runs a program on the display and returns its output.
std::string Run(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " " + command;
    std::string output;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The player's shown window, from xdotool.
std::optional<Geometry> WindowOf(const std::string& display, pid_t pid) {
    const std::string ids = Run(display, "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        const std::string shell = Run(display, "xdotool getwindowgeometry --shell " + id);
        Geometry g;
        std::istringstream values(shell);
        for (std::string value; std::getline(values, value);) {
            const auto number = [&](const char* name) { return std::atoi(value.c_str() + std::string(name).size()); };
            if (value.starts_with("X=")) g.x = number("X=");
            if (value.starts_with("Y=")) g.y = number("Y=");
            if (value.starts_with("WIDTH=")) g.width = number("WIDTH=");
            if (value.starts_with("HEIGHT=")) g.height = number("HEIGHT=");
        }
        if (g.width > 300 && g.height > 300) return g;  // the main window, not the preview
    }
    return std::nullopt;
}

// The latencies the player logged, in order.
std::vector<int> LoggedLatencies(const std::string& log) {
    std::vector<int> values;
    for (std::size_t at = log.find(kShown); at != std::string::npos; at = log.find(kShown, at + 1))
        values.push_back(std::atoi(log.c_str() + at + std::strlen(kShown)));
    return values;
}

struct Latency {
    int logged = -1;   // the player's own: from the pointer's event to the picture
    double seen = -1;  // from outside: from moving the pointer to the log line
};

void Move(const std::string& display, int x, int y) {
    Run(display, "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

Latency HoverAndWait(PlayerSandbox& sandbox, pid_t pid, const std::string& display, int x, int y) {
    const std::size_t before = LoggedLatencies(sandbox.log(pid)).size();
    const auto start = Clock::now();
    Move(display, x, y);
    Latency latency;
    PlayerSandbox::waitFor(
        [&] {
            const std::vector<int> values = LoggedLatencies(sandbox.log(pid));
            if (values.size() <= before) return false;
            latency.seen = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            latency.logged = values.back();
            return true;
        },
        30s);
    return latency;
}

// The player's CPU over a stretch while doing runs (until the stretch is over), as % of a core.
std::pair<double, double> CpuWhile(pid_t pid, int seconds, const std::function<void()>& doing) {
    const Cpu before = CpuSeconds(pid);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (doing) doing();
        std::this_thread::sleep_for(100ms);
    }
    const Cpu after = CpuSeconds(pid);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {100.0 * (after.own - before.own) / elapsed, 100.0 * (after.children - before.children) / elapsed};
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    PlayerSandbox sandbox;
    // Two hours, small and at a low frame rate with a keyframe every two seconds: quick to make.
    const std::string film = (sandbox.root() / "two hours.mkv").string();
    const auto made = Clock::now();
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=2:duration=7200 -c:v mpeg4 -q:v 6 "
        "-g 4 '" + film + "'";
    if (std::system(make.c_str()) != 0) return 1;
    std::printf("a two-hour 320x180 film at 2 fps made in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - made).count());

    korvel::test::Xvfb xvfb("1280x800x24");
    if (xvfb.display().empty()) return 1;
    const std::string display = xvfb.display();
    const double points[] = {0.25, 0.50, 0.75};
    sandbox.extraEnvironment = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    const pid_t pid = sandbox.start({film});
    if (!sandbox.waitUntilRunningPlayer(pid, 30s)) {
        std::printf("the player did not start:\n%s\n", sandbox.log(pid).c_str());
        return 1;
    }
    std::optional<Geometry> window;
    PlayerSandbox::waitFor([&] { return (window = WindowOf(display, pid)).has_value(); }, 10s);
    if (!window) return 1;
    std::this_thread::sleep_for(4s);  // probing, the thumbnail and the start of playback

    // The progress bar: 56 pixels in from either side, 109 above the window's bottom, 14 high.
    const int barLeft = window->x + 56, barWidth = window->width - 112;
    const int barY = window->y + window->height - 147 + 38 + 7;
    const int restX = window->x + window->width / 2, restY = window->y + 150;  // on the video
    const auto xAt = [&](double fraction) { return barLeft + static_cast<int>(fraction * barWidth); };

    // What the player's grab costs by itself: the same ffmpeg command, run here.
    std::printf("\nffmpeg alone, the player's grab command, ms:");
    for (double point : points) {
        const auto command = korvel::probe::PreviewFrameCommand(
            "ffmpeg", film, static_cast<long long>(point * 7200000), (sandbox.root() / "alone.jpg").string());
        const auto start = Clock::now();
        if (std::system(command.text().c_str()) != 0) return 1;
        std::printf("   %2.0f %%: %6.1f", point * 100, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("\n\npreview latency on the bar (%d px wide), ms: logged by the player / seen from outside\n", barWidth);
    for (const char* pass : {"first pass ", "second pass"}) {
        std::printf("  %s:", pass);
        for (double point : points) {
            const Latency latency = HoverAndWait(sandbox, pid, display, xAt(point), barY);
            std::printf("   %2.0f %%: %4d / %6.1f", point * 100, latency.logged, latency.seen);
            Move(display, restX, restY);
            std::this_thread::sleep_for(300ms);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    Move(display, restX, restY);
    std::this_thread::sleep_for(1s);
    std::printf("\nthe player's CPU while the film plays, %% of one core over %d s (its ffmpeg grabs apart):\n", seconds);
    const auto resting = CpuWhile(pid, seconds, {});
    std::printf("  pointer on the video:            %5.1f   (grabs %5.1f)\n", resting.first, resting.second);
    std::size_t turn = 0;
    const auto three = CpuWhile(pid, seconds, [&] { Move(display, xAt(points[turn++ % 3]), barY); });
    std::printf("  hovering 25/50/75 %% in turn:     %5.1f   (grabs %5.1f)\n", three.first, three.second);
    int x = 0;
    const auto sweep = CpuWhile(pid, seconds, [&] {
        Move(display, barLeft + x, barY);
        x = (x + 7) % barWidth;
    });
    std::printf("  sweeping the bar, 7 px a step:   %5.1f   (grabs %5.1f)\n", sweep.first, sweep.second);

    const bool alive = sandbox.running(pid);
    ::kill(pid, SIGTERM);
    sandbox.waitExit(pid, 20s);
    return alive ? 0 : 1;
}

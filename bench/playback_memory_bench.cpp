// The player's resident size across many entries played in a row. The real player runs under
// an Xvfb of its own with a private session bus and a sandboxed home; driven through MPRIS, it
// plays short clips made by ffmpeg one after another, each played to its end, and its VmRSS is
// read after every entry. Every entry gets an engine control of its own, so this shows what a
// released control leaves behind.
//
// For comparison the same clips are then played by libVLC alone in a process of its own, one
// instance per entry as the player does, with dummy outputs and the C library's defaults.
//
// The side-by-side part sets the player next to a bare libVLC program that has the same outputs
// (the X11 video output in a window of its own, or the dummy one offscreen) and libVLC's
// defaults otherwise: wake-ups a second (voluntary context switches of all threads, and of the
// window thread) over a span at rest, with an empty list and after the list has ended, and the peak
// resident size (VmHWM) over playing a 720p H.264 clip to its end.
//
//   build/bench/korvel_playback_memory_bench [--part entries|side-by-side] [--entries N]
//                                            [--seconds S] [--rest-seconds S] [--offscreen]
//                                            [--env NAME=VALUE]...   (--help tells more)

#include "bench/player_driving.h"
#include "tests/integration/player_process.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>

#include <signal.h>
#include <xcb/xcb.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace korvel::bench;
using korvel::test::PlayerSandbox;

struct Options {
    std::string part;  // empty: every part
    int entries = 40;
    // The thumbnail is grabbed at 1 s into a clip shorter than 2 s: a clip must outlast that.
    double seconds = 1.5;
    double restSeconds = 10;
    bool offscreen = false;
    std::vector<std::string> environment;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--part" && hasValue) options.part = argv[++i];
        else if (arg == "--entries" && hasValue) options.entries = std::atoi(argv[++i]);
        else if (arg == "--rest-seconds" && hasValue) options.restSeconds = std::atof(argv[++i]);
        else if (arg == "--seconds" && hasValue) options.seconds = std::atof(argv[++i]);
        else if (arg == "--env" && hasValue) options.environment.push_back(argv[++i]);
        else if (arg == "--offscreen") options.offscreen = true;
        else return std::nullopt;
    }
    if (options.entries < 2 || options.seconds < 1.2 || options.restSeconds < 1) return std::nullopt;
    if (!options.part.empty() && options.part != "entries" && options.part != "side-by-side")
        return std::nullopt;
    return options;
}

int Fail(const char* what, const std::string& log = {}) {
    std::fprintf(stderr, "playback_memory_bench: %s\n%s", what, log.c_str());
    return 1;
}

void Report(const std::string& heading, const std::vector<long>& residentAfter) {
    std::printf("%s\n", heading.c_str());
    for (std::size_t k = 0; k < residentAfter.size(); ++k) {
        if (k == 0 || (k + 1) % 10 == 0 || k + 1 == residentAfter.size())
            std::printf("  resident after entry %-4zu %7.1f MB\n", k + 1, Mb(residentAfter[k]));
    }
    const long difference = residentAfter.back() - residentAfter.front();
    std::printf("  difference, last - first:  %+7.1f MB (%+.2f MB per entry)\n", Mb(difference),
                Mb(difference) / static_cast<double>(residentAfter.size() - 1));
}

// libVLC alone plays the clip and waits until it has ended (or failed); false when it did not in time.
bool PlayToItsEnd(libvlc_instance_t* instance, libvlc_media_player_t* player, const std::string& clip,
                  std::chrono::milliseconds limit) {
    libvlc_media_t* media = libvlc_media_new_path(instance, clip.c_str());
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);
    return PlayerSandbox::waitFor(
        [&] {
            const libvlc_state_t state = libvlc_media_player_get_state(player);
            return state == libvlc_Ended || state == libvlc_Error;
        },
        limit);
}

// The reference, run in a child process: libVLC alone plays each clip with an instance of its
// own, read at the same point as the player (ended and stopped; released when the next comes).
int PlayWithLibvlcAlone(const std::vector<std::string>& clips) {
    const char* arguments[] = {"--quiet", "--ignore-config", "--no-video-title-show", "--vout=dummy", "--aout=dummy"};
    std::vector<long> residentAfter;
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;
    const auto release = [&] {
        if (player) libvlc_media_player_release(player);
        if (instance) libvlc_release(instance);
        player = nullptr;
        instance = nullptr;
    };
    for (const std::string& clip : clips) {
        release();
        instance = libvlc_new(static_cast<int>(std::size(arguments)), arguments);
        if (!instance) return Fail("libVLC did not start");
        player = libvlc_media_player_new(instance);
        if (!PlayToItsEnd(instance, player, clip, 30s)) return Fail("libVLC did not play a clip to its end");
        libvlc_media_player_stop(player);
        std::this_thread::sleep_for(200ms);
        residentAfter.push_back(ResidentKb(::getpid()));
    }
    release();
    Report("libVLC alone, one instance per entry, dummy outputs (for comparison):", residentAfter);
    return 0;
}

int RunReference(const std::vector<std::string>& clips, const PlayerSandbox& sandbox) {
    std::vector<std::string> args = {"/proc/self/exe", "--libvlc-alone"};
    args.insert(args.end(), clips.begin(), clips.end());
    std::vector<std::string> env = {"HOME=" + sandbox.home().string(),
                                    "XDG_CONFIG_HOME=" + (sandbox.home() / ".config").string(),
                                    "XDG_DATA_HOME=" + (sandbox.home() / ".local/share").string(),
                                    "XDG_CACHE_HOME=" + (sandbox.home() / ".cache").string(),
                                    "XDG_RUNTIME_DIR=" + (sandbox.root() / "run").string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    for (std::string& entry : env) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return 1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}


// Wake-ups of each thread so far, by thread id: its voluntary context switches, one each time it
// went to sleep (preemptions on a busy machine are not counted). A thread that waits with no
// timeout adds nothing.
std::map<std::string, long> ContextSwitches(pid_t pid) {
    std::map<std::string, long> switches;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::ifstream status(it->path() / "status");
        long count = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) count = std::atol(line.c_str() + line.find(':') + 1);
        switches[it->path().filename().string()] = count;
    }
    return switches;
}

struct Wakeups {
    double all = 0;     // a second, every thread
    double window = 0;  // a second, the main (window) thread
};

Wakeups CountWakeups(pid_t pid, double seconds) {
    const auto before = ContextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto after = ContextSwitches(pid);
    Wakeups wakeups;
    for (const auto& [thread, count] : after) {
        const auto was = before.find(thread);
        const double added = static_cast<double>(count - (was == before.end() ? 0 : was->second)) / seconds;
        wakeups.all += added;
        if (thread == std::to_string(pid)) wakeups.window += added;
    }
    return wakeups;
}

bool MakeHdClip(const std::filesystem::path& path) {
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=10 -f lavfi -i "
        "sine=duration=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

// The reference of the side-by-side part, run in a child process: the outputs the player picks
// (the X11 video output drawn into a window of its own, or the dummy one without a display; the
// dummy sound output without a sound server) and libVLC's defaults otherwise. It rests with an
// instance and no media until SIGUSR1, then plays clip to its end, reports its peak and rests
// again until it is ended.
int LibvlcSideBySide(const std::string& clip) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);  // before libVLC's threads, which inherit it
    const auto rest = [&] {
        int signal = 0;
        sigwait(&usr1, &signal);
    };

    std::vector<const char*> arguments = {"--quiet", "--ignore-config", "--no-video-title-show"};
    xcb_connection_t* x = std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    xcb_window_t window = 0;
    if (x && !xcb_connection_has_error(x)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        window = xcb_generate_id(x);
        const std::uint32_t black = screen->black_pixel;
        // The size of the player's window as it first opens.
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 388, 515, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
        xcb_map_window(x, window);
        xcb_flush(x);
        arguments.insert(arguments.end(), {"--gl=none", "--gles2=none", "--no-xlib"});
    } else {
        arguments.push_back("--vout=dummy");
    }
    std::error_code error;
    bool sound = std::getenv("PULSE_SERVER") != nullptr;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        sound = sound || (entry.path().filename().string().starts_with("pcmC") && entry.path().string().ends_with("p"));
    if (!sound) arguments.push_back("--aout=dummy");

    libvlc_instance_t* instance = libvlc_new(static_cast<int>(arguments.size()), arguments.data());
    if (!instance) return Fail("libVLC did not start");
    libvlc_media_player_t* player = libvlc_media_player_new(instance);
    if (window) libvlc_media_player_set_xwindow(player, window);
    std::fprintf(stderr, "resting\n");
    rest();

    if (!PlayToItsEnd(instance, player, clip, 60s)) return Fail("libVLC did not play the clip to its end");
    std::fprintf(stderr, "ended, peak %ld kB\n", StatusField(::getpid(), "VmHWM"));
    rest();
    return 0;
}

void PrintSideBySide(const char* what, const Wakeups& player, const Wakeups& alone) {
    std::printf("  %-26s %6.1f / %-6.1f      %6.1f / %-6.1f\n", what, player.all, player.window, alone.all,
                alone.window);
}

// Wake-ups at rest and the peak while playing 720p: the player and the bare libVLC program.
int SideBySide(const Options& options) {
    DrivenPlayer driven;
    if (const std::string failed = driven.prepare(options.offscreen, options.environment, 0, 0); !failed.empty())
        return Fail(failed.c_str());
    PlayerSandbox& sandbox = driven.sandbox;
    Mpris& mpris = *driven.mpris;
    const std::filesystem::path clip = sandbox.root() / "720p.mp4";
    if (!MakeHdClip(clip)) return Fail("ffmpeg could not make the 720p clip");
    const double span = options.restSeconds;
    const auto settle = [] { std::this_thread::sleep_for(2s); };

    // The player: a first start with an empty list (it writes the default settings), then one
    // that plays the clip in play mode "normal" without repeat, so the list ends with it.
    Wakeups playerEmpty, playerEnded;
    long playerPeakKb = 0;
    {
        const pid_t pid = sandbox.start();
        if (!sandbox.waitUntilRunningPlayer(pid, 30s)) return Fail("the player did not start", sandbox.log(pid));
        settle();
        playerEmpty = CountWakeups(pid, span);
        ::kill(pid, SIGTERM);
        if (sandbox.waitExit(pid, 20s) != 0) return Fail("the player did not end cleanly", sandbox.log(pid));
    }
    if (!SetModes(sandbox.configFile(), 0, 0)) return Fail("Config.cfg is not as expected");
    {
        const pid_t pid = sandbox.start({clip.string()});
        if (!sandbox.waitUntilRunningPlayer(pid, 30s)) return Fail("the player did not start", sandbox.log(pid));
        if (!PlayerSandbox::waitFor([&] { return mpris.status() == QStringLiteral("Playing"); }, 60s))
            return Fail("the clip did not start", sandbox.log(pid));
        if (!PlayerSandbox::waitFor([&] { return mpris.status() == QStringLiteral("Stopped"); }, 60s))
            return Fail("the clip did not play to its end", sandbox.log(pid));
        playerPeakKb = StatusField(pid, "VmHWM");
        settle();
        playerEnded = CountWakeups(pid, span);
        ::kill(pid, SIGTERM);
        sandbox.waitExit(pid, 20s);
    }

    // libVLC alone, read at the same points.
    Wakeups aloneEmpty, aloneEnded;
    long alonePeakKb = 0;
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const pid_t pid = sandbox.startProgram({self, "--libvlc-side-by-side", clip.string()});
        const auto said = [&](const char* text) { return sandbox.log(pid).find(text) != std::string::npos; };
        if (!PlayerSandbox::waitFor([&] { return said("resting"); }, 30s)) return Fail("libVLC alone did not start");
        settle();
        aloneEmpty = CountWakeups(pid, span);
        ::kill(pid, SIGUSR1);
        if (!PlayerSandbox::waitFor([&] { return said("ended, peak"); }, 90s))
            return Fail("libVLC alone did not play the clip", sandbox.log(pid));
        const std::string log = sandbox.log(pid);
        alonePeakKb = std::atol(log.c_str() + log.find("peak ") + 5);
        settle();
        aloneEnded = CountWakeups(pid, span);
        ::kill(pid, SIGTERM);
        sandbox.waitExit(pid, 20s);
    }

    std::printf("%s; the bare libVLC program with the same outputs and libVLC's defaults\n",
                options.offscreen ? "offscreen" : "under Xvfb, X11 video output");
    std::printf("wake-ups a second at rest, over %.0f s (all threads / window thread):\n", span);
    std::printf("  %-26s %-19s %s\n", "", "the player", "libVLC alone");
    PrintSideBySide("empty list", playerEmpty, aloneEmpty);
    PrintSideBySide("after the list ended", playerEnded, aloneEnded);
    std::printf("peak resident size over playing a 720p H.264 clip of 10 s:\n");
    std::printf("  the player %.1f MB, libVLC alone %.1f MB, difference %+.1f MB\n", Mb(playerPeakKb),
                Mb(alonePeakKb), Mb(playerPeakKb - alonePeakKb));
    return 0;
}

// The resident size entry after entry, against libVLC alone.
int Entries(const Options& options) {
    DrivenPlayer driven;
    std::vector<std::string> environment = options.environment;
    if (const std::string failed = driven.prepare(options.offscreen, environment, options.entries, options.seconds);
        !failed.empty())
        return Fail(failed.c_str());
    PlayerSandbox& sandbox = driven.sandbox;
    Mpris& mpris = *driven.mpris;
    const std::vector<std::string>& clips = driven.clips;
    // Play mode "normal" (each entry stops at its end) and no repeat.
    std::string why, log;
    const pid_t pid = StartWithClips(sandbox, mpris, clips, 0, 0, why, log);
    if (pid < 0) return Fail(why.c_str(), log);
    const QList<QDBusObjectPath> tracks = mpris.tracks();
    const long beforeKb = ResidentKb(pid);

    // One entry after the other, each read at the same point: played to its end and stopped, its
    // engine control still there. Going to the next entry releases it and makes a fresh one.
    std::vector<long> residentAfter;
    const auto limit = std::chrono::seconds(20 + static_cast<int>(options.seconds));
    for (const QDBusObjectPath& track : tracks) {
        const QString url = QUrl::fromLocalFile(QString::fromStdString(clips[residentAfter.size()])).toString();
        mpris.call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(track)});
        if (!PlayerSandbox::waitFor([&] { return mpris.url() == url && mpris.status() == QStringLiteral("Playing"); },
                                    limit))
            return Fail("an entry did not start", sandbox.log(pid));
        if (!PlayerSandbox::waitFor([&] { return mpris.status() == QStringLiteral("Stopped"); }, limit))
            return Fail("an entry did not play to its end", sandbox.log(pid));
        std::this_thread::sleep_for(200ms);  // the stopped input's threads wind down
        residentAfter.push_back(ResidentKb(pid));
    }

    ::kill(pid, SIGTERM);
    sandbox.waitExit(pid, 20s);

    std::printf("%d entries of %.1f s each\n", options.entries, options.seconds);
    char heading[128];
    std::snprintf(heading, sizeof heading, "the player, %s (resident before playing: %.1f MB):",
                  options.offscreen ? "offscreen" : "under Xvfb", Mb(beforeKb));
    Report(heading, residentAfter);
    return RunReference(clips, sandbox);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--libvlc-alone")
        return PlayWithLibvlcAlone(std::vector<std::string>(argv + 2, argv + argc));
    if (argc == 3 && std::string(argv[1]) == "--libvlc-side-by-side") return LibvlcSideBySide(argv[2]);
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--part entries|side-by-side] [--entries N] [--seconds S] [--rest-seconds S]\n"
                     "          [--offscreen] [--env NAME=VALUE]...\n"
                     "  --part P          only one part: the resident size entry after entry, or the\n"
                     "                    wake-ups at rest and the peak while playing 720p (both)\n"
                     "  --entries N       entries to play, at least 2 (40)\n"
                     "  --seconds S       length of each clip, at least 1.2 (1.5)\n"
                     "  --rest-seconds S  span over which wake-ups are counted, at least 1 (10)\n"
                     "  --offscreen       Qt's offscreen platform instead of Xvfb\n"
                     "  --env NAME=VALUE  passed to the player, e.g. MALLOC_ARENA_MAX=2\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    if (options->part != "entries")
        if (const int failed = SideBySide(*options); failed != 0 || options->part == "side-by-side") return failed;
    return Entries(*options);
}

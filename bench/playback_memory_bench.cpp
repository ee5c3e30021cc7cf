// The player's resident size across many entries played in a row. The real player runs under
// an Xvfb of its own with a private session bus and a sandboxed home; driven through MPRIS, it
// plays short clips made by ffmpeg one after another, each played to its end, and its VmRSS is
// read after every entry. Every entry gets an engine control of its own, so this shows what a
// released control leaves behind.
//
// For comparison the same clips are then played by libVLC alone in a process of its own, one
// instance per entry as the player does, with dummy outputs and the C library's defaults.
//
//   build/bench/korvel_playback_memory_bench [--entries N] [--seconds S] [--offscreen]
//                                            [--env NAME=VALUE]...   (--help tells more)

#include "bench/player_driving.h"
#include "tests/integration/player_process.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    int entries = 40;
    // The thumbnail is grabbed at 1 s into a clip shorter than 2 s: a clip must outlast that.
    double seconds = 1.5;
    bool offscreen = false;
    std::vector<std::string> environment;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--entries" && hasValue) options.entries = std::atoi(argv[++i]);
        else if (arg == "--seconds" && hasValue) options.seconds = std::atof(argv[++i]);
        else if (arg == "--env" && hasValue) options.environment.push_back(argv[++i]);
        else if (arg == "--offscreen") options.offscreen = true;
        else return std::nullopt;
    }
    if (options.entries < 2 || options.seconds < 1.2) return std::nullopt;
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
        libvlc_media_t* media = libvlc_media_new_path(instance, clip.c_str());
        libvlc_media_player_set_media(player, media);
        libvlc_media_release(media);
        libvlc_media_player_play(player);
        const bool ended = PlayerSandbox::waitFor(
            [&] {
                const libvlc_state_t state = libvlc_media_player_get_state(player);
                return state == libvlc_Ended || state == libvlc_Error;
            },
            30s);
        if (!ended) return Fail("libVLC did not play a clip to its end");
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

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--libvlc-alone")
        return PlayWithLibvlcAlone(std::vector<std::string>(argv + 2, argv + argc));
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--entries N] [--seconds S] [--offscreen] [--env NAME=VALUE]...\n"
                     "  --entries N       entries to play, at least 2 (40)\n"
                     "  --seconds S       length of each clip, at least 1.2 (1.5)\n"
                     "  --offscreen       Qt's offscreen platform instead of Xvfb\n"
                     "  --env NAME=VALUE  passed to the player, e.g. MALLOC_ARENA_MAX=2\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);

    DrivenPlayer driven;
    std::vector<std::string> environment = options->environment;
    if (const std::string failed = driven.prepare(options->offscreen, environment, options->entries, options->seconds);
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
    const auto limit = std::chrono::seconds(20 + static_cast<int>(options->seconds));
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

    std::printf("%d entries of %.1f s each\n", options->entries, options->seconds);
    char heading[128];
    std::snprintf(heading, sizeof heading, "the player, %s (resident before playing: %.1f MB):",
                  options->offscreen ? "offscreen" : "under Xvfb", Mb(beforeKb));
    Report(heading, residentAfter);
    return RunReference(clips, sandbox);
}

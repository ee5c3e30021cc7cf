// A long run of the real player: a few short clips played over and over in continuous mode
// with repeat all, on libVLC with dummy outputs, until a thousand entries (by default) have
// played. Every hundred entries the player's resident size, threads and open files are printed;
// after the first hundred (the warm-up) they should stay flat. The player runs under an Xvfb of
// its own (or Qt's offscreen platform) with a private session bus and a sandboxed home, and the
// entries are counted from outside through MPRIS.
//
//   build/bench/korvel_soak_bench [--entries N] [--clips K] [--seconds S] [--every M]
//                                 [--offscreen] [--env NAME=VALUE]...   (--help tells more)
//
// To see what holds the memory, run the player under heaptrack's preloaded library (the
// Debian package heaptrack; '$$' becomes the process id):
//   --env LD_PRELOAD=/usr/lib/heaptrack/libheaptrack_preload.so
//   --env 'DUMP_HEAPTRACK_OUTPUT=/tmp/soak.$$'
// then, for the player's file:
//   /usr/lib/heaptrack/libexec/heaptrack_interpret < /tmp/soak.<pid> | gzip > /tmp/soak.gz
//   heaptrack_print -f /tmp/soak.gz --print-leaks 1

#include "bench/player_driving.h"
#include "tests/integration/player_process.h"

#include <QCoreApplication>

#include <signal.h>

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
using Clock = std::chrono::steady_clock;

struct Options {
    int entries = 1000;
    int clips = 10;
    // The thumbnail is grabbed at 1 s into a clip shorter than 2 s: a clip must outlast that.
    double seconds = 1.2;
    int every = 100;
    bool offscreen = false;
    std::vector<std::string> environment;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--entries" && hasValue) options.entries = std::atoi(argv[++i]);
        else if (arg == "--clips" && hasValue) options.clips = std::atoi(argv[++i]);
        else if (arg == "--seconds" && hasValue) options.seconds = std::atof(argv[++i]);
        else if (arg == "--every" && hasValue) options.every = std::atoi(argv[++i]);
        else if (arg == "--env" && hasValue) options.environment.push_back(argv[++i]);
        else if (arg == "--offscreen") options.offscreen = true;
        else return std::nullopt;
    }
    if (options.entries < 2 || options.clips < 2 || options.seconds < 1.2 || options.every < 1) return std::nullopt;
    return options;
}

int Fail(const char* what, const std::string& log = {}) {
    std::fprintf(stderr, "soak_bench: %s\n%s", what, log.c_str());
    return 1;
}

struct Sample {
    int entries;
    double seconds;
    long residentKb;
    long threads;
    long openFiles;
};

Sample Take(pid_t pid, int entries, Clock::time_point started) {
    return {entries, std::chrono::duration<double>(Clock::now() - started).count(), ResidentKb(pid),
            StatusField(pid, "Threads"), OpenFiles(pid)};
}

void Print(const Sample& s) {
    std::printf("  %6d  %8.0f  %9.1f  %7ld  %10ld\n", s.entries, s.seconds, Mb(s.residentKb), s.threads, s.openFiles);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--entries N] [--clips K] [--seconds S] [--every M] [--offscreen] [--env NAME=VALUE]...\n"
                     "  --entries N       entries to play in all, at least 2 (1000)\n"
                     "  --clips K         clips in the playlist, played over and over, at least 2 (10)\n"
                     "  --seconds S       length of each clip, at least 1.2 (1.2)\n"
                     "  --every M         a line every M entries (100)\n"
                     "  --offscreen       Qt's offscreen platform instead of Xvfb\n"
                     "  --env NAME=VALUE  passed to the player, e.g. MALLOC_ARENA_MAX=2\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);

    DrivenPlayer driven;
    std::vector<std::string> environment = options->environment;
    environment.push_back("KORVEL_ENGINE_DUMMY=1");
    if (const std::string failed = driven.prepare(options->offscreen, environment, options->clips, options->seconds);
        !failed.empty())
        return Fail(failed.c_str());
    PlayerSandbox& sandbox = driven.sandbox;
    Mpris& mpris = *driven.mpris;
    const std::vector<std::string>& clips = driven.clips;

    // Continuous play with repeat all.
    std::string why, log;
    const pid_t pid = StartWithClips(sandbox, mpris, clips, 1, 2, why, log);
    if (pid < 0) return Fail(why.c_str(), log);
    const QList<QDBusObjectPath> tracks = mpris.tracks();

    std::printf("%d entries over %d clips of %.1f s, continuous with repeat all, dummy outputs, %s\n",
                options->entries, options->clips, options->seconds, options->offscreen ? "offscreen" : "under Xvfb");
    std::printf("  entries  seconds  resident MB  threads  open files\n");
    const auto started = Clock::now();
    std::vector<Sample> samples{Take(pid, 0, started)};
    Print(samples.back());

    // The player goes on by itself; an entry counts when the current track changes.
    mpris.call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(tracks.front())});
    QString current;
    int entries = 0;
    auto lastChange = Clock::now();
    // Generous: under a heap profiler on a busy machine an entry may take many times its length.
    const auto stuck = std::chrono::seconds(120 + static_cast<int>(options->seconds));
    while (entries < options->entries) {
        const QString now = mpris.trackId();
        if (!now.isEmpty() && now != current) {
            current = now;
            lastChange = Clock::now();
            if (++entries % options->every == 0) {
                samples.push_back(Take(pid, entries, started));
                Print(samples.back());
            }
        }
        if (!sandbox.running(pid)) return Fail("the player ended", sandbox.log(pid));
        if (Clock::now() - lastChange > stuck) return Fail("the player stopped moving on", sandbox.log(pid));
        std::this_thread::sleep_for(50ms);
    }

    ::kill(pid, SIGTERM);
    sandbox.waitExit(pid, 20s);

    // The warm-up is the first line after the start; from there on the run should be flat.
    if (samples.size() >= 3) {
        const Sample& from = samples[1];
        const Sample& to = samples.back();
        const double per = static_cast<double>(to.residentKb - from.residentKb) / (to.entries - from.entries);
        std::printf("after warm-up (entries %d to %d): resident %+.1f MB (%+.1f kB per entry), threads %+ld, open files %+ld\n",
                    from.entries, to.entries, Mb(to.residentKb - from.residentKb), per, to.threads - from.threads,
                    to.openFiles - from.openFiles);
    }
    return 0;
}

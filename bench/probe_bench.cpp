// What probing a file costs against running the tools by hand: `ffmpeg -i` alone, the thumbnail
// grab alone, and the whole probe (description, parsing, grab, report) through MediaProbe.
// The probe should stay within 1.3 × (ffmpeg -i) + the grab.

#include "bench/bare_spawn.h"
#include "player/common/name_map.h"
#include "player/probe/media_probe.h"
#include "player/probe/thumbnails.h"
#include "player/probe/work_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Times three ways of working on one generated clip, so that their figures can be set side by
// side. Clip() encodes the film on its first call, which each benchmark makes before its loop, so
// the encoding is not timed. An empty path from Clip() means the film could not be made, and the
// benchmark is then skipped with an error.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Drops every message, so a failed probe shows here only in what GetVideoInformation returns.
struct NoMessages : korvel::common::MessagePort {
    void showMessage(const std::string&, korvel::common::MessageIcon, const std::string&) override {}
};

// A 10-second film with sound, made once.
const std::string& Clip() {
    // The static keeps a failure too: once the command fails, later calls return the same empty
    // path without trying again.
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / ("korvel-bench-clip-" + std::to_string(::getpid()) + ".mkv");
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25:duration=10 "
            "-f lavfi -i sine=duration=10 -c:v libx264 -pix_fmt yuv420p -c:a aac " + file.string();
        if (std::system(command.c_str()) != 0) return std::string();
        std::atexit([] { fs::remove(Clip()); });
        return file.string();
    }();
    return path;
}

void FfmpegDescribeByHand(benchmark::State& state) {
    if (Clip().empty()) return state.SkipWithError("no ffmpeg");
    // Given no output file, ffmpeg prints the description and exits with an error status, so the
    // result is not checked.
    for (auto _ : state) korvel::bench::BareRun({"ffmpeg", "-i", Clip(), "-analyzeduration", "30000"});
}

void GrabByHand(benchmark::State& state) {
    if (Clip().empty()) return state.SkipWithError("no ffmpeg");
    korvel::probe::WorkFolder work;
    for (auto _ : state) {
        auto command = korvel::probe::GrabThumbnailCommand("ffmpeg", Clip(), 90, 52, 1.0f, work.files().image);
        // Each pass writes the same image; without -y ffmpeg would not simply overwrite the
        // previous one.
        command.argv.insert(command.argv.begin() + 1, "-y");
        korvel::bench::BareRun(command.argv);
    }
}

void WholeProbe(benchmark::State& state) {
    if (Clip().empty()) return state.SkipWithError("no ffmpeg");
    NoMessages messages;
    korvel::common::NameMap audio, video;
    korvel::probe::MediaProbe probe("/nonexistent/", messages, audio, video, {});
    for (auto _ : state) {
        // A new source each pass, so no result carries over, while the probe and both name maps
        // live through the whole loop.
        korvel::probe::clsSource source;
        if (!probe.GetVideoInformation(Clip(), source)) return state.SkipWithError("probe failed");
    }
}

// Wall time, because the work is done in child processes, whose CPU time the benchmark's own clock
// would miss.
BENCHMARK(FfmpegDescribeByHand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GrabByHand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeProbe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

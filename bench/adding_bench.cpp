// Adding many files at once, as a drop of a folder's worth does: every file is probed with the
// real tools and joins the lists. Reports the time per file and the memory the process holds.

#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/app/file_prober.h"
#include "player/core/player.h"
#include "player/probe/media_probe.h"
#include "tests/core/fakes.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Short clips, made once for the whole run.
const std::vector<std::string>& Clips(int count) {
    static std::vector<std::string> clips;
    static const fs::path folder = fs::temp_directory_path() / ("korvel-bench-adding-" + std::to_string(::getpid()));
    // (made sequentially, once; the benchmark measures the adding only)
    while (static_cast<int>(clips.size()) < count) {
        fs::create_directories(folder);
        const std::string path = (folder / ("clip" + std::to_string(clips.size()) + ".mkv")).string();
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=3 "
            "-f lavfi -i sine=duration=3 -c:v mpeg4 -c:a mp2 " + path;
        if (std::system(command.c_str()) != 0) break;
        clips.push_back(path);
        if (clips.size() == 1) std::atexit([] { fs::remove_all(folder); });
    }
    return clips;
}

long MaxRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void AddManyFiles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto& clips = Clips(count);
    if (static_cast<int>(clips.size()) < count) return state.SkipWithError("ffmpeg could not make the clips");
    const fs::path home = fs::temp_directory_path() / ("korvel-bench-home-" + std::to_string(::getpid()));
    fs::create_directories(home);

    korvel::test::FakeView view;
    korvel::common::RecordedMessages messages;
    korvel::core::NameMaps maps;
    korvel::probe::MediaProbe probe("/nonexistent/", messages, maps.audio, maps.video, {});
    korvel::app::FileProber prober(probe);
    const long rssBefore = MaxRssKb();
    double seconds = 0;
    for (auto _ : state) {
        korvel::test::FakeControl list;
        korvel::sys::MemoryKeyValueStore store;
        korvel::test::FakeChannel channel;
        korvel::engine::FakeEngine engines;
        korvel::sys::FakeClock clock;
        korvel::core::Player player({view, view, list, store, channel, prober, messages, engines, clock, maps},
                                    {home.string() + "/", (home / "Config.cfg").string(), "/d", "/p"});
        const auto start = std::chrono::steady_clock::now();
        player.AddFiles(clips, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (list.Count() != count) return state.SkipWithError("a file was refused");
    }
    state.counters["ms_per_file"] = seconds * 1000 / (static_cast<double>(count) * state.iterations());
    state.counters["max_rss_growth_kb"] = static_cast<double>(MaxRssKb() - rssBefore);
    fs::remove_all(home);
}

BENCHMARK(AddManyFiles)->Arg(10)->Arg(40)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

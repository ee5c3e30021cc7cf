// Adding files. Three measures:
// - AddProbed: 40 and 200 generated clips added to a player core with its real probe workers,
//   next to the same ffmpeg description runs and grabs done 8 at a time by a plain shell
//   pipeline (the limit of this design), and the same files added again from the cache.
// - AddEntryCost: the player's own CPU per added entry with the tools taken out (a prober that
//   answers at once), the real window, list widget and MPRIS service attached, when the list
//   already holds 10 or 10,000 entries; it should not depend on the length.
//   build/bench/korvel_adding_bench

#include "platform/engine/fake_engine.h"
#include "platform/system/qt/qt_clock.h"
#include "player/app/probe_workers.h"
#include "player/core/player.h"
#include "player/mpris/mpris_service.h"
#include "player/probe/probe_cache.h"
#include "player/probe/thumbnails.h"
#include "player/probe/work_folder.h"
#include "player/ui/fancy_list_control.h"
#include "player/ui/main_window.h"
#include "player/ui/skin_images.h"
#include "platform/system/program_folder.h"
#include "tests/core/fakes.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvel::test::TempFolder;

double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Short clips with picture and sound, made once for the whole run (not measured).
const std::vector<std::string>& Clips(int count) {
    static TempFolder folder;
    static std::vector<std::string> clips;
    while (static_cast<int>(clips.size()) < count) {
        const std::string path = (folder.path() / ("clip" + std::to_string(clips.size()) + ".mkv")).string();
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=3 "
            "-f lavfi -i sine=duration=3 -c:v mpeg4 -c:a mp2 '" + path + "'";
        if (std::system(command.c_str()) != 0) break;
        clips.push_back(path);
    }
    return clips;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The probe's two tool runs per file, 8 files at a time, by xargs: seconds.
double PlainScriptSeconds(const std::vector<std::string>& clips, const fs::path& folder) {
    const fs::path script = folder / "jobs.txt";
    {
        std::ofstream jobs(script);
        int n = 0;
        for (const std::string& clip : clips) {
            const std::string image = (folder / ("img" + std::to_string(n++) + ".jpg")).string();
            const auto grab = korvel::probe::GrabThumbnailCommand("ffmpeg", clip, 90, 68, 0.3f, image);
            std::string line = "ffmpeg -i " + Quoted(clip) + " >/dev/null 2>&1;";
            for (const std::string& arg : grab.argv) line += " " + Quoted(arg);
            jobs << line << " >/dev/null 2>&1\n";
        }
    }
    const std::string command = "xargs -P 8 -d '\\n' -I{} sh -c '{}' < " + Quoted(script.string());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Core {
    explicit Core(korvel::core::MediaProber& prober, korvel::core::PlaylistControl& list, const fs::path& home)
        : player({view, view, list, store, channel, prober, messages, engines, clock, maps},
                 {home.string() + "/", (home / "Config.cfg").string(), "/d", "/p"}) {}
    korvel::test::FakeView view;
    korvel::sys::MemoryKeyValueStore store;
    korvel::test::FakeChannel channel;
    korvel::common::RecordedMessages messages;
    korvel::engine::FakeEngine engines;
    korvel::sys::QtClock clock;
    korvel::core::NameMaps maps;
    korvel::core::Player player;
};

// Seconds until every clip is in the list (or the adding gave up).
double AddAndWait(Core& core, const std::vector<std::string>& clips) {
    QElapsedTimer timer;
    timer.start();
    core.player.AddFiles(clips, false);
    while (core.player.addingBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return timer.nsecsElapsed() / 1e9;
}

void AddProbed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto& clips = Clips(count);
    if (static_cast<int>(clips.size()) < count) return state.SkipWithError("ffmpeg could not make the clips");
    const std::vector<std::string> batch(clips.begin(), clips.begin() + count);
    TempFolder home;
    for (auto _ : state) {
        const double script = PlainScriptSeconds(batch, home.path());
        korvel::core::NameMaps maps;
        TempFolder cacheFolder;  // empty: the first adding probes every file
        korvel::probe::ProbeCache cache(cacheFolder.path().string());
        korvel::app::ProbeWorkers workers("/nonexistent/", maps.audio, maps.video, &cache);
        korvel::test::FakeControl list;
        Core core(workers, list, home.path());
        const double first = AddAndWait(core, batch);
        if (list.Count() != count) return state.SkipWithError("a file was refused");
        korvel::test::FakeControl list2;
        Core again(workers, list2, home.path());
        const double cached = AddAndWait(again, batch);
        state.counters["player_s"] = first;
        state.counters["script_8_at_a_time_s"] = script;
        state.counters["ratio"] = first / script;
        state.counters["again_s"] = cached;
    }
}

BENCHMARK(AddProbed)->Arg(40)->Arg(200)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

struct NoHost : korvel::mpris::MprisHost {
    void Raise() override {}
    void Quit() override {}
};

// Answers at once with a picture like a real grab's.
struct PictureProber : korvel::core::MediaProber {
    QImage picture{90, 68, QImage::Format_RGB32};
    PictureProber() { picture.fill(Qt::darkCyan); }
    void Start(const std::string& path, Done done) override { done({true, "report of " + path, picture, "", {}}); }
    void CancelAll() override {}
};

void AddEntryCost(benchmark::State& state) {
    const int before = static_cast<int>(state.range(0));
    TempFolder home;
    korvel::test::PrivateBus bus(home.path());
    if (bus.address().isEmpty()) return state.SkipWithError("dbus-daemon did not start");
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("adding-bench"));
    {
        const korvel::ui::SkinImages skin = korvel::ui::LoadSkinImages(korvel::sys::programFolder());
        korvel::ui::MainWindow window(skin);
        korvel::ui::FancyListControl list(window.playlist());
        PictureProber prober;
        Core core(prober, list, home.path());
        window.attach(core.player);
        window.show();
        NoHost host;
        korvel::mpris::MprisService mpris(core.player, host, connection);

        std::vector<std::string> paths;
        for (int i = 0; i < before; ++i) paths.push_back("/m/" + std::to_string(i) + ".mkv");
        core.player.AddFiles(paths, false);
        QCoreApplication::processEvents();

        constexpr int kAdded = 50;
        double cpu = 0;
        int round = 0;
        for (auto _ : state) {
            const double start = processCpuSeconds();
            for (int i = 0; i < kAdded; ++i) {
                core.player.AddFiles({"/n/" + std::to_string(round) + "-" + std::to_string(i) + ".mkv"}, false);
                QCoreApplication::processEvents();  // the window and MPRIS hear of each entry
            }
            cpu += processCpuSeconds() - start;
            ++round;
        }
        state.counters["entries_before"] = before;
        state.counters["cpu_ms_per_entry"] = cpu * 1000 / (kAdded * static_cast<double>(state.iterations()));
        window.detach();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("adding-bench"));
}

BENCHMARK(AddEntryCost)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

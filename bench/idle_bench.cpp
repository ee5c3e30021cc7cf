// An idle player's cost: the core with its position timer and the MPRIS service on a private
// session bus, holding a short or a long playlist, nothing playing. The event loop runs for a
// few seconds and the process's CPU time over that span is reported as a share of one core;
// it should not depend on the length of the list.

#include "platform/engine/fake_engine.h"
#include "platform/system/qt/qt_clock.h"
#include "player/core/player.h"
#include "player/mpris/mpris_service.h"
#include "tests/core/fakes.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <string>

namespace {

struct NoHost : korvel::mpris::MprisHost {
    void Raise() override {}
    void Quit() override {}
};

double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void IdleWithEntries(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "korvel_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    korvel::test::TempFolder home;
    korvel::test::PrivateBus bus(home.path());
    if (bus.address().isEmpty()) return state.SkipWithError("dbus-daemon did not start");
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("idle-bench"));

    korvel::test::FakeView view;
    korvel::test::FakeControl list;
    korvel::sys::MemoryKeyValueStore store;
    korvel::test::FakeChannel channel;
    korvel::test::FakeProber prober;
    korvel::common::RecordedMessages messages;
    korvel::engine::FakeEngine engines;
    korvel::sys::QtClock clock;
    korvel::core::NameMaps maps;
    korvel::core::Player player({view, view, list, store, channel, prober, messages, engines, clock, maps},
                                {home.path().string() + "/", (home.path() / "Config.cfg").string(), "/d", "/p"});
    player.Load("");
    NoHost host;
    korvel::mpris::MprisService mpris(player, host, connection);
    if (!mpris.registered()) return state.SkipWithError("the MPRIS name was not taken");

    std::vector<std::string> paths;
    for (int i = 0; i < state.range(0); ++i) paths.push_back("/m/" + std::to_string(i) + ".mkv");
    player.AddFiles(paths, false);
    QCoreApplication::processEvents();

    constexpr int kIdleMs = 3000;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
        idle.exec();
        cpu += processCpuSeconds() - before;
    }
    state.counters["entries"] = static_cast<double>(player.playlist().count());
    state.counters["cpu_percent_of_a_core"] = cpu / (kIdleMs / 1000.0 * static_cast<double>(state.iterations())) * 100;
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-bench"));
}

BENCHMARK(IdleWithEntries)->Arg(10)->Arg(10000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

// The start-up's association step, which runs at every start: all 24 types applied to a store
// that already holds them (nothing changes, so nothing is written and the desktop is not told),
// and the first association of all of them (every class written, one notification).

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using namespace korvel;

std::array<std::int16_t, filetypes::kTypeCount> AllSet() {
    std::array<std::int16_t, filetypes::kTypeCount> flags{};
    flags.fill(1);
    return flags;
}

void ApplyUnchanged(benchmark::State& state) {
    test::TempFolder folder;
    registry::RegistryStore store(folder.path() / "registry");
    int notifications = 0;
    filetypes::Associations associations(store, "/usr/lib/korvel/korvel", "/usr/lib/korvel/", [&] { ++notifications; });
    const auto flags = AllSet();
    associations.ApplyAssociations(flags);
    for (auto _ : state) associations.ApplyAssociations(flags);
    state.counters["notifications"] = notifications;
}

void ApplyFirstTime(benchmark::State& state) {
    const auto flags = AllSet();
    for (auto _ : state) {
        state.PauseTiming();
        test::TempFolder folder;
        registry::RegistryStore store(folder.path() / "registry");
        filetypes::Associations associations(store, "/usr/lib/korvel/korvel", "/usr/lib/korvel/");
        state.ResumeTiming();
        associations.ApplyAssociations(flags);
    }
}

}  // namespace

BENCHMARK(ApplyUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// The start-up's association step, which runs at every start: the 24 types applied to a store
// and a desktop that already hold them (nothing is written; the desktop's files are checked
// against the store), and the first association of all of them (every class written, the
// desktop's entries and defaults made). HOME and the XDG folders are temporary; the desktop's
// cache tools are kept off the path, so the figures are the player's own.

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "filetypes/xdg_bridge.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>

namespace {

using namespace korvel;

std::array<std::int16_t, filetypes::kTypeCount> AllSet() {
    std::array<std::int16_t, filetypes::kTypeCount> flags{};
    flags.fill(1);
    return flags;
}

// A home of its own: the registry store, the desktop entries and mimeapps.list.
struct Home {
    test::TempFolder folder;
    Home() {
        std::filesystem::create_directories(folder.path() / "config");
        std::filesystem::create_directories(folder.path() / "data");
        ::setenv("HOME", folder.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
        ::setenv("PATH", "/nonexistent", 1);
    }
    registry::RegistryStore store{folder.path() / "registry"};
    filetypes::XdgBridge bridge{store, filetypes::XdgFolders::fromEnvironment()};
    filetypes::Associations associations{store, "/usr/lib/korvel/korvel", "/usr/lib/korvel/",
                                         [this] { return bridge.sync().inLine(); }};
};

void ApplyUnchanged(benchmark::State& state) {
    Home home;
    const auto flags = AllSet();
    home.associations.ApplyAssociations(flags);
    const auto stamp = std::filesystem::last_write_time(home.bridge.mimeAppsFile());
    for (auto _ : state) home.associations.ApplyAssociations(flags);
    state.counters["list_rewritten"] = std::filesystem::last_write_time(home.bridge.mimeAppsFile()) != stamp;
}

void ApplyFirstTime(benchmark::State& state) {
    const auto flags = AllSet();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Home home;
            state.ResumeTiming();
            home.associations.ApplyAssociations(flags);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(ApplyUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

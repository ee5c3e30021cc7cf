// Start-up over a registry store near its 4 MiB limit: the first reading of a store whose file
// holds 40,000 values in one key, or 40,000 keys, and the history's reading of its slots from
// such a store. Both must stay far below a second; reading grew with the square of a key's
// values once.
//   build/bench/korvel_registry_bench

#include "platform/registry/registry_store.h"
#include "platform/registry/store_files.h"
#include "platform/registry/text_format.h"
#include "player/core/command_states.h"
#include "player/core/events.h"
#include "player/core/history.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace korvel;

constexpr int kCount = 40'000;
constexpr const char* kKey = "Software\\Lindqvar\\Korvel\\RecentFileNames";

// A file of kCount values in the history's key, or of kCount keys with one value each, filled
// to just under the limit.
std::string StoreText(bool oneKey) {
    registry::KeyNode root;
    registry::KeyNode* crowded = &root.ensureChild("Software").ensureChild("Lindqvar").ensureChild("Korvel")
                                      .ensureChild("RecentFileNames");
    const std::size_t dataBytes = oneKey ? 82 : 62;  // about 4.1 MB either way, under the limit
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "Value" + std::to_string(i);
        const registry::Value value{registry::ValueType::String, std::string(dataBytes, 'a' + i % 26)};
        if (oneKey)
            crowded->setValue(name, value);
        else
            root.ensureChild("Software").ensureChild("Key" + std::to_string(i)).setValue(name, value);
    }
    crowded->setValue("0", {registry::ValueType::String, "/m/film.mkv"});
    return registry::formatRegistryText(root, "HKEY_CURRENT_USER");
}

struct Store {
    explicit Store(bool oneKey) {
        text = StoreText(oneKey);
        test::WriteBytes(folder.path() / "HKEY_CURRENT_USER.txt", text);
        whole = text.size() <= registry::kMaxFileBytes;
    }
    test::TempFolder folder;
    std::string text;
    bool whole = false;
};

void FirstRead(benchmark::State& state) {
    Store store(state.range(0) == 1);
    if (!store.whole) state.SkipWithError("the store is over its size limit");
    for (auto _ : state) {
        registry::RegistryStore registry(store.folder.path());
        registry::Key key{};
        registry::Value value;
        if (registry.openKey(registry::kCurrentUser, kKey, registry::Access::Read, key) != registry::Status::Success ||
            registry.queryValue(key, "0", value) != registry::Status::Success)
            state.SkipWithError("the value is not read");
        benchmark::DoNotOptimize(value);
    }
    state.counters["file_bytes"] = static_cast<double>(store.text.size());
    state.SetLabel(state.range(0) == 1 ? "40,000 values in one key" : "40,000 keys");
}

void LoadHistory(benchmark::State& state) {
    Store store(state.range(0) == 1);
    for (auto _ : state) {
        registry::RegistryStore registry(store.folder.path());
        core::PlayerEvents events;
        core::CommandStates commands(events);
        core::History history(&registry, commands);
        history.LoadHistory();
        if (history.HistoryCount() != 1) state.SkipWithError("the history is not read");
    }
    state.SetLabel(state.range(0) == 1 ? "40,000 values in one key" : "40,000 keys");
}

// One value written into such a store (a read-modify-write of the whole file, saved atomically).
void WriteOneValue(benchmark::State& state) {
    Store store(state.range(0) == 1);
    registry::RegistryStore registry(store.folder.path());
    registry::Key key{};
    if (registry.createKey(registry::kCurrentUser, "Software\\Other", key) != registry::Status::Success)
        state.SkipWithError("no key");
    int n = 0;
    for (auto _ : state)
        if (registry.setValue(key, "v", registry::ValueType::String, std::to_string(n++)) != registry::Status::Success)
            state.SkipWithError("not written");
    state.SetLabel(state.range(0) == 1 ? "40,000 values in one key" : "40,000 keys");
}

}  // namespace

BENCHMARK(WriteOneValue)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadHistory)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// What a cached probe costs: finding an entry (a hit, the cost of adding a file probed before)
// and storing one, with a 90 × 52 picture and a report of typical length.

#include "player/probe/probe_cache.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path root;
    std::string media;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "korvel-bench-cache-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        media = (root / "film.mkv").string();
        std::ofstream(media) << "media bytes";
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

korvel::probe::CachedProbe Value() {
    QImage picture(90, 52, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) & 255));
    return {std::string(600, 's'), picture};
}

void CacheHit(benchmark::State& state) {
    Scratch scratch;
    korvel::probe::ProbeCache cache((scratch.root / "cache").string());
    cache.Store(scratch.media, QSize(90, 72), Value());
    for (auto _ : state)
        if (!cache.Find(scratch.media, QSize(90, 72))) return state.SkipWithError("no hit");
}

void CacheStore(benchmark::State& state) {
    Scratch scratch;
    korvel::probe::ProbeCache cache((scratch.root / "cache").string());
    const auto value = Value();
    for (auto _ : state) cache.Store(scratch.media, QSize(90, 72), value);
}

BENCHMARK(CacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(CacheStore)->Unit(benchmark::kMicrosecond);

}  // namespace

// What the tool runner costs over starting a program by hand: `true` and `ffmpeg -version`
// through PipedToolRunner (pipe, poll, capture file) against a bare posix_spawn + waitpid.

#include "bench/bare_spawn.h"
#include "platform/system/process_runner.h"
#include "player/probe/piped_tool_runner.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string WhereIs(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
    return {};
}

// Output to /dev/null, as little as a start can be.
void BareSpawn(benchmark::State& state, std::vector<std::string> args) {
    if (args.front().empty()) return state.SkipWithError("program not found");
    for (auto _ : state) {
        if (!korvel::bench::BareRun(args)) return state.SkipWithError("posix_spawn failed");
    }
}

void Piped(benchmark::State& state, std::vector<std::string> args) {
    if (args.front().empty()) return state.SkipWithError("program not found");
    const std::string capture =
        (std::filesystem::temp_directory_path() / ("korvel-bench-" + std::to_string(::getpid()) + ".txt")).string();
    int pumps = 0;
    korvel::probe::PipedToolRunner runner([&] { ++pumps; }, "/");
    const korvel::probe::ToolCommand command{args};
    for (auto _ : state) runner.RunPipedCommand(command, capture, "", 30000);
    state.counters["capture_bytes"] = static_cast<double>(std::filesystem::file_size(capture));
    state.counters["pumps"] = pumps;
    std::filesystem::remove(capture);
}

// The process layer alone: pipe, spawn, poll, read; the output is dropped (no capture file).
void RunProcessOnly(benchmark::State& state, std::vector<std::string> args) {
    if (args.front().empty()) return state.SkipWithError("program not found");
    korvel::sys::ProcessRequest request;
    request.argv = args;
    request.captureOutput = true;
    request.onOutput = [](std::string_view) {};
    request.timeoutMs = 30000;
    for (auto _ : state) korvel::sys::RunProcess(request);
}

void Shell(benchmark::State& state, std::vector<std::string> args) {
    if (args.front().empty()) return state.SkipWithError("program not found");
    korvel::probe::PipedToolRunner runner([] {}, "/");
    const korvel::probe::ToolCommand command{args};
    for (auto _ : state) runner.RunShellCommand(command, true, true, 30000);
}

// Bare start and PipedToolRunner taken in turns, so the load of the machine falls on both alike;
// the counters give the mean wall time of each and of the difference per run.
void Paired(benchmark::State& state, std::vector<std::string> args) {
    if (args.front().empty()) return state.SkipWithError("program not found");
    const std::string capture =
        (std::filesystem::temp_directory_path() / ("korvel-bench-" + std::to_string(::getpid()) + ".txt")).string();
    korvel::probe::PipedToolRunner runner([] {}, "/");
    const korvel::probe::ToolCommand command{args};
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{}, piped{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!korvel::bench::BareRun(args)) return state.SkipWithError("posix_spawn failed");
        auto t1 = Clock::now();
        runner.RunPipedCommand(command, capture, "", 30000);
        auto t2 = Clock::now();
        bare += t1 - t0;
        piped += t2 - t1;
    }
    std::filesystem::remove(capture);
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    state.counters["bare_us"] = us(bare);
    state.counters["piped_us"] = us(piped);
    state.counters["overhead_us"] = us(piped - bare);
}

}  // namespace

BENCHMARK_CAPTURE(Paired, true, {WhereIs("true")})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Paired, ffmpeg_version, {WhereIs("ffmpeg"), "-version"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareSpawn, true, {WhereIs("true")})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Piped, true, {WhereIs("true")})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunProcessOnly, true, {WhereIs("true")})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Shell, true, {WhereIs("true")})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareSpawn, ffmpeg_version, {WhereIs("ffmpeg"), "-version"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Piped, ffmpeg_version, {WhereIs("ffmpeg"), "-version"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

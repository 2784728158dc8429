// Cold start: from a new host to its first frame drawn, headless and in a window (when a
// display is present, e.g. under xvfb-run), beside a fixed reference workload measured in
// the same run so that a loaded machine shows as such.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// The same single-threaded work every run: a fixed number of integer mixes.
void BM_ReferenceWorkload(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t x = 0x9e3779b97f4a7c15ull;
        for (int i = 0; i < 20'000'000; ++i) x = (x ^ (x >> 31)) * 0xbf58476d1ce4e5b9ull + i;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_ReferenceWorkload)->Unit(benchmark::kMillisecond)->UseRealTime();

// What opening the sound output costs the caller (the game's main thread).
void BM_AudioInit(benchmark::State& state) {
    for (auto _ : state) {
        Audio::Init();
        state.PauseTiming();
        Audio::Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AudioInit)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 1 in a window, 0 headless. The first scene and title as the game starts them,
// each start with a fresh data folder.
void BM_StartToFirstFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const char* x = std::getenv("DISPLAY");
    if (window && !(x && *x)) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    Log::SetConsole(false);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("puppy-start-bench-" + std::to_string(getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        HostOptions o;
        o.headless = !window;
        o.assets = PUPPY_ASSET_DIR;
        o.dataDir = data.string();
        state.ResumeTiming();
        Host host(o, "Launch");
        if (host.Start() != 0) {
            state.SkipWithError(host.Message().c_str());
            break;
        }
        host.Frame();
        // Reading a pixel waits until the frame is drawn.
        auto probe = Texture::Create(1, 1);
        probe->ReadPixels({0, 0, 1, 1}, 0, 0);
        state.PauseTiming();
        host.Finish();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
    Log::SetConsole(true);
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Cost of one page wake's seeding of saved flags from the tables (every page root runs it,
// and the yard runs the mini-game part again for each puppy it places). It must stay far
// below a frame's worth of a page switch: the target is 10 ms.
//   bench_game_model [--benchmark_...]   (the store lives under $TMPDIR, or /tmp)
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"

namespace {

namespace fs = std::filesystem;

// The default store in a folder of its own, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "bench-game-model-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        mDir = tmpl;
        engine::PrefStore::SetDataDir(mDir);
        if (engine::PrefStore::Default().InMemory()) std::abort();
        engine::Log::SetConsole(false);
    }
    ~BenchFolder() {
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

private:
    fs::path mDir;
};

void WakePage(game_model::GameManager& gm) {
    gm.InitGameOpenedState();
    gm.InitDressUpOpenedState();
    gm.InitLockedDesses();
    gm.CheckDogDresses();
}

// The first page of a fresh install: every flag is written.
void BM_PageWakeSeeding_FreshStore(benchmark::State& state) {
    BenchFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        engine::PrefStore::Default().DeleteAll();
        game_model::GameManager gm;  // a new process
        state.ResumeTiming();
        WakePage(gm);
    }
    state.counters["keys"] = static_cast<double>(engine::PrefStore::Default().Entries().size());
}

// Every later page: the flags are there already.
void BM_PageWakeSeeding_SeededStore(benchmark::State& state) {
    BenchFolder folder;
    game_model::GameManager gm;
    WakePage(gm);
    for (auto _ : state) WakePage(gm);
}

// The yard's extra run for each puppy it places.
void BM_GameOpenedSeeding_SeededStore(benchmark::State& state) {
    BenchFolder folder;
    game_model::GameManager gm;
    WakePage(gm);
    for (auto _ : state) gm.InitGameOpenedState();
}

}  // namespace

BENCHMARK(BM_PageWakeSeeding_FreshStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageWakeSeeding_SeededStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameOpenedSeeding_SeededStore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

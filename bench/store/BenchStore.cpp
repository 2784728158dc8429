// Cost of the preference store's calls. A write is one committed transaction on disk, and
// the game makes one on every tap that changes progress, so its median must stay far below
// a frame: the target is 100 us.
//   bench_store [--benchmark_...]   (the store lives under $TMPDIR, or /tmp)
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/store/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a folder of its own, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string tmpl = (fs::temp_directory_path() / "bench-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        mDir = tmpl;
        mStore.emplace(mDir / engine::PrefStore::kFileName);
        if (mStore->InMemory()) std::abort();
        // A store the size the game's keys give: a few hundred of them.
        for (int i = 0; i < 300; ++i) mStore->SetString(fmt::format("[Dress]_{}", i), "Hat:1004");
    }
    ~BenchStore() {
        mStore.reset();
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    engine::PrefStore& operator*() { return *mStore; }

private:
    fs::path mDir;
    std::optional<engine::PrefStore> mStore;
};

void BM_SetInt(benchmark::State& state) {
    BenchStore store;
    int value = 0;
    for (auto _ : state) {
        if (!(*store).SetInt("[-GEM_COUNT-]", ++value)) state.SkipWithError("write failed");
    }
}

void BM_SetString(benchmark::State& state) {
    BenchStore store;
    int value = 0;
    for (auto _ : state) {
        (*store).SetString("GameCompletedTimes_1001:P003", std::to_string(++value));
        (*store).Save();
    }
}

void BM_GetInt(benchmark::State& state) {
    BenchStore store;
    (*store).SetInt("[-GEM_COUNT-]", 12);
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt("[-GEM_COUNT-]"));
}

void BM_Entries(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize((*store).Entries());
}

// Each repetition is a fresh run; the median over them is the figure to watch.
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Entries)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

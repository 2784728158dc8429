// Reading data files: the checked read (regular file, size, nesting and number limits)
// against a plain parse, on the largest data file of the game.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneModule.h"

namespace {

const std::filesystem::path kFile =
    std::filesystem::path(PUPPY_GAME_ASSETS) / "resources/Entities/Characters/Prefab/CH_02.json";

void BM_ReadJsonChecked(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::DataFile::ReadJson(kFile, "CH_02.json"));
}
BENCHMARK(BM_ReadJsonChecked)->Unit(benchmark::kMicrosecond);

void BM_ParseJsonPlain(benchmark::State& state) {
    const std::string text = engine::DataFile::Read(kFile, "CH_02.json");
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_ParseJsonPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The yard's navigation: baking a 40 x 40 m yard with 100 static blocks (cold and from the
// cache file) and one frame of 12 roaming agents among 10 carving obstacles.
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Yard.h"
#include "engine/core/Core.h"
#include "engine/nav/Nav.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

const NavMeshBuildSettings kYard{.agentRadius = 0.3f, .agentHeight = 1.0f};

fs::path CacheDir() {
    return fs::temp_directory_path() / "puppy-bench-navcache";
}

// The empty callback leaves the blocks without colliders, since only navigation is timed here. The
// shared builder seeds Random with 7, so each benchmark gets the same block layout.
void MakeYard() {
    bench::MakeYard([](GameObject&, const Vec3&) {});
}

void BM_NavYardBakeCold(benchmark::State& state) {
    World w;
    MakeYard();
    for (auto _ : state) {
        // Clearing the folder inside the loop denies each pass the file the last one wrote; the
        // removal is part of the measured time.
        fs::remove_all(CacheDir());
        NavMesh::SetCacheDir(CacheDir().string());
        if (!NavMesh::Build(kYard)) state.SkipWithError("no mesh");
    }
}
BENCHMARK(BM_NavYardBakeCold)->Unit(benchmark::kMillisecond);

void BM_NavYardBakeCached(benchmark::State& state) {
    World w;
    MakeYard();
    NavMesh::SetCacheDir(CacheDir().string());
    NavMesh::Build(kYard);
    // Read after the untimed warm-up bake, so any increase by the end means a timed call missed
    // the cache.
    const uint64_t builds = NavMesh::BuildCount();
    for (auto _ : state) NavMesh::Build(kYard);
    if (NavMesh::BuildCount() != builds) state.SkipWithError("cache missed");
}
BENCHMARK(BM_NavYardBakeCached)->Unit(benchmark::kMillisecond);

void BM_NavYardFrame(benchmark::State& state) {
    World w;
    MakeYard();
    NavMesh::SetCacheDir(CacheDir().string());
    NavMesh::Build(kYard);
    // Must follow Build: placing a roamer samples the mesh and retries until a point is found.
    const auto agents = bench::AddRoamers(12);
    const auto standing = bench::AddStanding(10);
    // RoamFrame advances this by reference and moves a standing obstacle on each sixth frame:
    // frame 6 moves index 1, frame 60 index 0.
    int frame = 0;
    for (auto _ : state) bench::RoamFrame(w, agents, standing, frame);
}
BENCHMARK(BM_NavYardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

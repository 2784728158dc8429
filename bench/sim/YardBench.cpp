// The yard's simulation as the home page runs it: 12 roaming puppies (navigation agents with
// kinematic bodies and trigger colliders), 100 static blocks with box colliders, and 10
// standing puppies that carve the mesh (or, in the second run, only stand as obstacles).
// One frame of physics and navigation together.
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "Yard.h"
#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

namespace {

using namespace engine;

// A fixed arithmetic loop: the machine's speed in this run, to read the others against.
void BM_ReferenceLoop(benchmark::State& state) {
    for (auto _ : state) {
        uint32_t x = 1;
        for (int i = 0; i < 1000; ++i) {
            x = x * 1664525u + 1013904223u;
            benchmark::DoNotOptimize(x);
        }
    }
}
BENCHMARK(BM_ReferenceLoop);

void BM_YardFramePhysicsAndNavigation(benchmark::State& state) {
    const bool carving = state.range(0) != 0;
    Log::SetConsole(false);
    World w;
    GameObject* ground = bench::MakeYard([](GameObject& block, const Vec3& size) {
        block.AddComponent<BoxCollider>()->Size = size;
    });
    ground->AddComponent<BoxCollider>()->Size = Vec3(40, 0, 40);
    NavMesh::SetCacheDir((std::filesystem::temp_directory_path() / "puppy-bench-yard").string());
    NavMesh::Build(NavMeshBuildSettings{.agentRadius = 0.3f, .agentHeight = 1.0f});

    // Roaming puppies carry kinematic bodies with trigger colliders; standing ones a box.
    const auto agents = bench::AddRoamers(12);
    for (NavMeshAgent* a : agents) {
        GameObject& g = a->GetGameObject();
        g.AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* c = g.AddComponent<CapsuleCollider>();
        c->Radius = 0.25f;
        c->Height = 0.8f;
        c->IsTrigger = true;
    }
    const auto standing = bench::AddStanding(10);
    for (Transform* t : standing) {
        t->GetGameObject().AddComponent<BoxCollider>()->Size = Vec3(0.5f, 1, 0.5f);
        t->GetGameObject().GetComponent<NavMeshObstacle>()->Carving = carving;
    }
    for (int i = 0; i < 10; ++i) w.Tick(1.0f / 60);

    int frame = 0;
    const uint64_t tiles = NavMesh::TileBuildCount();
    for (auto _ : state) bench::RoamFrame(w, agents, standing, frame);
    state.counters["tile_builds_per_frame"] =
        static_cast<double>(NavMesh::TileBuildCount() - tiles) / static_cast<double>(frame);
}
BENCHMARK(BM_YardFramePhysicsAndNavigation)
    ->ArgName("carving")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

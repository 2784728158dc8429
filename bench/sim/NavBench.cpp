// The yard's navigation: baking a 40 x 40 m yard with 100 static blocks (cold and from the
// cache file) and one frame of 12 roaming agents among 10 carving obstacles.
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

const NavMeshBuildSettings kYard{.agentRadius = 0.3f, .agentHeight = 1.0f};

fs::path CacheDir() {
    return fs::temp_directory_path() / "puppy-bench-navcache";
}

void MakeYard() {
    Random::Seed(7);
    GameObject* ground = GameObject::Create("Ground");
    auto* q = ground->AddComponent<NavMeshSource>();
    q->SourceShape = NavMeshSource::Shape::Quad;
    q->Size = Vec3(40, 0, 40);
    for (int i = 0; i < 100; ++i) {
        GameObject* g = GameObject::Create("Block");
        g->GetTransform().SetPosition(
            Vec3(Random::Range(-18.0f, 18.0f), 0.5f, Random::Range(-18.0f, 18.0f)));
        g->GetTransform().SetEulerAngles(Vec3(0, Random::Range(0.0f, 90.0f), 0));
        auto* s = g->AddComponent<NavMeshSource>();
        s->Size = Vec3(Random::Range(0.4f, 1.2f), 1, Random::Range(0.4f, 1.2f));
        s->Walkable = false;
    }
}

Vec3 RandomPoint() {
    return {Random::Range(-19.0f, 19.0f), 0, Random::Range(-19.0f, 19.0f)};
}

void BM_NavYardBakeCold(benchmark::State& state) {
    World w;
    MakeYard();
    for (auto _ : state) {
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
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        GameObject* g = GameObject::Create("Puppy");
        NavMeshHit hit;
        while (!NavMesh::SamplePosition(RandomPoint(), hit, 0.5f, NavMesh::AllAreas)) {
        }
        g->GetTransform().SetPosition(hit.position);
        auto* a = g->AddComponent<NavMeshAgent>();
        a->Radius = 0.25f;
        a->Speed = 1.5f;
        a->Acceleration = 100;
        a->AngularSpeed = 360;
        agents.push_back(a);
    }
    // Standing puppies: carving, shuffled to a new spot now and then.
    std::vector<Transform*> obstacles;
    for (int i = 0; i < 10; ++i) {
        GameObject* g = GameObject::Create("Standing");
        g->GetTransform().SetPosition(RandomPoint());
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
        o->Radius = 0.25f;
        o->Height = 1.0f;
        o->Carving = true;
        o->CarvingMoveThreshold = 0.1f;
        obstacles.push_back(&g->GetTransform());
    }
    int frame = 0;
    for (auto _ : state) {
        for (NavMeshAgent* a : agents)
            if (!a->HasPath() || a->RemainingDistance() < 0.3f) a->SetDestination(RandomPoint());
        if (++frame % 6 == 0) {
            Transform* t = obstacles[(frame / 6) % obstacles.size()];
            t->SetPosition(t->Position() +
                           Vec3(Random::Range(-0.5f, 0.5f), 0, Random::Range(-0.5f, 0.5f)));
        }
        w.Tick(1.0f / 60);
    }
}
BENCHMARK(BM_NavYardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

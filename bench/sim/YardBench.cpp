// The yard's simulation as the home page runs it: 12 roaming puppies (navigation agents with
// kinematic bodies and trigger colliders), 100 static blocks with box colliders, and 10
// standing puppies that carve the mesh. One frame of physics and navigation together.
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

namespace {

using namespace engine;

Vec3 RandomPoint() {
    return {Random::Range(-19.0f, 19.0f), 0, Random::Range(-19.0f, 19.0f)};
}

void BM_YardFramePhysicsAndNavigation(benchmark::State& state) {
    Log::SetConsole(false);
    World w;
    Random::Seed(11);
    GameObject* ground = GameObject::Create("Ground");
    auto* quad = ground->AddComponent<NavMeshSource>();
    quad->SourceShape = NavMeshSource::Shape::Quad;
    quad->Size = Vec3(40, 0, 40);
    auto* floor = ground->AddComponent<BoxCollider>();
    floor->Size = Vec3(40, 0, 40);
    for (int i = 0; i < 100; ++i) {
        GameObject* g = GameObject::Create("Block");
        g->GetTransform().SetPosition(
            Vec3(Random::Range(-18.0f, 18.0f), 0.5f, Random::Range(-18.0f, 18.0f)));
        g->GetTransform().SetEulerAngles(Vec3(0, Random::Range(0.0f, 90.0f), 0));
        const Vec3 size(Random::Range(0.4f, 1.2f), 1, Random::Range(0.4f, 1.2f));
        auto* s = g->AddComponent<NavMeshSource>();
        s->Size = size;
        s->Walkable = false;
        g->AddComponent<BoxCollider>()->Size = size;
    }
    NavMesh::SetCacheDir((std::filesystem::temp_directory_path() / "puppy-bench-yard").string());
    NavMesh::Build(NavMeshBuildSettings{.agentRadius = 0.3f, .agentHeight = 1.0f});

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
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* c = g->AddComponent<CapsuleCollider>();
        c->Radius = 0.25f;
        c->Height = 0.8f;
        c->IsTrigger = true;
    }
    std::vector<Transform*> standing;
    for (int i = 0; i < 10; ++i) {
        GameObject* g = GameObject::Create("Standing");
        g->GetTransform().SetPosition(RandomPoint());
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
        o->Radius = 0.25f;
        o->Height = 1.0f;
        o->Carving = true;
        o->CarvingMoveThreshold = 0.1f;
        g->AddComponent<BoxCollider>()->Size = Vec3(0.5f, 1, 0.5f);
        standing.push_back(&g->GetTransform());
    }
    for (int i = 0; i < 10; ++i) w.Tick(1.0f / 60);

    int frame = 0;
    for (auto _ : state) {
        for (NavMeshAgent* a : agents)
            if (!a->HasPath() || a->RemainingDistance() < 0.3f) a->SetDestination(RandomPoint());
        if (++frame % 6 == 0) {
            Transform* t = standing[static_cast<size_t>(frame / 6) % standing.size()];
            t->SetPosition(t->Position() +
                           Vec3(Random::Range(-0.5f, 0.5f), 0, Random::Range(-0.5f, 0.5f)));
        }
        w.Tick(1.0f / 60);
    }
}
BENCHMARK(BM_YardFramePhysicsAndNavigation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Ray casts and steps of the 3D physics at the sizes the game's scenes reach.
#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// A 10 x 10 x 10 lattice of unit boxes, 3 apart.
void FillLattice(int perAxis) {
    for (int x = 0; x < perAxis; ++x)
        for (int y = 0; y < perAxis; ++y)
            for (int z = 0; z < perAxis; ++z) {
                auto* g = GameObject::Create("Box");
                g->GetTransform().SetPosition(Vec3(x * 3.0f, y * 3.0f, z * 3.0f));
                g->AddComponent<BoxCollider>();
            }
}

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

void BM_RaycastNearest1000(benchmark::State& state) {
    World w;
    FillLattice(10);
    Ray ray{Vec3(-5, 13.2f, 13.7f), glm::normalize(Vec3(1, 0.05f, 0.02f))};
    RaycastHit hit;
    Physics::Raycast(ray, hit);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
    }
    state.counters["colliders"] = 1000;
}
BENCHMARK(BM_RaycastNearest1000);

// One of the 1,000 moves before every cast.
void BM_RaycastNearest1000OneMoved(benchmark::State& state) {
    World w;
    FillLattice(10);
    GameObject* first = GameObject::Find("Box");
    Transform* mover = first ? &first->GetTransform() : nullptr;
    Ray ray{Vec3(-5, 13.2f, 13.7f), glm::normalize(Vec3(1, 0.05f, 0.02f))};
    RaycastHit hit;
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        if (mover) mover->SetPosition(Vec3(std::sin(t), 0, 0));
        benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
    }
}
BENCHMARK(BM_RaycastNearest1000OneMoved);

void BM_RaycastAll1000(benchmark::State& state) {
    World w;
    FillLattice(10);
    Ray ray{Vec3(-5, 13.2f, 13.7f), glm::normalize(Vec3(1, 0.05f, 0.02f))};
    for (auto _ : state) {
        auto hits = Physics::RaycastAll(ray);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAll1000);

// The part of every query that checks 1,000 colliders against their transforms.
void BM_SyncTransforms1000(benchmark::State& state) {
    World w;
    FillLattice(10);
    Physics::SyncTransforms();
    for (auto _ : state) Physics::SyncTransforms();
}
BENCHMARK(BM_SyncTransforms1000);

// Hears every contact of its object, doing nothing with it.
class ContactListener : public Component {
    ENGINE_COMPONENT(ContactListener, Component)
public:
    int heard = 0;
    void OnCollisionStay(const Collision& c) override { heard += !c.contacts.empty(); }
};

// 100 fixed boxes on a grid and 12 kinematic bodies sweeping through them; with heard, each
// body carries a component that listens to its contacts.
void StepYard(benchmark::State& state, bool heard) {
    World w;
    for (int i = 0; i < 100; ++i) {
        auto* g = GameObject::Create("Static");
        g->GetTransform().SetPosition(Vec3((i % 10) * 2.0f, 0, (i / 10) * 2.0f));
        g->AddComponent<BoxCollider>();
    }
    std::vector<Transform*> movers;
    for (int i = 0; i < 12; ++i) {
        auto* g = GameObject::Create("Mover");
        g->GetTransform().SetPosition(Vec3(0, 0.5f, i * 1.6f));
        g->AddComponent<CapsuleCollider>()->Radius = 0.3f;
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        if (heard) g->AddComponent<ContactListener>();
        movers.push_back(&g->GetTransform());
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->SetPosition(Vec3(9 + 9 * std::sin(t + i), 0.5f, i * 1.6f));
        w.Tick(0.02f);
    }
}

void BM_Step100Static12Kinematic(benchmark::State& state) {
    StepYard(state, false);
}
BENCHMARK(BM_Step100Static12Kinematic);

void BM_Step100Static12KinematicHeard(benchmark::State& state) {
    StepYard(state, true);
}
BENCHMARK(BM_Step100Static12KinematicHeard);

}  // namespace

BENCHMARK_MAIN();

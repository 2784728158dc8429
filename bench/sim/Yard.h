#pragma once
// The benchmark yard: a 40 x 40 m lawn with 100 static blocks, the puppies that roam it and
// the ones that stand and carve the mesh.
#include <vector>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"

namespace bench {

inline engine::Vec3 RandomYardPoint() {
    return {engine::Random::Range(-19.0f, 19.0f), 0, engine::Random::Range(-19.0f, 19.0f)};
}

// Calls onBlock(block, size) for each block so a caller can add colliders.
template <typename OnBlock>
engine::GameObject* MakeYard(OnBlock&& onBlock) {
    using namespace engine;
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
        onBlock(*g, s->Size);
    }
    return ground;
}

inline std::vector<engine::NavMeshAgent*> AddRoamers(int count) {
    using namespace engine;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Puppy");
        NavMeshHit hit;
        while (!NavMesh::SamplePosition(RandomYardPoint(), hit, 0.5f, NavMesh::AllAreas)) {
        }
        g->GetTransform().SetPosition(hit.position);
        auto* a = g->AddComponent<NavMeshAgent>();
        a->Radius = 0.25f;
        a->Speed = 1.5f;
        a->Acceleration = 100;
        a->AngularSpeed = 360;
        agents.push_back(a);
    }
    return agents;
}

inline std::vector<engine::Transform*> AddStanding(int count) {
    using namespace engine;
    std::vector<Transform*> standing;
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Standing");
        g->GetTransform().SetPosition(RandomYardPoint());
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
        o->Radius = 0.25f;
        o->Height = 1.0f;
        o->Carving = true;
        o->CarvingMoveThreshold = 0.1f;
        standing.push_back(&g->GetTransform());
    }
    return standing;
}

// One frame of roaming: new goals for arrived puppies, a standing one shuffles now and then.
// Kept out of line so a profiler can count one frame by this function.
[[gnu::noinline]] inline void RoamFrame(engine::World& w,
                                        const std::vector<engine::NavMeshAgent*>& agents,
                                        const std::vector<engine::Transform*>& standing,
                                        int& frame) {
    using namespace engine;
    for (NavMeshAgent* a : agents)
        if (!a->HasPath() || a->RemainingDistance() < 0.3f) a->SetDestination(RandomYardPoint());
    if (++frame % 6 == 0) {
        Transform* t = standing[static_cast<size_t>(frame / 6) % standing.size()];
        t->SetPosition(t->Position() +
                       Vec3(Random::Range(-0.5f, 0.5f), 0, Random::Range(-0.5f, 0.5f)));
    }
    w.Tick(1.0f / 60);
}

}  // namespace bench

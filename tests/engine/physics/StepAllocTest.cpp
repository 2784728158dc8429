// A step of a scene whose pairs keep forming and breaking allocates no more than a step of the
// same scene with nothing touching: pair records and notice lists are kept between steps.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"
#include "bench/common/AllocCounter.h"

namespace {

using namespace engine;

class Listener : public Component {
    ENGINE_COMPONENT(Listener, Component)
public:
    int heard = 0;
    void OnCollisionStay(const Collision& c) override { heard += !c.contacts.empty(); }
    void OnTriggerStay(Collider&) override { ++heard; }
};

// Allocations per tick over a full sweep, after a first sweep has warmed everything up.
// With touching, kinematic sweepers (half with trigger colliders) run through a row of
// boxes; without, the same sweepers run beside it.
long AllocationsPerTick(bool touching, int* heard) {
    World w;
    for (int i = 0; i < 20; ++i) physics_test::Box("Static", Vec3(i * 1.5f, 0, 0));
    std::vector<GameObject*> sweepers;
    for (int i = 0; i < 6; ++i) {
        auto* g = GameObject::Create("Sweeper");
        auto* c = g->AddComponent<CapsuleCollider>();
        c->Radius = 0.4f;
        c->IsTrigger = i % 2 == 1;
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        g->AddComponent<Listener>();
        sweepers.push_back(g);
    }
    float t = 0;
    auto tick = [&] {
        t += 0.02f;
        for (size_t i = 0; i < sweepers.size(); ++i) {
            const float x = 15 + 15 * std::sin(t + static_cast<float>(i));
            sweepers[i]->GetTransform().SetPosition(
                Vec3(x, 0, touching ? 0.0f : 5.0f + 2.0f * static_cast<float>(i)));
        }
        w.Tick(0.02f);
    };
    const int sweep = 315;  // ticks in one period of the sine
    for (int i = 0; i < sweep; ++i) tick();
    const int64_t before = bench::allocs::All();
    for (int i = 0; i < sweep; ++i) tick();
    const long per = long((bench::allocs::All() - before) / sweep);
    *heard = 0;
    for (GameObject* g : sweepers) *heard += g->GetComponent<Listener>()->heard;
    return per;
}

TEST(PhysicsSteps, PairsFormingAndBreakingAllocateNothing) {
    int heardTouching = 0, heardApart = 0;
    const long touching = AllocationsPerTick(true, &heardTouching);
    const long apart = AllocationsPerTick(false, &heardApart);
    EXPECT_GT(heardTouching, 1000);  // the sweepers did touch, with contacts and triggers
    EXPECT_EQ(heardApart, 0);
    EXPECT_EQ(touching, apart);
}

}  // namespace

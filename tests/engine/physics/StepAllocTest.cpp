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

// A kinematic cart with two boards on children, one of them swaying against the cart every
// tick (an animated part), a ball resting on the swaying one: the cart's shape takes the
// board's new place without a new compound, and the ball rides on the board where it is now.
struct Cart {
    GameObject* board = nullptr;
    GameObject* ball = nullptr;
};
Cart MakeCart() {
    auto* cart = GameObject::Create("Cart");
    cart->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Cart c;
    for (float x : {0.0f, 6.0f}) {
        auto* b = physics_test::Box("Board", Vec3(x, 0, 0), Vec3(3, 0.2f, 3));
        b->GetTransform().SetParent(&cart->GetTransform());
        if (!c.board) c.board = b;
    }
    c.ball = GameObject::Create("Ball");
    c.ball->GetTransform().SetPosition(Vec3(0, 1, 0));
    c.ball->AddComponent<SphereCollider>()->Radius = 0.25f;
    c.ball->AddComponent<Rigidbody>();
    return c;
}

TEST(PhysicsSteps, AChildSwayingOnAKinematicBodyAllocatesNothing) {
    World w;
    const Cart c = MakeCart();
    int tick = 0;
    auto sway = [&](int ticks) {
        for (int i = 0; i < ticks; ++i, ++tick) {
            const float y = 0.5f + 0.1f * std::sin(0.05f * static_cast<float>(tick));
            c.board->GetTransform().SetLocalPosition(Vec3(0, y, 0));
            w.Tick(0.02f);
        }
    };
    sway(200);  // settled on the board
    const int64_t before = bench::allocs::All();
    sway(200);
    EXPECT_EQ(bench::allocs::All() - before, 0);
    const float board = c.board->GetTransform().Position().y;
    EXPECT_NEAR(c.ball->GetTransform().Position().y, board + 0.1f + 0.25f, 0.06f)
        << "the ball rides on the board where it is now";

    // A board taken off the cart changes the compound: the ball falls through where it was.
    Object::Destroy(c.board);
    physics_test::RunFor(w, 1.5f);
    EXPECT_LT(c.ball->GetTransform().Position().y, board - 1.0f);
}

}  // namespace

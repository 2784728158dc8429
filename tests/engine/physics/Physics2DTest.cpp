/*
 * Checks 2D circles under gravity, contact, springs and impulses. The tests create a World first,
 * build circles with the Ball helper, step time by RunFor or Tick, and then read the transform or
 * the Rigidbody2D. Objects carry no pointer to the World, so gravity and ignored pairs are set
 * through static Physics2D calls while it is alive.
 */
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

using namespace engine;
using physics_test::RunFor;

namespace {

// Places the circle at depth z = 2, which the 2D simulation must leave alone. With body false the
// circle has a collider only and stays fixed.
GameObject* Ball(const char* name, Vec2 p, float radius = 0.5f, bool body = true) {
    auto* g = GameObject::Create(name);
    g->GetTransform().SetPosition(Vec3(p, 2.0f));
    g->AddComponent<CircleCollider2D>()->Radius = radius;
    if (body) g->AddComponent<Rigidbody2D>();
    return g;
}

}  // namespace

TEST(Physics2D, CircleFallsAndKeepsItsDepth) {
    World w;
    auto* g = Ball("Ball", {1, 10});
    auto* rb = g->GetComponent<Rigidbody2D>();
    RunFor(w, 1.0f);
    // The exact fall after 1 s is 9.81 / 2 = 4.905; steps of 0.02 s can be off by about 9.81 *
    // 0.02 / 2 = 0.098, hence the wide tolerance.
    EXPECT_NEAR(g->GetTransform().Position().y, 10 - 4.905f, 0.15f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(g->GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().z, 2.0f);
    rb->SetGravityScale(0);
    // Without gravity the ball would still coast at -9.81, so its speed is cleared too.
    rb->SetVelocity(Vec2(0));
    const float y = g->GetTransform().Position().y;
    RunFor(w, 0.5f);
    EXPECT_NEAR(g->GetTransform().Position().y, y, 1e-4f);
}

TEST(Physics2D, CircleRestsOnAFixedCircleUnlessIgnored) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        World w;
        auto* ground = Ball("Ground", {0, 0}, 1.0f, false);
        auto* ball = Ball("Ball", {0, 3});
        ball->GetComponent<Rigidbody2D>()->SetFixedAngle(true);
        if (ignore)
            Physics2D::IgnoreCollision(*ground->GetComponent<Collider2D>(),
                                       *ball->GetComponent<Collider2D>());
        // The pair is asked for in the opposite order to the one it was set in, as the order must
        // not matter.
        EXPECT_EQ(Physics2D::GetIgnoreCollision(*ball->GetComponent<Collider2D>(),
                                                *ground->GetComponent<Collider2D>()),
                  ignore);
        RunFor(w, 3.0f);
        const float y = ball->GetTransform().Position().y;
        if (ignore)
            EXPECT_LT(y, -10.0f);
        else
            EXPECT_NEAR(y, 1.5f, 0.03f);
    }
}

// Springs pull a point to their distance from an anchor, fixed or on another body.
TEST(Physics2D, SpringJointSettlesAtItsDistance) {
    struct Case {
        bool connected;
        bool autoDistance;
        float distance;  // what it settles at
    };
    const Case cases[] = {{false, false, 2.0f}, {true, false, 1.5f}, {false, true, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << c.autoDistance);
        World w;
        Physics2D::SetGravity(Vec2(0));
        auto* point = Ball("Point", {5, 0}, 0.1f);
        auto* spring = point->AddComponent<SpringJoint2D>();
        spring->AutoConfigureDistance = c.autoDistance;
        spring->Distance = c.distance;
        spring->Frequency = 2;
        spring->DampingRatio = 0.7f;
        if (c.connected) {
            auto* hub = Ball("Hub", {0, 0}, 0.1f);
            // Kinematic, so the spring cannot drag the hub from the origin, where the length below
            // is measured.
            hub->GetComponent<Rigidbody2D>()->SetIsKinematic(true);
            spring->ConnectedBody = hub->GetComponent<Rigidbody2D>();
        }
        // The push also disturbs the third case, which starts at its rest length of 5 and must
        // come back to it.
        point->GetComponent<Rigidbody2D>()->SetVelocity(
            Vec2(3, 0));  // along the spring: no orbit to keep it out
        RunFor(w, 6.0f);
        EXPECT_NEAR(glm::length(Vec2(point->GetTransform().Position())), c.distance, 0.03f);
        EXPECT_NEAR(spring->Distance, c.distance, 1e-4f);
    }
}

// Two points joined and moved by forces, the way the game's soft bodies are built.
TEST(Physics2D, ForcesMoveBodiesAndMassCounts) {
    World w;
    Physics2D::SetGravity(Vec2(0));
    auto* light = Ball("Light", {0, 0});
    auto* heavy = Ball("Heavy", {5, 0});
    heavy->GetComponent<Rigidbody2D>()->SetMass(4);
    w.Tick(0.02f);
    light->GetComponent<Rigidbody2D>()->AddForce(Vec2(4, 0), ForceMode2D::Impulse);
    heavy->GetComponent<Rigidbody2D>()->AddForce(Vec2(4, 0), ForceMode2D::Impulse);
    // Impulse over mass, seen without a tick: 4 / 1 = 4 for the light ball, 4 / 4 = 1 for the
    // heavy one.
    EXPECT_NEAR(light->GetComponent<Rigidbody2D>()->Velocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(heavy->GetComponent<Rigidbody2D>()->Velocity().x, 1.0f, 1e-4f);
    // Moving the transform places the body there.
    light->GetTransform().SetPosition(Vec3(0, 20, 2));
    w.Tick(0.02f);
    EXPECT_NEAR(light->GetComponent<Rigidbody2D>()->Position().y, 20.0f, 1e-4f);
}

/*
 * These tests run rigid bodies, springs and collision filters in small worlds and compare the
 * motion with values worked out by hand. A World has to exist before objects are created or
 * Physics is called, since neither is told which World it belongs to. Bodies are then configured,
 * time is advanced with RunFor or Tick, and only afterwards are positions, velocities or ray hits
 * read. Loops over cases build a new World per case, so gravity, ignore rules and bodies cannot
 * leak from one to the next.
 */
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

using namespace engine;
using physics_test::Box;
using physics_test::RunFor;

TEST(Rigidbody, FallsUnderGravityAndRestsOnABox) {
    World w;
    Box("Floor", {0, -0.5f, 0}, Vec3(10, 1, 10));
    auto* crate = Box("Crate", {0, 20, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    RunFor(w, 1.0f);
    // Free fall for a second: about g/2 down, moving at about g.
    EXPECT_NEAR(crate->GetTransform().Position().y, 20 - 4.905f, 0.15f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 0.05f);
    // The remaining drop to rest is 19.5 in all, which takes about 2 s from the start, so these 4
    // s leave roughly 3 s to settle.
    RunFor(w, 4.0f);
    // The floor's top is at y 0 (centre -0.5, height 1), so a unit crate rests with its centre at
    // 0.5.
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate->GetTransform().Position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
}

// Three bodies share one changed gravity: one ignores it, one has its y axis frozen, and the third
// falls as proof that gravity was acting at all.
TEST(Rigidbody, GravitySwitchesAndConstraints) {
    World w;
    Physics::SetGravity(Vec3(0, -5, 0));
    EXPECT_EQ(Physics::Gravity(), Vec3(0, -5, 0));
    auto* floating = Box("Floating", {0, 0, 0});
    floating->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* pinned = Box("Pinned", {5, 0, 0});
    pinned->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezePositionY);
    auto* falling = Box("Falling", {10, 0, 0});
    falling->AddComponent<Rigidbody>();
    RunFor(w, 1.0f);
    EXPECT_NEAR(floating->GetTransform().Position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(pinned->GetTransform().Position().y, 0.0f, 1e-4f);
    // Half of 5 times 1 s squared is 2.5; the tolerance covers the small surplus from stepping.
    EXPECT_NEAR(falling->GetTransform().Position().y, -2.5f, 0.1f);
}

// One step of each force mode on a 2 kg body without gravity.
TEST(Rigidbody, ForceModes) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one 0.02 s step, from a push of 10 along x
    };
    // Force and Impulse are divided by the mass, Force and Acceleration are scaled by the step.
    // The push of 10 thus gives speeds of 0.1, 0.2, 5 and 10, all different, so mixed-up modes
    // cannot pass.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        World w;
        auto* g = Box("Body", {0, 0, 0});
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetUseGravity(false);
        rb->AddForce(Vec3(10, 0, 0), c.mode);
        w.Tick(0.02f);
        EXPECT_NEAR(rb->Velocity().x, c.expectedSpeed, 1e-3f);
        // The step changes velocity first and then moves by the new velocity, so an Impulse
        // already shows 5 * 0.02 = 0.1 of travel.
        EXPECT_NEAR(g->GetTransform().Position().x, c.expectedSpeed * 0.02f, 1e-3f);
    }
}

TEST(Rigidbody, DragSlowsAndTeleportsAreKept) {
    World w;
    auto* g = Box("Body", {0, 0, 0});
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(1);
    rb->SetVelocity(Vec3(10, 0, 0));
    RunFor(w, 1.0f);
    // 50 steps of 1 / (1 + 0.02): about e^-1 of the speed is left.
    EXPECT_NEAR(rb->Velocity().x, 10.0f * std::pow(1 / 1.02f, 50), 0.05f);
    // The body still drifts along x, so only y is compared; with gravity off nothing else should
    // change it.
    g->GetTransform().SetPosition(Vec3(0, 7, 0));
    w.Tick(0.02f);
    EXPECT_NEAR(g->GetTransform().Position().y, 7.0f, 1e-4f);
    rb->MovePosition(Vec3(1, 2, 3));
    w.Tick(0.02f);
    // The leftover speed of about 3.6 can add some 0.07 in one step, hence the wide tolerance.
    EXPECT_NEAR(glm::length(rb->Position() - Vec3(1, 2, 3)), 0, 0.2f);
}

// A body hanging on a spring from a fixed point settles at the spring's rest length.
TEST(SpringJoint, SettlesAtRestLength) {
    struct Case {
        bool connected;  // to a kinematic body, or to a point in the world
        float restLength;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 2.0f}}) {
        SCOPED_TRACE(c.connected);
        World w;
        // Gravity would stretch the spring past its rest length and spoil the comparison.
        Physics::SetGravity(Vec3(0));
        auto* bob = GameObject::Create("Bob");
        bob->GetTransform().SetPosition(Vec3(4, 0, 0));
        bob->AddComponent<SphereCollider>()->Radius = 0.2f;
        bob->AddComponent<Rigidbody>();
        auto* spring = bob->AddComponent<SpringJoint>();
        // Automatic setup would take the anchor from the starting pose. Switched off, the far end
        // stays at the world origin or at the post's centre, which is also the origin, so one
        // distance check serves both cases.
        spring->AutoConfigureConnectedAnchor = false;
        spring->Spring = 20;
        spring->Damper = 3;
        // Equal limits leave no slack range, so there is a single length to settle at.
        spring->MinDistance = spring->MaxDistance = c.restLength;
        if (c.connected) {
            auto* post = GameObject::Create("Post");
            post->GetTransform().SetPosition(Vec3(0, 0, 0));
            auto* postBody = post->AddComponent<Rigidbody>();
            // A kinematic post is not dragged along by the spring, so the anchor stays put.
            postBody->SetIsKinematic(true);
            spring->ConnectedBody = postBody;
        }
        RunFor(w, 10.0f);
        EXPECT_NEAR(glm::length(bob->GetTransform().Position()), c.restLength, 0.05f);
        EXPECT_NEAR(spring->CurrentDistance(), c.restLength, 0.05f);
    }
}

// Auto-configured, the spring holds the body where it started.
TEST(SpringJoint, AutoConfiguredHoldsStartingOffset) {
    World w;
    auto* body = Box("Body", {0, 3, 0});
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* spring = body->AddComponent<SpringJoint>();
    spring->Spring = 50;
    spring->Damper = 5;
    RunFor(w, 0.2f);
    // Without this kick the body would never leave its start, gravity being off, and the check
    // would prove nothing about the spring.
    body->GetComponent<Rigidbody>()->AddForce(Vec3(0, 0, 100), ForceMode::Impulse);
    RunFor(w, 8.0f);
    EXPECT_NEAR(glm::length(body->GetTransform().Position() - Vec3(0, 3, 0)), 0.0f, 0.05f);
}

// The same drop runs three times. With no rule the crate must land, which shows that the floor
// works; with a pair or a layer rule it must pass through.
TEST(IgnoreCollision, LetsABodyFallThrough) {
    enum class Rule { None, Pair, Layers };
    for (Rule rule : {Rule::None, Rule::Pair, Rule::Layers}) {
        SCOPED_TRACE(static_cast<int>(rule));
        World w;
        auto* floor = Box("Floor", {0, -0.5f, 0}, Vec3(10, 1, 10), 8);
        auto* crate = Box("Crate", {0, 2, 0}, Vec3(1), 9);
        crate->AddComponent<Rigidbody>();
        if (rule == Rule::Pair) {
            Physics::IgnoreCollision(*floor->GetComponent<Collider>(),
                                     *crate->GetComponent<Collider>());
            // Set as floor and crate but asked as crate and floor, because the rule must not
            // depend on the order.
            EXPECT_TRUE(Physics::GetIgnoreCollision(*crate->GetComponent<Collider>(),
                                                    *floor->GetComponent<Collider>()));
        }
        if (rule == Rule::Layers) {
            Physics::IgnoreLayerCollision(9, 8);
            EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
            // Ignoring 9 against 8 must leave layer 8 still colliding with itself.
            EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
        }
        // Free fall for 2 s covers about 19.6, so an unhindered crate ends near -17.6, far below
        // the -5 limit.
        RunFor(w, 2.0f);
        const float y = crate->GetTransform().Position().y;
        if (rule == Rule::None)
            EXPECT_NEAR(y, 0.5f, 0.05f);
        else
            EXPECT_LT(y, -5.0f);
    }
}

// Ignoring after the two already touch takes effect too.
TEST(IgnoreCollision, AppliesToPairsAlreadyTouching) {
    World w;
    auto* floor = Box("Floor", {0, -0.5f, 0}, Vec3(10, 1, 10));
    auto* crate = Box("Crate", {0, 0.5f, 0});
    crate->AddComponent<Rigidbody>();
    // The crate starts exactly on the floor, so this time establishes the contact that the rule
    // must then break.
    RunFor(w, 0.5f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
    Physics::IgnoreCollision(*floor->GetComponent<Collider>(), *crate->GetComponent<Collider>());
    RunFor(w, 1.0f);
    EXPECT_LT(crate->GetTransform().Position().y, -1.0f);
}

// The physics of a World lives and dies with it; a new World starts clean.
TEST(PhysicsWorld, EachWorldStartsClean) {
    {
        // The inner scope destroys this World before the next one is made. Its upward gravity and
        // its box would both show up below if they outlived it.
        World w;
        Physics::SetGravity(Vec3(0, 3, 0));
        Box("Left", {0, 0, 5});
        RunFor(w, 0.04f);
    }
    World w;
    EXPECT_EQ(Physics::Gravity(), Vec3(0, -9.81f, 0));
    RaycastHit hit;
    // The ray runs along z, straight through the place where Left stood.
    EXPECT_FALSE(Physics::Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, hit));
    auto* crate = Box("Crate", {0, 0, 0});
    crate->AddComponent<Rigidbody>();
    // Half a second at 9.81 drops the crate about 1.23, just past the limit; the earlier gravity
    // would have lifted it.
    RunFor(w, 0.5f);
    EXPECT_LT(crate->GetTransform().Position().y, -1.0f);
}

namespace {

// A collider joins the body above it when its object is moved under that body's object.
TEST(Rigidbody, ColliderReparentedUnderABodyMovesWithIt) {
    engine::World w;
    engine::GameObject* body = engine::GameObject::Create("Body");
    body->GetTransform().SetPosition({0, 5, 0});
    body->AddComponent<engine::Rigidbody>();
    engine::GameObject* part = physics_test::Box("Part", {3, 5, 0});
    physics_test::RunFor(w, 0.2f);
    EXPECT_NEAR(part->GetTransform().Position().y, 5.0f, 1e-4f) << "a static part stays put";
    part->GetTransform().SetParent(&body->GetTransform());
    // Even from rest, half a second of falling takes the part from 5 to about 3.77, under the
    // limit of 4.
    physics_test::RunFor(w, 0.5f);
    EXPECT_LT(part->GetTransform().Position().y, 4.0f) << "the part falls with its new body";
    engine::RaycastHit hit;
    const engine::Vec3 at = part->GetTransform().Position();
    ASSERT_TRUE(engine::Physics::Raycast({at + engine::Vec3(0, 5, 0), {0, -1, 0}}, hit));
    // The hit names the body that owns the collider, so this shows that the part was really
    // attached and not just carried along by its transform.
    EXPECT_EQ(hit.rigidbody, body->GetComponent<engine::Rigidbody>());
}

// A collider switched off and on again finds its body again, and waking it leaves a static
// collider elsewhere static.
TEST(Rigidbody, ColliderSwitchedOnAgainRidesItsBody) {
    engine::World w;
    engine::GameObject* body = engine::GameObject::Create("Body");
    body->GetTransform().SetPosition({0, 5, 0});
    auto* rb = body->AddComponent<engine::Rigidbody>();
    // Kinematic keeps the body at its height, so the part does not fall while it is switched.
    rb->SetIsKinematic(true);
    engine::GameObject* part = physics_test::Box("Part", {0, 5, 0});
    part->GetTransform().SetParent(&body->GetTransform());
    engine::GameObject* post = physics_test::Box("Post", {6, 5, 0});
    physics_test::RunFor(w, 0.1f);
    part->SetActive(false);
    // Ticking between the two switches lets the physics see the part gone; otherwise off and on
    // could cancel out unnoticed.
    physics_test::RunFor(w, 0.1f);
    part->SetActive(true);
    physics_test::RunFor(w, 0.1f);
    // The cast gives both pairs the same type, which the braced list needs. The post has no body
    // above it, so its hit must report null.
    for (auto [go, rider] : {std::pair{part, rb}, std::pair{post, (engine::Rigidbody*)nullptr}}) {
        engine::RaycastHit hit;
        const engine::Vec3 at = go->GetTransform().Position();
        ASSERT_TRUE(engine::Physics::Raycast({at + engine::Vec3(0, 5, 0), {0, -1, 0}}, hit))
            << go->Name();
        EXPECT_EQ(hit.collider, go->GetComponent<engine::Collider>());
        EXPECT_EQ(hit.rigidbody, rider) << go->Name();
    }
}

}  // namespace

// With no one listening to either side, a kinematic body still pushes a dynamic one.
TEST(Rigidbody, KinematicPushesADynamicBodyNobodyListensTo) {
    World w;
    Box("Floor", {0, -0.5f, 0}, Vec3(20, 1, 20));
    auto* crate = Box("Crate", {0, 0.5f, 0});
    crate->AddComponent<Rigidbody>();
    auto* pusher = Box("Pusher", {-1.5f, 0.5f, 0});
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // The crate gets time to settle on the floor before anything touches it.
    RunFor(w, 0.2f);
    for (int i = 0; i < 50; ++i) {
        // Steps of 0.04 per 0.02 s tick are a speed of 2. The gap between the faces is 0.5, so
        // contact comes after about 13 steps, and the pusher ends at x 0.46, where the crate can
        // no longer be at its start.
        pusher->GetTransform().SetPosition(Vec3(-1.5f + 0.04f * i, 0.5f, 0));
        w.Tick(0.02f);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 0.3f);
}

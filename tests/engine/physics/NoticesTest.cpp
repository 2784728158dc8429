#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using physics_test::Box;
using physics_test::RunFor;

namespace {

// Writes every notice as "Kind:Other" into a shared list.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder, Component)
public:
    std::vector<std::string>* log = nullptr;
    std::vector<Collision> collisions;
    void Note(const char* kind, Collider& other) {
        if (log)
            log->push_back(GetGameObject().Name() + "." + kind + ":" +
                           other.GetGameObject().Name());
    }
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Note("CollisionEnter", *c.collider);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }
};

int Count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

GameObject* Kinematic(GameObject* g) {
    g->AddComponent<Rigidbody>()->SetIsKinematic(true);
    return g;
}

}  // namespace

// Objects moved by their transforms: which pairs are reported, and as what.
TEST(Notices, TransformMovedPairs) {
    struct Case {
        const char* name;
        bool moverBody, moverTrigger, otherBody, otherTrigger;
        const char* kind;  // nullptr: nothing reported
    };
    const Case cases[] = {
        {"kinematic trigger vs kinematic", true, true, true, false, "Trigger"},
        {"kinematic vs kinematic trigger", true, false, true, true, "Trigger"},
        {"kinematic vs static", true, false, false, false, "Collision"},
        {"kinematic vs static trigger", true, false, false, true, "Trigger"},
        {"static vs static", false, false, false, false, nullptr},
        {"static trigger vs static", false, true, false, false, nullptr},
        {"kinematic vs kinematic", true, false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;  // outlives the World, whose teardown still notifies
        World w;
        auto* mover = Box("Mover", {-5, 0, 0});
        auto* other = Box("Other", {0, 0, 0});
        mover->GetComponent<BoxCollider>()->IsTrigger = c.moverTrigger;
        other->GetComponent<BoxCollider>()->IsTrigger = c.otherTrigger;
        if (c.moverBody) Kinematic(mover);
        if (c.otherBody) Kinematic(other);
        mover->AddComponent<Recorder>()->log = &log;
        other->AddComponent<Recorder>()->log = &log;
        RunFor(w, 0.1f);
        EXPECT_TRUE(log.empty());
        mover->GetTransform().SetPosition(Vec3(-0.5f, 0, 0));
        RunFor(w, 0.1f);
        mover->GetTransform().SetPosition(Vec3(-5, 0, 0));
        RunFor(w, 0.1f);
        if (!c.kind) {
            EXPECT_TRUE(log.empty()) << log.front();
            continue;
        }
        const std::string k = c.kind;
        EXPECT_EQ(Count(log, "Mover." + k + "Enter:Other"), 1);
        EXPECT_EQ(Count(log, "Other." + k + "Enter:Mover"), 1);
        EXPECT_GE(Count(log, "Mover." + k + "Stay:Other"), 2);
        EXPECT_EQ(Count(log, "Mover." + k + "Exit:Other"), 1);
        EXPECT_EQ(Count(log, "Other." + k + "Exit:Mover"), 1);
        // Enter comes before the first stay, exit last.
        EXPECT_EQ(log.front().find("Enter") != std::string::npos, true);
        EXPECT_NE(log.back().find("Exit"), std::string::npos);
    }
}

TEST(Notices, ExitWhenColliderGoesWhileTouching) {
    enum class How { Disable, Deactivate, Destroy };
    for (How how : {How::Disable, How::Deactivate, How::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        std::vector<std::string> log;  // outlives the World, whose teardown still notifies
        World w;
        auto* zone = Kinematic(Box("Zone", {0, 0, 0}));
        zone->GetComponent<BoxCollider>()->IsTrigger = true;
        zone->AddComponent<Recorder>()->log = &log;
        auto* visitor = Kinematic(Box("Visitor", {0.5f, 0, 0}));
        auto* visitorRecorder = visitor->AddComponent<Recorder>();
        visitorRecorder->log = &log;
        RunFor(w, 0.06f);
        ASSERT_EQ(Count(log, "Zone.TriggerEnter:Visitor"), 1);
        log.clear();
        auto* box = visitor->GetComponent<BoxCollider>();
        if (how == How::Disable) box->SetEnabled(false);
        if (how == How::Deactivate) visitor->SetActive(false);
        if (how == How::Destroy) Object::DestroyImmediate(visitor);
        EXPECT_EQ(Count(log, "Zone.TriggerExit:Visitor"), 1);
        // The visitor's own components hear of it only while its object stays active.
        EXPECT_EQ(Count(log, "Visitor.TriggerExit:Zone"), how == How::Disable ? 1 : 0);
        RunFor(w, 0.06f);
        EXPECT_EQ(Count(log, "Zone.TriggerExit:Visitor"), 1);
        EXPECT_EQ(Count(log, "Zone.TriggerStay:Visitor"), 0);
    }
}

// A handler that destroys the other object: the rest of the step's notices skip it.
class Destroyer : public Component {
    ENGINE_COMPONENT(Destroyer, Component)
public:
    int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        Object::DestroyImmediate(&other.GetGameObject());
    }
};

TEST(Notices, HandlerMayDestroyTheOtherObject) {
    World w;
    LogCapture capture;
    auto* zone = Kinematic(Box("Zone", {0, 0, 0}));
    zone->GetComponent<BoxCollider>()->IsTrigger = true;
    auto* d = zone->AddComponent<Destroyer>();
    for (int i = 0; i < 3; ++i) Kinematic(Box("Visitor" + std::to_string(i), {0.2f * i, 0, 0}));
    RunFor(w, 0.1f);
    EXPECT_EQ(d->enters, 3);
    EXPECT_EQ(GameObject::Find("Visitor0"), nullptr);
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "Exception"));
}

TEST(Notices, FallingBodyCollidesWithFloor) {
    std::vector<std::string> log;  // outlives the World, whose teardown still notifies
    World w;
    auto* floor = Box("Floor", {0, -0.5f, 0}, Vec3(10, 1, 10));
    auto* floorRec = floor->AddComponent<Recorder>();
    floorRec->log = &log;
    auto* ball = Box("Ball", {0, 2, 0});
    ball->AddComponent<Rigidbody>();
    auto* ballRec = ball->AddComponent<Recorder>();
    ballRec->log = &log;
    RunFor(w, 1.5f);
    EXPECT_EQ(Count(log, "Ball.CollisionEnter:Floor"), 1);
    EXPECT_EQ(Count(log, "Floor.CollisionEnter:Ball"), 1);
    ASSERT_EQ(ballRec->collisions.size(), 1u);
    const Collision& c = ballRec->collisions[0];
    EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    // The normal points from the floor to the ball; the floor rises at the ball.
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 3.0f);
    ASSERT_EQ(floorRec->collisions.size(), 1u);
    EXPECT_LT(floorRec->collisions[0].contacts[0].normal.y, -0.9f);
    EXPECT_EQ(floorRec->collisions[0].rigidbody, ball->GetComponent<Rigidbody>());
}

// A trigger meets a fixed shape exactly when the gap between their surfaces closes (to the
// touching tolerance of a few millimetres), whatever the two shapes are and however deep.
TEST(Notices, TriggerTouchFollowsTheGapBetweenSurfaces) {
    enum class Shape { Box, Sphere, Capsule };
    struct Case {
        Shape trigger, fixed;
        float gap;  // along x between the surfaces; negative overlaps
        bool touches;
    };
    const Case cases[] = {
        {Shape::Sphere, Shape::Box, 0.05f, false},
        {Shape::Sphere, Shape::Box, 0.002f, true},
        {Shape::Sphere, Shape::Box, -0.05f, true},
        {Shape::Sphere, Shape::Box, -0.9f, true},
        {Shape::Capsule, Shape::Box, 0.05f, false},
        {Shape::Capsule, Shape::Box, -0.2f, true},
        {Shape::Capsule, Shape::Box, -1.4f, true},
        {Shape::Box, Shape::Sphere, 0.05f, false},
        {Shape::Box, Shape::Sphere, -0.1f, true},
        {Shape::Capsule, Shape::Sphere, 0.03f, false},
        {Shape::Capsule, Shape::Sphere, -0.01f, true},
        {Shape::Box, Shape::Box, 0.02f, false},
        {Shape::Box, Shape::Box, -0.5f, true},
    };
    // Every shape is 1 wide along x, centred on its object.
    auto make = [](const char* name, Shape s, float x) {
        auto* g = GameObject::Create(name);
        g->GetTransform().SetPosition(Vec3(x, 0, 0));
        Collider* c = nullptr;
        if (s == Shape::Box) {
            c = g->AddComponent<BoxCollider>();
        } else if (s == Shape::Sphere) {
            c = g->AddComponent<SphereCollider>();
        } else {
            auto* cap = g->AddComponent<CapsuleCollider>();
            cap->Radius = 0.5f;
            cap->Height = 2;
            c = cap;
        }
        return std::pair{g, c};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.trigger) << " vs " << int(c.fixed) << " gap " << c.gap);
        std::vector<std::string> log;
        World w;
        auto [fixed, fixedCollider] = make("Fixed", c.fixed, 0);
        auto [mover, moverCollider] = make("Mover", c.trigger, 1 + c.gap);
        moverCollider->IsTrigger = true;
        Kinematic(mover);
        mover->AddComponent<Recorder>()->log = &log;
        RunFor(w, 0.06f);
        EXPECT_EQ(Count(log, "Mover.TriggerEnter:Fixed"), c.touches ? 1 : 0);
        (void)fixedCollider;
    }
}

// Pairs nobody could hear are left out of the simulation; a listener that arrives while two
// shapes already overlap hears them meet on the next step, and part when they do.
TEST(Notices, ListenerArrivingWhileTouching) {
    enum class Where { Mover, Other, MoverParentBody };
    struct Case {
        const char* name;
        Where where;
        const char* enter;  // the line the new listener writes
        const char* exit;
    };
    const Case cases[] = {
        {"on the moving body", Where::Mover, "Mover.CollisionEnter:Other",
         "Mover.CollisionExit:Other"},
        {"on the fixed box", Where::Other, "Other.CollisionEnter:Child",
         "Other.CollisionExit:Child"},
        {"on a body whose child holds the collider", Where::MoverParentBody,
         "Mover.CollisionEnter:Other", "Mover.CollisionExit:Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;  // outlives the World, whose teardown still notifies
        World w;
        auto* other = Box("Other", {0, 0, 0});
        GameObject* mover = nullptr;
        GameObject* shape = nullptr;
        if (c.where == Where::MoverParentBody) {
            mover = Kinematic(GameObject::Create("Mover"));
            shape = Box("Child", {0.5f, 0, 0});
            shape->GetTransform().SetParent(&mover->GetTransform(), false);
            shape->GetTransform().SetPosition(Vec3(0.5f, 0, 0));
        } else {
            mover = Kinematic(Box("Mover", {0.5f, 0, 0}));
            shape = mover;
            if (c.where == Where::Other) shape->SetName("Child");
        }
        RunFor(w, 0.1f);
        auto* rec = (c.where == Where::Other ? other : mover)->AddComponent<Recorder>();
        rec->log = &log;
        RunFor(w, 0.06f);
        EXPECT_EQ(Count(log, c.enter), 1);
        ASSERT_EQ(rec->collisions.size(), 1u);
        EXPECT_FALSE(rec->collisions[0].contacts.empty());
        mover->GetTransform().SetPosition(Vec3(-5, 0, 0));
        RunFor(w, 0.06f);
        EXPECT_EQ(Count(log, c.exit), 1);
        EXPECT_EQ(Count(log, c.enter), 1);
    }
}

// A kinematic body whose only collider is a trigger has no shape in the simulation of its
// own: its velocity still follows its moves and its trigger still hears what it passes; given
// a solid collider later, it pushes like any kinematic body.
TEST(Notices, KinematicBodyCarryingOnlyATrigger) {
    std::vector<std::string> log;  // outlives the World, whose end sends the last exits
    World w;
    Box("Floor", {0, -0.5f, 0}, Vec3(20, 1, 20));
    Box("Post", {2, 0.5f, 3});
    auto* crate = Box("Crate", {2, 0.5f, -3});
    crate->AddComponent<Rigidbody>();
    GameObject* walker = GameObject::Create("Walker");
    auto* body = walker->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* sensor = walker->AddComponent<SphereCollider>();
    sensor->Radius = 0.4f;
    sensor->IsTrigger = true;
    walker->AddComponent<Recorder>()->log = &log;
    walker->GetTransform().SetPosition(Vec3(0, 0.5f, 3));
    RunFor(w, 0.1f);
    for (int i = 0; i < 100; ++i) {
        walker->GetTransform().SetPosition(Vec3(0.04f * static_cast<float>(i), 0.5f, 3));
        w.Tick(0.02f);
    }
    EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-3f);
    EXPECT_EQ(Count(log, "Walker.TriggerEnter:Post"), 1);
    EXPECT_EQ(Count(log, "Walker.TriggerExit:Post"), 1);

    auto* solid = GameObject::Create("Bumper");
    solid->GetTransform().SetParent(&walker->GetTransform());
    solid->GetTransform().SetLocalPosition(Vec3(0));
    solid->AddComponent<BoxCollider>()->Size = Vec3(1);
    walker->GetTransform().SetPosition(Vec3(0.5f, 0.5f, -3));
    RunFor(w, 0.1f);
    for (int i = 0; i < 50; ++i) {
        walker->GetTransform().SetPosition(Vec3(0.5f + 0.04f * static_cast<float>(i), 0.5f, -3));
        w.Tick(0.02f);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 2.3f);
}

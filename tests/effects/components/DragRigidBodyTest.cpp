/*
 * Drives a draggable rigid body the way a finger would: touches go in through UICamera, and
 * physics ticks then pull the body towards its target. A rig builds the camera, the box and the
 * drag component for each test and clears UICamera's static state afterwards. Touch positions are
 * given as world points and projected to the screen, so the aims can be read in metres. The tests
 * cover the settings changed during a hold, the choice of grab point, movement scaled per axis and
 * the rule that one finger owns the drag.
 */
#include <gtest/gtest.h>

#include "effects/components/DragRigidBody.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UICamera.h"

using namespace engine;
using effects::QvDragRigidBody;

namespace {

// A camera looking along +Z at a 1 m box 6 m away, floating (its own gravity on).
struct Rig {
    World w;
    Camera* cam = nullptr;
    GameObject* box = nullptr;
    Rigidbody* body = nullptr;
    QvDragRigidBody* drag = nullptr;

    Rig() {
        auto* c = GameObject::Create("Camera");
        c->SetTag("MainCamera");
        cam = c->AddComponent<Camera>();
        c->AddComponent<UICamera>()->EventType = UIEventType::World;
        box = GameObject::Create("Box");
        box->GetTransform().SetPosition(Vec3(0, 0, 6));
        box->AddComponent<BoxCollider>();
        body = box->AddComponent<Rigidbody>();
        // These values differ from the drag of 10 seen during a hold, so a test can tell restored
        // settings from held ones.
        body->SetDrag(0.5f);
        body->SetAngularDrag(0.2f);
        drag = box->AddComponent<QvDragRigidBody>();
        // One frame lets the components start up before the first touch. Gravity is already on, so
        // the box picks up a little speed here.
        w.Tick(0.02f);
    }
    // Touch state is static in UICamera, so a finger still held at the end of one test would carry
    // over into the next.
    ~Rig() { UICamera::Reset(); }
    Vec2 Screen(const Vec3& world) const { return Vec2(cam->WorldToScreenPoint(world)); }
    void Touch(int id, UITouchPhase phase, const Vec2& at) {
        UICamera::ProcessTouch(id, phase, at);
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) w.Tick(0.02f);
    }
};

}  // namespace

TEST(QvDragRigidBody, HeldBodyFollowsTheFingerAtItsDepthAndGetsItsSettingsBack) {
    Rig r;
    int begins = 0, ends = 0, drags = 0;
    r.drag->OnTouchBegin.Add([&](QvDragRigidBody*) { ++begins; });
    r.drag->OnTouchEnd.Add([&](QvDragRigidBody*) { ++ends; });
    r.drag->OnDragging.Add([&](QvDragRigidBody*) { ++drags; });
    // A press near the rim grabs the centre.
    r.Touch(0, UITouchPhase::Began, r.Screen(Vec3(0.4f, 0.4f, 5.5f)));
    // The press takes effect inside ProcessTouch: the drag has begun, and gravity and drag have
    // changed, before any tick runs.
    EXPECT_TRUE(r.drag->IsDragging());
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(r.body->UseGravity());
    EXPECT_FLOAT_EQ(r.body->Drag(), 10);
    r.Touch(0, UITouchPhase::Moved, r.Screen(Vec3(2, 1, 6)));
    r.Run(100);
    // Dragging is reported while the finger is held, not just when it moves: one Moved event and
    // 100 ticks must give more than 50 calls.
    EXPECT_GT(drags, 50);
    // The centre comes to lie under the finger, at its own distance from the camera.
    const Vec3 at = r.body->WorldCenterOfMass();
    // The camera stands at the origin, so a position is also the direction to it. The cross
    // product of two unit vectors has the sine of their angle as its length, so 0.02 allows a
    // little over one degree.
    const Vec3 ray = glm::normalize(Vec3(2, 1, 6));
    EXPECT_LT(glm::length(glm::cross(glm::normalize(at), ray)), 0.02f);
    // The distance kept is the one at the grab, the root of 0.16 + 0.16 + 36, about 6.03.
    EXPECT_NEAR(glm::length(at), glm::length(Vec3(0.4f, 0.4f, 6)), 0.5f);
    r.Touch(0, UITouchPhase::Ended, r.Screen(Vec3(2, 1, 6)));
    EXPECT_FALSE(r.drag->IsDragging());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(r.body->UseGravity());
    EXPECT_FLOAT_EQ(r.body->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(r.body->AngularDrag(), 0.2f);
}

TEST(QvDragRigidBody, MoveScaleZeroOnAnAxisHoldsThePressHeight) {
    Rig r;
    // The zero in y drops the finger's climb to 2 and then 2.5, while x still follows.
    r.drag->MoveScale = Vec3(1, 0, 1);
    r.Touch(0, UITouchPhase::Began, r.Screen(Vec3(0, 0, 6)));
    r.Touch(0, UITouchPhase::Moved, r.Screen(Vec3(0, 2, 6)));
    r.Touch(0, UITouchPhase::Moved, r.Screen(Vec3(0.5f, 2.5f, 6)));
    r.Run(60);
    EXPECT_NEAR(r.drag->TargetPointWorld().y, 0, 1e-3f);
    EXPECT_GT(r.drag->TargetPointWorld().x, 0.1f);
    EXPECT_NEAR(r.body->Position().y, 0, 0.05f);
}

TEST(QvDragRigidBody, ARimGrabTurnsTheBodyAndTheTouchedPointIsTheFirstTarget) {
    Rig r;
    r.drag->IsCenter = false;
    r.body->SetVelocity(Vec3(0));  // the set-up frame let it fall a little
    r.Touch(0, UITouchPhase::Began, r.Screen(Vec3(0.45f, 0.45f, 5.5f)));
    // Before the finger moves the target is the touched point itself: no pull.
    r.Run(5);
    // This also shows that gravity is off during the hold: 0.1 s of it would add about 1 m/s.
    EXPECT_LT(glm::length(r.body->Velocity()), 1e-3f);
    r.Touch(0, UITouchPhase::Moved, r.Screen(Vec3(1.5f, -0.5f, 5.5f)));
    r.Run(10);
    EXPECT_GT(glm::length(r.body->AngularVelocity()), 0.1f);
}

TEST(QvDragRigidBody, ASecondFingerIsIgnoredAndRemoveFoucsLetsGoQuietly) {
    Rig r;
    r.drag->IsOpenAntiShake = true;
    // Neither value is zero, so both the change to {0, 0} during the hold and the return can be
    // seen.
    r.box->GetComponent<BoxCollider>()->Material = PhysicMaterial{0.8f, 0.3f};
    int ends = 0;
    r.drag->OnTouchEnd.Add([&](QvDragRigidBody*) { ++ends; });
    r.Touch(0, UITouchPhase::Began, r.Screen(Vec3(0, 0, 6)));
    EXPECT_EQ(r.box->GetComponent<BoxCollider>()->Material, (PhysicMaterial{0, 0}));
    // The second finger lands on the same box, yet its press must not take over the touch ID and
    // its release must not end the drag.
    r.Touch(1, UITouchPhase::Began, r.Screen(Vec3(0.1f, 0, 6)));
    r.Touch(1, UITouchPhase::Ended, r.Screen(Vec3(0.1f, 0, 6)));
    EXPECT_TRUE(r.drag->IsDragging());
    EXPECT_EQ(r.drag->CurrentTouchID(), 0);
    EXPECT_EQ(ends, 0);
    r.drag->RemoveFoucs();
    EXPECT_FALSE(r.drag->IsDragging());
    EXPECT_EQ(r.drag->CurrentTouchID(), QvDragRigidBody::NoTouchID);
    EXPECT_EQ(r.box->GetComponent<BoxCollider>()->Material, (PhysicMaterial{0.8f, 0.3f}));
    // The finger's release no longer reaches the body.
    r.Touch(0, UITouchPhase::Ended, r.Screen(Vec3(0, 0, 6)));
    EXPECT_EQ(ends, 0);
}

// The thrower's arc, preview and flight, and the page's small rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "activities/frisbee/P005Scene.h"
#include "activities/frisbee/P005ThrowObj.h"
#include "engine/core/Core.h"
#include "framework/components/SimpleDrawLine.h"

namespace {

using engine::Vec3;

// Follows a throw from the aim to the landing: the arc calculation picks a vertical speed and
// flight time, the preview samples that arc as a line, and Launch moves the object along it frame
// by frame. The three must agree, so the expected values are worked out from the same motion, with
// a constant forward speed and gravity of 3. The last tests cover two page rules that need no
// thrower: drawing numbers without repeats and recognising a frisbee by name.
struct Thrower : testing::Test {
    engine::World w;
    engine::GameObject* go = nullptr;
    P005ThrowObj* thrower = nullptr;
    void SetUp() override {
        go = engine::GameObject::Create("1");
        go->GetTransform().SetPosition(Vec3(-0.5f, 0.8f, -0.3f));
        thrower = go->AddComponent<P005ThrowObj>();
        thrower->Gravity = P005Scene::kThrowGravity;
    }
    // Lines are found by name through static calls and so don't belong to one thrower. Without
    // clearing, a "TargetLine" left by one test could satisfy the lookup in another.
    void TearDown() override { SimpleDrawLine::Clear(); }
};

TEST_F(Thrower, TheArcTakesItsSpeedFromTheAimWithinItsLimits) {
    struct Case {
        const char* what;
        Vec3 aim;  // relative to the launch point
        float vy, time;
        bool aimed;
    };
    // Solving vy * t - g * t^2 / 2 = -vy^2 / g for the later time gives t = vy * (1 + sqrt(3)) /
    // g, hence this factor in the expected times.
    const float k = 1 + std::sqrt(3.0f);
    const Case cases[] = {
        // 10 ahead and level: vy = 3; the flight ends vy^2 / g below, 13.66 ahead.
        {"level", {10, 0, 0}, 3.0f, k * 3 / 3, true},
        {"low aim", {10, -5, 0}, P005ThrowObj::kMinVerticalVelocity, k * 2.6f / 3, true},
        {"high aim", {2, 5, 0}, P005ThrowObj::kMaxVerticalVelocity, k * 4.5f / 3, true},
        {"straight up", {0, 3, 0}, P005ThrowObj::kMinVerticalVelocity, k * 2.6f / 3, false},
        {"behind", {-2, 1, 0}, P005ThrowObj::kMinVerticalVelocity, k * 2.6f / 3, false},
    };
    const Vec3 from(-0.5f, 0.8f, -0.3f);
    // The speed is the one that passes through the aim, then limited. At 5 forward, the low aim is
    // 2 s away and needs -5 / 2 + 3 = 0.5, raised to 2.6; the high aim is 0.4 s away and needs
    // 13.1, cut to 4.5. An aim with nothing ahead returns false but still fills in a finite arc at
    // the lowest speed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P005ThrowObj::Arc arc;
        EXPECT_EQ(thrower->CalcArc(from, from + c.aim, arc), c.aimed);
        EXPECT_NEAR(arc.vy, c.vy, 1e-4);
        EXPECT_NEAR(arc.time, c.time, 1e-4);
        EXPECT_NEAR(arc.end.x - from.x, thrower->HVelocity * c.time, 1e-3);
        const Vec3 end = thrower->PointOnArc(arc, arc.time);
        EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
        EXPECT_NEAR(end.y, from.y - c.vy * c.vy / thrower->Gravity, 1e-3);
    }
    P005ThrowObj::Arc level;
    thrower->CalcArc(from, from + Vec3(10, 0, 0), level);
    EXPECT_NEAR(level.time, 2.732f, 1e-3);
    EXPECT_NEAR(level.end.x - from.x, 13.66f, 1e-2);
}

// No frame is ticked before the preview, so it has to take the launch point from the object's
// current position by itself.
TEST_F(Thrower, ThePreviewBeforeTheFirstFrameStartsAtTheFrisbeeAndEndsAtTheAim) {
    thrower->InitTarget();
    ASSERT_EQ(thrower->LinePos.size(), 30u);
    const Vec3 from = go->GetTransform().Position();
    const Vec3 aim = from + Vec3(6, 1.5f, -0.5f);
    thrower->OnShowTargetSelected(aim, thrower->MaxNum);
    EXPECT_EQ(thrower->mLaunchPosition, from);
    EXPECT_EQ(thrower->TargetPos, aim);
    // The line ends above the aim point; its drift in z is the flight's, which reaches the
    // aim's z only when the flight ends.
    const Vec3 last = thrower->LinePos.back();
    EXPECT_NEAR(last.x, aim.x, 1e-4);
    EXPECT_NEAR(last.y, aim.y, 1e-4);
    P005ThrowObj::Arc arc;
    ASSERT_TRUE(thrower->CalcArc(from, aim, arc));
    // The aim is 6 ahead, reached after 1.2 s of a flight of about 2.78 s, so the line's end has
    // covered roughly 0.43 of the sideways drift.
    EXPECT_NEAR(last.z, from.z + (aim.z - from.z) * arc.aimAhead / arc.time, 1e-4);
    // Each point rises and falls with the flight's gravity and the speed stored.
    for (const Vec3& q : thrower->LinePos) {
        const float t = (q.x - from.x) / thrower->HVelocity;
        EXPECT_NEAR(q.y, from.y + thrower->VerticalVelocity * t - 1.5f * t * t, 1e-4);
    }
    ASSERT_NE(SimpleDrawLine::Find("TargetLine"), nullptr);
}

TEST_F(Thrower, AnAimAtOrBehindTheFrisbeeLeavesTheLineAsItWas) {
    thrower->InitTarget();
    const Vec3 from = go->GetTransform().Position();
    thrower->OnShowTargetSelected(from + Vec3(5, 1, 0), thrower->MaxNum);
    const std::vector<Vec3> before = thrower->LinePos;
    const float vy = thrower->VerticalVelocity;
    // The last offset is ahead by a hair, yet counts as not ahead; dividing by so short a time
    // would give a huge speed. The comparisons are exact because a refused aim must not touch the
    // stored line or speed.
    for (const Vec3& d : {Vec3(0, 2, 0), Vec3(-3, 1, 0), Vec3(1e-5f, 0, 0)}) {
        thrower->OnShowTargetSelected(from + d, thrower->MaxNum);
        EXPECT_EQ(thrower->LinePos, before);
        EXPECT_EQ(thrower->VerticalVelocity, vy);
    }
}

TEST_F(Thrower, TheFlightFollowsTheArcAndStopsAtItsEnd) {
    w.Tick(0.01f);  // the first frame fixes the launch point
    int arrived = 0;
    const Vec3 from = go->GetTransform().Position();
    // The callback counts an arrival only when it is handed this very object.
    const float time = thrower->Launch([&](engine::GameObject* g) { arrived += g == go; }, Vec3(0),
                                       from + Vec3(10, 0, 1), 0, 3);
    EXPECT_NEAR(time, 2.732f, 1e-3);
    EXPECT_NEAR(thrower->VerticalVelocity, 3, 1e-4);
    for (int i = 0; i < 100; ++i) w.Tick(0.01f);
    // After 1 s the object is 5 ahead and 3 * 1 - 1.5 * 1 = 1.5 up, with z moved by 1 / 2.732 of
    // its drift.
    Vec3 p = go->GetTransform().Position();
    EXPECT_NEAR(p.x, from.x + 5, 1e-2);
    EXPECT_NEAR(p.y, from.y + 3 - 1.5f, 1e-2);
    EXPECT_NEAR(p.z, from.z + 1 / time, 1e-2);
    // Three more seconds run well past the landing, so a second callback or any movement beyond
    // the end would show.
    for (int i = 0; i < 300; ++i) w.Tick(0.01f);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(thrower->IsLaunching());
    p = go->GetTransform().Position();
    EXPECT_NEAR(p.x, from.x + 13.66f, 1e-2);
    EXPECT_NEAR(p.y, from.y - 3, 1e-2);
    EXPECT_NEAR(p.z, from.z + 1, 1e-3);
    // After a launch the target is the landing point, 13.66 ahead, whereas the preview stores the
    // aim itself.
    EXPECT_NEAR(thrower->TargetPos.x, from.x + 13.66f, 1e-2);
}

TEST(FrisbeeRules, NumbersDrawnWithoutRepeat) {
    // Asking for more numbers than exist gives no value at all, while asking for none gives an
    // empty list.
    EXPECT_FALSE(P005Scene::ArrayRandomNoRepeatElement(3, 4).has_value());
    EXPECT_EQ(P005Scene::ArrayRandomNoRepeatElement(5, 0)->size(), 0u);
    for (int round = 0; round < 20; ++round) {
        // Drawing all 16 must give 0 to 15 once each, which sorting makes easy to compare. The
        // rounds repeat because a single random draw could miss a repeat by luck.
        auto all = *P005Scene::ArrayRandomNoRepeatElement(16, 16);
        std::sort(all.begin(), all.end());
        for (int i = 0; i < 16; ++i) EXPECT_EQ(all[size_t(i)], i);
        const auto four = *P005Scene::ArrayRandomNoRepeatElement(16, 4);
        EXPECT_EQ(std::set<int>(four.begin(), four.end()).size(), 4u);
        for (int v : four) EXPECT_TRUE(v >= 0 && v < 16);
    }
}

TEST(FrisbeeRules, OnlyAFrisbeesNameCountsAsAHit) {
    // A copy's "(Clone)" suffix is accepted, but a digit inside another name, as in "P01", is not
    // enough.
    for (const char* yes : {"1", "2", "3", "4", "4(Clone)"})
        EXPECT_TRUE(P005Scene::IsFrisbeeName(yes));
    for (const char* no : {"", "0", "5", "GroundCollider", "EmitArea", "P01"})
        EXPECT_FALSE(P005Scene::IsFrisbeeName(no)) << no;
}

}  // namespace

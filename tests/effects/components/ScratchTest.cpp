#include <gtest/gtest.h>

#include "effects/components/Scratch.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::QvScratch;
using effects::QvScratchRender;

namespace {

QvScratchRender Trail(int points) {
    QvScratchRender r;
    r.SetProperties(nullptr, 0.015f, 0.02f, Color::White(), Color::White(), Color::White(), 0,
                    0.02f, 0.001f);
    for (int i = 0; i < points; ++i) r.AddNewPoint(Vec2(0.1f + 0.05f * i, 0.5f));
    return r;
}

class ScratchOnCamera : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayOptions o;
        o.width = 640;
        o.height = 360;
        o.headless = true;
        ASSERT_TRUE(Display::Open(o));
        Display::Resize(640, 360);
        GameObject* go = GameObject::Create("Camera");
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
        cam->Orthographic = true;
        scratch = go->AddComponent<QvScratch>();
        w.Tick(1.0f / 60);
    }
    World w;
    Camera* cam = nullptr;
    QvScratch* scratch = nullptr;
};

}  // namespace

TEST(ScratchTrail, VertexCountFollowsThePoints) {
    struct Case {
        int points, vertices;
    };
    for (const Case c : {Case{2, 0}, Case{3, 12}, Case{7, 60}, Case{12, 120}}) {
        QvScratchRender r = Trail(c.points);
        EXPECT_EQ(r.GenerateVextexes(), c.vertices) << c.points;
        EXPECT_EQ(r.CanRender(), c.points > 2);
    }
    // The 13th point pushes out the oldest.
    QvScratchRender r = Trail(13);
    EXPECT_EQ(r.PointCount(), 12);
    EXPECT_NEAR(r.Paths().front().x, 0.15f, 1e-6f);
    EXPECT_NEAR(r.Paths().back().x, 0.7f, 1e-6f);
}

TEST(ScratchTrail, RibbonWidensTowardTheFingerAndEndsInATip) {
    QvScratchRender r = Trail(12);
    ASSERT_EQ(r.GenerateVextexes(), 120);
    const auto& v = r.Vertexes();
    // First triangle (P0, P1, L1): L1 sits 1/12 of the width left of P1.
    EXPECT_NEAR(v[2].Vertexes.y - 0.5f, 0.015f / 12, 1e-6f);
    // With a narrow ribbon the least offset holds the old end open.
    QvScratchRender thin = Trail(12);
    thin.SetProperties(nullptr, 0.006f, 0.02f, Color::White(), Color::White(), Color::White(), 0,
                       0.02f, 0.001f);
    thin.GenerateVextexes();
    EXPECT_NEAR(thin.Vertexes()[2].Vertexes.y - 0.5f, 0.001f, 1e-6f);
    // The head (P10, T, L10): the tip lies 0.02 beyond the newest point; L10 sits 10/12 of the
    // width to the left of P10.
    const int head = 3 + 6 * 9;
    EXPECT_NEAR(v[size_t(head + 1)].Vertexes.x, 0.65f + 0.02f, 1e-5f);
    EXPECT_NEAR(v[size_t(head + 2)].Vertexes.y - 0.5f, 10.0f / 12 * 0.015f, 1e-6f);
    EXPECT_NEAR(v[size_t(head + 5)].Vertexes.y - 0.5f, -10.0f / 12 * 0.015f, 1e-6f);
    // A scripted scratch on one spot collapses every corner there.
    QvScratchRender dot;
    dot.SetProperties(nullptr, 0.01f, 0.01f, Color::White(), Color::White(), Color::White(), 0,
                      0.03f, 0.001f);
    dot.AddScratch(Vec2(0.3f, 0.3f), Vec2(0.3f, 0.3f));
    const int n = dot.GenerateVextexes();
    ASSERT_EQ(n, 120);
    for (int i = 0; i < n; ++i) {
        // No direction: the edge points stay on the line.
        EXPECT_NEAR(dot.Vertexes()[size_t(i)].Vertexes.x, 0.3f, 1e-6f);
        EXPECT_NEAR(dot.Vertexes()[size_t(i)].Vertexes.y, 0.3f, 1e-6f);
    }
}

TEST(ScratchTrail, DiesOutOnePointEveryIntervalDownToTwo) {
    QvScratchRender r = Trail(12);
    int frames = 0;
    while (r.CanRender() && frames < 100) {
        r.Render(1.0f / 60);
        ++frames;
        if (frames == 2) {
            EXPECT_EQ(r.PointCount(), 11);
        }
    }
    EXPECT_EQ(r.PointCount(), 2);
    EXPECT_EQ(frames, 20);
}

TEST_F(ScratchOnCamera, EachFingerGetsItsOwnTrail) {
    scratch->DragStart(0);
    for (int i = 0; i < 12; ++i) scratch->DragStep(0, Vec2(100 + 10 * i, 100), Vec2(10, 0));
    scratch->DragEnd(0);
    // The first trail still dies out, so a second finger gets a new one.
    scratch->DragStart(1);
    scratch->DragStep(1, Vec2(300, 200), Vec2(5, 5));
    ASSERT_EQ(scratch->Renders().size(), 2u);
    EXPECT_EQ(scratch->Renders()[0]->Tag, QvScratchRender::NoTouchID);
    EXPECT_EQ(scratch->Renders()[0]->PointCount(), 12);
    EXPECT_EQ(scratch->Renders()[1]->Tag, 1);
    EXPECT_NEAR(scratch->Renders()[1]->Paths().back().x, 300.0f / 640, 1e-5f);
    // A step of an unknown finger is ignored.
    scratch->DragStep(7, Vec2(1, 1), Vec2(1, 1));
    EXPECT_EQ(scratch->Renders()[1]->PointCount(), 1);
}

TEST_F(ScratchOnCamera, SwitchingOffClearsEveryTrailAndStopsInput) {
    scratch->AddScratch(Vec2(0.1f, 0.1f), Vec2(0.9f, 0.9f));
    scratch->DragStart(0);
    for (int i = 0; i < 5; ++i) scratch->DragStep(0, Vec2(100 + 10 * i, 100), Vec2(10, 0));
    EXPECT_EQ(scratch->HitScratchs()[0]->PointCount(), 12);
    scratch->SetIsEnable(false);
    EXPECT_FALSE(scratch->GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(scratch->HitScratchs()[0]->PointCount(), 0);
    EXPECT_EQ(scratch->Renders()[0]->PointCount(), 0);
    int begins = 0;
    scratch->OnScratchDragBegin.Add([&](QvScratch*) { ++begins; });
    scratch->DragStart(3);
    EXPECT_EQ(begins, 0);
    scratch->SetIsEnable(true);
    EXPECT_TRUE(scratch->GetComponent<BoxCollider>()->Enabled());
    scratch->DragStart(3);
    EXPECT_EQ(begins, 1);
}

// The drag step is tested every 8 pixels from the previous touch point up to its length.
TEST_F(ScratchOnCamera, HitTestsEveryEightPixelsAlongTheStep) {
    struct Case {
        float step;      // pixels along x
        float targetAt;  // target's centre, pixels from the previous point
        bool hit;
    };
    // A step of no length tests its end point alone.
    const Case cases[] = {
        {20, 24, true}, {20, 32, false}, {7, 8, true}, {7, 16, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " px, target at " << c.targetAt);
        const Vec2 from(200, 180);
        GameObject* target = GameObject::Create("Target");
        target->GetTransform().SetPosition(
            cam->ScreenToWorldPoint(Vec3(from.x + c.targetAt, from.y, 10)));
        const float px = cam->OrthographicSize * 2 / 360;
        target->AddComponent<BoxCollider>()->Size = Vec3(3 * px, 3 * px, 1);
        scratch->HitTarget = target;
        scratch->DragStart(0);
        Vec2 hitAt(-1);
        scratch->OnTriggerHit.Add([&](Vec2, Vec2 at, GameObject*) { hitAt = at; }, this);
        scratch->DragStep(0, from + Vec2(c.step, 0), Vec2(c.step, 0));
        scratch->OnTriggerHit.RemoveOwner(this);
        scratch->DragEnd(0);
        EXPECT_EQ(hitAt.x >= 0, c.hit);
        if (c.hit) {
            EXPECT_NEAR(hitAt.x, from.x + c.targetAt, 1e-3f);
        }
        Object::DestroyImmediate(target);
    }
}

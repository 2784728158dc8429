/*
 * Tests a flat jelly sprite made of a grid mesh, a main point and a ring of points held by 2D
 * springs, then a few small bubble components. A sprite is configured first and initialised
 * second, and after one tick its points, weights and mesh can be read. The tests count what is
 * built for various settings, let the ring swell into shape and check that a sprite at rest stops
 * uploading its mesh. The last test needs no sprite and covers a line, a popped bubble and a
 * missing child.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "effects/components/Bubbles.h"
#include "effects/components/JellySprite.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::JellySprite;

namespace {

// Sets the fields before Initialize, which builds the sprite from them. Gravity scale 0 leaves the
// springs as the main thing that moves the points. Any drag above 0 also sets the damping ratio to
// 1; by default both are 0, so tests that wait for rest must pass a drag.
JellySprite* MakeSprite(World& w, Vec2 bounds = Vec2(1), int points = 8, bool interconnect = false,
                        float drag = 0) {
    auto* go = GameObject::Create("Sprite");
    go->AddComponent<MeshFilter>();
    auto* j = go->AddComponent<JellySprite>();
    j->mDrag = drag;
    j->mDampingRatio = drag > 0 ? 1.0f : 0.0f;
    j->mMeshBounds = bounds;
    j->mReferencePointNum = points;
    j->mIsInterconnect = interconnect;
    j->mGravityScale = 0;
    j->Initialize();
    w.Tick(0.02f);
    return j;
}

// The main point is in this list too, so springs sitting on it would be counted as well.
int Springs(const JellySprite& j) {
    int n = 0;
    for (const auto& p : j.ReferencePoints())
        n += int(p.mTrans->GetComponents<SpringJoint2D>().size());
    return n;
}

}  // namespace

TEST(JellySprite, BuildsItsGridRingAndSprings) {
    struct Case {
        const char* what;
        Vec2 bounds;
        int points;
        bool interconnect;
        size_t vertices;
        size_t ring;
        int springs;
    };
    // Without interconnect there is one spring per ring point; with it there is one more for each,
    // so 8 becomes 16 and a ring of three has 3 + 3 = 6. Asking for 1 or 0 points still gives a
    // ring of three. Doubling the width doubles the vertices from 100 to 200.
    const Case cases[] = {
        {"defaults", {1, 1}, 8, false, 100, 8, 8},
        {"twice as wide", {2, 1}, 8, false, 200, 8, 8},
        {"interconnected", {1, 1}, 8, true, 100, 8, 16},
        {"too few points make a ring of three", {1, 1}, 1, true, 100, 3, 6},
        {"no points at all", {1, 1}, 0, false, 100, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        auto* j = MakeSprite(w, c.bounds, c.points, c.interconnect);
        EXPECT_EQ(j->SpriteMesh()->Name, "JellySprite Mesh");
        EXPECT_EQ(j->SpriteMesh()->vertices.size(), c.vertices);
        // The extra entry is the main point, which sits at index 0 ahead of the ring.
        ASSERT_EQ(j->ReferencePoints().size(), c.ring + 1);
        EXPECT_EQ(j->GetMainPointIndex(), 0);
        EXPECT_EQ(Springs(*j), c.springs);
        // The main point's radius is a quarter of the width: 0.25 for a width of 1, 0.5 for a
        // width of 2.
        EXPECT_NEAR(j->ReferencePoints()[0].mCircleCollider2D->Radius, 0.25f * c.bounds.x, 1e-6f);
        // Every vertex's weights, the main point's included, add up to 1.
        const size_t n = c.ring + 1;
        for (size_t v = 0; v < j->InitialVertices().size(); ++v) {
            const auto& wts = j->VertexWeights();
            EXPECT_NEAR(
                std::accumulate(wts.begin() + long(v * n), wts.begin() + long(v * n + n), 0.0f), 1,
                1e-5f);
        }
    }
}

TEST(JellySprite, SwellsIntoShapeThenRestsWithoutUploading) {
    World w;
    auto* j = MakeSprite(w, Vec2(1), 8, false, 3);
    // The ring starts collapsed at the centre and its springs pull it out.
    for (int i = 0; i < 300; ++i) w.Tick(1.0f / 60);
    const auto& ring = j->ReferencePoints();
    // Offsets are measured from the main point, so a shift of the sprite as a whole does not count
    // as a change of shape.
    const Vec3 centre = ring[0].mTrans->GetTransform().Position();
    for (size_t i = 1; i < ring.size(); ++i)
        EXPECT_NEAR(glm::distance(ring[i].mTrans->GetTransform().Position() - centre,
                                  ring[i].mInitialOffset),
                    0, 0.05f);
    EXPECT_GT(j->MeshUploads(), 0);
    // Settled: frames without drift leave the mesh alone.
    for (int i = 0; i < 600; ++i) w.Tick(1.0f / 60);
    // After 5 s of swelling and 10 s more of rest the count is noted, and ten further frames must
    // not raise it.
    const int uploads = j->MeshUploads();
    for (int i = 0; i < 10; ++i) w.Tick(1.0f / 60);
    EXPECT_EQ(j->MeshUploads(), uploads);
    // A push makes it move and wobble again.
    j->AddForce(Vec2(300, 0));
    for (int i = 0; i < 5; ++i) w.Tick(1.0f / 60);
    EXPECT_GT(j->MeshUploads(), uploads);
    EXPECT_GT(j->GetTransform().Position().x, centre.x);
}

TEST(JellySprite, KinematicGravityScaleAndBubbleSize) {
    World w;
    auto* j = MakeSprite(w);
    // With these arguments only the main point turns kinematic, and the ring stays dynamic.
    j->SetKinematic(true, true);
    EXPECT_TRUE(j->ReferencePoints()[0].mRigidBody2D->IsKinematic());
    EXPECT_FALSE(j->ReferencePoints()[1].mRigidBody2D->IsKinematic());
    j->SetGravityScale(0.5f);
    for (const auto& p : j->ReferencePoints())
        EXPECT_FLOAT_EQ(p.mRigidBody2D->GravityScale(), 0.5f);
    EXPECT_NEAR(JellySprite::BubbleSize(20), 3.18f, 1e-5f);
    EXPECT_NEAR(JellySprite::BubbleSize(1), 1.365f, 1e-5f);
    // The points go with the sprite.
    Ref<GameObject> parent = j->ReferencePointParent();
    Object::Destroy(&j->GetGameObject());
    // Destroy does not remove the object at once, so a tick has to run. The second tick leaves a
    // frame for the parent of the points, which goes as a result of the sprite going.
    w.Tick(0.02f);
    w.Tick(0.02f);
    // A Ref turns empty when its object is gone, so it can still be tested here, where a plain
    // pointer would dangle.
    EXPECT_FALSE(parent);
}

TEST(BubbleComponents, LineShowsWithTwoPointsOnlyOnceCreatedAndAPoppedBubbleGoes) {
    World w;
    auto* go = GameObject::Create("Line");
    auto* line = go->AddComponent<effects::P002Line>();
    // Before CreateLine both calls must be harmless and leave the line hidden.
    line->UpdateLinePos();
    line->ShowLine();
    EXPECT_FALSE(line->mIsLineShow);
    line->CreateLine(1);
    line->mLinePos = {Vec3(0), Vec3(1, 0, 0)};
    line->UpdateLinePos();
    EXPECT_TRUE(line->mIsLineShow);
    // A single point makes no segment, so the next update has to hide the line again.
    line->mLinePos.pop_back();
    line->UpdateLinePos();
    EXPECT_FALSE(line->mIsLineShow);
    line->Clear();
    // After Clear the line counts as not created, so ShowLine alone must not bring it back.
    line->ShowLine();
    EXPECT_FALSE(line->mIsLineShow);

    auto* pop = GameObject::Create("Pop");
    auto* auto_ = pop->AddComponent<effects::P002AutoDestroy>();
    w.Tick(0.02f);
    // The test adds no collider itself; the component has done so by the end of the first tick.
    auto* sphere = pop->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(float(sphere->Radius), 0.55f, 1e-5f);
    Ref<GameObject> ref = pop;
    // The hit is reported by a direct call, so no particle system is needed. The collider goes off
    // at once, while the object lives on for a moment.
    auto_->OnParticleCollision(*go);
    EXPECT_FALSE(sphere->Enabled());
    // Stops as soon as the object is gone; 40 frames, or 0.8 s, is the longest it may take.
    for (int i = 0; i < 40 && ref; ++i) w.Tick(0.02f);
    EXPECT_FALSE(ref);

    LogCapture log;
    auto* bare = GameObject::Create("Bare");
    bare->AddComponent<effects::P002Bubble>();
    // No tick has run, so the child is looked for while the component is being added.
    EXPECT_TRUE(log.Contains("has no BubbleLight child"));
}

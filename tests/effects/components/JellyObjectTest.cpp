/*
 * Tests a soft body whose mesh is bent by reference points on springs. The first tick builds the
 * rig; after that, each point's drift from its rest place is spread over the vertices by weights
 * to give the new shape. The tests start with the weight formula alone and go on to the finished
 * rig, pushes, faulty set-ups and settling over several seconds. Some of them switch off gravity,
 * a static setting, and have to restore it at their end.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "effects/components/JellyObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::JellyObject;

namespace {

// Builds a jelly with a coarse sphere mesh and one child object, and returns it with its rig in
// place. The World must already exist, as it is ticked here, and the returned pointer is owned by
// the jelly's object. Placing it at (1, 2, 3) instead of the origin shows up any mixing of local
// and world coordinates.
JellyObject* MakeJelly(World& w, bool interconnect = true, Vec3 scale = Vec3(1)) {
    auto* go = GameObject::Create("Jelly");
    go->GetTransform().SetPosition(Vec3(1, 2, 3));
    go->GetTransform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Sphere, 8));
    auto* cherry = GameObject::Create("SubGameObject", &go->GetTransform());
    cherry->GetTransform().SetLocalPosition(Vec3(0, 0.6f, 0));
    auto* j = go->AddComponent<JellyObject>();
    j->IsInterconnect = interconnect;
    // The rig is built during this tick, so every setting that shapes it has to be made above.
    w.Tick(0.02f);
    return j;
}

// Looks at direct children only, which is where the reference points hang; springs deeper down are
// not counted.
int SpringCount(GameObject& root) {
    int n = 0;
    for (const auto& c : root.Children()) n += int(c->GetComponents<SpringJoint>().size());
    return n;
}

}  // namespace

TEST(JellyObject, WeightsAreInverseDistanceAndNormalised) {
    const std::vector<Vec3> rests{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    struct Case {
        const char* what;
        Vec3 p;
        float factor;
        std::vector<float> expected;  // empty: only normalised
    };
    // The centre is at distance 1 from all four rest positions, and at factor 0 distance stops
    // counting, so both rows expect 1/4 each. On a rest position 1/d has no finite value, so that
    // point must take the whole weight.
    const Case cases[] = {
        {"on a rest position", {1, 0, 0}, 1, {1, 0, 0, 0}},
        {"factor 0: all alike", {0.3f, 0.1f, 0}, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"centre: all alike", {0, 0, 0}, 2, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"distances 1 and 3", {0, 0, 0}, 1, {}},
        {"far off", {50, -20, 7}, 1.5f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = JellyObject::Weights(c.p, rests, c.factor);
        ASSERT_EQ(w.size(), 4u);
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1, 1e-5f);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-5f);
    }
    // Nearer points weigh more, as 1/d.
    const auto w = JellyObject::Weights({2, 0, 0}, {{1, 0, 0}, {5, 0, 0}}, 1);
    // The distances are 1 and 3, so the raw weights 1 and 1/3 normalise to 0.75 and 0.25, a ratio
    // of 3.
    EXPECT_NEAR(w[0] / w[1], 3, 1e-4f);
    // Two rest positions on the same spot share the vertex instead of overflowing to nothing.
    const auto twin = JellyObject::Weights({0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 1);
    // The two halves already make up 1, which leaves nothing for the third point at distance 1.
    EXPECT_NEAR(twin[0], 0.5f, 1e-5f);
    EXPECT_NEAR(twin[1], 0.5f, 1e-5f);
}

TEST(JellyObject, BuildsItsRigAndEveryVertexRowSumsToOne) {
    World w;
    // Without gravity the points stay at their rest places, which the comparison with the
    // undeformed mesh at the end relies on.
    Physics::SetGravity(Vec3(0));
    auto* j = MakeJelly(w, true, Vec3(2, 1, 2));
    ASSERT_NE(j->MainBody(), nullptr);
    ASSERT_EQ(j->ReferencePoints().size(), 8u);
    auto* root = GameObject::Find("Jelly_ReferencePoints");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(root->GetTransform().LocalScale(), Vec3(2, 1, 2));
    // An ellipse of the mesh's full width and height in its xy plane.
    EXPECT_NEAR(j->ReferencePoints()[0].InitialPos.x, 1, 1e-4f);
    // Index 2 of 8 is a quarter turn on from index 0, so it is the top of the ellipse. Both points
    // read 1 although the scale is 2 in x and 1 in y, because rest places are kept in the root's
    // local units.
    EXPECT_NEAR(j->ReferencePoints()[2].InitialPos.y, 1, 1e-4f);
    // 8 springs tie the points to the main one, and 8 x 7 / 2 = 28 join each pair once.
    EXPECT_EQ(SpringCount(*root), 8 + 28);
    const size_t n = 8;
    const auto& weights = j->VertexWeights();
    // The weights form one flat array in which the row of vertex v starts at v * n. The main point
    // has no column here, so n is 8 and not 9.
    ASSERT_EQ(weights.size(), j->InitialVertices().size() * n);
    for (size_t v = 0; v < j->InitialVertices().size(); ++v)
        EXPECT_NEAR(
            std::accumulate(weights.begin() + long(v * n), weights.begin() + long(v * n + n), 0.0f),
            1, 1e-5f);
    // The shared primitive is left alone: the jelly bends its own copy.
    EXPECT_NE(j->JellyMesh(), Mesh::Primitive(PrimitiveType::Sphere, 8));
    // At rest the mesh keeps its rest shape exactly.
    w.Tick(0.02f);
    for (size_t v = 0; v < j->InitialVertices().size(); ++v)
        EXPECT_NEAR(glm::distance(j->JellyMesh()->vertices[v], j->InitialVertices()[v]), 0, 1e-4f);
    // Later tests count on normal gravity, such as the one that lets the points sag on their
    // springs.
    Physics::SetGravity(Vec3(0, -9.81f, 0));
}

TEST(JellyObject, WithoutInterconnectEachPointHangsOnTheMainPointAlone) {
    World w;
    MakeJelly(w, false);
    EXPECT_EQ(SpringCount(*GameObject::Find("Jelly_ReferencePoints")), 8);
}

TEST(JellyObject, JumpPushesEveryPointAlikeAndADriftBendsTheMesh) {
    World w;
    Physics::SetGravity(Vec3(0));
    auto* j = MakeJelly(w);
    j->Jump(5);
    // One tick runs before the velocities are read, so that a physics step has taken up the push.
    w.Tick(0.02f);
    const float vy = j->MainBody()->Velocity().y;
    EXPECT_GT(vy, 0.01f);
    // Equal speeds keep the distances between the points, so a jump moves the jelly without
    // bending it.
    for (const auto& p : j->ReferencePoints()) EXPECT_NEAR(p.Target->Velocity().y, vy, 1e-4f);

    // One point pulled out: the vertices nearest to it follow most, the cherry a little.
    auto& p0 = j->ReferencePoints()[0];
    p0.Target->GetTransform().SetPosition(p0.Target->GetTransform().Position() + Vec3(0.5f, 0, 0));
    // Deform is called directly, without a tick, so the springs get no chance to pull the point
    // back first.
    j->Deform();
    // The vertex on the pulled side moves more than the one opposite it.
    size_t near = 0, far = 0;
    const auto& rest = j->InitialVertices();
    // The outermost vertices are looked up in the rest shape, because the bent mesh has already
    // shifted.
    for (size_t v = 0; v < rest.size(); ++v) {
        if (rest[v].x > rest[near].x) near = v;
        if (rest[v].x < rest[far].x) far = v;
    }
    const float moveNear = j->JellyMesh()->vertices[near].x - rest[near].x;
    const float moveFar = j->JellyMesh()->vertices[far].x - rest[far].x;
    // Point 0 rests on the +x side, so its pull of 0.5 weighs most on the near vertex and fades
    // towards the far one.
    EXPECT_GT(moveNear, 0.05f);
    EXPECT_GT(moveNear, 2 * moveFar);
    // Child 0 is the object MakeJelly hung on the jelly. Deform has to carry such children along,
    // although they are not part of the mesh.
    auto* cherry = j->GetGameObject().Children()[0].get();
    EXPECT_GT(cherry->GetTransform().LocalPosition().x, 0.01f);
    Physics::SetGravity(Vec3(0, -9.81f, 0));
}

TEST(JellyObject, FaultsAreLoggedAndDeformNothing) {
    World w;
    {
        // Each block has its own log capture, so a message from one set-up cannot satisfy the
        // checks of the next.
        LogCapture log;
        auto* go = GameObject::Create("NoMesh");
        auto* j = go->AddComponent<JellyObject>();
        w.Tick(0.02f);
        EXPECT_TRUE(log.Contains("[QvJellyObject]: 没有 MeshFilter!"));
        // With no mesh filter nothing gets built, so there is no main body either.
        EXPECT_EQ(j->MainBody(), nullptr);
        go->AddComponent<MeshFilter>();
        auto* other = GameObject::Create("Empty");
        // A filter without a mesh is a fault of its own, with a different message.
        other->AddComponent<MeshFilter>();
        other->AddComponent<JellyObject>();
        w.Tick(0.02f);
        EXPECT_TRUE(log.Contains("[QvJellyObject]: 没有 Mesh!"));
    }
    {
        // A scene's own rig with a stray child and a second main point.
        LogCapture log;
        auto* root = GameObject::Create("Rig");
        GameObject::Create("MainPoint", &root->GetTransform());
        GameObject::Create("MainPoint", &root->GetTransform());
        GameObject::Create("Stray", &root->GetTransform());
        GameObject::Create("Point", &root->GetTransform())
            ->GetTransform()
            .SetLocalPosition(Vec3(0, 1, 0));
        auto* go = GameObject::Create("Jelly");
        go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
        auto* j = go->AddComponent<JellyObject>();
        j->ReferencePointRoot = root;
        w.Tick(0.02f);
        EXPECT_TRUE(log.Contains("[QvJellyObject]: 只能有一个 MainPoint !"));
        EXPECT_TRUE(log.Contains("[QvJellyObject]: 参考点命名错误，只能是 MainPoint 或 Point!"));
        // Only the child named Point is in this list: the main points are not counted and the
        // stray one is left out. The faults are logged, but the rest of the rig is still used.
        EXPECT_EQ(j->ReferencePoints().size(), 1u);
        w.Tick(0.02f);  // still deforms with what it has
    }
}
// A light rig with every pair of points joined, pushed unevenly, wobbles and settles back:
// its points neither fly apart nor keep ringing.
TEST(JellyObject, AnUnevenPokeWobblesAndSettles) {
    World w;
    auto* go = GameObject::Create("Jelly");
    go->GetTransform().SetPosition(Vec3(0, 0.7f, 0));
    go->GetTransform().SetLocalScale(Vec3(1.7f, 1.3f, 1.7f));
    go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Sphere));
    auto* j = go->AddComponent<JellyObject>();
    j->IsKinematic = true;
    j->Mass = 0.05f;
    j->Drag = 1;
    j->JSpring = 12;
    j->JDamper = 0.05f;
    w.Tick(0.02f);
    // The impulse goes to a single point, not to all of them as in Jump, so that the points drift
    // against each other.
    j->ReferencePoints()[1].Target->AddForce(Vec3(0.15f, 0.05f, -0.05f), ForceMode::Impulse);
    // Keeps the largest drift of any point during the first second, which has to pass both limits:
    // above 0.05 the jelly did wobble, below 1.5 it held together.
    float worst = 0;
    for (int i = 0; i < 60; ++i) {
        w.Tick(1.0f / 60);
        for (const auto& p : j->ReferencePoints())
            worst = std::max(worst, glm::length(p.OffsetPerFrame));
    }
    EXPECT_GT(worst, 0.05f);
    EXPECT_LT(worst, 1.5f);
    // 600 frames of 1/60 s leave 10 s for the wobble to die down.
    for (int i = 0; i < 600; ++i) w.Tick(1.0f / 60);
    // Gravity leaves the points sagging a little on their springs, no more.
    for (const auto& p : j->ReferencePoints()) EXPECT_LT(glm::length(p.OffsetPerFrame), 0.05f);
}

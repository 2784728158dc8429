/*
 * Checks ray queries and collider bounds against distances worked out by hand, and in the last
 * test against a plain search over the colliders. The tests open a World, create objects in it and
 * cast through the static Physics functions, with no tick anywhere, so a query has to take in
 * pending changes to transforms, shapes and enabled states by itself. Raycast gives the nearest
 * hit and RaycastAll the list ordered by distance; several tests call both and expect them to
 * agree. Some tests change one object step by step, so their later expectations build on the
 * earlier changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhysicsTestUtil.h"

using namespace engine;
using physics_test::Box;

namespace {

// Keeps the order of the hits, so comparing the result with a list of names checks the
// nearest-first order as well as the set.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->GetGameObject().Name());
    return out;
}

const Ray kForward{Vec3(0, 0, 0), Vec3(0, 0, 1)};

}  // namespace

// Three unit boxes along +z on layers 0, 8 and 9; mask and distance pick among them.
TEST(Raycast, MasksAndDistancesChooseHits) {
    World w;
    Box("Near", {0, 0, 5}, Vec3(1), 0);
    Box("Mid", {0, 0, 10}, Vec3(1), 8);
    Box("Far", {0, 0, 15}, Vec3(1), 9);
    struct Case {
        uint32_t mask;
        float maxDistance;
        std::vector<std::string> all;
    };
    // The near faces lie half a unit before the centres, at 4.5, 9.5 and 14.5. A layer is chosen
    // by its bit, so 1u << 8 | 1u << 9 leaves out Near on layer 0, and a mask of 0 hits nothing.
    const Case cases[] = {
        {Physics::kAllLayers, INFINITY, {"Near", "Mid", "Far"}},
        {1u << 8 | 1u << 9, INFINITY, {"Mid", "Far"}},
        {1u << 9, INFINITY, {"Far"}},
        {0, INFINITY, {}},
        {Physics::kAllLayers, 9.6f, {"Near", "Mid"}},  // Mid's face is at 9.5
        {Physics::kAllLayers, 9.4f, {"Near"}},
        {1u << 8, 9.4f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " max " << c.maxDistance);
        const auto all = Physics::RaycastAll(kForward, c.maxDistance, c.mask);
        EXPECT_EQ(Names(all), c.all);
        RaycastHit hit;
        const bool any = Physics::Raycast(kForward, hit, c.maxDistance, c.mask);
        // An assert, because hit and all.front() below have no meaning when nothing was hit.
        ASSERT_EQ(any, !c.all.empty());
        if (any) {
            EXPECT_EQ(hit.collider->GetGameObject().Name(), c.all.front());
            EXPECT_NEAR(hit.distance, all.front().distance, 1e-5f);
        }
    }
    RaycastHit hit;
    // The short form has no distance limit and takes in all three layers. The face of Near is at 5
    // - 0.5 = 4.5 and its normal points back along the ray.
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.transform, &hit.collider->GetTransform());
}

TEST(Raycast, TriggersCountUnlessExcluded) {
    World w;
    Box("Trigger", {0, 0, 3})->GetComponent<BoxCollider>()->IsTrigger = true;
    Box("Solid", {0, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Trigger");
    // With the last argument false the ray passes through the trigger at 3 and reaches the solid
    // box behind it.
    ASSERT_TRUE(Physics::Raycast(kForward, hit, INFINITY, Physics::kAllLayers, false));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Solid");
    EXPECT_EQ(Names(Physics::RaycastAll(kForward, INFINITY, Physics::kAllLayers, false)),
              std::vector<std::string>{"Solid"});
}

// Widgets carry boxes with no depth, under a tiny root scale; rays must still find them,
// edge-on bounds included.
TEST(Raycast, FlatWidgetColliderIsHit) {
    // Under the root scale of 0.002 the button's centre lands at x = 100 * 0.002 = 0.2 and its
    // size becomes 0.4 by 0.16. It covers x from 0 to 0.4 and y from -0.08 to 0.08, so the ray at
    // (0.25, 0.05) hits and the one at x = 0.45 misses.
    World w;
    auto* root = GameObject::Create("UI Root");
    root->GetTransform().SetLocalScale(Vec3(0.002f));
    auto* button = GameObject::Create("Button", &root->GetTransform());
    button->GetTransform().SetLocalPosition(Vec3(100, 0, 0));
    auto* box = button->AddComponent<BoxCollider>();
    box->Size = Vec3(200, 80, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{Vec3(0.25f, 0.05f, -10), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Ray{Vec3(0.45f, 0.0f, -10), Vec3(0, 0, 1)}, hit));  // x past 0.4
    const Bounds b = box->Bounds();
    EXPECT_NEAR(b.center.x, 0.2f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(b.extents.z, 0.0f);

    // A frame scaled flat (depth scale 0) keeps its buttons hittable where they show.
    root->GetTransform().SetLocalScale(Vec3(0.002f, 0.002f, 0));
    // A depth scale of 0 leaves the world matrix without an inverse, so the ray cannot simply be
    // carried into the box's local space. The hit must still come out at the same place as before.
    ASSERT_TRUE(Physics::Raycast(Ray{Vec3(0.25f, 0.05f, -10), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Ray{Vec3(0.45f, 0.0f, -10), Vec3(0, 0, 1)}, hit));
}

// A textured quad from (-1,-1) to (1,1) facing -z; each case checks the reported texture
// coordinate, also on a scaled and turned object.
TEST(Raycast, MeshColliderReportsTextureCoordinate) {
    // The corners' texture coordinates run from 0 to 1 as x and y run from -1 to 1, so u = (x + 1)
    // / 2 and v = (y + 1) / 2 in the board's own space. On the board scaled by 2 along x, world x
    // = 1 is local 0.5, which gives u = 0.75.
    World w;
    auto* g = GameObject::Create("Board");
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3},
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case {
        Vec3 scale;
        float yaw;
        Vec2 at;  // world x, y of the ray
        Vec2 uv;
    };
    const Case cases[] = {
        {Vec3(1), 0, {0, 0}, {0.5f, 0.5f}},
        {Vec3(1), 0, {0.5f, -0.5f}, {0.75f, 0.25f}},
        {Vec3(1), 0, {-0.9f, 0.8f}, {0.05f, 0.9f}},
        {Vec3(2, 1, 1), 0, {1.0f, 0.5f}, {0.75f, 0.75f}},
        {Vec3(1), 180, {0.5f, 0.0f}, {0.25f, 0.5f}},  // turned round: x runs backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.y);
        g->GetTransform().SetLocalScale(c.scale);
        g->GetTransform().SetEulerAngles(Vec3(0, c.yaw, 0));
        const Ray ray{Vec3(c.at, -5), Vec3(0, 0, 1)};
        const auto hits = Physics::RaycastAll(ray);
        // The ray at (0, 0) runs through the diagonal shared by both triangles and must still
        // count as one hit.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hits[0].textureCoord.y, c.uv.y, 1e-4f);
        EXPECT_NEAR(hits[0].distance, 5.0f, 1e-4f);
        // The turned board is struck from its other side, so both sides can be hit and the normal
        // is reported facing the ray.
        EXPECT_LT(glm::dot(hits[0].normal, ray.direction), 0.0f);
    }
    EXPECT_FALSE(Physics::RaycastAll(Ray{Vec3(1.5f, 0, -5), Vec3(0, 0, 1)}).size());
}

// Scene data applies settings in key order, so the coordinates arrive before the vertices;
// they must still be there for the hit.
TEST(Raycast, MeshColliderDataKeepsCoordinatesSetBeforeVertices) {
    // The least context the settings need: paths resolve to nothing and deferred work runs at
    // once, so the mesh is complete when the loop ends.
    struct NoFile : LoadContext {
        GameObject* ResolvePath(std::string_view) override { return nullptr; }
        void Defer(std::function<void()> f) override { f(); }
    } ctx;
    World w;
    auto* mesh = GameObject::Create("Board")->AddComponent<MeshCollider>();
    const auto& type = TypeOf<MeshCollider>();
    const nlohmann::json data = {{"Uvs", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                                 {"Triangles", {0, 1, 2, 0, 2, 3}},
                                 {"Vertices", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}}};
    // The triangles too arrive while there are no vertices yet, so their indices cannot be judged
    // at that moment.
    for (const auto& [key, value] : data.items())  // alphabetical: Triangles, Uvs, Vertices
        type.FindSetting(key)->apply(*mesh, value, ctx);
    const auto hits = Physics::RaycastAll(Ray{Vec3(0.5f, -0.5f, -5), Vec3(0, 0, 1)});
    ASSERT_EQ(hits.size(), 1u);
    // The same point as in the test above: (0.5 + 1) / 2 = 0.75 and (-0.5 + 1) / 2 = 0.25.
    EXPECT_NEAR(hits[0].textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hits[0].textureCoord.y, 0.25f, 1e-4f);
}

// A closed mesh is crossed twice by a ray; the collider is reported once, at the entry.
TEST(Raycast, ClosedMeshGivesOneHit) {
    World w;
    auto* g = GameObject::Create("Cube");
    g->GetTransform().SetPosition(Vec3(0, 0, 4));
    std::vector<Vec3> v;
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (1, -1, 1). The
    // triangle list below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    g->AddComponent<MeshCollider>()->SetMesh(
        v, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    const auto hits = Physics::RaycastAll(kForward);
    ASSERT_EQ(hits.size(), 1u);
    // The cube reaches from z = 3 to z = 5. The ray also runs through the diagonals of both faces,
    // which must not add hits either.
    EXPECT_NEAR(hits[0].distance, 3.0f, 1e-4f);
    EXPECT_GE(hits[0].triangleIndex, 0);
}

TEST(Raycast, InactiveAndDisabledCollidersAreNotHit) {
    // Each switch off is undone before the next one, so a miss has a single cause, and the hit
    // after it shows that the collider came back. Destroying comes last because it cannot be
    // undone.
    World w;
    auto* g = Box("Target", {0, 0, 5});
    auto* box = g->GetComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(kForward, hit));
    g->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
    g->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(kForward, hit));
    Object::DestroyImmediate(g);
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
}

// No frame passes between the changes and the casts.
TEST(Raycast, MovedAndResizedCollidersAreHitWhereTheyAreNow) {
    World w;
    auto* g = Box("Target", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    g->GetTransform().SetPosition(Vec3(3, 0, 5));
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
    ASSERT_TRUE(Physics::Raycast(Ray{Vec3(3, 0, 0), Vec3(0, 0, 1)}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Centred at x = 3 and 8 wide, the box now covers x from -1 to 7, so the ray along x = 0 meets
    // it again.
    g->GetComponent<BoxCollider>()->Size = Vec3(8, 1, 1);
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    g->GetTransform().SetLocalScale(Vec3(1, 1, 3));
    ASSERT_TRUE(Physics::Raycast(Ray{Vec3(3, 0, 0), Vec3(0, 0, 1)}, hit));
    // Tripling the depth moves the near face to 5 - 1.5 = 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
}

// Round shapes, exact distances, and rays that start inside a shape do not hit it.
TEST(Raycast, SphereAndCapsuleDistances) {
    World w;
    auto* s = GameObject::Create("Sphere");
    s->GetTransform().SetPosition(Vec3(0, 0, 10));
    // The radius becomes 1 * 3 = 3 in all directions, so the ray along z meets the sphere at 10 -
    // 3 = 7.
    s->GetTransform().SetLocalScale(Vec3(1, 3, 1));  // the largest axis scales the radius
    s->AddComponent<SphereCollider>()->Radius = 1;
    auto* c = GameObject::Create("Capsule");
    c->GetTransform().SetPosition(Vec3(5, 0, 10));
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->Radius = 0.5f;
    // The height includes the round ends: along y the capsule reaches from -2 to 2 and its
    // straight part from -1.5 to 1.5. A ray at y = 1.4 therefore meets the side at 10 - 0.5 = 9.5,
    // one falling from y = 10 travels 8, and one at y = 2.2 passes over.
    cap->Height = 4;
    cap->Direction = 1;
    struct Case {
        Ray ray;
        const char* name;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {{Vec3(0, 0, 0), Vec3(0, 0, 1)}, "Sphere", 7},
        {{Vec3(0, 0, 10), Vec3(0, 0, 1)}, nullptr, 0},         // from inside the sphere
        {{Vec3(5, 1.4f, 0), Vec3(0, 0, 1)}, "Capsule", 9.5f},  // on the straight part
        {{Vec3(5, 10, 10), Vec3(0, -1, 0)}, "Capsule", 8},     // onto the top cap
        {{Vec3(5, 2.2f, 0), Vec3(0, 0, 1)}, nullptr, 0},       // above the cap
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.ray.origin.x << "," << k.ray.origin.y << ","
                                        << k.ray.origin.z);
        RaycastHit hit;
        const bool any = Physics::Raycast(k.ray, hit);
        ASSERT_EQ(any, k.name != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.collider->GetGameObject().Name(), k.name);
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
    }
}

TEST(Bounds, FollowRotationAndScale) {
    World w;
    auto* g = Box("B", {1, 2, 3}, Vec3(2, 1, 4));
    g->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    Bounds b = g->GetComponent<BoxCollider>()->Bounds();
    // The quarter turn swaps the x and z sizes: half of 4 is now along x and half of 2 along z.
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);
    EXPECT_NEAR(b.center.x, 1.0f, 1e-4f);
    // A centre offset moves with the object's turn and scale.
    g->GetComponent<BoxCollider>()->Center = Vec3(0, 0, 1);
    g->GetTransform().SetLocalScale(Vec3(2));
    b = g->GetComponent<BoxCollider>()->Bounds();
    // The turn carries the offset from +z to +x and the scale doubles it, so the centre is at 1 +
    // 2 = 3. The half size along x doubles from 2 to 4.
    EXPECT_NEAR(b.center.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 4.0f, 1e-4f);
}

// Each change is followed by casts with no frame and no sync call between.
TEST(Raycast, QueriesSeeEveryKindOfChangeAtOnce) {
    World w;
    auto* holder = GameObject::Create("Holder");
    auto* other = GameObject::Create("Other");
    other->GetTransform().SetPosition(Vec3(-4, 0, 0));
    auto* g = Box("Target", {0, 0, 5});
    auto* box = g->GetComponent<BoxCollider>();
    g->GetTransform().SetParent(&holder->GetTransform());
    const Ray atX3{Vec3(3, 0, 0), Vec3(0, 0, 1)};
    const Ray atXm4{Vec3(-4, 0, 0), Vec3(0, 0, 1)};
    struct Case {
        const char* change;
        std::function<void()> apply;
        const Ray* ray;
        float distance;  // < 0: no hit
    };
    // The changes add up, so the order of the rows matters. Scaling the parent puts the centre at
    // z = 10 with half depth 1, giving 9; depth 3 makes the half depth 3, giving 7; the centre
    // offset of -1 counts double, giving 10 - 2 - 3 = 5. Under the unscaled new parent the same
    // box gives 5 - 1 - 1.5 = 2.5.
    const Case cases[] = {
        {"parent moved", [&] { holder->GetTransform().SetPosition(Vec3(3, 0, 0)); }, &atX3, 4.5f},
        {"parent turned",
         [&] { holder->GetTransform().SetEulerAngles(Vec3(0, 90, 0)); },  // now at (8, 0, 0)
         &atX3, -1},
        {"parent turned back", [&] { holder->GetTransform().SetEulerAngles(Vec3(0)); }, &atX3,
         4.5f},
        {"parent scaled", [&] { holder->GetTransform().SetLocalScale(Vec3(1, 1, 2)); }, &atX3,
         9.0f},
        {"resized", [&] { box->Size = Vec3(1, 1, 3); }, &atX3, 7.0f},
        {"centre moved", [&] { box->Center = Vec3(0, 0, -1); }, &atX3, 5.0f},
        {"re-parented, local pose kept",
         [&] { g->GetTransform().SetParent(&other->GetTransform(), false); }, &atXm4, 2.5f},
        {"disabled", [&] { box->SetEnabled(false); }, &atXm4, -1},
        {"enabled", [&] { box->SetEnabled(true); }, &atXm4, 2.5f},
        {"object off", [&] { g->SetActive(false); }, &atXm4, -1},
        {"object on", [&] { g->SetActive(true); }, &atXm4, 2.5f},
        {"moved after another reader cleaned the pose",
         [&] {
             // Reading the matrix brings the pose up to date without a cast. The second move must
             // be noticed all the same: 7 - 1 - 1.5 = 4.5, where a stale pose at z = 6 would give
             // 3.5.
             g->GetTransform().SetLocalPosition(Vec3(0, 0, 6));
             (void)g->GetTransform().LocalToWorldMatrix();
             g->GetTransform().SetLocalPosition(Vec3(0, 0, 7));
         },
         &atXm4, 4.5f},
        {"destroyed", [&] { Object::DestroyImmediate(g); }, &atXm4, -1},
    };
    RaycastHit hit;
    // A cast before the first change, so that the rows alter a box the queries have already met.
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        const bool any = Physics::Raycast(*c.ray, hit);
        ASSERT_EQ(any, c.distance >= 0);
        if (any) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        }
        // A box left behind at its old place or entered twice would show up here as a wrong count.
        EXPECT_EQ(Physics::RaycastAll(*c.ray).size(), any ? 1u : 0u);
    }
}

// A random run of moves, turns, scales, resizes and parent changes over a small crowd: after
// every change the world's answer matches casting each collider on its own.
TEST(Raycast, WorldAnswersMatchEachColliderAfterRandomChanges) {
    World w;
    // A fixed seed repeats the same run, so a failing step number can be looked into again.
    Random::Seed(11);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 24; ++i) {
        auto* g = GameObject::Create("O" + std::to_string(i));
        g->GetTransform().SetPosition(Vec3(Random::Range(-4.0f, 4.0f), Random::Range(-4.0f, 4.0f),
                                           Random::Range(2.0f, 12.0f)));
        // Every object gets exactly one collider, a sphere for each third index and a box
        // otherwise; the resize step below depends on this.
        if (i % 3 == 0) {
            g->AddComponent<SphereCollider>()->Radius = 0.6f;
        } else {
            g->AddComponent<BoxCollider>()->Size = Vec3(1.2f);
        }
        objects.push_back(g);
    }
    // The upper bound of the integer range must be left out, as 24 would be past the end of the
    // list.
    auto pick = [&] { return objects[static_cast<size_t>(Random::Range(0, 24))]; };
    // The reference answer: it asks each enabled collider directly, without the world query, and
    // sorts by distance. Equal distances fall back to the name.
    auto brute = [&](const Ray& ray) {
        std::vector<std::string> names;
        std::vector<std::pair<float, std::string>> found;
        for (GameObject* g : objects) {
            auto* c = g->GetComponent<Collider>();
            RaycastHit h;
            if (g->ActiveInHierarchy() && c->Enabled() && c->Raycast(ray, h))
                found.emplace_back(h.distance, g->Name());
        }
        std::sort(found.begin(), found.end());
        for (auto& f : found) names.push_back(f.second);
        return names;
    };
    for (int step = 0; step < 400; ++step) {
        GameObject* g = pick();
        Transform& t = g->GetTransform();
        // The remainder picks the kind of change in turn, while the object and the amounts are
        // random. Over 400 steps each kind comes up at least 57 times.
        switch (step % 7) {
            case 0:
                t.SetPosition(t.Position() + Vec3(Random::Range(-1.0f, 1.0f), 0, 0));
                break;
            case 1:
                t.SetEulerAngles(Vec3(0, Random::Range(0.0f, 90.0f), 0));
                break;
            case 2:
                // One factor for all axes, so a turned child under a scaled parent is not skewed.
                t.SetLocalScale(Vec3(Random::Range(0.5f, 2.0f)));
                break;
            case 3: {
                GameObject* p = pick();
                // An object must not hang under itself or under one of its own descendants, since
                // that would close a loop in the hierarchy.
                if (p != g && !p->GetTransform().IsChildOf(t)) t.SetParent(&p->GetTransform());
                break;
            }
            case 4:
                t.SetParent(nullptr);
                break;
            case 5:
                if (auto* b = g->GetComponent<BoxCollider>()) {
                    b->Size = Vec3(Random::Range(0.5f, 2.0f));
                } else {
                    // No box means a sphere here, so the pointer is not null.
                    g->GetComponent<SphereCollider>()->Radius = Random::Range(0.3f, 1.0f);
                }
                break;
            default:
                g->GetComponent<Collider>()->SetEnabled(!g->GetComponent<Collider>()->Enabled());
        }
        const Ray ray{Vec3(Random::Range(-4.0f, 4.0f), Random::Range(-4.0f, 4.0f), -2),
                      Vec3(0, 0, 1)};
        SCOPED_TRACE(testing::Message() << "step " << step);
        // Compares names in order, so a missing, extra or misplaced hit stops the run at the step
        // that caused it.
        ASSERT_EQ(Names(Physics::RaycastAll(ray)), brute(ray));
    }
}

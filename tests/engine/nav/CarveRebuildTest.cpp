#include <functional>
#include <vector>

#include "NavFixture.h"

namespace engine::test {

// How many tiles carving builds again for each kind of change, counted across a second of
// frames with a query between the change and the next step (queries apply carving first).
TEST_F(NavTest, CarvingRebuildsOnlyTheTilesAnObstacleChangesAndOnlyOnce) {
    Ground();
    // Large tiles, so each shape below stays inside the middle one.
    Surface()->TileSize = 64;
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(NavMesh::HasMesh());
    struct Case {
        const char* change;
        NavMeshObstacle::Shape shape;
        bool onlyStationary;
        std::function<void(Transform&)> apply;
        uint64_t rebuilds;
        bool neighbour = false;  // a second cut stands in the same tile
    };
    // The obstacle sits in the middle of one tile, far from its edges.
    const Vec3 home(-0.4f, 0, -0.4f);
    const Case cases[] = {
        {"standing still", NavMeshObstacle::Shape::Capsule, false, [](Transform&) {}, 0},
        {"nudged below the threshold", NavMeshObstacle::Shape::Capsule, false,
         [&](Transform& t) { t.SetPosition(home + Vec3(0.05f, 0, 0)); }, 0},
        {"moved within its tile", NavMeshObstacle::Shape::Capsule, false,
         [&](Transform& t) { t.SetPosition(home + Vec3(0.5f, 0, 0.3f)); }, 1},
        {"moved twice in one frame", NavMeshObstacle::Shape::Capsule, false,
         [&](Transform& t) {
             t.SetPosition(home + Vec3(0.5f, 0, 0));
             NavMeshHit hit;
             NavMesh::SamplePosition(home, hit, 1, NavMesh::AllAreas);
             t.SetPosition(home + Vec3(0.5f, 0, 0.5f));
         },
         2},
        {"turned", NavMeshObstacle::Shape::Box, false,
         [](Transform& t) { t.SetEulerAngles(Vec3(0, 30, 0)); }, 1},
        // Lifted while moving, cut again once it stood still: lifting the only cut of the
        // tile gives it back its baked polygons without a build.
        {"moved, cutting only when still", NavMeshObstacle::Shape::Capsule, true,
         [&](Transform& t) { t.SetPosition(home + Vec3(0.5f, 0, 0)); }, 1},
        {"moved beside another cut, cutting only when still", NavMeshObstacle::Shape::Capsule, true,
         [&](Transform& t) { t.SetPosition(home + Vec3(0.5f, 0, 0)); }, 2, true},
        {"switched off", NavMeshObstacle::Shape::Capsule, false,
         [](Transform& t) { t.GetGameObject().GetComponent<NavMeshObstacle>()->Carving = false; },
         0},
        {"switched off beside another cut", NavMeshObstacle::Shape::Capsule, false,
         [](Transform& t) { t.GetGameObject().GetComponent<NavMeshObstacle>()->Carving = false; },
         1, true},
    };
    NavMeshHit hit;
    // Whether the mesh has a hole at p (the nearest mesh point lies off to the side).
    auto cut = [&](const Vec3& p) {
        return !NavMesh::SamplePosition(p, hit, 2.0f, NavMesh::AllAreas) ||
               glm::length(Vec2(hit.position.x - p.x, hit.position.z - p.z)) > 0.05f;
    };
    const Vec3 beside = home + Vec3(-1.2f, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        GameObject* other = nullptr;
        if (c.neighbour) {
            other = GameObject::Create("Beside");
            other->GetTransform().SetPosition(beside);
            auto* o = other->AddComponent<NavMeshObstacle>();
            o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
            o->Radius = 0.3f;
            o->Carving = true;
        }
        GameObject* g = GameObject::Create("Standing");
        g->GetTransform().SetPosition(home);
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->ObstacleShape = c.shape;
        o->Radius = 0.3f;
        o->Size = Vec3(0.6f, 1, 0.6f);
        o->Carving = true;
        o->CarveOnlyStationary = c.onlyStationary;
        o->CarvingTimeToStationary = 0.2f;
        mWorld->Tick(1.0f / 30);
        ASSERT_TRUE(o->IsCarved());
        const uint64_t before = NavMesh::TileBuildCount();
        c.apply(g->GetTransform());
        NavMesh::SamplePosition(home, hit, 1, NavMesh::AllAreas);
        Run(1.0f);
        EXPECT_EQ(NavMesh::TileBuildCount() - before, c.rebuilds);
        EXPECT_EQ(o->IsCarved(), o->Carving);
        EXPECT_EQ(cut(g->GetTransform().Position()), o->Carving);
        EXPECT_EQ(cut(beside), c.neighbour);
        Object::DestroyImmediate(g);
        if (other) Object::DestroyImmediate(other);
        mWorld->Tick(1.0f / 30);
        // Every cut gone: the tile is as baked again.
        EXPECT_FALSE(cut(home));
        EXPECT_FALSE(cut(beside));
    }
}

}  // namespace engine::test

namespace engine::test {

// Cuts of standing obstacles are built ahead while they wait; what the mesh ends up with must
// not depend on that, also when a neighbour's cut changed the tile in the meantime.
TEST_F(NavTest, CutsBuiltAheadMatchCutsMadeAtOnce) {
    Ground();
    Surface();
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(NavMesh::HasMesh());
    auto obstacle = [](const char* name, Vec3 at, bool onlyStationary) {
        GameObject* g = GameObject::Create(name);
        g->GetTransform().SetPosition(at);
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
        o->Radius = 0.3f;
        o->Carving = true;
        o->CarveOnlyStationary = onlyStationary;
        o->CarvingTimeToStationary = 0.3f;
        return g;
    };
    // The nearest mesh point to each spot of a fine grid over the shared tile.
    auto fingerprint = [] {
        std::vector<Vec3> out;
        for (float x = -3.4f; x < 2.6f; x += 0.15f)
            for (float z = -3.4f; z < 2.6f; z += 0.15f) {
                NavMeshHit hit;
                NavMesh::SamplePosition(Vec3(x, 0, z), hit, 1.0f, NavMesh::AllAreas);
                out.push_back(hit.hit ? hit.position : Vec3(-99));
            }
        return out;
    };
    const Vec3 aEnd(0.6f, 0, -0.4f), bEnd(-1.9f, 0, 0.7f);
    GameObject* a = obstacle("A", Vec3(-0.4f, 0, -0.4f), true);
    GameObject* b = obstacle("B", Vec3(-1.6f, 0, 0.4f), true);
    Run(0.5f);
    a->GetTransform().SetPosition(aEnd);
    for (int i = 0; i < 5; ++i) mWorld->Tick(1.0f / 30);
    // B moves while A waits to cut again: what was built ahead for A saw B's old cut.
    b->GetTransform().SetPosition(bEnd);
    Run(1.0f);
    ASSERT_TRUE(a->GetComponent<NavMeshObstacle>()->IsCarved());
    ASSERT_TRUE(b->GetComponent<NavMeshObstacle>()->IsCarved());
    const std::vector<Vec3> waited = fingerprint();
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    mWorld->Tick(1.0f / 30);
    ASSERT_NE(fingerprint(), waited);

    obstacle("A", aEnd, false);
    obstacle("B", bEnd, false);
    mWorld->Tick(1.0f / 30);
    EXPECT_EQ(fingerprint(), waited);
}

}  // namespace engine::test

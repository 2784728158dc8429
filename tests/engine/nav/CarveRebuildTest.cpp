#include <functional>

#include "NavFixture.h"

namespace engine::test {

// How many tiles carving builds again for each kind of change, counted across a second of
// frames with a query between the change and the next step (queries apply carving first).
TEST_F(NavTest, CarvingRebuildsOnlyTheTilesAnObstacleChangesAndOnlyOnce) {
    Ground();
    Surface();
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(NavMesh::HasMesh());
    struct Case {
        const char* change;
        NavMeshObstacle::Shape shape;
        bool onlyStationary;
        std::function<void(Transform&)> apply;
        uint64_t rebuilds;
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
        // Lifted while moving, cut again once it stood still.
        {"moved, cutting only when still", NavMeshObstacle::Shape::Capsule, true,
         [&](Transform& t) { t.SetPosition(home + Vec3(0.5f, 0, 0)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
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
        NavMeshHit hit;
        NavMesh::SamplePosition(home, hit, 1, NavMesh::AllAreas);
        Run(1.0f);
        EXPECT_EQ(NavMesh::TileBuildCount() - before, c.rebuilds);
        EXPECT_TRUE(o->IsCarved());
        Object::DestroyImmediate(g);
        mWorld->Tick(1.0f / 30);
    }
}

}  // namespace engine::test

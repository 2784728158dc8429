// Baking, the cache file, and queries on the mesh.
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/engine/nav/NavFixture.h"

namespace engine::test {
namespace {

using Shape = NavMeshSource::Shape;
namespace fs = std::filesystem;

std::vector<fs::path> CacheFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

TEST_F(NavTest, SurfaceBakesAtStartAndSkipsUnwalkableSolids) {
    Ground();
    // A solid block in the middle: its top is not walkable and it blocks the ground.
    Source("Block", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), Shape::Box, false);
    Surface();
    mWorld->Tick(0.02f);
    ASSERT_TRUE(NavMesh::HasMesh());

    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(5, 0.3f, 5), hit, 1.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 5, 1e-3);
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_EQ(hit.mask, 1);
    // On top of and right around the block there is no mesh; the nearest point is beyond
    // its edge grown by the agent radius.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0, 1.0f, 0), hit, 0.5f, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(0.9f, 0, 0), hit, 2.0f, NavMesh::AllAreas));
    EXPECT_GE(hit.position.x, 1.2f);
}

TEST_F(NavTest, WalkableBoxTopAndAreasByMask) {
    Ground();
    Source("Mud", Vec3(6, 0.01f, 6), Vec3(4, 0, 4), Shape::Quad, true, 3);
    Source("Platform", Vec3(-6, 0.5f, -6), Vec3(3, 1, 3), Shape::Box);
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(6, 0.5f, 6), hit, 1.0f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    // Filtering out area 3 finds the ordinary ground outside the mud instead.
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(6, 0.5f, 6), hit, 3.0f, 1));
    EXPECT_EQ(hit.mask, 1);
    EXPECT_GT(std::max(std::abs(hit.position.x - 6), std::abs(hit.position.z - 6)), 1.9f);
    // The platform's top is walkable at its own height (out of reach of the ground).
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(-6, 1.5f, -6), hit, 1.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 1.0f, 0.15f);
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath(Vec3(0), Vec3(-6, 1, -6), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);

    EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
}

TEST_F(NavTest, SamplePositionEdges) {
    Ground(Vec3(0), Vec3(10, 0, 10));
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
    };
    const Case cases[] = {
        {{1, 0.2f, 1}, 0.5f, true},       // just above
        {{1, 3.0f, 1}, 0.5f, false},      // too high for the distance
        {{7, 0, 0}, 1.0f, false},         // beyond the edge
        {{7, 0, 0}, 3.0f, true},          // ... in reach
        {{NAN, 0, 0}, 5.0f, false},       //
        {{-FLT_MAX, 0, 0}, 5.0f, false},  //
        {{1, 0, 1}, 0.0f, false},         // no distance at all
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, NavMesh::AllAreas), c.found)
            << c.point.x << "," << c.point.y << " within " << c.maxDistance;
        if (c.found) {
            EXPECT_LE(hit.distance, c.maxDistance);
            EXPECT_LE(std::abs(hit.position.x), 5.0f);
        }
    }
}

TEST_F(NavTest, RaycastAlongTheMesh) {
    Ground();
    Source("Wall", Vec3(0, 0.5f, 3), Vec3(6, 1, 0.5f), Shape::Box, false);
    Source("Island", Vec3(30, 0, 0), Vec3(4, 0, 4), Shape::Quad);
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    struct Case {
        const char* what;
        Vec3 from, to;
        bool blocked;
        int mask;
    };
    const Case cases[] = {
        {"open ground", {-5, 0, -5}, {5, 0, -5}, false, 1},
        {"through the wall", {0, 0, 0}, {0, 0, 6}, true, 1},
        {"past the wall's end", {4, 0, 0}, {4, 0, 6}, false, 1},
        {"off the edge", {0, 0, 0}, {15, 0, 0}, true, 1},
        {"to the island", {8, 0, 0}, {30, 0, 0}, true, 1},
        {"start off the mesh", {20, 0, 0}, {0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::Raycast(c.from, c.to, hit, NavMesh::AllAreas), c.blocked) << c.what;
        EXPECT_EQ(hit.mask, c.mask) << c.what;
        EXPECT_EQ(hit.hit, c.blocked) << c.what;
        if (c.blocked && c.mask) {
            // The hit lies between the ends, short of the target, with a flat normal.
            EXPECT_LT(hit.distance, math::Distance(c.from, c.to)) << c.what;
            EXPECT_NEAR(hit.normal.y, 0, 1e-3) << c.what;
            EXPECT_GT(glm::length(hit.normal), 0.5f) << c.what;
        }
        if (!c.blocked) {
            EXPECT_NEAR(hit.position.x, c.to.x, 1e-3) << c.what;
            EXPECT_NEAR(hit.position.z, c.to.z, 1e-3) << c.what;
        }
    }
    NavMeshHit hit;
    NavMesh::Raycast({0, 0, 0}, {0, 0, 6}, hit, NavMesh::AllAreas);
    // The wall's face is at z 2.75, and the mesh keeps the agent radius off it.
    EXPECT_NEAR(hit.position.z, 2.5f, 0.15f);
    EXPECT_NEAR(hit.normal.z, -1, 0.05f);
}

TEST_F(NavTest, CalculatePathGoesAroundAndReportsPartial) {
    Ground();
    Source("Wall", Vec3(0, 0.5f, 0), Vec3(12, 1, 0.5f), Shape::Box, false);
    Source("Island", Vec3(30, 0, 0), Vec3(4, 0, 4), Shape::Quad);
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    float length = 0, maxX = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        length += math::Distance(path.corners[i - 1], path.corners[i]);
        maxX = std::max(maxX, std::abs(path.corners[i].x));
    }
    EXPECT_GT(maxX, 6.0f);
    EXPECT_GT(length, 14.0f);

    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {30, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 0}, {0, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
}

TEST_F(NavTest, NothingWalkableBuildsNoMesh) {
    Source("Block", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), Shape::Box, false);
    EXPECT_FALSE(NavMesh::Build());
    EXPECT_FALSE(NavMesh::HasMesh());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0), hit, 10, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::Raycast(Vec3(0), Vec3(1, 0, 0), hit, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 0);
}

TEST_F(NavTest, CodeTrianglesBuildWithoutComponents) {
    const Vec3 v[] = {{-3, 0, -3}, {-3, 0, 3}, {3, 0, 3}, {3, 0, -3}};
    const int tris[] = {0, 1, 2, 0, 2, 3};
    NavMesh::AddSourceTriangles(v, tris, 0);
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(2, 0, 2), hit, 0.2f, NavMesh::AllAreas));

    // Wound the other way the faces point down and nothing is walkable.
    NavMesh::ClearSourceTriangles();
    const int flipped[] = {0, 2, 1, 0, 3, 2};
    NavMesh::AddSourceTriangles(v, flipped, 0);
    EXPECT_FALSE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
}

// The mesh of a scene is baked once; the next load of the same scene reads the cache file.
TEST_F(NavTest, CacheFileIsWrittenAndReused) {
    auto makeScene = [] {
        Ground();
        Source("Block", Vec3(3, 0.5f, 0), Vec3(2, 1, 2), Shape::Box, false);
        Surface();
    };
    const uint64_t builds = NavMesh::BuildCount();
    makeScene();
    mWorld->Tick(0.02f);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(NavMesh::BuildCount(), builds + 1);
    ASSERT_EQ(CacheFiles(mCacheDir).size(), 1u);

    NavMeshHit before;
    NavMesh::Raycast({0, 0, 0}, {8, 0, 0}, before, NavMesh::AllAreas);

    mWorld.reset();
    mWorld = std::make_unique<World>();
    EXPECT_FALSE(NavMesh::HasMesh()) << "the mesh goes with its World";
    const uint64_t loads = NavMesh::CacheLoadCount();
    makeScene();
    mWorld->Tick(0.02f);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(NavMesh::BuildCount(), builds + 1);
    EXPECT_EQ(NavMesh::CacheLoadCount(), loads + 1);
    NavMeshHit after;
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {8, 0, 0}, after, NavMesh::AllAreas));
    EXPECT_NEAR(after.position.x, before.position.x, 1e-4);

    // Moved geometry is another bake with its own file.
    mWorld.reset();
    mWorld = std::make_unique<World>();
    Ground();
    Source("Block", Vec3(4, 0.5f, 0), Vec3(2, 1, 2), Shape::Box, false);
    Surface();
    mWorld->Tick(0.02f);
    EXPECT_EQ(NavMesh::BuildCount(), builds + 2);
    EXPECT_EQ(CacheFiles(mCacheDir).size(), 2u);
}

TEST_F(NavTest, DamagedCacheFileIsRebuilt) {
    Ground();
    const NavMeshBuildSettings settings{.agentRadius = 0.25f, .cellSize = 0.1f};
    ASSERT_TRUE(NavMesh::Build(settings));
    const auto files = CacheFiles(mCacheDir);
    ASSERT_EQ(files.size(), 1u);
    std::string good;
    {
        std::ifstream in(files[0], std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 200u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x5a;
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string grown = good + "trailing";
    const Case cases[] = {
        {"empty", ""},
        {"truncated header", good.substr(0, 12)},
        {"truncated body", good.substr(0, good.size() - 40)},
        {"flipped byte", flipped},
        {"bad magic", badMagic},
        {"trailing bytes", grown},
        {"garbage", std::string(good.size(), '\x7f')},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(files[0], std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        const uint64_t builds = NavMesh::BuildCount();
        ASSERT_TRUE(NavMesh::Build(settings)) << c.what;
        EXPECT_EQ(NavMesh::BuildCount(), builds + 1) << c.what;
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(Vec3(1, 0, 1), hit, 0.5f, NavMesh::AllAreas)) << c.what;
        // The rebuilt mesh replaced the damaged file.
        const uint64_t loads = NavMesh::CacheLoadCount();
        ASSERT_TRUE(NavMesh::Build(settings));
        EXPECT_EQ(NavMesh::CacheLoadCount(), loads + 1) << c.what;
    }
}

TEST_F(NavTest, CarvingObstaclesCutAndHeal) {
    Ground();
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    // A thin wall, turned by yaw (local +X goes to (cos, 0, -sin)); each case casts once
    // across it and once across where a wall turned the wrong way would stand.
    struct Case {
        float yaw;
        Vec3 acrossFrom, acrossTo, besideFrom, besideTo;
    };
    const Case cases[] = {
        {0, {0, 0, -3}, {0, 0, 3}, {6, 0, -3}, {6, 0, 3}},
        {90, {-3, 0, 0}, {3, 0, 0}, {-3, 0, 6}, {3, 0, 6}},
        {30, {1.85f, 0, -2.8f}, {3.35f, 0, -0.2f}, {3.35f, 0, 0.2f}, {1.85f, 0, 2.8f}},
    };
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create("Wall");
        g->GetTransform().SetEulerAngles(Vec3(0, c.yaw, 0));
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->Size = Vec3(8, 2, 0.4f);
        o->Carving = true;
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::Raycast(c.acrossFrom, c.acrossTo, hit, NavMesh::AllAreas))
            << "yaw " << c.yaw;
        EXPECT_FALSE(NavMesh::Raycast(c.besideFrom, c.besideTo, hit, NavMesh::AllAreas))
            << "yaw " << c.yaw;
        o->SetEnabled(false);
        EXPECT_FALSE(NavMesh::Raycast(c.acrossFrom, c.acrossTo, hit, NavMesh::AllAreas))
            << "disabled, yaw " << c.yaw;
        o->SetEnabled(true);
        EXPECT_TRUE(NavMesh::Raycast(c.acrossFrom, c.acrossTo, hit, NavMesh::AllAreas));
        Object::DestroyImmediate(g);
        EXPECT_FALSE(NavMesh::Raycast(c.acrossFrom, c.acrossTo, hit, NavMesh::AllAreas))
            << "destroyed, yaw " << c.yaw;
    }
}

TEST_F(NavTest, MovingObstacleRecutsPastThreshold) {
    Ground();
    ASSERT_TRUE(NavMesh::Build({.agentRadius = 0.25f, .cellSize = 0.1f}));
    GameObject* g = GameObject::Create("Pup");
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
    o->Radius = 0.5f;
    o->Height = 1.0f;
    o->Center = Vec3(0, 0.5f, 0);
    o->Carving = true;
    o->CarvingMoveThreshold = 0.5f;
    NavMeshHit hit;
    // Whether the mesh has a hole at x (the nearest mesh point lies off to the side).
    auto blocks = [&](float x) {
        return !NavMesh::SamplePosition(Vec3(x, 0, 0), hit, 2.0f, NavMesh::AllAreas) ||
               glm::length(Vec2(hit.position.x - x, hit.position.z)) > 0.05f;
    };
    EXPECT_TRUE(blocks(0));

    // Within the threshold the cut stays where it was.
    g->GetTransform().SetPosition(Vec3(0.3f, 0, 0));
    mWorld->Tick(0.02f);
    EXPECT_TRUE(o->IsCarved());
    EXPECT_TRUE(blocks(-0.5f));

    // Moving on beyond it lifts the cut while moving, and cuts again once standing.
    o->CarvingTimeToStationary = 0.2f;
    for (int i = 1; i <= 10; ++i) {
        g->GetTransform().SetPosition(Vec3(0.3f + i * 0.3f, 0, 0));
        mWorld->Tick(0.02f);
    }
    EXPECT_FALSE(o->IsCarved());
    EXPECT_FALSE(blocks(-0.5f));
    for (int i = 0; i < 15; ++i) mWorld->Tick(0.02f);
    EXPECT_TRUE(o->IsCarved());
    EXPECT_TRUE(blocks(3.3f));
    EXPECT_FALSE(blocks(0));

    // Without CarveOnlyStationary the cut follows at once.
    o->CarveOnlyStationary = false;
    g->GetTransform().SetPosition(Vec3(-4, 0, 0));
    mWorld->Tick(0.02f);
    EXPECT_TRUE(blocks(-4));
    EXPECT_FALSE(blocks(3.3f));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {

// A long wall over small tiles touches many of them; each must be cut, not just the first few.
TEST_F(NavTest, LongWallOverSmallTilesIsCutAllAlong) {
    Ground();
    Surface()->TileSize = 16;
    mWorld->Tick(1.0f / 30);
    GameObject* g = GameObject::Create("Fence");
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->Size = Vec3(14, 2, 0.4f);
    o->Carving = true;
    mWorld->Tick(1.0f / 30);
    NavMeshHit hit;
    for (const float x : {-6.5f, -3.3f, 0.0f, 3.3f, 6.5f}) {
        EXPECT_TRUE(NavMesh::Raycast(Vec3(x, 0, -2), Vec3(x, 0, 2), hit, NavMesh::AllAreas))
            << "at x " << x;
        EXPECT_FALSE(NavMesh::Raycast(Vec3(x, 0, 1), Vec3(x, 0, 3), hit, NavMesh::AllAreas))
            << "beside, at x " << x;
    }
}

// Queries cut for obstacles that code moved or switched since the last frame, before they
// look, also when the obstacle moved while its carving was off.
TEST_F(NavTest, QueriesSeeObstaclesMovedOrSwitchedByCode) {
    Ground();
    Surface();
    mWorld->Tick(1.0f / 30);
    GameObject* g = GameObject::Create("Pup");
    g->GetTransform().SetPosition(Vec3(-4, 0, -4));
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
    o->Radius = 0.3f;
    o->Carving = true;
    o->CarveOnlyStationary = false;
    mWorld->Tick(1.0f / 30);
    NavMeshHit hit;
    auto cut = [&](const Vec3& p) {
        return !NavMesh::SamplePosition(p, hit, 2.0f, NavMesh::AllAreas) ||
               glm::length(Vec2(hit.position.x - p.x, hit.position.z - p.z)) > 0.05f;
    };
    const Vec3 a(-4, 0, -4), b(3, 0, 2), c(-2, 0, 5);
    ASSERT_TRUE(cut(a));
    g->GetTransform().SetPosition(b);
    EXPECT_TRUE(cut(b));
    EXPECT_FALSE(cut(a));
    o->Carving = false;
    EXPECT_FALSE(cut(b));
    g->GetTransform().SetPosition(c);
    EXPECT_FALSE(cut(c));
    o->Carving = true;
    EXPECT_TRUE(cut(c));
    EXPECT_FALSE(cut(b));
}

}  // namespace engine::test

// Agents moving over the mesh.
#include <cfloat>
#include <cmath>

#include "tests/engine/nav/NavFixture.h"

namespace engine::test {
namespace {

using Shape = NavMeshSource::Shape;

// Distance on the ground plane only: y is dropped, so a small height gap between a transform and
// its goal does not count as a miss.
float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

TEST_F(NavTest, AgentWalksAroundObstacleCarvedAtRunTime) {
    Ground();
    Surface();
    NavMeshAgent* agent = Agent(Vec3(-6, 0, 0));
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(agent->IsOnNavMesh());

    // A wall across the straight way, placed after the bake.
    GameObject* wall = GameObject::Create("Fence");
    auto* obstacle = wall->AddComponent<NavMeshObstacle>();
    obstacle->Size = Vec3(1, 2, 10);
    obstacle->Carving = true;

    const Vec3 target(6, 0, 0);
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    // The straight way is 12 m, so anything longer is already a detour. No tick has run since the
    // obstacle was added, so SetDestination itself must see the cut. Round an end at z = 5 the way
    // is nearly 16 m: about 7.4 out to the corner, 1 past the wall and 7.4 back.
    EXPECT_GT(agent->RemainingDistance(), 12.5f);

    float widest = 0;
    bool crossedWall = false;
    Transform& t = agent->GetTransform();
    // Ten seconds at most. Arriving drops the path, which ends the loop early; running out of time
    // leaves HasPath true and fails the check below.
    for (int i = 0; i < 300 && agent->HasPath(); ++i) {
        mWorld->Tick(1.0f / 30);
        const Vec3 p = t.Position();
        widest = std::max(widest, std::abs(p.z));
        crossedWall |= std::abs(p.x) < 0.5f && std::abs(p.z) < 5.0f;
        if (i == 10) {
            // Facing the way it walks (the turn rate is high).
            const Vec3 v = agent->Velocity();
            ASSERT_GT(glm::length(v), 0.5f);
            EXPECT_GT(glm::dot(glm::normalize(Vec3(v.x, 0, v.z)), t.Forward()), 0.9f);
            EXPECT_LE(glm::length(v), agent->Speed + 1e-3f);
        }
    }
    EXPECT_FALSE(crossedWall);
    // The wall reaches 5 m to either side, so a larger sideways offset means the agent went round
    // an end.
    EXPECT_GT(widest, 5.0f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(Flat(t.Position(), target), 0.1f);
    // Arrival reads as zero distance left, unlike a refused destination, which reads as infinite.
    EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0);
    EXPECT_LT(glm::length(agent->Velocity()), 1e-3f);
}

TEST_F(NavTest, AgentsAvoidEachOtherByPriority) {
    Ground();
    Surface();
    struct Case {
        int priorityA, priorityB;
        bool aSwerves, bSwerves;
    };
    const Case cases[] = {
        {50, 50, true, true},
        {10, 50, false, true},  // the more important one keeps its line
        {50, 10, true, false},
    };
    for (const Case& c : cases) {
        NavMeshAgent* a = Agent(Vec3(-4, 0, 0));
        NavMeshAgent* b = Agent(Vec3(4, 0, 0.05f));
        a->AvoidancePriority = c.priorityA;
        b->AvoidancePriority = c.priorityB;
        mWorld->Tick(1.0f / 30);
        ASSERT_TRUE(a->SetDestination(Vec3(4, 0, 0)));
        ASSERT_TRUE(b->SetDestination(Vec3(-4, 0, 0.05f)));
        float closest = 100, swerveA = 0, swerveB = 0;
        for (int i = 0; i < 150; ++i) {
            mWorld->Tick(1.0f / 30);
            const Vec3 pa = a->GetTransform().Position(), pb = b->GetTransform().Position();
            closest = std::min(closest, Flat(pa, pb));
            swerveA = std::max(swerveA, std::abs(pa.z));
            // Measured from b's own line at z = 0.05, not from zero, so its starting offset does
            // not count as a swerve.
            swerveB = std::max(swerveB, std::abs(pb.z - 0.05f));
        }
        EXPECT_GT(closest, 0.3f) << c.priorityA << " " << c.priorityB;
        EXPECT_EQ(swerveA > 0.15f, c.aSwerves) << swerveA;
        EXPECT_EQ(swerveB > 0.15f, c.bSwerves) << swerveB;
        EXPECT_LT(Flat(a->GetTransform().Position(), Vec3(4, 0, 0)), 0.2f);
        EXPECT_LT(Flat(b->GetTransform().Position(), Vec3(-4, 0, 0.05f)), 0.2f);
        // Both must go before the next case, or they would stand at the ends of the lines and be
        // avoided by the new pair.
        Object::DestroyImmediate(&a->GetGameObject());
        Object::DestroyImmediate(&b->GetGameObject());
    }
}

// An idle agent (no destination) still counts for the others: a walker steers round it.
TEST_F(NavTest, WalkerPassesAnIdleAgentWithoutTouching) {
    Ground();
    Surface();
    NavMeshAgent* idle = Agent(Vec3(0, 0, 0));
    NavMeshAgent* walker = Agent(Vec3(-4, 0, 0.05f));
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(walker->SetDestination(Vec3(4, 0, 0.05f)));
    float closest = 100;
    for (int i = 0; i < 150; ++i) {
        mWorld->Tick(1.0f / 30);
        closest = std::min(
            closest, Flat(idle->GetTransform().Position(), walker->GetTransform().Position()));
    }
    // The walker's line passes 5 cm from the idle agent's centre, so keeping 0.4 m away takes real
    // steering.
    EXPECT_GT(closest, 0.4f);
    EXPECT_LT(Flat(walker->GetTransform().Position(), Vec3(4, 0, 0.05f)), 0.2f);
    EXPECT_FALSE(idle->HasPath());
    // The idle agent may be nudged aside a little, but it must not wander off or gain a path of
    // its own.
    EXPECT_LT(Flat(idle->GetTransform().Position(), Vec3(0)), 1.0f);
}

TEST_F(NavTest, UnreachableDestinationsGiveUpQuietly) {
    Ground();
    Source("Island", Vec3(30, 0, 0), Vec3(4, 0, 4), Shape::Quad);
    Surface();
    struct Case {
        const char* what;
        Vec3 target;
    };
    // The island has ground of its own but no link to the agent's, so finding a mesh point near
    // the target is not enough. The lowest float is finite and passes a plain NaN or infinity
    // test, yet squaring it overflows.
    const Case cases[] = {
        {"island", {30, 0, 0}},           {"not a number", {NAN, 0, 0}},
        {"infinite", {INFINITY, 0, 0}},   {"lowest float", {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
        {"far off the mesh", {0, 0, 60}}, {"far below", {0, -50, 0}},
    };
    NavMeshAgent* agent = Agent(Vec3(0, 0, 0));
    mWorld->Tick(1.0f / 30);
    for (const Case& c : cases) {
        // A reachable walk first, so giving up also drops a live path.
        ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, -5)));
        mWorld->Tick(1.0f / 30);
        // Capturing starts after the good walk has begun, so any line it holds comes from the
        // refused destination or the ticks after it.
        LogCapture log;
        const Vec3 before = agent->GetTransform().Position();
        EXPECT_FALSE(agent->SetDestination(c.target)) << c.what;
        EXPECT_FALSE(agent->HasPath()) << c.what;
        for (int i = 0; i < 20; ++i) mWorld->Tick(1.0f / 30);
        EXPECT_FALSE(agent->HasPath()) << c.what;
        EXPECT_TRUE(std::isinf(agent->RemainingDistance())) << c.what;
        // It only brakes from the walk it had begun.
        EXPECT_LT(Flat(agent->GetTransform().Position(), before), 0.3f) << c.what;
        EXPECT_TRUE(log.Lines().empty()) << c.what;
        // Back to the origin, so each case begins its walk from the same spot.
        EXPECT_TRUE(agent->Warp(Vec3(0)));
    }
}

TEST_F(NavTest, StoppingDistanceStopsShortAndKeepsThePath) {
    Ground();
    Surface();
    const Vec3 target(5, 0, 0);
    for (const float stop : {0.0f, 1.0f, 2.5f}) {
        NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
        agent->StoppingDistance = stop;
        mWorld->Tick(1.0f / 30);
        ASSERT_TRUE(agent->SetDestination(target));
        for (int i = 0; i < 150; ++i) mWorld->Tick(1.0f / 30);
        const float left = Flat(agent->GetTransform().Position(), target);
        // With a stopping distance of 0 an arrival radius of 0.05 m still applies, so the agent
        // may rest up to 0.06 m away. With 2.5 it must rest between 2.3 and 2.51 m from the
        // target.
        EXPECT_LE(left, std::max(stop, 0.05f) + 0.01f) << stop;
        EXPECT_GE(left, stop - 0.2f) << stop;
        EXPECT_LT(glm::length(agent->Velocity()), 1e-3f) << stop;
        EXPECT_LE(agent->RemainingDistance(), std::max(stop, 0.05f) + 1e-3f) << stop;
        // Only a stop of 0 counts as finishing the path. An agent held short by its stopping
        // distance stands still but keeps it.
        EXPECT_EQ(agent->HasPath(), stop > 0) << stop;
        Object::DestroyImmediate(&agent->GetGameObject());
    }
}

TEST_F(NavTest, WarpMovesAtOnceAndDropsThePath) {
    Ground();
    Surface();
    NavMeshAgent* agent = Agent(Vec3(0, 0, 0));
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 8)));
    EXPECT_TRUE(agent->Warp(Vec3(-7, 0.3f, 2)));
    EXPECT_FALSE(agent->HasPath());
    // Checked before any tick, so Warp has to write the transform itself; the point 0.3 m up is
    // brought down to the mesh. The same check after the tick shows that the step does not pull
    // the agent back to its old place.
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(-7, 0, 2)), 1e-3f);
    EXPECT_NEAR(agent->GetTransform().Position().y, 0, 0.15f);
    mWorld->Tick(1.0f / 30);
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(-7, 0, 2)), 1e-3f);

    // Off the mesh it fails and the agent stays where it was.
    EXPECT_FALSE(agent->Warp(Vec3(40, 0, 0)));
    EXPECT_FALSE(agent->Warp(Vec3(NAN, 0, 0)));
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(-7, 0, 2)), 1e-3f);
    // The failed warps must leave the agent usable, still able to take a new destination.
    EXPECT_TRUE(agent->SetDestination(Vec3(3, 0, 1)));
}

TEST_F(NavTest, StoppedDisabledAndMovedAgents) {
    Ground();
    Surface();
    NavMeshAgent* agent = Agent(Vec3(0, 0, 0));
    Transform& t = agent->GetTransform();
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));

    // Stopping holds the agent in place but keeps its path, so clearing the flag resumes the walk
    // without a new SetDestination.
    agent->IsStopped = true;
    for (int i = 0; i < 10; ++i) mWorld->Tick(1.0f / 30);
    EXPECT_LT(t.Position().x, 0.01f);
    EXPECT_TRUE(agent->HasPath());
    agent->IsStopped = false;
    for (int i = 0; i < 10; ++i) mWorld->Tick(1.0f / 30);
    EXPECT_GT(t.Position().x, 0.5f);

    // Disabled it drops the path and leaves the transform to game code.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->SetDestination(Vec3(8, 0, 0)));
    t.SetPosition(Vec3(-3, 0, -3));
    mWorld->Tick(1.0f / 30);
    EXPECT_EQ(t.Position(), Vec3(-3, 0, -3));
    agent->SetEnabled(true);
    // No tick has run since enabling, so the agent must rejoin the mesh at once, at the place game
    // code moved it to.
    EXPECT_TRUE(agent->IsOnNavMesh());

    // Game code moving the transform carries the agent and its destination along.
    ASSERT_TRUE(agent->SetDestination(Vec3(-3, 0, 6)));
    t.SetPosition(Vec3(-3, 0, 3));
    mWorld->Tick(1.0f / 30);
    // A step that wrote back the agent's old position would leave z near -3. Being past 3 after
    // one tick means it took over the moved position and already walked on towards z = 6.
    EXPECT_GT(t.Position().z, 3.0f);
    EXPECT_TRUE(agent->HasPath());
    for (int i = 0; i < 90; ++i) mWorld->Tick(1.0f / 30);
    EXPECT_LT(Flat(t.Position(), Vec3(-3, 0, 6)), 0.1f);
}

TEST_F(NavTest, AgentPlacedBeforeTheBakeJoinsWhenTheSceneStarts) {
    // Scene order: the agent's object comes before the ground and the surface.
    NavMeshAgent* agent = Agent(Vec3(2, 0.2f, 2));
    Ground();
    Surface();
    // Asked before the first tick: the destination must be accepted although the agent was created
    // before there was a mesh, and the path must survive the tick that follows.
    EXPECT_TRUE(agent->SetDestination(Vec3(-2, 0, -2)));
    mWorld->Tick(1.0f / 30);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->HasPath());
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// Adds up the legs between the corners of a freshly calculated path, as a reference independent of
// the agent's own figure. A failed calculation gives -1, which puts the caller's error at the
// distance left plus 1, beyond its 0.5 limit.
float PathLengthFrom(const Vec3& from, const Vec3& to) {
    NavMeshPath path;
    if (!NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path)) return -1;
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i)
        length += math::Distance(path.corners[i - 1], path.corners[i]);
    return length;
}

}  // namespace

// A slalom with more turns than the crowd looks ahead: the distance left must follow the walk
// turn after turn, also when carving builds again the tiles the rest of the path crosses.
TEST_F(NavTest, RemainingDistanceFollowsALongWindingPath) {
    Ground();
    // Walls stand at x = -6, -3, 0, 3 and 6, each 16 m long and shifted 2 m to alternate sides.
    // The first spans z from -10 to 6 and the second from -6 to 10, so the open end switches
    // between z > 6 and z < -6 and each lane is walked for about 12 m.
    for (int i = 0; i < 5; ++i) {
        const float x = -6.0f + 3.0f * static_cast<float>(i);
        const float z = i % 2 == 0 ? -2.0f : 2.0f;
        Source("Wall", Vec3(x, 0.5f, z), Vec3(0.4f, 1, 16), Shape::Box, false);
    }
    Surface();
    NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
    mWorld->Tick(1.0f / 30);
    const Vec3 target(8, 0, 0);
    ASSERT_TRUE(agent->SetDestination(target));
    mWorld->Tick(1.0f / 30);
    const float start = agent->RemainingDistance();
    EXPECT_GT(start, 40.0f);
    EXPECT_NEAR(start, PathLengthFrom(agent->GetTransform().Position(), target), 0.3f);

    GameObject* block = nullptr;
    float last = start, worst = 0;
    int frames = 0;
    for (; frames < 900 && agent->HasPath(); ++frames) {
        if (frames == 60) {
            // Cut beside the way ahead: its tiles are built again, the way stays the same.
            block = GameObject::Create("Crate");
            block->GetTransform().SetPosition(Vec3(1.5f, 0, 9));
            auto* o = block->AddComponent<NavMeshObstacle>();
            o->Size = Vec3(1.0f, 1, 1.0f);
            o->Carving = true;
        }
        mWorld->Tick(1.0f / 30);
        const float left = agent->RemainingDistance();
        // A path dropped during this tick ends the loop before the comparison, so only frames with
        // a live path are measured.
        if (!agent->HasPath()) break;
        const float expected = PathLengthFrom(agent->GetTransform().Position(), target);
        worst = std::max(worst, std::abs(left - expected));
        // A distance that counted only the turns in view would jump up as further ones appeared;
        // half a metre a frame is the most it may rise.
        EXPECT_LE(left, last + 0.5f) << frames;
        last = left;
    }
    // The crate appears at frame 60, so this also proves that the agent was still under way two
    // seconds in and that the rebuild happened during the walk.
    ASSERT_NE(block, nullptr);
    EXPECT_LT(worst, 0.5f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(Flat(agent->GetTransform().Position(), target), 0.1f);
}

}  // namespace engine::test

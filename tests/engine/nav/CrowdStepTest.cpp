// A crowd stepping through a yard of pillars and standing, shuffling obstacles: agents keep
// reaching their goals, stay out of the pillars and off each other, and a path through a
// rebuilt tile is whole again after the next step.
#include <cmath>
#include <vector>

#include "engine/nav/NavSystem.h"
#include "tests/engine/nav/NavFixture.h"

namespace engine::test {
namespace {

using Shape = NavMeshSource::Shape;

float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

const dtCrowdAgent* CrowdAgentOf(const NavMeshAgent* a) {
    dtCrowd* crowd = NavSystem::Get().Crowd();
    for (int i = 0; i < crowd->getAgentCount(); ++i) {
        const dtCrowdAgent* ag = crowd->getAgent(i);
        if (ag->active && ag->params.userData == a) return ag;
    }
    return nullptr;
}

struct Pillars {
    std::vector<Vec3> centres;
    // Inside a pillar's footprint, by more than the mesh's rounding.
    bool Inside(const Vec3& p) const {
        for (const Vec3& c : centres)
            if (std::abs(p.x - c.x) < 0.45f && std::abs(p.z - c.z) < 0.45f) return true;
        return false;
    }
};

class CrowdStepTest : public NavTest {
protected:
    Pillars MakeYard() {
        Ground();
        Pillars pillars;
        for (int x = -1; x <= 2; ++x)
            for (int z = -1; z <= 2; ++z) {
                const Vec3 c(x * 4.0f - 2.0f, 0.5f, z * 4.0f - 2.0f);
                Source("Pillar", c, Vec3(1, 1, 1), Shape::Box, false);
                pillars.centres.push_back(c);
            }
        Surface()->TileSize = 32;
        return pillars;
    }

    void Roam(bool carving) {
        const Pillars pillars = MakeYard();
        const Vec3 goals[] = {{-8, 0, -8}, {8, 0, 8}, {8, 0, -8}, {-8, 0, 8},
                              {0, 0, -8},  {0, 0, 8}, {-8, 0, 0}, {8, 0, 0}};
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 8; ++i) {
            NavMeshAgent* a = Agent(Vec3(-7.0f + 2.0f * i, 0, i % 2 ? 7.0f : -7.0f), 0.25f, 3.0f);
            a->Acceleration = 20;
            agents.push_back(a);
        }
        std::vector<Transform*> standing;
        for (int i = 0; i < 3; ++i) {
            GameObject* g = GameObject::Create("Standing");
            g->GetTransform().SetPosition(Vec3(-4.0f + 4.0f * i, 0, 0));
            auto* o = g->AddComponent<NavMeshObstacle>();
            o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
            o->Radius = 0.3f;
            o->Height = 1.0f;
            o->Carving = carving;
            standing.push_back(&g->GetTransform());
        }
        mWorld->Tick(1.0f / 30);
        std::vector<int> next(agents.size(), 0), reached(agents.size(), 0);
        for (size_t i = 0; i < agents.size(); ++i)
            ASSERT_TRUE(agents[i]->SetDestination(goals[i % 8])) << i;
        float closest = 1e9f;
        for (int frame = 0; frame < 900; ++frame) {
            if (frame % 20 == 0) {
                Transform* t = standing[static_cast<size_t>(frame / 20) % standing.size()];
                t->SetPosition(t->Position() + Vec3(frame % 40 ? 0.4f : -0.4f, 0, 0.2f));
            }
            mWorld->Tick(1.0f / 30);
            for (size_t i = 0; i < agents.size(); ++i) {
                NavMeshAgent* a = agents[i];
                const Vec3 p = a->GetTransform().Position();
                ASSERT_FALSE(pillars.Inside(p)) << "agent " << i << " frame " << frame;
                for (size_t j = i + 1; j < agents.size(); ++j)
                    closest = std::min(closest, Flat(p, agents[j]->GetTransform().Position()));
                if (!a->HasPath() || a->RemainingDistance() < 0.3f) {
                    ++reached[i];
                    next[i] = (next[i] + 3) % 8;
                    a->SetDestination(goals[(i + static_cast<size_t>(next[i])) % 8]);
                }
            }
        }
        // Goals lie 8 to 23 m apart; at 3 m/s thirty seconds reach several of them.
        for (size_t i = 0; i < agents.size(); ++i) EXPECT_GE(reached[i], 4) << "agent " << i;
        // Separation and collisions keep any two well apart (radii 0.25 each).
        EXPECT_GT(closest, 0.3f);
    }
};

TEST_F(CrowdStepTest, RoamingCrowdKeepsReachingGoalsRoundPillars) {
    Roam(false);
}

TEST_F(CrowdStepTest, RoamingCrowdKeepsReachingGoalsRoundShufflingCuts) {
    Roam(true);
}

// A cut made far along an agent's way rebuilds tiles its corridor runs through: by the next
// step the corridor holds only live polygons again, and the agent still arrives.
TEST_F(CrowdStepTest, PathThroughARebuiltTileIsWholeAfterTheNextStep) {
    MakeYard();
    NavMeshAgent* agent = Agent(Vec3(-9, 0, -9), 0.25f, 3.0f);
    mWorld->Tick(1.0f / 30);
    const Vec3 target(9, 0, 9);
    ASSERT_TRUE(agent->SetDestination(target));
    mWorld->Tick(1.0f / 30);

    GameObject* g = GameObject::Create("Standing");
    g->GetTransform().SetPosition(Vec3(4, 0, 4));
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->ObstacleShape = NavMeshObstacle::Shape::Capsule;
    o->Radius = 1.0f;
    o->Carving = true;
    mWorld->Tick(1.0f / 30);

    const dtCrowdAgent* ag = CrowdAgentOf(agent);
    ASSERT_NE(ag, nullptr);
    const dtNavMeshQuery* q = NavSystem::Get().Query();
    const dtQueryFilter* filter = NavSystem::Get().Crowd()->getFilter(ag->params.queryFilterType);
    const int count = ag->corridor.getPathCount();
    ASSERT_GT(count, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(q->isValidPolyRef(ag->corridor.getPath()[i], filter)) << "polygon " << i;
    EXPECT_EQ(ag->corridor.getLastPoly(), ag->targetRef);

    for (int i = 0; i < 400 && agent->HasPath(); ++i) mWorld->Tick(1.0f / 30);
    EXPECT_LT(Flat(agent->GetTransform().Position(), target), 0.1f);
}

}  // namespace
}  // namespace engine::test

// The navigation components as scene data describes them.
#include <nlohmann/json.hpp>

#include "engine/scene/SceneModule.h"
#include "tests/engine/nav/NavFixture.h"

namespace engine::test {
namespace {

// Two scenes are parsed from JSON and both spawned into the fixture's World, and one tick lets the
// Yard's surface bake. Sample queries then show which sources entered the mesh, and the Pup agent,
// found by name under the yard, walks across it to prove that its settings arrived.
TEST_F(NavTest, YardFromDataBakesOnlyItsOwnChildren) {
    const auto data = nlohmann::json::parse(R"({"objects": [
      {"name": "Yard", "components": [{"type": "NavMeshSurface", "settings": {
          "AgentRadius": 0.25, "CellSize": 0.1, "CollectObjects": "Children", "LayerMask": -1}}],
       "children": [
        {"name": "Ground", "components": [{"type": "NavMeshSource",
            "settings": {"Shape": "Quad", "Size": [10, 0, 10]}}]},
        {"name": "Rock", "transform": {"position": [2, 0.5, 0]},
         "components": [{"type": "NavMeshSource",
            "settings": {"Shape": "Box", "Size": [1, 1, 1], "Walkable": false}}]},
        {"name": "Pup", "transform": {"position": [-3, 0, 0]},
         "components": [
          {"type": "NavMeshAgent", "settings": {"Radius": 0.2, "Speed": 3,
              "Acceleration": 50, "StoppingDistance": 0.5, "AvoidancePriority": 10}},
          {"type": "NavMeshObstacle", "enabled": false, "settings": {"Shape": "Capsule",
              "Radius": 0.2, "Carving": true, "CarvingMoveThreshold": 0.1}}]}]}
    ]})");
    const auto elsewhere = nlohmann::json::parse(R"({"objects": [
      {"name": "Elsewhere", "transform": {"position": [30, 0, 0]},
       "components": [{"type": "NavMeshSource",
          "settings": {"Shape": "Quad", "Size": [4, 0, 4]}}]}]})");
    GameObject* yard = Instantiate(*Template::Parse(data, "yard.json"));
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(Instantiate(*Template::Parse(elsewhere, "elsewhere.json")), nullptr);
    // Both scenes must be in place before this tick bakes; otherwise the check at x 30 would pass
    // merely because Elsewhere did not exist yet.
    mWorld->Tick(1.0f / 30);
    ASSERT_TRUE(NavMesh::HasMesh());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(-4, 0, 4), hit, 0.3f, NavMesh::AllAreas));
    // The rock covers x 1.5 to 2.5, and the agent radius widens the hole to 1.25 to 2.75. The
    // nearest mesh is thus about 0.75 away, outside the 0.5 search.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(2, 0.5f, 0), hit, 0.5f, NavMesh::AllAreas));
    // Elsewhere's quad spans x 28 to 32, so this point would be found if the surface collected
    // more than its children.
    EXPECT_FALSE(NavMesh::SamplePosition(Vec3(30, 0, 0), hit, 1.0f, NavMesh::AllAreas));

    auto* agent = yard->GetTransform().Find("Pup")->GetGameObject().GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->AvoidancePriority, 10);
    ASSERT_TRUE(agent->SetDestination(Vec3(3.5f, 0, 3)));
    // 120 ticks are 4 s, up to 12 units at speed 3, for a walk of about 7.2.
    for (int i = 0; i < 120; ++i) mWorld->Tick(1.0f / 30);
    // The agent may halt StoppingDistance (0.5) short of the target; 0.05 is slack.
    EXPECT_LE(math::Distance(agent->GetTransform().Position(), Vec3(3.5f, 0, 3)), 0.55f);
}

}  // namespace
}  // namespace engine::test

// Particles against real colliders of engine/physics.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/fx/Fx.h"
#include "engine/fx/FxPhysics.h"
#include "engine/physics/Physics.h"

namespace engine::test {
namespace {

class Ear : public Component {
    ENGINE_COMPONENT(Ear, Component)
public:
    std::vector<std::string> heard;
    void OnParticleCollision(GameObject& other) override { heard.push_back(other.Name()); }
};

TEST(ParticlePhysics, ParticleHittingAColliderRaisesTheNoticeOnBothObjects) {
    World w;
    InstallParticlePhysics();
    GameObject* wall = GameObject::Create("Wall");
    wall->GetTransform().SetPosition(Vec3(0, 0, 3));
    // Centred on z = 3 and 0.5 thick, the wall has its near face at z = 2.75; the trigger zone
    // spans 1.25 to 1.75, so particles from the origin cross it first.
    wall->AddComponent<BoxCollider>()->Size = Vec3(4, 4, 0.5f);
    auto* wallEar = wall->AddComponent<Ear>();
    // A trigger in the way does not stop particles.
    GameObject* zone = GameObject::Create("Zone");
    zone->GetTransform().SetPosition(Vec3(0, 0, 1.5f));
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->Size = Vec3(4, 4, 0.5f);
    trigger->IsTrigger = true;
    auto* zoneEar = zone->AddComponent<Ear>();

    GameObject* hose = GameObject::Create("Hose");
    hose->SetActive(false);
    auto* ps = hose->AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->Shape = ParticleSystem::ShapeType::None;
    ps->SimulationSpace = ParticleSystem::Space::World;
    ps->StartSpeed = 6;
    ps->StartLifetime = 5;
    ps->RateOverTime = 0;
    ps->Collision = true;
    // A full loss makes the first hit fatal, which lets the particle count show the collision.
    ps->LifetimeLoss = 1;
    auto* hoseEar = hose->AddComponent<Ear>();
    hose->SetActive(true);
    ps->Emit(2);
    // Thirty ticks are 0.5 s, or 3 m at 6 m/s, just enough to pass the 2.75 m to the wall. The 5 s
    // lifetime is far from over, so an empty system means the wall stopped them.
    for (int i = 0; i < 30; ++i) w.Tick(1.0f / 60);

    EXPECT_EQ(ps->ParticleCount(), 0);
    // Both particles leave together and arrive in the same step, which yields one notice and not
    // two.
    ASSERT_EQ(wallEar->heard.size(), 1u);
    EXPECT_EQ(wallEar->heard[0], "Hose");
    ASSERT_EQ(hoseEar->heard.size(), 1u);
    EXPECT_EQ(hoseEar->heard[0], "Wall");
    EXPECT_TRUE(zoneEar->heard.empty());
}

}  // namespace
}  // namespace engine::test

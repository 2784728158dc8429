#pragma once
// The bathing puppy: stands still in the tub and idles. Once the brush reaches it, the
// shapes of its body in the pose of that moment are baked into colliders, on which the
// brush leaves soap bubbles and the shower's water is counted; from the 180th water hit on
// every hit tells the page the puppy is clean. It turns with the walk clip when asked.
#include <functional>
#include <memory>
#include <vector>

#include "game_model/Animal.h"

namespace engine {
class Mesh;
class SkinnedMeshRenderer;
}  // namespace engine
class DragObject;
class P001Scene;
struct ParticleCollisionEvent;

class P001AniAI : public game_model::Animal {
    ENGINE_COMPONENT(P001AniAI, game_model::Animal)
public:
    static constexpr int kWaterHitsToWin = 180;
    static constexpr float kColliderScale = 1.2f;
    static constexpr float kRinseBodyScale = 0.45f;
    static constexpr const char* kBodyCollider = "cu_puppy_mesh_Collider";
    static constexpr const char* kHairCollider = "CH_Hair_Collider";

    static P001AniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P001AniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }
    static P001AniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P001AniAI>(key, parent, offset);
    }

    engine::Ref<P001Scene> P001Scene_;
    engine::Ref<DragObject> mPonyDragObject;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> mSkinnedMeshRenderers;
    std::vector<std::shared_ptr<engine::Mesh>> mBakeMesh;
    engine::Event<void()> OnGameComplete;
    int mWathCount = 0;

    int PonyState() const { return mPonyState; }
    bool CanRotatePony() const { return mCanRotatePony; }

    void AddMeshCollider();
    void ResetMeshCollider();
    void PonyRotateTo(const engine::Vec3& euler, std::function<void()> callback);
    void UpdatePonyState();
    void AniParticleCollision(const ParticleCollisionEvent& collisionEvent);

    // Each angle into -180..180 degrees.
    static engine::Vec3 WrapEuler(const engine::Vec3& euler);
    // Whether a state of the counter lets a swipe turn the puppy.
    static bool StateAllowsTurning(int state);

    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override { Entity::OnTick(); }
    static void Describe(engine::TypeBuilder<P001AniAI>&) {}

private:
    bool OnPonyTouchBegin(DragObject* sender);
    bool OnPonyMoving(DragObject* sender, engine::Vec2 delta);
    bool OnPonyTouchEnd(DragObject* sender);
    void OnAnimationCompleteWithName(const std::string& name);
    void PlayIdle();

    int mPonyState = 0;
    bool mCanRotatePony = false;
    float mPonyRotatedAngle = 0;
};

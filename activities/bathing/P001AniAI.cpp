/*
 * Bakes the puppy's skinned body into colliders, counts the particle hits on them and turns the
 * puppy when a swipe or the page asks. SuperAwake gathers the skins and makes an empty mesh for
 * each, so it has to run before AddMeshCollider, which fills those meshes and routes hits to
 * AniParticleCollision. ResetMeshCollider in turn looks for a child that AddMeshCollider made.
 * Swipes pass through the three touch handlers and take effect only while mCanRotatePony is set,
 * which UpdatePonyState decides.
 */
#include "activities/bathing/P001AniAI.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tween.h"
#include "framework/components/ParticleComponents.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P001AniAI)

using engine::Vec3;
using engine::WrapMode;

namespace {

void CollectSkins(engine::GameObject& go,
                  std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& out) {
    if (auto* skin = go.GetComponent<engine::SkinnedMeshRenderer>()) out.emplace_back(skin);
    for (const auto& child : go.Children()) CollectSkins(*child, out);
}

float Wrap180(float a) {
    // The shift by 180 lets one modulo do the wrap: 270 gives fmod(450, 360) = 90, then -90. fmod
    // keeps the sign of its input, so -270 gives -90, is lifted to 270 and ends as 90. Exactly 180
    // comes out as -180.
    float w = std::fmod(a + 180.0f, 360.0f);
    if (w < 0) w += 360.0f;
    return w - 180.0f;
}

}  // namespace

Vec3 P001AniAI::WrapEuler(const Vec3& euler) {
    return Vec3(Wrap180(euler.x), Wrap180(euler.y), Wrap180(euler.z));
}

bool P001AniAI::StateAllowsTurning(int state) {
    // States 1, 3 and 6 upwards let the puppy turn.
    return !(state == 0 || state == 2 || state == 4 || state == 5);
}

void P001AniAI::PlayIdle() {
    PlayAnimation("A_idle", WrapMode::Loop, 0.1f, 0.9f);
}

void P001AniAI::SuperAwake() {
    Animal::SuperAwake();
    engine::GameObject& go = GetGameObject();
    mPonyDragObject = go.AddComponent<DragObject>();
    if (mPonyDragObject) {
        mPonyDragObject->CanDragMove = false;
        mPonyDragObject->NoTouchEffect = true;
        mPonyDragObject->OnTouchBegin.Add([this](DragObject* s) { return OnPonyTouchBegin(s); },
                                          this);
        mPonyDragObject->OnTouchEnd.Add([this](DragObject* s) { return OnPonyTouchEnd(s); }, this);
        mPonyDragObject->OnMoving.Add(
            [this](DragObject* s, engine::Vec2 d) { return OnPonyMoving(s, d); }, this);
    }
    OnAnimationCompletedWithName.Add(
        [this](const std::string& name, Entity*, int) { OnAnimationCompleteWithName(name); }, this);
    mSkinnedMeshRenderers.clear();
    CollectSkins(go, mSkinnedMeshRenderers);
    // mBakeMesh runs parallel to mSkinnedMeshRenderers: AddMeshCollider pairs them by index, so
    // both lists are rebuilt together.
    mBakeMesh.clear();
    for (size_t i = 0; i < mSkinnedMeshRenderers.size(); ++i)
        mBakeMesh.push_back(engine::Mesh::Create());
    PlayIdle();
}

void P001AniAI::AddMeshCollider() {
    for (size_t i = 0; i < mSkinnedMeshRenderers.size() && i < mBakeMesh.size(); ++i) {
        const engine::Ref<engine::SkinnedMeshRenderer>& skin = mSkinnedMeshRenderers[i];
        if (!skin) continue;
        engine::Mesh& baked = *mBakeMesh[i];
        // The bake is a snapshot; later animation does not reshape the collider.
        skin->BakeMesh(baked);
        engine::GameObject& owner = skin->GetGameObject();
        // P001Scene recognises ray hits by this name, skin object plus "_Collider", so renaming
        // either half stops bubbles from landing.
        auto* shape = engine::GameObject::Create(owner.Name() + "_Collider", &owner.GetTransform());
        shape->SetLayer(owner.Layer());
        engine::Transform& t = shape->GetTransform();
        t.SetLocalPosition(Vec3(0));
        t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
        t.SetLocalScale(Vec3(kColliderScale));
        auto* collider = shape->AddComponent<engine::MeshCollider>();
        collider->SetMesh(baked.vertices, baked.triangles);
        auto* relay = shape->AddComponent<ParticleCollision>();
        relay->OnCollision.Add([this](const ParticleCollisionEvent& e) { AniParticleCollision(e); },
                               this);
    }
}

void P001AniAI::ResetMeshCollider() {
    // Shrinks the body shape from 1.2 to 0.45; the hair keeps its size. Before AddMeshCollider has
    // run there is no such child and nothing happens.
    if (engine::GameObject* body =
            ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), kBodyCollider))
        body->GetTransform().SetLocalScale(Vec3(kRinseBodyScale));
}

void P001AniAI::AniParticleCollision(const ParticleCollisionEvent&) {
    ++mWathCount;
    // Hits can come in quick succession, so the sound starts only when it is not already playing.
    if (!Common::IsPlaySoundEffect("Common:pour_01")) Common::PlaySoundEffect("Common:pour_01");
    if (mWathCount >= kWaterHitsToWin && !OnGameComplete.Empty()) OnGameComplete.Raise();
}

void P001AniAI::PonyRotateTo(const Vec3& euler, std::function<void()> callback) {
    PlayAnimation("A_walk", WrapMode::Loop, 0.1f, 0.9f);
    engine::Tween tw = engine::Tweens::Rotate(GetTransform(), WrapEuler(euler), 1.0f);
    if (callback) tw.OnComplete(std::move(callback));
}

void P001AniAI::OnAnimationCompleteWithName(const std::string&) {
    PlayIdle();
}

void P001AniAI::UpdatePonyState() {
    // The rule is applied to the state before the increment: the first call tests 0, which forbids
    // turning and disables the collider, and leaves the counter at 1.
    const int s = mPonyState++;
    mCanRotatePony = StateAllowsTurning(s);
    if (auto* collider = GetGameObject().GetComponent<engine::Collider>())
        collider->SetEnabled(mCanRotatePony);
}

bool P001AniAI::OnPonyTouchBegin(DragObject*) {
    float yaw = GetTransform().LocalEulerAngles().y;
    // A swipe continues from the current yaw, brought to zero or above: -90 becomes 270.
    if (yaw < 0) yaw += 360.0f;
    mPonyRotatedAngle = yaw;
    return false;
}

bool P001AniAI::OnPonyMoving(DragObject*, engine::Vec2 delta) {
    if (!mCanRotatePony) return false;
    // A swipe turns the puppy by half its width, at most 30 degrees a step.
    mPonyRotatedAngle -= std::clamp(delta.x, -60.0f, 60.0f) * 0.5f;
    engine::Transform& t = GetTransform();
    // mPonyRotatedAngle holds the target, not the yaw reached so far, so the unfinished tween can
    // be dropped without losing any of the swipe.
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalRotate(t, Vec3(0, mPonyRotatedAngle, 0), 0.15f);
    if (!IsPlaying("A_walk")) PlayAnimation("A_walk", WrapMode::Loop, 0.1f, 0.9f);
    return false;
}

bool P001AniAI::OnPonyTouchEnd(DragObject*) {
    if (mCanRotatePony && IsPlaying("A_walk")) PlayIdle();
    return true;
}

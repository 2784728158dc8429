/*
 * Implements a draggable jelly bubble, an object that pops when particles hit it, and the state
 * flags of a connecting line. The bubble finds its sprite and hint child in Awake and adds its
 * DragObject in Start, which BubbleField waits for before hooking input. The line ignores show,
 * hide and update calls until CreateLine has run.
 */
#include "effects/components/Bubbles.h"

#include "effects/components/JellySprite.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "framework/ui/DragObject.h"

namespace effects {

void P002Bubble::Describe(engine::TypeBuilder<P002Bubble>& t) {
    t.Setting("mBubbleNum", &P002Bubble::mBubbleNum).Setting("mTipObject", &P002Bubble::mTipObject);
}

void P002Bubble::Awake() {
    mJellySprite = GetComponent<JellySprite>();
    if (mTipObject) mTipObject->SetActive(false);
    mConnectHint = nullptr;
    // Only direct children are searched, and the first match wins; without one the hint stays null
    // and an error is logged.
    for (const auto& child : GetGameObject().Children())
        if (child->Name() == "BubbleLight") {
            mConnectHint = child.get();
            break;
        }
    if (mConnectHint)
        mConnectHint->SetActive(false);
    else
        engine::Log::ErrorF("P002Bubble: '{}' has no BubbleLight child", GetGameObject().Path());
}

void P002Bubble::Start() {
    GetGameObject().AddComponent<DragObject>()->NoTouchEffect = true;
}

void P002Bubble::AddForce(const engine::Vec2& force) {
    if (mJellySprite) mJellySprite->AddForce(force);
}

void P002Bubble::ShowCanConnectBubble(P002Bubble*) {}

void P002AutoDestroy::Start() {
    auto* sphere = GetGameObject().AddComponent<engine::SphereCollider>();
    // Enlarges whatever radius the new collider came with by a tenth, so 0.5 would become 0.55.
    sphere->Radius = sphere->Radius * 1.1f;
    const int layer = engine::Layers::NameToLayer("Bubble");
    // A negative index means no layer has that name, and the object then keeps its current one.
    if (layer >= 0) GetGameObject().SetLayer(layer);
}

void P002AutoDestroy::OnParticleCollision(engine::GameObject&) {
    // More particles can strike during the half-second shrink; without this flag each would start
    // another tween and another Destroy.
    if (mPopping) return;
    mPopping = true;
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    engine::GameObject* self = &GetGameObject();
    // Destruction waits for the tween to complete, so the object is seen shrinking to nothing
    // first.
    engine::Tweens::Scale(GetTransform(), engine::Vec3(0), 0.5f).OnComplete([self] {
        engine::Object::Destroy(self);
    });
}

void P002Line::Describe(engine::TypeBuilder<P002Line>& t) {
    t.Setting("mLineName", &P002Line::mLineName).Setting("mLineInterval", &P002Line::mLineInterval);
}

void P002Line::CreateLine(float) {
    mIsCreated = true;
}

void P002Line::UpdateLinePos() {
    if (!mIsCreated) return;
    // Recomputed from the point count on each call, so a line hidden by HideLine shows again here
    // if it has two points.
    mIsLineShow = mLinePos.size() >= 2;
}

void P002Line::HideLine() {
    if (mIsCreated) mIsLineShow = false;
}

void P002Line::ShowLine() {
    if (mIsCreated) mIsLineShow = true;
}

void P002Line::SetLineWidth(float) {}

void P002Line::Clear() {
    mIsCreated = false;
}

}  // namespace effects

ENGINE_REGISTER(effects::P002Bubble)
ENGINE_REGISTER(effects::P002AutoDestroy)
ENGINE_REGISTER(effects::P002Line)

/*
 * Start subscribes to the scratch's trigger hits and shows the first count. Each hit then raises
 * the count, rewrites the label and sets the squash to 1, which Update runs down to 0 as a fading
 * wobble of the target's scale. The subscription captures this, so OnDestroy has to take it off by
 * owner.
 */
#include "effects/components/ScratchHitCounter.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/render/Render.h"

namespace effects {

void ScratchHitCounter::Describe(engine::TypeBuilder<ScratchHitCounter>& t) {
    t.Setting("Scratch", &ScratchHitCounter::Scratch).Setting("Label", &ScratchHitCounter::Label);
}

void ScratchHitCounter::Start() {
    if (!Scratch) return;
    Scratch->OnTriggerHit.Add(
        [this](engine::Vec2, engine::Vec2, engine::GameObject* go) { OnHit(go); }, this);
    if (Label) Label->Text = fmt::format("Hits: {}  击中: {}", Hits, Hits);
}

void ScratchHitCounter::OnDestroy() {
    if (Scratch) Scratch->OnTriggerHit.RemoveOwner(this);
}

void ScratchHitCounter::OnHit(engine::GameObject* target) {
    ++Hits;
    if (Label) Label->Text = fmt::format("Hits: {}  击中: {}", Hits, Hits);
    if (!target) return;
    // A repeat hit on the same target keeps the stored rest scale, because its current scale may
    // be mid-squash.
    if (mTarget.Get() != target) {
        mTarget = target;
        mRestScale = target->GetTransform().LocalScale();
    }
    mSquash = 1;
}

void ScratchHitCounter::Update() {
    if (!mTarget || mSquash <= 0) return;
    // Falls by 2.5 a second, so a squash lasts 0.4 s; at 0 the wobble is 0 too and the last write
    // restores the rest scale.
    mSquash = std::max(0.0f, mSquash - engine::Time::DeltaTime() * 2.5f);
    const float s = 0.18f * mSquash * std::sin((1 - mSquash) * 18.0f);
    mTarget->GetTransform().SetLocalScale(mRestScale * engine::Vec3(1 + s, 1 - s, 1));
}

}  // namespace effects

ENGINE_REGISTER(effects::ScratchHitCounter)

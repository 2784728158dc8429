/*
 * Moves an object towards a local position a fraction of the way each frame, in unscaled time,
 * then snaps to it, switches itself off and calls OnFinished.
 */
#include "engine/ui/SpringPanel.h"

#include <cmath>

#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"

namespace engine {

ENGINE_REGISTER(SpringPanel)

void SpringPanel::Describe(TypeBuilder<SpringPanel>& t) {
    t.Setting("Target", &SpringPanel::Target).Setting("Strength", &SpringPanel::Strength);
}

// Reuses the object's existing spring and clears the old callback, so set OnFinished after this
// call.
SpringPanel* SpringPanel::Begin(GameObject& go, const Vec3& pos, float strength) {
    auto* sp = go.GetComponent<SpringPanel>();
    if (!sp) sp = go.AddComponent<SpringPanel>();
    sp->Target = pos;
    sp->Strength = strength;
    sp->OnFinished = nullptr;
    sp->SetEnabled(true);
    return sp;
}

void SpringPanel::Update() {
    Step(Time::UnscaledDeltaTime());
}

void SpringPanel::Step(float dt) {
    Transform& t = GetTransform();
    const Vec3 before = t.LocalPosition();
    // Exponential approach: frame-rate independent, never overshoots.
    const float k = 1.0f - std::exp(-Strength * std::max(dt, 0.0f));
    // Strength 10 and dt 0.1 give k = 0.632: from 0 towards 100 the first step reaches 63.2.
    Vec3 after = before + (Target - before) * k;
    bool done = false;
    if (glm::length(Target - after) < 0.01f) {
        after = Target;
        done = true;
    }
    const Vec3 offset = after - before;
    if (auto* sv = GetComponent<UIScrollView>()) {
        sv->MoveRelative(offset);
    } else {
        t.SetLocalPosition(after);
        if (auto* p = GetComponent<UIPanel>()) p->ClipOffset -= Vec2(offset.x, offset.y);
    }
    if (done) {
        // Disabled first and called through a copy, because the callback may call Begin, which
        // clears OnFinished and enables the spring again.
        SetEnabled(false);
        if (OnFinished) {
            auto fn = OnFinished;
            World::Guard(this, "SpringPanel.OnFinished", fn);
        }
    }
}

}  // namespace engine

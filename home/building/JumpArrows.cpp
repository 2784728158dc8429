/*
 * Spawns a bar prefab at a building, fills it over the given time and then takes it off the
 * screen. The static Show creates the object and records it in a shared list; the member Show
 * starts the tweens, LateUpdate keeps the bar on its building, and a finished fill calls Hide.
 * CloseAll hides early whatever is still listed. Both exits end in a delayed destroy, so an
 * indicator leaves the list before its object is gone.
 */
#include "home/building/JumpArrows.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/building/BuildingScreen.h"
#include "home/building/BuildingUnit.h"

ENGINE_REGISTER(JumpArrows)

using engine::Vec3;

std::vector<engine::Ref<JumpArrows>>& JumpArrows::sJumpArrows() {
    static std::vector<engine::Ref<JumpArrows>> list;
    // Indicators destroyed elsewhere leave null references, so each access prunes them first and
    // OnScreen counts live entries.
    std::erase_if(list, [](const engine::Ref<JumpArrows>& r) { return !r; });
    return list;
}

JumpArrows* JumpArrows::Show(BuildingUnit* buildTarget, float duration) {
    engine::GameObject* uiRoot = engine::GameObject::Find("UI Root");
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, uiRoot, true);
    if (go == nullptr) return nullptr;
    auto* a = go->AddComponent<JumpArrows>();
    a->Duration = duration;
    a->Show(buildTarget);
    sJumpArrows().emplace_back(a);
    return a;
}

void JumpArrows::Awake() {
    mSlider = GetGameObject().GetComponent<engine::UISlider>();
    mPanel = GetGameObject().GetComponent<engine::UIPanel>();
    SetAlpha(0);
    if (mSlider) mSlider->SetValue(0);
    // Height starts at zero so that the scale tween in Show can open the bar vertically.
    GetTransform().SetLocalScale(Vec3(1, 0, 1));
}

void JumpArrows::SetAlpha(float a) {
    if (mPanel) mPanel->SetAlpha(a);
}

float JumpArrows::Alpha() const {
    return mPanel ? mPanel->Alpha() : 0.0f;
}

engine::Tween JumpArrows::AlphaTo(float a, float duration) {
    // The tween may outlive the component, so it captures a reference it can test instead of a raw
    // this.
    engine::Ref<JumpArrows> self(this);
    return engine::Tweens::To<float>([self] { return self ? self->Alpha() : 0.0f; },
                                     [self](float v) {
                                         if (self) self->SetAlpha(v);
                                     },
                                     a, duration)
        .SetTarget(mSlider ? static_cast<const engine::Object*>(mSlider.Get()) : this)
        .SetEase(engine::Ease::Linear);
}

void JumpArrows::Show(BuildingUnit* buildTarget) {
    mTargetBuild = buildTarget;
    Follow();
    AlphaTo(1, 0.1f).SetDelay(0.15f);
    // The tweens wait 0.1 s, so that time comes off the fill: a Duration of 0.5 gives 0.1 + 0.4
    // and ends on 0.5. A Duration under 0.1 gives a zero-length fill, not a negative one.
    const float fill = std::max(0.0f, Duration - 0.1f);
    engine::Tweens::Scale(GetTransform(), Vec3(1), fill)
        .SetDelay(0.1f)
        .SetEase(engine::Ease::OutBack);
    if (!mSlider) return;
    engine::Ref<engine::UISlider> slider = mSlider;
    engine::Ref<JumpArrows> self(this);
    engine::Tweens::To<float>([slider] { return slider ? slider->Value() : 0.0f; },
                              [slider](float v) {
                                  if (slider) slider->SetValue(v);
                              },
                              1.0f, fill)
        .SetTarget(mSlider.Get())
        .SetDelay(0.1f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (self) self->Hide(true);
        });
}

void JumpArrows::Follow() {
    if (!mTargetBuild) return;
    engine::Bounds b;
    if (!building_screen::ModelBounds(mTargetBuild->Renderer(), b)) return;
    Vec3 p;
    if (building_screen::AnchorToUi(Vec3(b.center.x, 0, b.center.z), GetGameObject(), p))
        GetTransform().SetPosition(Vec3(p.x, p.y, 0));
}

void JumpArrows::LateUpdate() {
    Follow();
}

void JumpArrows::Hide(bool removeInList) {
    // With a slider present, the fade and the fill both have it as tween target, so one kill stops
    // both before the exit fade starts.
    if (mSlider) engine::Tweens::Kill(mSlider.Get());
    engine::Tweens::Kill(&GetTransform());
    if (removeInList) {
        AlphaTo(0, 0.3f);
        if (!GetGameObject().Children().empty()) {
            engine::Transform& arrows = GetGameObject().Children().front()->GetTransform();
            engine::Tweens::LocalMove(arrows, arrows.LocalPosition() + Vec3(0, 90, 0), 0.3f)
                .SetEase(engine::Ease::InBack);
        }
        auto& list = sJumpArrows();
        std::erase_if(list, [this](const engine::Ref<JumpArrows>& r) { return r.Get() == this; });
    } else {
        AlphaTo(0, 0.15f);
        engine::Tweens::Scale(GetTransform(), Vec3(0, 1, 1), 0.15f).SetEase(engine::Ease::Linear);
    }
    // The delay matches the longest exit tween, 0.3 s.
    engine::Object::Destroy(&GetGameObject(), 0.3f);
}

void JumpArrows::CloseAll() {
    // Works on a copy because the shared list is emptied first.
    auto list = sJumpArrows();
    sJumpArrows().clear();
    for (auto& a : list)
        if (a) a->Hide(false);
}

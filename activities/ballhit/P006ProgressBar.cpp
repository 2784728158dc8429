/*
 * Shows the number of hits as a slider that lights up on a change and fades back to almost
 * invisible. Generate builds the bar from its prefab, Value clamps and animates each new count,
 * and Hide schedules OnHide, which fades the bar and destroys it. The tweens carry the slider or
 * the icon as their target, so killing by that target clears what an earlier call left running.
 * Bind finds the widgets on first use, whichever entry point comes first.
 */
#include "activities/ballhit/P006ProgressBar.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(P006ProgressBar)

using engine::Tweens;

void P006ProgressBar::Describe(engine::TypeBuilder<P006ProgressBar>& t) {
    t.Setting("MaxValue", &P006ProgressBar::MaxValue).Method("OnHide", &P006ProgressBar::OnHide);
}

// Returns null when the anchor or the prefab is missing, so callers must be ready to play without
// a bar.
P006ProgressBar* P006ProgressBar::Generate(int maxValue) {
    engine::GameObject* root = engine::GameObject::Find("UI Root");
    engine::GameObject* top = ToolUtils::FindGameObjectByNameInAllChildren(root, "Screen_Top");
    if (top == nullptr) {
        engine::Log::Error("P006ProgressBar: the scene has no Screen_Top");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kPrefab, top, true);
    if (go == nullptr) return nullptr;
    auto* bar = go->AddComponent<P006ProgressBar>();
    bar->MaxValue = maxValue;
    go->GetTransform().SetLocalPosition(
        engine::Vec3(0, game_model::GameManager::Instance().AdOffset, 0));
    return bar;
}

void P006ProgressBar::Bind() {
    // Value can come before Start. Binding a second time would then set the slider back to zero
    // and dim it in the middle of its animation.
    if (mBound) return;
    mBound = true;
    mSlider = ToolUtils::FindComponent<engine::UISlider>(&GetGameObject(), "Slider");
    mIcon = ToolUtils::FindComponent<engine::UISprite>(&GetGameObject(), "Back02");
    if (mSlider) mSlider->SetValue(0);
    SliderAlpha(kFaint);
    if (mIcon) mIcon->SetAlpha(kFaint);
}

void P006ProgressBar::Start() {
    Bind();
}

float P006ProgressBar::SliderAlpha() const {
    // The setter gives both widgets the same alpha, so the foreground can speak for both.
    if (mSlider && mSlider->Foreground) return mSlider->Foreground->Alpha();
    return kFaint;
}

// The slider has no colour of its own: its look is its two widgets.
void P006ProgressBar::SliderAlpha(float a) {
    if (!mSlider) return;
    if (mSlider->Foreground) mSlider->Foreground->SetAlpha(a);
    if (mSlider->Background) mSlider->Background->SetAlpha(a);
}

void P006ProgressBar::Value(int v) {
    Bind();
    // With a MaxValue of 8, 11 becomes 8 and -1 becomes 0. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    mValue = std::clamp(v, 0, std::max(0, MaxValue));
    // A hit within two seconds of the last finds its fade-out still waiting; left alone, that
    // would dim the bar just after it lights up.
    Tweens::Kill(mSlider.Get());
    Tweens::Kill(mIcon.Get());
    if (mIcon) {
        engine::UISprite* icon = mIcon.Get();
        auto get = [icon] { return icon->Alpha(); };
        auto set = [icon](float a) { icon->SetAlpha(a); };
        Tweens::To<float>(get, set, 1.0f, 0.3f).SetTarget(icon);
        Tweens::To<float>(get, set, kFaint, 0.3f).SetDelay(2).SetTarget(icon);
    }
    if (mSlider) {
        engine::UISlider* slider = mSlider.Get();
        // Three hits of 8 fill 0.375. A MaxValue of zero or less shows a full bar and avoids the
        // division.
        const float to = MaxValue > 0 ? float(mValue) / float(MaxValue) : 1.0f;
        // OutBack carries the slider a little past its goal before it settles.
        Tweens::To<float>([slider] { return slider->Value(); },
                          [slider](float x) { slider->SetValue(x); }, to, 0.3f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(0.2f)
            .SetTarget(slider);
        auto get = [this] { return SliderAlpha(); };
        auto set = [this](float a) { SliderAlpha(a); };
        Tweens::To<float>(get, set, 1.0f, 0.3f).SetTarget(slider);
        Tweens::To<float>(get, set, kFaint, 0.3f).SetDelay(2).SetTarget(slider);
    }
}

void P006ProgressBar::Hide(float delay) {
    // Calling Hide again restarts the delay instead of leaving two calls pending.
    CancelInvoke("OnHide");
    Invoke("OnHide", delay);
}

void P006ProgressBar::OnHide() {
    Bind();
    // The object may go away by another route during the fade, so the completion checks a Ref
    // before destroying it.
    const engine::Ref<engine::GameObject> self(&GetGameObject());
    if (mSlider) {
        engine::UISlider* slider = mSlider.Get();
        Tweens::Kill(slider);
        Tweens::To<float>([this] { return SliderAlpha(); }, [this](float a) { SliderAlpha(a); },
                          kFaint, 0.3f)
            .SetTarget(slider)
            .OnComplete([self] {
                if (self) engine::Object::Destroy(self.Get());
            });
    } else {
        // With no slider there is no tween to wait for, so the object is destroyed after the same
        // 0.3 seconds, which gives the icon time to fade.
        engine::Object::Destroy(&GetGameObject(), 0.3f);
    }
    if (mIcon) {
        engine::UISprite* icon = mIcon.Get();
        Tweens::Kill(icon);
        Tweens::To<float>([icon] { return icon->Alpha(); }, [icon](float a) { icon->SetAlpha(a); },
                          kFaint, 0.3f)
            .SetTarget(icon);
    }
}

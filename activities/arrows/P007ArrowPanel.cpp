/*
 * Builds the arrow strip from its prefab under the bottom anchor and moves it with half-second
 * slides. Generate places the object and attaches the component, but Init has to run before
 * ShowTarget and HideTarget can do anything: it finds the marker sprite that both of them fade.
 * Without that sprite the strip still slides.
 */
#include "activities/arrows/P007ArrowPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P007ArrowPanel)

P007ArrowPanel* P007ArrowPanel::Generate() {
    engine::GameObject* bottom = engine::GameObject::Find("Screen_Bottom");
    if (bottom == nullptr) {
        engine::Log::Error("P007ArrowPanel: no Screen_Bottom to hold the panel");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, bottom, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(kCreatedPos);
    return go->AddComponent<P007ArrowPanel>();
}

void P007ArrowPanel::Init() {
    mTargetSpr = ToolUtils::FindComponent<engine::UISprite>(&GetGameObject(), "ArrowPlane_A");
    // Starts invisible, so that the first ShowTarget has something to fade in from.
    if (mTargetSpr)
        mTargetSpr->SetAlpha(0);
    else
        engine::Log::Error("P007ArrowPanel: the panel has no ArrowPlane_A");
}

void P007ArrowPanel::Show(std::function<void()> callback) {
    // OutBack runs past the end value and settles back: from y -100 the strip rises a little above
    // 100 before it rests there.
    engine::Tween tw = engine::Tweens::LocalMove(GetTransform(), kShownPos, kSlideSeconds)
                           .SetEase(engine::Ease::OutBack);
    if (callback) tw.OnComplete(std::move(callback));
}

void P007ArrowPanel::Hide() {
    engine::Tweens::LocalMove(GetTransform(), kHiddenPos, kSlideSeconds)
        .SetEase(engine::Ease::OutBack);
}

void P007ArrowPanel::ShowTarget() {
    if (mTargetSpr) fwui::AlphaTo(*mTargetSpr, 1, kFadeSeconds).SetEase(engine::Ease::OutBack);
}

void P007ArrowPanel::HideTarget() {
    if (mTargetSpr) fwui::AlphaTo(*mTargetSpr, 0, kFadeSeconds).SetEase(engine::Ease::OutBack);
}

/*
 * Builds the three-stage strip under the top anchor, slides it and fades the stage marks. Init
 * fills two arrays indexed by stage, one of finished and one of current marks, and must run before
 * the calls that show a mark, since they read from those arrays. A finished mark is faded in on
 * its own, while ShowCurrent handles the whole row of current marks so that just one stays lit.
 */
#include "activities/arrows/P007ProgressPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P007ProgressPanel)

using engine::GameObject;

P007ProgressPanel* P007ProgressPanel::Generate() {
    GameObject* top = GameObject::Find("Screen_Top");
    if (top == nullptr) {
        engine::Log::Error("P007ProgressPanel: no Screen_Top to hold the panel");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, top, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(kHiddenPos);
    return go->AddComponent<P007ProgressPanel>();
}

void P007ProgressPanel::Init() {
    for (int i = 0; i < kStages; ++i) {
        // Index 0 looks for Game1, index 2 for Game3.
        const std::string name = "Game" + std::to_string(i + 1);
        GameObject* stage = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), name);
        if (stage == nullptr) {
            engine::Log::Warning("P007ProgressPanel: no stage " + name);
            // Both slots of the missing stage stay empty, and ShowSprite and HideSprite skip an
            // empty sprite.
            continue;
        }
        FinishSpr[size_t(i)] = ToolUtils::FindComponent<engine::UISprite>(stage, "Finished");
        CurentSpr[size_t(i)] = ToolUtils::FindComponent<engine::UISprite>(stage, "Currently");
    }
}

void P007ProgressPanel::Show(std::function<void()> callback) {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tween tw =
        engine::Tweens::LocalMove(t, kShownPos, kSlideSeconds).SetEase(engine::Ease::OutBack);
    if (callback) tw.OnComplete(std::move(callback));
}

void P007ProgressPanel::Hide() {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, kHiddenPos, kSlideSeconds).SetEase(engine::Ease::OutBack);
}

void P007ProgressPanel::ShowSprite(engine::UISprite* sprite) {
    if (sprite == nullptr) return;
    // The object must be active for the fade to be seen; HideSprite only fades it and leaves it
    // active.
    sprite->GetGameObject().SetActive(true);
    fwui::AlphaTo(*sprite, 1, kFadeSeconds).SetEase(engine::Ease::OutBack);
}

void P007ProgressPanel::HideSprite(engine::UISprite* sprite) {
    if (sprite) fwui::AlphaTo(*sprite, 0, kFadeSeconds).SetEase(engine::Ease::OutBack);
}

void P007ProgressPanel::ShowCurrent(int stage) {
    for (int i = 0; i < kStages; ++i) {
        // For stage 1, mark 1 fades in and marks 0 and 2 fade out; FinishSpr is left alone, so
        // finished stages keep their mark.
        if (i == stage)
            ShowSprite(CurentSpr[size_t(i)].Get());
        else
            HideSprite(CurentSpr[size_t(i)].Get());
    }
}

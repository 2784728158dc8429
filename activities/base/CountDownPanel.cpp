/*
 * Builds the timer panel above the screen edge and drives it with a repeating call. Generate
 * creates it at the hidden position, Show slides it in and starts Tick once the slide completes,
 * and Hide stops the ticking before sliding it out. The count lives in mDuration, which Show and
 * Hide leave alone, so a panel shown again goes on from where it stood unless Duration sets it.
 */
#include "activities/base/CountDownPanel.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(CountDownPanel)

void CountDownPanel::Describe(engine::TypeBuilder<CountDownPanel>& t) {
    t.Method("Tick", &CountDownPanel::Tick);
}

CountDownPanel* CountDownPanel::Generate() {
    engine::GameObject* top = engine::GameObject::Find("Screen_Top");
    if (top == nullptr) {
        engine::Log::Error("CountDownPanel: no Screen_Top to hold the panel");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, top, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(kHiddenPos);
    return go->AddComponent<CountDownPanel>();
}

void CountDownPanel::Init() {
    mCountDownLable = ToolUtils::FindComponent<engine::UILabel>(&GetGameObject(), "time");
    mFillIcon = ToolUtils::FindComponent<engine::UISprite>(&GetGameObject(), "IconFill");
    if (mCountDownLable) mCountDownLable->SetText("0");
    if (mFillIcon) mFillIcon->SetFillAmount(0);
}

void CountDownPanel::Duration(int seconds) {
    mDuration = seconds;
    ShowDuration();
}

void CountDownPanel::ShowDuration() {
    if (mCountDownLable) mCountDownLable->SetText(std::to_string(mDuration));
}

void CountDownPanel::Show() {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    // The callback checks this reference because the panel may be destroyed before the slide ends.
    const engine::Ref<CountDownPanel> self(this);
    engine::Tweens::LocalMove(t, kShownPos, kSlideSeconds)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self] {
            if (self) self->InvokeRepeating("Tick", 1, 1);
        });
}

void CountDownPanel::Hide() {
    CancelInvoke("Tick");
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, kHiddenPos, kSlideSeconds).SetEase(engine::Ease::OutBack);
}

void CountDownPanel::Tick() {
    if (Pause) return;
    Duration(mDuration + 1);
    // Both sides become floats, as integer division would leave the icon empty until the limit. At
    // 30 of 120 seconds the fill is 0.25.
    if (mFillIcon) mFillIcon->SetFillAmount(float(mDuration) / float(sMaxTime));
    if (mDuration >= sMaxTime) {
        // Stopped before the event goes out, so no further tick raises it again.
        CancelInvoke("Tick");
        OnTimeOver.Raise();
    }
    ShowDuration();
}

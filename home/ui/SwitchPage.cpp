/*
 * Covers a change made by a callback with two curtain halves. Show clones the prefab and stores
 * the callback; Start begins the Close slide and schedules the next step for when it ends.
 * OnShowed or OnShowedStage then runs the callback and Open, which clears the halves away and
 * destroys the object. With Duration 1 and Delay 0 the callback comes at 1 s and the object goes
 * about 2.1 s after Start.
 */
#include "home/ui/SwitchPage.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/WidgetFade.h"

ENGINE_REGISTER(SwitchPage)
ENGINE_REGISTER(StageSwitchPage)

using engine::Vec3;

namespace {

constexpr float kOff = 2000;

template <class T>
T* Clone(const char* prefab) {
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(prefab, engine::GameObject::Find("UI Root"), true);
    if (go == nullptr) return nullptr;
    // A prefab may already carry the component; adding a second one would run the curtain twice.
    if (auto* c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
}

}  // namespace

void SwitchPage::Describe(engine::TypeBuilder<SwitchPage>& t) {
    t.Setting("Duration", &SwitchPage::Duration)
        .Setting("Delay", &SwitchPage::Delay)
        .Method("OnShowed", &SwitchPage::OnShowed);
}

void StageSwitchPage::Describe(engine::TypeBuilder<StageSwitchPage>& t) {
    t.Method("OnShowedStage", &StageSwitchPage::OnShowedStage);
}

SwitchPage* SwitchPage::Show(std::function<void()> onFinishSwitch, float duration, float delay) {
    auto* page = Clone<SwitchPage>(kPrefab);
    if (page == nullptr) {
        // Without the curtain the change still has to happen.
        if (onFinishSwitch) onFinishSwitch();
        return nullptr;
    }
    page->Duration = duration;
    page->Delay = delay;
    if (onFinishSwitch) page->OnFinishSwitch.Add(std::move(onFinishSwitch));
    return page;
}

StageSwitchPage* StageSwitchPage::Show(std::function<void()> onSwitch) {
    auto* page = Clone<StageSwitchPage>(kPrefab);
    if (page == nullptr) {
        if (onSwitch) onSwitch();
        return nullptr;
    }
    if (onSwitch) page->OnSwitch.Add(std::move(onSwitch));
    return page;
}

void SwitchPage::Close(float delay) {
    engine::GameObject* go = &GetGameObject();
    mLeft = ToolUtils::FindComponent<engine::UIWidget>(go, "Left");
    mRight = ToolUtils::FindComponent<engine::UIWidget>(go, "Right");
    const float d = Duration;
    for (auto [w, x] : {std::pair{mLeft.Get(), -kOff}, std::pair{mRight.Get(), kOff}}) {
        if (w == nullptr) continue;
        // The start place and zero alpha are set at once, so nothing of the half shows while a
        // delay runs.
        w->GetTransform().SetLocalPosition(Vec3(x, 0, 0));
        w->SetAlpha(0);
        engine::Tweens::LocalMove(w->GetTransform(), Vec3(0), d)
            .SetEase(engine::Ease::Linear)
            .SetDelay(delay);
        home_ui::FadeWidget(*w, 1, 0.8f * d, delay).SetEase(engine::Ease::Linear);
    }
}

void SwitchPage::Open() {
    const float d = Duration;
    // The signs are swapped against Close: the left half came from -2000 and goes on to 2000, so
    // the halves cross instead of turning back.
    for (auto [w, x] : {std::pair{mLeft.Get(), kOff}, std::pair{mRight.Get(), -kOff}}) {
        if (w == nullptr) continue;
        engine::Tweens::LocalMove(w->GetTransform(), Vec3(x, 0, 0), d)
            .SetEase(engine::Ease::Linear);
        // The fade waits 0.2 of the slide and takes 0.8 of it, so both end together: for d = 1, it
        // runs from 0.2 s to 1 s.
        home_ui::FadeWidget(*w, 0, 0.8f * d, 0.2f * d).SetEase(engine::Ease::Linear);
    }
    home_ui::SetCollider(
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "EventMask"), false);
    // The extra 0.1 s lets the tweens finish before their widgets are destroyed.
    engine::Object::Destroy(&GetGameObject(), d + 0.1f);
}

void SwitchPage::Start() {
    Close(Delay);
    Invoke("OnShowed", Duration + Delay);
}

void SwitchPage::OnShowed() {
    OnFinishSwitch.Raise();
    Open();
}

void StageSwitchPage::Start() {
    Close(0);
    Invoke("OnShowedStage", Duration);
}

void StageSwitchPage::OnShowedStage() {
    OnSwitch.Raise();
    Open();
}

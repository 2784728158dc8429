#pragma once
// The curtains: two full-screen halves slide in and fade in until they meet, the change is
// made behind them (the callback), then they slide on and fade out and the curtain goes.
// SwitchPage waits Delay first; StageSwitchPage starts at once.
#include <functional>

#include "engine/core/Core.h"
#include "framework/util/Delegates.h"

namespace engine {
class UIWidget;
}

class SwitchPage : public engine::Component {
    ENGINE_COMPONENT(SwitchPage, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/SwitchPage";
    engine::Event<void()> OnFinishSwitch;
    float Duration = 1;
    float Delay = 0;

    static SwitchPage* Show(std::function<void()> onFinishSwitch, float duration, float delay);
    void Start() override;
    void OnShowed();
    static void Describe(engine::TypeBuilder<SwitchPage>& t);

protected:
    void Close(float delay);
    void Open();
    engine::Ref<engine::UIWidget> mLeft;
    engine::Ref<engine::UIWidget> mRight;
};

class StageSwitchPage : public SwitchPage {
    ENGINE_COMPONENT(StageSwitchPage, SwitchPage)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/StageSwitchPage";
    engine::Event<void()> OnSwitch;
    static StageSwitchPage* Show(std::function<void()> onSwitch);
    void Start() override;
    void OnShowedStage();
    static void Describe(engine::TypeBuilder<StageSwitchPage>& t);
};

#pragma once
// A small timer panel: slides down from the top edge, counts whole seconds up from 0, fills
// its round icon as the time passes and raises OnTimeOver at the limit.
#include "engine/core/Core.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class CountDownPanel : public engine::Component {
    ENGINE_COMPONENT(CountDownPanel, engine::Component)
public:
    using EventTimeOver = engine::Event<void()>;
    static constexpr int sMaxTime = 120;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/CountDownPanel";
    static constexpr float kSlideSeconds = 0.5f;
    inline static const engine::Vec3 kHiddenPos{150, 60, 0};
    inline static const engine::Vec3 kShownPos{150, -85, 0};

    EventTimeOver OnTimeOver;
    engine::Ref<engine::UILabel> mCountDownLable;
    engine::Ref<engine::UISprite> mFillIcon;

    // Under "Screen_Top", above the top edge; null when the page has no such anchor.
    static CountDownPanel* Generate();

    int Duration() const { return mDuration; }
    void Duration(int seconds);
    bool Pause = false;

    void Init();
    void Show();
    void Hide();
    void Tick();

    void Start() override { Init(); }
    static void Describe(engine::TypeBuilder<CountDownPanel>& t);

private:
    void ShowDuration();
    int mDuration = 0;
};

#pragma once
// A strip of the three stages of the arrow-swipe page (jump, grass, fly), each with a
// "current" and a "finished" mark.
#include <array>
#include <functional>

#include "engine/core/Core.h"

namespace engine {
class UISprite;
}

class P007ProgressPanel : public engine::Component {
    ENGINE_COMPONENT(P007ProgressPanel, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P007/007GameProgressPanel";
    static constexpr int kStages = 3;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.35f;
    inline static const engine::Vec3 kHiddenPos{0, 150, 0};
    inline static const engine::Vec3 kShownPos{0, -50, 0};

    // Index 0 the jump stage, 1 the grass stage, 2 the fly stage.
    std::array<engine::Ref<engine::UISprite>, kStages> FinishSpr;
    std::array<engine::Ref<engine::UISprite>, kStages> CurentSpr;

    // Under "Screen_Top", above the edge; null when the page has no such anchor.
    static P007ProgressPanel* Generate();
    void Init();
    void Show(std::function<void()> callback);
    void Hide();
    void ShowSprite(engine::UISprite* sprite);
    void HideSprite(engine::UISprite* sprite);
    void ShowJumpFinish() { ShowSprite(FinishSpr[0].Get()); }
    void ShowGrassFinish() { ShowSprite(FinishSpr[1].Get()); }
    void ShowFlyFinish() { ShowSprite(FinishSpr[2].Get()); }
    void ShowJumpCurrent() { ShowCurrent(0); }
    void ShowGrassCurrent() { ShowCurrent(1); }
    void ShowFlyCurrent() { ShowCurrent(2); }

    static void Describe(engine::TypeBuilder<P007ProgressPanel>&) {}

private:
    void ShowCurrent(int stage);
};

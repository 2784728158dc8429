#pragma once
// The strip at the bottom of the arrow-swipe page that carries a row of arrows and the
// target marker behind the arrow the next swipe must match.
#include <functional>

#include "engine/core/Core.h"

namespace engine {
class UISprite;
}

class P007ArrowPanel : public engine::Component {
    ENGINE_COMPONENT(P007ArrowPanel, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P007/P007ArrowPanel";
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.35f;
    inline static const engine::Vec3 kCreatedPos{0, -100, 0};
    inline static const engine::Vec3 kShownPos{0, 100, 0};
    inline static const engine::Vec3 kHiddenPos{0, -120, 0};

    engine::Ref<engine::UISprite> mTargetSpr;

    // Under "Screen_Bottom", below the edge; null when the page has no such anchor.
    static P007ArrowPanel* Generate();
    void Init();
    void Show(std::function<void()> callback);
    void Hide();
    void ShowTarget();
    void HideTarget();

    static void Describe(engine::TypeBuilder<P007ArrowPanel>&) {}
};

#pragma once
// The pick-up indicator under a pressed building: a bar that fills over the long press and
// then the arrows jump off. Indicators on screen are kept for CloseAll.
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace engine {
class UISlider;
class UIPanel;
}  // namespace engine
class BuildingUnit;

class JumpArrows : public engine::Component {
    ENGINE_COMPONENT(JumpArrows, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/JumpArrows";

    float Duration = 1;

    static JumpArrows* Show(BuildingUnit* buildTarget, float duration);
    void Show(BuildingUnit* buildTarget);
    static void CloseAll();
    void Hide(bool removeInList);
    static size_t OnScreen() { return sJumpArrows().size(); }

    void Awake() override;
    void LateUpdate() override;
    static void Describe(engine::TypeBuilder<JumpArrows>&) {}

private:
    static std::vector<engine::Ref<JumpArrows>>& sJumpArrows();
    void Follow();
    void SetAlpha(float a);
    float Alpha() const;
    engine::Tween AlphaTo(float a, float duration);

    engine::Ref<engine::UISlider> mSlider;
    engine::Ref<engine::UIPanel> mPanel;
    engine::Ref<BuildingUnit> mTargetBuild;
};

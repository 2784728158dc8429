#pragma once
// The hit counter of the ball-hitting page, under the top anchor: each new value flashes the
// bar in, moves it on and lets it fade out again two seconds later.
#include "engine/core/Core.h"

namespace engine {
class UISlider;
class UISprite;
}  // namespace engine

class P006ProgressBar : public engine::Component {
    ENGINE_COMPONENT(P006ProgressBar, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/P006ProgressBar";
    static constexpr float kFaint = 0.01f;

    int MaxValue = 8;

    static P006ProgressBar* Generate(int maxValue);

    int Value() const { return mValue; }
    void Value(int v);
    bool IsCompleted() const { return mValue >= MaxValue; }
    void Hide(float delay);
    void OnHide();

    engine::Ref<engine::UISlider> mSlider;
    engine::Ref<engine::UISprite> mIcon;

    void Start() override;

    static void Describe(engine::TypeBuilder<P006ProgressBar>& t);

private:
    void Bind();
    float SliderAlpha() const;
    void SliderAlpha(float a);

    int mValue = 0;
    bool mBound = false;
};

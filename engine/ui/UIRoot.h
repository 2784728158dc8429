#pragma once
// The top of a widget tree. It scales itself so the design height (ManualHeight UI units)
// fills the screen's height, whatever the window size; a UI camera with orthographic size 1
// then shows exactly that many units.
#include <vector>

#include "engine/core/Core.h"

namespace engine {

enum class UIScaling { PixelPerfect, FixedSize, FixedSizeOnMobiles };

class UIRoot : public Component {
    ENGINE_COMPONENT(UIRoot, Component)
public:
    // FixedSizeOnMobiles behaves as FixedSize: the port emulates the phone's layout.
    UIScaling ScalingStyle = UIScaling::FixedSize;
    int ManualHeight = 720;
    int MinimumHeight = 320;
    int MaximumHeight = 1536;

    // UI units covering the screen's height.
    int ActiveHeight() const;
    // UI units per screen pixel.
    float PixelSizeAdjustment() const;
    void UpdateScale();

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    static std::vector<UIRoot*> List();
    // The root above (or at) go; null when go is not under a widget root.
    static UIRoot* FindInParents(const GameObject& go);
    // The adjustment of the root above go, 1 when there is none.
    static float GetPixelSizeAdjustment(const GameObject& go);

    static void Describe(TypeBuilder<UIRoot>& t);
};

}  // namespace engine

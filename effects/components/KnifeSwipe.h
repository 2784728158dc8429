#pragma once
// Scene script of the cutting demo: a finger swipe is a knife. The plane through the camera
// and the swipe's two ends cuts every cuttable object the swipe passed over.
#include "effects/components/CuttingTool.h"
#include "engine/core/Core.h"

namespace engine {
class TextMesh;
}

namespace effects {

class KnifeSwipe : public engine::Component {
    ENGINE_COMPONENT(KnifeSwipe, engine::Component)
public:
    // Shorter swipes are taps, not cuts.
    float MinSwipePixels = 40;
    engine::Ref<engine::TextMesh> Label;
    int Cuts = 0;

    // Cuts along the screen segment from `from` to `to` (pixels, bottom-left origin);
    // the number of objects cut.
    int Swipe(const engine::Vec2& from, const engine::Vec2& to);

    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<KnifeSwipe>& t);

private:
    void ShowCount();
    bool mDown = false;
    engine::Vec2 mStart{0};
};

}  // namespace effects

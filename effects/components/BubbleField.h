#pragma once
// Scene script of the bubble demo: blows numbered soft bubbles from their templates, lets a
// finger carry one (its main point follows the finger, its rim lags and wobbles) and gives a
// tapped bubble a push.
#include <vector>

#include "effects/components/Bubbles.h"
#include "engine/core/Core.h"

class DragObject;

namespace effects {

class BubbleField : public engine::Component {
    ENGINE_COMPONENT(BubbleField, engine::Component)
public:
    // Template indices and numbers of the bubbles, in pairs; positions in local x, y.
    std::vector<int> Templates;
    std::vector<int> Numbers;
    std::vector<engine::Vec2> Positions;
    float PushForce = 40;

    const std::vector<engine::Ref<P002Bubble>>& Bubbles() const { return mBubbles; }

    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<BubbleField>& t);

private:
    void Hook(P002Bubble& bubble, DragObject& drag);
    std::vector<engine::Ref<P002Bubble>> mBubbles;
    std::vector<bool> mHooked;
};

}  // namespace effects

#pragma once
// Springs a panel's object to a local position (scroll views use it to bounce back),
// keeping the panel's clip area where it is on screen.
#include <functional>

#include "engine/core/Core.h"

namespace engine {

class SpringPanel : public Component {
    ENGINE_COMPONENT(SpringPanel, Component)
public:
    Vec3 Target{0};
    float Strength = 10;
    std::function<void()> OnFinished;

    static SpringPanel* Begin(GameObject& go, const Vec3& pos, float strength);
    static SpringPanel* Begin(GameObject* go, const Vec3& pos, float strength) {
        return go ? Begin(*go, pos, strength) : nullptr;
    }
    void Update() override;
    static void Describe(TypeBuilder<SpringPanel>& t);

private:
    void Step(float dt);
};

}  // namespace engine

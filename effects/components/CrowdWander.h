#pragma once
// CrowdWander: the crowd demo's script. It walks every unit of the scene's unit manager
// along a gently turning heading, keeps them on the meadow, and names the shadow's mode on
// a label.
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class TextMesh;
}

namespace effects {

class ProjectorShadow;

class CrowdWander : public engine::Component {
    ENGINE_COMPONENT(CrowdWander, engine::Component)
public:
    float Speed = 1.4f;  // world units a second
    float MaxTurn = 70;  // degrees a second
    float Range = 48;    // units turn back beyond this |x| or |z|
    engine::Ref<engine::TextMesh> ModeLabel;
    engine::Ref<ProjectorShadow> Shadow;

    void Update() override;
    // One step of every unit with a given frame time (Update uses the frame time).
    void Step(float dt);
    static void Describe(engine::TypeBuilder<CrowdWander>& t);

private:
    struct Walker {
        float heading = 0;  // degrees about y, 0 along +z
        float turn = 0;     // degrees a second
        float untilChange = 0;
    };
    std::vector<Walker> mWalkers;
    int mShownMode = -1;
};

}  // namespace effects

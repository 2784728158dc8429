#pragma once
// Scene script of the scratch demo: counts the scratches that cross the target, shows the
// count and gives the target a squash on every hit.
#include "effects/components/Scratch.h"
#include "engine/core/Core.h"

namespace engine {
class TextMesh;
}

namespace effects {

class ScratchHitCounter : public engine::Component {
    ENGINE_COMPONENT(ScratchHitCounter, engine::Component)
public:
    engine::Ref<QvScratch> Scratch;
    engine::Ref<engine::TextMesh> Label;
    int Hits = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<ScratchHitCounter>& t);

private:
    void OnHit(engine::GameObject* target);
    engine::Ref<engine::GameObject> mTarget;
    engine::Vec3 mRestScale{1};
    float mSquash = 0;
};

}  // namespace effects

#pragma once
// Scene script of the jelly demo: a tap on the jelly makes it jump and counts the pokes.
#include "effects/components/JellyObject.h"
#include "engine/core/Core.h"

namespace engine {
class TextMesh;
}

namespace effects {

class JellyPoke : public engine::Component {
    ENGINE_COMPONENT(JellyPoke, engine::Component)
public:
    float Force = 3;
    engine::Ref<engine::TextMesh> Label;
    int Pokes = 0;

    void Start() override;
    void OnPress(bool pressed) override;
    static void Describe(engine::TypeBuilder<JellyPoke>& t);

private:
    void ShowCount();
};

}  // namespace effects

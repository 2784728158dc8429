#pragma once
// What scene data asks of a built model when it starts: its renderers' materials drawn with
// another shader (their colours and textures kept), and one of its clips looping.
#include <string>

#include "engine/core/Core.h"

namespace engine {

class ModelStart : public Component {
    ENGINE_COMPONENT(ModelStart, Component)
public:
    // Empty keeps the shaders. Each renderer below gets its own material copies.
    std::string ShaderName;
    // A clip of the Animation on this object, looped from Start; empty plays nothing.
    std::string Clip;

    void Start() override;
    static void Describe(TypeBuilder<ModelStart>& t);
};

}  // namespace engine

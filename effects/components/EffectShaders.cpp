// The shader names the effect components and their scenes ask for, mapped onto the
// renderer's own programs when the library loads.
#include "engine/render/Shader.h"

namespace {

engine::ShaderState StateOf(const char* name) {
    const auto s = engine::Shader::FindExact(name);
    return s ? s->State() : engine::ShaderState{};
}

const bool kRegistered = [] {
    using engine::Shader;
    const engine::ShaderState alpha = StateOf("Unlit/Transparent");
    Shader::Register("QvShader/Draw Texture", alpha);
    Shader::Register("QvShader/Draw Texture1", alpha);
    Shader::Register("QvShader/CoverDest", StateOf("ProjectorShadow/ShadowCaster"));
    engine::ShaderState fluid = StateOf("Legacy Shaders/Transparent/Diffuse");
    fluid.cull = engine::CullMode::Off;
    Shader::Register("QvShader/Fluid Wave", fluid);
    engine::ShaderState scratch = StateOf("Unlit/Transparent Colored");
    scratch.vertexColor = true;
    scratch.zWrite = false;
    scratch.zTest = false;
    scratch.cull = engine::CullMode::Off;
    Shader::Register("QvShader/Scratch", scratch);
    return true;
}();

}  // namespace

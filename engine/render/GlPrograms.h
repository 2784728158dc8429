#pragma once
// Module-private: one compiled GL program per kind of shader state, built on first use.
// Branching on uniforms inside a single program costs every fragment on a software
// rasteriser, and any `discard` in it turns off early depth rejection for all draws.
#include <cstdint>
#include <unordered_map>

#include "engine/render/Shader.h"

namespace engine::detail {

struct ProgramKey {
    ShaderModel model = ShaderModel::Unlit;
    int clipRects = 0;  // 0..3
    bool softClip = true;
    bool vertexColor = false;
    bool alphaTest = false;
    bool textured = true;  // false: the material has no texture, so skip sampling white
    // Lit kinds only: how many of the pass's lights are directional, then point lights.
    int dirLights = 0, pointLights = 0;
};

// Per-object data streamed as instance attributes: the model matrix (locations 4..7).
struct InstanceData {
    float model[16];
};
inline constexpr unsigned kModelAttrib = 4;

struct GlProgram {
    unsigned name = 0;
    int viewProj = -1, mainST = -1, projector = -1, color = -1, cutoff = -1, clipRange = -1,
        clipArgs = -1, ambient = -1, lightPos = -1, lightColor = -1, hue = -1;
    // The pass whose camera uniforms this program holds; 0 when stale.
    uint64_t passSerial = 0;
};

class ProgramCache {
public:
    // Compiles on first use; null (logged once) when the driver refuses it.
    GlProgram* Get(const ProgramKey& key);
    void Release();

private:
    static uint32_t Index(const ProgramKey& key);
    struct Slot {
        GlProgram program;
        bool tried = false;
    };
    std::unordered_map<uint32_t, Slot> mSlots;
};

}  // namespace engine::detail

#pragma once
// Module-private: one compiled GL program per kind of shader state, built on first use.
// Branching on uniforms inside a single program costs every fragment on a software
// rasteriser, and any `discard` in it turns off early depth rejection for all draws.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "engine/render/Shader.h"

namespace engine {
class Mesh;
}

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
    // The mesh carries bone weights: vertices are posed by the bone palette.
    bool skinned = false;
};

// Per-object data streamed as instance attributes: the model matrix (locations 4..7).
struct InstanceData {
    float model[16];
};
inline constexpr unsigned kModelAttrib = 4;
// Skinned meshes: four bone weights and four bone indices a vertex, from a second buffer.
inline constexpr unsigned kBoneWeightAttrib = 8, kBoneIndexAttrib = 9;
// The received shadow (ShaderModel::LitShadowed): its texture unit and uniform block binding.
inline constexpr unsigned kReceivedShadowUnit = 1, kReceivedShadowBlock = 0;
// Bones a skinned draw can pose: three vec4 rows each, within GL 3.3's guaranteed uniforms.
inline constexpr int kMaxBones = 64;

struct GlProgram {
    unsigned name = 0;
    int viewProj = -1, mainST = -1, projector = -1, color = -1, cutoff = -1, clipRange = -1,
        clipArgs = -1, ambient = -1, ambientSky = -1, ambientGround = -1, lightPos = -1,
        lightColor = -1, hue = -1, bones = -1;
    // The pass whose camera uniforms this program holds; 0 when stale.
    uint64_t passSerial = 0;
};

// Sends the received shadow (Shader::GetReceivedShadow) to its block and texture unit when it
// changed since last sent.
void SyncReceivedShadow();

// With the mesh's vertex array bound: uploads its bone weights and indices into their own
// buffer and points the skin attributes at it.
void UploadSkin(const Mesh& mesh);
void ReleaseSkin(unsigned& buffer);
// The mesh's current bone palette (identity bones when it has none).
void SetBones(const GlProgram& program, const Mesh& mesh);

// The vertex-stage block that poses a skinned vertex (when SKINNED is 1): the bone
// attributes and palette, and SkinRows(r0, r1, r2) giving the blended 3x4 bone matrix.
extern const char* const kSkinningGlsl;

// Compiles and links a program from two stages behind one header (the vertex stage from
// its parts in order); 0 when the driver refuses it, logged with `what`.
unsigned LinkProgram(const std::string& header, std::initializer_list<const char*> vertex,
                     const char* fragment, const char* what);

// The edge-smoothing pass over a finished frame: one triangle over the target, sampling
// `uFrame` (unit 0) with `uTexel` = 1 / its size. 0 when the driver refuses it (logged).
unsigned LinkEdgeSmoothing();

class ProgramCache {
public:
    // Compiles on first use; null (logged once) when the driver refuses it. A program that
    // lays the received shadow gets its texture and block brought up to date first.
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

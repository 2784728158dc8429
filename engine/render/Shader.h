#pragma once
// Shaders by the names the game's data asks for. Every name maps onto one of a few GL
// programs plus fixed render state (blending, depth, culling, default queue).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Off, Back, Front };

// Which lighting / colour path the program takes.
enum class ShaderModel {
    Unlit,        // texture * colour * vertex colour
    Lit,          // Lambert diffuse over the scene lights
    HueShift,     // lit, with the texture's hue moved towards _Color by _HueFactor
    ColorCover,   // _Color only: covers, fades and clears
    Projector,    // texture projected from a projector onto receivers
    LitShadowed,  // lit, with the received shadow (below) laid in the same pass
};

// The one shadow that receivers lay in their own pass (ShaderModel::LitShadowed), instead of
// a projector drawing them all again: a texture whose alpha is the shadow's cover, seen
// through `worldToShadow` (world to the shadow box's clip space), turning the lit colour
// towards `color` by its alpha. Soft towards the box's sides and far end; nothing outside
// the box, nor while no texture is set.
struct ReceivedShadow {
    std::shared_ptr<Texture> texture;
    Mat4 worldToShadow{1};
    Color color{0, 0, 0, 0};
};

struct ShaderState {
    ShaderModel model = ShaderModel::Unlit;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    bool zTest = true;
    bool vertexColor = false;
    float alphaCutoff = -1;  // < 0: no alpha test
    int clipRects = 0;       // widget kit: panels clip by up to 3 nested rects
    bool softClip = true;
    int queue = 2000;
    // Also drawn as a flat shadow along "_ShadowProjDir" after the opaque objects.
    bool shadowPass = false;
};

class Shader {
public:
    Shader(std::string name, ShaderState state) : mName(std::move(name)), mState(state) {}

    // Known name, or the unlit fallback (an unknown name is logged once).
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Null instead of the fallback.
    static std::shared_ptr<Shader> FindExact(std::string_view name);
    static void Register(std::string name, ShaderState state);
    static std::vector<std::string> Names();

    static void SetReceivedShadow(ReceivedShadow shadow);
    static const ReceivedShadow& GetReceivedShadow();
    // Bumped by every SetReceivedShadow.
    static uint64_t ReceivedShadowVersion();

    const std::string& Name() const { return mName; }
    const ShaderState& State() const { return mState; }
    int RenderQueue() const { return mState.queue; }
    // A tag that replacement shaders choose by: "RenderType" is "Opaque", "TransparentCutout",
    // "Transparent" or "Projector", from the render state; other keys are empty.
    std::string_view Tag(std::string_view key) const;
    bool IsSupported() const { return true; }

private:
    std::string mName;
    ShaderState mState;
};

}  // namespace engine

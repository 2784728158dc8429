/*
 * Projects an object's world position through the highest-depth camera whose culling mask includes
 * its layer; without render support the result is empty.
 */
#include "engine/core/GameObject.h"
#include "engine/platform/ScriptRunner.h"

#ifdef PUPPY_HAVE_RENDER
#include "engine/render/Render.h"
#endif

namespace engine {

std::optional<Vec2> ObjectScreenPoint(const GameObject& object) {
#ifdef PUPPY_HAVE_RENDER
    // Masking with 31 keeps the shift within 32 bits; layer 5 gives 0x20.
    const uint32_t bit = 1u << static_cast<uint32_t>(object.Layer() & 31);
    const auto cameras = Camera::AllCameras();  // lowest depth first
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* cam = *it;
        if (!(cam->CullingMask & bit)) continue;
        const Vec3 p = cam->WorldToScreenPoint(object.GetTransform().Position());
        return Vec2(p.x, p.y);
    }
    return std::nullopt;
#else
    (void)object;
    return std::nullopt;
#endif
}

}  // namespace engine

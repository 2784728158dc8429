#pragma once
// Scene data gives every renderer its own material, so a lane of like fence posts or a sky of
// white clouds would go out as one draw per shape. Each build from data hands the plain
// shapes it made (objects with nothing beside their transform, mesh, renderer and colliders)
// one material per set of equal settings, so the renderer batches them. Anything else on an
// object may change its material in place, so it keeps its own; `Renderer::GetMaterial` on a
// sharing renderer makes a private copy as usual.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Material.h"

namespace engine {

// Materials by their settings, held weakly: one nobody draws with any more drops out.
class MaterialPool {
public:
    using Hasher = size_t (*)(const Material&);
    explicit MaterialPool(Hasher hash = &MaterialPool::Hash) : mHash(hash) {}

    // The pooled material equal to `m` in every setting, or `m` itself, now pooled.
    std::shared_ptr<Material> Like(const std::shared_ptr<Material>& m);

    // Shader, queue, colours and vectors, floats, textures with their offsets and scales.
    static size_t Hash(const Material& m);
    static bool Same(const Material& a, const Material& b);

private:
    void Sweep();

    Hasher mHash;
    std::unordered_map<size_t, std::vector<std::weak_ptr<Material>>> mByHash;
    size_t mSweepAt = 256;
};

}  // namespace engine

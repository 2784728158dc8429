/*
 * Turns an effect name into a resource path and clones the template stored there, refusing names
 * that could lead to another folder.
 */
#include "engine/fx/ParticleEffects.h"

#include "engine/core/Log.h"
#include "engine/scene/Instantiate.h"

namespace engine {

std::optional<std::string> ParticleEffects::PathOf(std::string_view name) {
    // Names come from data; only a plain name may become part of a path.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
        name == "..")
        return std::nullopt;
    // The name "Smoke" gives "Particles/Smoke/Smoke".
    return "Particles/" + std::string(name) + "/" + std::string(name);
}

GameObject* ParticleEffects::Instantiate(std::string_view name, Transform* parent,
                                         bool takeParentLayer) {
    const auto path = PathOf(name);
    if (!path) {
        Log::ErrorF("Particle effect name '{}' is not a plain name", name);
        return nullptr;
    }
    // Without a parent there is no layer to take, so takeParentLayer is then ignored and the plain
    // clone is made.
    return parent && takeParentLayer ? InstantiateChild(*path, parent, true)
                                     : engine::Instantiate(*path, parent);
}

}  // namespace engine

#pragma once
// Effects are stored templates at "Particles/NAME/NAME" (a folder per effect, named twice).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

class ParticleEffects {
public:
    // The resource path of an effect; nullopt for a name that is empty or carries a path.
    static std::optional<std::string> PathOf(std::string_view name);
    // A clone of the effect under parent with its stored pose, or (takeParentLayer) as a
    // child at the parent's origin on the parent's layer; null when the effect is missing.
    static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr,
                                   bool takeParentLayer = false);
};

}  // namespace engine

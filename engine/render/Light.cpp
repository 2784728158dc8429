/*
 * Describes the Light component's settings and keeps RenderSystem's list of lights in step with
 * the enabled ones. OnEnable adds the light and OnDisable removes it.
 */
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderers.h"

namespace engine {

ENGINE_REGISTER(Light)

Color RenderSettings::AmbientLight{0.25f, 0.25f, 0.25f, 1};
// A warm sky and a cooler, darker ground keep round shapes soft rather than flat.
Color RenderSettings::AmbientSkyColor{0.36f, 0.34f, 0.31f, 1};
Color RenderSettings::AmbientGroundColor{0.16f, 0.17f, 0.2f, 1};

void Light::Describe(TypeBuilder<Light>& t) {
    t.Enum("Type", &Light::Type,
           {{"Directional", LightType::Directional},
            {"Point", LightType::Point},
            {"Spot", LightType::Spot}})
        .Setting("Color", &Light::Color)
        .Setting("Intensity", &Light::Intensity)
        .Setting("Range", &Light::Range)
        .Setting("SpotAngle", &Light::SpotAngle)
        .Setting("CullingMask", &Light::CullingMask);
}

// Builds a fresh list on each call and filters it again, as a listed light may still be inactive.
std::vector<Light*> Light::All() {
    std::vector<Light*> out;
    for (Light* l : RenderSystem::Lights())
        if (l->IsActiveAndEnabled()) out.push_back(l);
    return out;
}

void Light::OnEnable() {
    RenderSystem::Lights().push_back(this);
}

void Light::OnDisable() {
    // The list holds raw pointers, so a light must leave it before it is destroyed.
    std::erase(RenderSystem::Lights(), this);
}

}  // namespace engine

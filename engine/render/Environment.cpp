// The environment-lighting refresh: ambient worked out from the sun after the light moved.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderers.h"

namespace engine {

// Daylight is the ambient a scene starts with (Light.cpp); night keeps shapes readable in a
// soft dusk blue rather than going black.
Color RenderSettings::DaylightEquator{0.25f, 0.25f, 0.25f, 1};
Color RenderSettings::DaylightSky{0.36f, 0.34f, 0.31f, 1};
Color RenderSettings::DaylightGround{0.16f, 0.17f, 0.2f, 1};
Color RenderSettings::NightEquator{0.13f, 0.14f, 0.22f, 1};
Color RenderSettings::NightSky{0.16f, 0.18f, 0.3f, 1};
Color RenderSettings::NightGround{0.09f, 0.1f, 0.15f, 1};
Ref<Light> RenderSettings::Sun;

namespace {

Light* FindSun() {
    if (Light* s = RenderSettings::Sun.Get(); s && s->IsActiveAndEnabled()) return s;
    for (Light* l : Light::All())
        if (l->Type == LightType::Directional) return l;
    return nullptr;
}

Color Blend(const Color& night, const Color& day, const Color& tint, float k) {
    const auto ch = [&](float n, float d, float t) { return n + (d * t - n) * k; };
    return {std::max(ch(night.r, day.r, tint.r), 0.0f), std::max(ch(night.g, day.g, tint.g), 0.0f),
            std::max(ch(night.b, day.b, tint.b), 0.0f), 1};
}

}  // namespace

float RenderSettings::DaylightOf(const Light& sun) {
    // Sine of the sun's height over the horizon; a short dusk below it.
    const float height = -sun.GetTransform().Forward().y;
    const float t = std::clamp((height + 0.1f) / 0.45f, 0.0f, 1.0f);
    const float rise = t * t * (3 - 2 * t);
    return std::clamp(rise * std::max(sun.Intensity, 0.0f), 0.0f, 1.5f);
}

void RenderSettings::UpdateEnvironment() {
    const Light* sun = FindSun();
    if (!sun) return;
    const float k = DaylightOf(*sun);
    // Half of the sun's own colour tints the day.
    const Color c = sun->Color;
    const Color tint{0.5f + 0.5f * c.r, 0.5f + 0.5f * c.g, 0.5f + 0.5f * c.b, 1};
    AmbientLight = Blend(NightEquator, DaylightEquator, tint, k);
    AmbientSkyColor = Blend(NightSky, DaylightSky, tint, k);
    AmbientGroundColor = Blend(NightGround, DaylightGround, tint, k);
}

}  // namespace engine

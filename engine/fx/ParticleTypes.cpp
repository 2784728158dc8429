/*
 * Samples the particle settings and fills them from scene JSON. Ranges are drawn once per call
 * from the caller's generator; curves and gradients are walked key by key on each call. The walk
 * stops at the first key not before t, so it needs keys in ascending t, which the readers ensure
 * by sorting. A value of the wrong shape goes to ThrowSettingType with the kind text of its
 * traits.
 */
#include "engine/fx/ParticleTypes.h"

#include <algorithm>

namespace engine {

float ParticleRange::Pick(std::mt19937& rng) const {
    // A constant or reversed range returns min without drawing, so it leaves the generator's
    // sequence where it was.
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(rng);
}

float ParticleCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].x) {
            const Vec2 a = keys[i - 1], b = keys[i];
            const float span = b.x - a.x;
            // Keys (0, 1) and (1, 3) at t 0.25 give 1.5. Where two keys share a t, the earlier is
            // read at that t and the later just past it.
            return span > 0 ? math::LerpUnclamped(a.y, b.y, (t - a.x) / span) : b.y;
        }
    }
    return keys.back().y;
}

Color ParticleGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().t) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.t - a.t;
            return span > 0 ? Color::Lerp(a.color, b.color, (t - a.t) / span) : b.color;
        }
    }
    return keys.back().color;
}

void SettingTraits<ParticleRange>::Read(ParticleRange& out, const nlohmann::json& j, LoadContext&) {
    if (j.is_number()) {
        out = ParticleRange(j.get<float>());
        return;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        ThrowSettingType(kKind, j);
    out = ParticleRange(j[0].get<float>(), j[1].get<float>());
}

void SettingTraits<ParticleCurve>::Read(ParticleCurve& out, const nlohmann::json& j, LoadContext&) {
    if (!j.is_array()) ThrowSettingType(kKind, j);
    out.keys.clear();
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            ThrowSettingType(kKind, j);
        out.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    }
    // Stable, so keys with the same t stay in the order written and a step keeps its two sides.
    std::stable_sort(out.keys.begin(), out.keys.end(),
                     [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
}

void SettingTraits<ParticleGradient>::Read(ParticleGradient& out, const nlohmann::json& j,
                                           LoadContext& ctx) {
    if (!j.is_array()) ThrowSettingType(kKind, j);
    out.keys.clear();
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) ThrowSettingType(kKind, j);
        Color c;
        SettingTraits<Color>::Read(c, k[1], ctx);
        out.keys.push_back({k[0].get<float>(), c});
    }
    std::stable_sort(out.keys.begin(), out.keys.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
}

void SettingTraits<ParticleBurst>::Read(ParticleBurst& out, const nlohmann::json& j, LoadContext&) {
    // The count must be a JSON integer: 2.0 is refused, as is any fraction.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number_integer())
        ThrowSettingType(kKind, j);
    out.time = j[0].get<float>();
    out.count = j[1].get<int>();
}

}  // namespace engine

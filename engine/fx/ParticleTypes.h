#pragma once
// Value types of particle settings: a constant or a random range, a curve over a particle's
// life, a colour gradient, and an emission burst. Each reads from scene data.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Settings.h"

namespace engine {

// A number, or [min, max] picked uniformly per particle.
struct ParticleRange {
    float min = 0, max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}  // NOLINT(google-explicit-constructor)
    ParticleRange(float a, float b) : min(a), max(b) {}
    float Pick(std::mt19937& rng) const;
    bool operator==(const ParticleRange&) const = default;
};

// Piecewise linear over t in [0, 1]; no keys reads 1 everywhere.
struct ParticleCurve {
    std::vector<Vec2> keys;  // (t, value), t ascending
    float Evaluate(float t) const;
    bool Empty() const { return keys.empty(); }
};

// Colour keys over t in [0, 1]; no keys reads white.
struct ParticleGradient {
    struct Key {
        float t;
        Color color;
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const;
    bool Empty() const { return keys.empty(); }
};

struct ParticleBurst {
    float time = 0;
    int count = 0;
    bool operator==(const ParticleBurst&) const = default;
};

template <>
struct SettingTraits<ParticleRange> {
    static constexpr const char* kKind = "number or [min, max]";
    static void Read(ParticleRange& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct SettingTraits<ParticleCurve> {
    static constexpr const char* kKind = "curve [[t, value], ...]";
    static void Read(ParticleCurve& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct SettingTraits<ParticleGradient> {
    static constexpr const char* kKind = "gradient [[t, colour], ...]";
    static void Read(ParticleGradient& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct SettingTraits<ParticleBurst> {
    static constexpr const char* kKind = "burst [time, count]";
    static void Read(ParticleBurst& out, const nlohmann::json& j, LoadContext&);
};

}  // namespace engine

#pragma once
// Seedable random numbers: integer ranges exclude the upper bound, float ranges include it.
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // [min, max].
    static float Range(float min, float max);
    // [0, 1].
    static float Value();
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
    static Vec3 OnUnitSphere();
    static std::mt19937_64& Engine();
};

}  // namespace engine

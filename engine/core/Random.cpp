/*
 * Draws random numbers and points from one shared 64-bit Mersenne Twister, created on first use
 * from random_device and restarted by Seed, with no locking around it.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine(std::random_device{}());
    return engine;
}

void Random::Seed(uint64_t seed) {
    Engine().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Engine());
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // Inclusive of max: draw on a closed grid of 2^24 steps.
    const uint64_t r = Engine()() >> 40;
    // The shift leaves 24 bits, so r runs from 0 to 16777215 and the quotient reaches both 0 and
    // 1.
    return min + (max - min) * static_cast<float>(static_cast<double>(r) / double((1u << 24) - 1));
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const Vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float l = glm::length(p);
        // Points close to the centre are redrawn, since dividing by a near-zero length gives no
        // dependable direction.
        if (l > 1e-3f) return p / l;
    }
}

}  // namespace engine

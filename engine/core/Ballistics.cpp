#include "engine/core/Ballistics.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

VerticalThrow SolveVerticalThrow(float height, float gravity, float speed) {
    if (height > 0) {
        const float least = std::sqrt(2 * height * gravity);
        // Raised to just reach it: the height is the top, where rounding must not add a fall.
        if (speed <= least) return {least, least / gravity};
    }
    // The later root of speed * t - gravity / 2 * t^2 = height.
    const float rest = std::max(0.0f, speed * speed - 2 * gravity * height);
    return {speed, (speed + std::sqrt(rest)) / gravity};
}

}  // namespace engine::math

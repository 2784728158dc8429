#pragma once
// The six planes of a view (left, right, bottom, top, near, far), normals inward, and the
// box test against them, as the renderer culls with.
#include <array>

#include "engine/core/Math.h"

namespace engine {

struct FrustumPlane {
    Vec3 normal;
    float distance;  // dot(normal, p) + distance >= 0 inside
};
using Frustum = std::array<FrustumPlane, 6>;

// From a world-to-clip matrix (a camera's ViewProjection).
Frustum CalculateFrustumPlanes(const Mat4& viewProjection);
// True when the box touches the inside of every plane.
bool TestPlanesAABB(const Frustum& planes, const Bounds& box);

}  // namespace engine

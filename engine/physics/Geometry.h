#pragma once
// Exact ray tests used by the colliders' casts. Rays starting inside a solid do not hit it,
// the way the game's scripts expect of a physics ray.
#include <cmath>

#include "engine/core/Math.h"

namespace engine::detail {

// Thinnest half-thickness a box keeps on an axis, so flat colliders can be hit edge-on by
// the tree and face-on by the slab test alike.
constexpr float kMinHalfExtent = 1e-4f;

inline Vec3 ScaleOf(const Mat4& m) {
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// The matrix with every flattened axis (a scale of 0) given back a unit length, at right
// angles to the others, so it can be inverted: a flat collider stays hittable, as thin as
// its own size says, the way its physics shape is built.
inline Mat4 WithFlatAxesRestored(Mat4 m) {
    constexpr float kFlat = 1e-12f;
    int flat = 0;
    for (int i = 0; i < 3; ++i) flat += glm::dot(Vec3(m[i]), Vec3(m[i])) < kFlat;
    if (flat == 0) return m;
    for (int i = 0; i < 3; ++i) {
        if (glm::dot(Vec3(m[i]), Vec3(m[i])) >= kFlat) continue;
        const Vec3 a(m[(i + 1) % 3]), b(m[(i + 2) % 3]);
        const Vec3 c = glm::cross(a, b);
        const Vec3 axis =
            flat == 1 && glm::dot(c, c) > kFlat ? glm::normalize(c) : Vec3(i == 0, i == 1, i == 2);
        m[i] = Vec4(axis, 0);
    }
    return m;
}

// Rotation part of an affine matrix (a mirrored one keeps its handedness flipped on x).
inline Quat RotationOf(const Mat4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) {
        const float l = glm::length(r[i]);
        r[i] = l > 0 ? r[i] / l : Vec3(i == 0, i == 1, i == 2);
    }
    if (glm::determinant(r) < 0) r[0] = -r[0];
    return glm::normalize(glm::quat_cast(r));
}

// Ray o + t d against the box [mn, mx]; the entry distance and the face axis (sign * (axis+1)).
inline bool RaySlab(const Vec3& o, const Vec3& d, const Vec3& mn, const Vec3& mx, float maxT,
                    float& tHit, int& face) {
    float tNear = -INFINITY, tFar = INFINITY;
    int nearFace = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (mn[i] - o[i]) * inv, t2 = (mx[i] - o[i]) * inv;
        int f = -(i + 1);  // entering through the min face
        if (t1 > t2) {
            std::swap(t1, t2);
            f = i + 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearFace = f;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (tNear < 0 || tNear > maxT || nearFace == 0) return false;
    tHit = tNear;
    face = nearFace;
    return true;
}

// Unit-direction ray against a sphere; the nearest entry in (0, maxT].
inline bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float maxT, float& t) {
    const Vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r * r;
    if (cc <= 0) return false;  // starts inside
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0 && t <= maxT;
}

// Unit-direction ray against the capsule around segment [a, b].
inline bool RayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r,
                       float maxT, float& tOut, Vec3& normal) {
    const Vec3 ab = b - a;
    const float abLen2 = glm::dot(ab, ab);
    auto distToSegment2 = [&](const Vec3& p) {
        const float s = abLen2 > 0 ? std::clamp(glm::dot(p - a, ab) / abLen2, 0.0f, 1.0f) : 0.0f;
        const Vec3 q = a + ab * s;
        return glm::dot(p - q, p - q);
    };
    if (distToSegment2(o) <= r * r) return false;
    float best = INFINITY;
    Vec3 bestN(0);
    if (abLen2 > 0) {
        // The side: |(o + t d - a) x ab|^2 = r^2 |ab|^2, within the segment's span.
        const Vec3 ao = o - a;
        const Vec3 dxab = glm::cross(d, ab), aoxab = glm::cross(ao, ab);
        const float qa = glm::dot(dxab, dxab);
        const float qb = 2 * glm::dot(dxab, aoxab);
        const float qc = glm::dot(aoxab, aoxab) - r * r * abLen2;
        const float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-12f && disc >= 0) {
            const float t = (-qb - std::sqrt(disc)) / (2 * qa);
            if (t >= 0) {
                const Vec3 p = o + d * t;
                const float s = glm::dot(p - a, ab) / abLen2;
                if (s >= 0 && s <= 1) {
                    best = t;
                    bestN = glm::normalize(p - (a + ab * s));
                }
            }
        }
    }
    for (const Vec3& c : {a, b}) {
        float t;
        if (RaySphere(o, d, c, r, maxT, t) && t < best) {
            best = t;
            bestN = glm::normalize(o + d * t - c);
        }
    }
    if (!(best <= maxT)) return false;
    tOut = best;
    normal = bestN;
    return true;
}

// Two-sided ray against a triangle (Moller-Trumbore); t along d and barycentric u, v.
inline bool RayTriangle(const Vec3& o, const Vec3& d, const Vec3& p0, const Vec3& p1,
                        const Vec3& p2, float maxT, float& t, float& u, float& v) {
    const Vec3 e1 = p1 - p0, e2 = p2 - p0;
    const Vec3 pv = glm::cross(d, e2);
    const float det = glm::dot(e1, pv);
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const Vec3 tv = o - p0;
    u = glm::dot(tv, pv) * inv;
    if (u < 0 || u > 1) return false;
    const Vec3 qv = glm::cross(tv, e1);
    v = glm::dot(d, qv) * inv;
    if (v < 0 || u + v > 1) return false;
    t = glm::dot(e2, qv) * inv;
    return t >= 0 && t <= maxT;
}

// World normal from a local one under an affine matrix.
inline Vec3 NormalToWorld(const Mat4& m, const Vec3& localNormal) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    return glm::normalize(nm * localNormal);
}

}  // namespace engine::detail

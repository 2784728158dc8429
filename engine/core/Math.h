#pragma once
// Maths types of the engine. The world is left-handed with Y up and +Z forward; Euler angles
// are degrees applied Z, then X, then Y (so yaw is outermost), as the game's data expects.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

namespace math {

inline Quat Identity() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}
// Angles in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +Z points along forward and +Y as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float Angle(const Quat& a, const Quat& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Slerp(const Quat& a, const Quat& b, float t);

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
bool Approximately(float a, float b);
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
inline Vec3 Forward() {
    return Vec3(0, 0, 1);
}
inline Vec3 Up() {
    return Vec3(0, 1, 0);
}
inline Vec3 Right() {
    return Vec3(1, 0, 0);
}

}  // namespace math

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    // From 0xRRGGBB or 0xRRGGBBAA text ("ff8800", "#ff8800cc"); false on malformed text.
    static bool FromHex(std::string_view hex, Color& out);
    static Color Lerp(const Color& a, const Color& b, float t);
    // Fully saturated colour of a hue in whole degrees; a negative hue counts as its absolute.
    static Color FromHue(int hue, float alpha = 1.0f);
    Vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    static Rect FromMinMax(const Vec2& mn, const Vec2& mx) {
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    // No area (a NaN side included): it holds nothing and meets nothing.
    bool Empty() const { return !(width > 0 && height > 0); }
    bool Contains(const Vec2& p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // `r` lies wholly inside, edges touching allowed; an empty `r` is inside nothing, so a
    // thing that is not drawn never passes for one that fits.
    bool Contains(const Rect& r) const {
        return !r.Empty() && r.x >= x && r.y >= y && r.XMax() <= XMax() && r.YMax() <= YMax();
    }
    // The two share area; rectangles that only touch along an edge do not overlap.
    bool Overlaps(const Rect& r) const {
        return !Empty() && !r.Empty() && x < r.XMax() && r.x < XMax() && y < r.YMax() &&
               r.y < YMax();
    }
    // Grown by `d` on every side (shrunk when negative).
    Rect Expanded(float d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
    bool operator==(const Rect&) const = default;
};

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 Size() const { return extents * 2.0f; }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    bool Contains(const Vec3& p) const;
    bool Intersects(const Bounds& b) const;
    // Distance along the ray to the box, or false when missed.
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
    static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) {
        return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
    }
};

}  // namespace engine

/*
 * Implements the engine's rotation, scalar, colour and box helpers as functions without shared
 * state. Degrees come in and go out, with radians used only inside. Euler and ToEuler are a pair
 * that must keep the same axis order, and the angle helpers build on Repeat. Most divisions are
 * preceded by a test for zero or tiny input that returns a plain fallback.
 */
#include "engine/core/Math.h"

#include <charconv>
#include <string_view>

namespace engine::math {

Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts first: roll, then pitch, then yaw. ToEuler's matrix terms depend
    // on this order.
    return qy * qx * qz;
}

namespace {
// Brings an angle into [0, 360): -90 becomes 270. Values within 0.0001 of 360 become 0, so
// rounding noise does not show as nearly a full turn.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f) a = 0;
    return a;
}
}  // namespace

Vec3 ToEuler(const Quat& qin) {
    const Quat q = glm::normalize(qin);
    // Matrix of R = Ry * Rx * Rz; m[col][row].
    const glm::mat3 m = glm::mat3_cast(q);
    // In this matrix m[2][1] is -sin(x). Rounding can push it just past 1, where asin gives NaN,
    // hence the clamp.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Away from straight up or down cos(x) is not near zero, and it cancels in both atan2 ratios.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At a pitch of 90 only yaw minus roll can be recovered: yaw 30 with roll 10 comes back as
        // yaw 20, roll 0.
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-6f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    const Vec3 f = forward / len;
    // Up cross forward gives right in this axis setup: (0,1,0) x (0,0,1) = (1,0,0). Swapping the
    // operands would mirror it.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular right.
        r = glm::cross(std::abs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    // Recomputed from forward and right, so the three axes are perpendicular even when the given
    // up is tilted.
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the min keeps
    // acos in range.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, which also makes RotateTowards snap
    // to its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The step is a share of the whole angle: 90 degrees apart with a limit of 30 gives t = 1/3.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float InverseLerp(float a, float b, float v) {
    // An empty range would divide by zero. A reversed one works: a=10, b=0, v=7.5 gives 0.25.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
    if (length <= 0) return 0;
    // Floor, unlike fmod, keeps negative input in range: -30 with length 360 gives 330. The clamp
    // catches rounding at the ends.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    if (length <= 0) return 0;
    t = Repeat(t, length * 2.0f);
    // A triangle wave of period twice the length: for length 3, t=4 gives 3 - |4 - 3| = 2.
    return length - std::abs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    // Exactly 180 stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Eases towards the target like a critically damped spring. The caller keeps velocity between
// calls, since each step reads and updates it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; the default infinite maxSpeed leaves it unchanged.
    change = std::clamp(change, -maxChange, maxChange);
    const float t2 = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = t2 + (change + temp) * e;
    // True when the step has passed the target from either side; the result is then pinned there
    // and the velocity becomes zero.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, and the fixed minimum lets values near zero still
    // compare equal.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8.0f);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v / len * maxLength : v;
}

}  // namespace engine::math

namespace engine {

bool Color::FromHex(std::string_view hex, Color& out) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned v = 0;
    const auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // Parsing stops at the first non-hex character, so the end pointer must be checked too:
    // "12345g" would otherwise pass.
    if (ec != std::errc() || ptr != hex.data() + hex.size()) return false;
    // Six digits get full alpha: ff8800 becomes ff8800ff, so both forms unpack alike. On failure
    // out is not written.
    if (hex.size() == 6) v = (v << 8) | 0xffu;
    out = {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
           (v & 0xff) / 255.0f};
    return true;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color Color::FromHue(int hue, float alpha) {
    const int h = std::abs(hue) % 360;
    // Position within the 60-degree sector: hue 90 is sector 1 with f = 0.5, giving (0.5, 1, 0).
    const float f = static_cast<float>(h % 60) / 60.0f;
    const float g = 1.0f - f;
    switch (h / 60) {
        case 0:
            return {1, f, 0, alpha};
        case 1:
            return {g, 1, 0, alpha};
        case 2:
            return {0, 1, f, alpha};
        case 3:
            return {0, g, 1, alpha};
        case 4:
            return {f, 0, 1, alpha};
        default:
            return {1, 0, g, alpha};
    }
}

// A default Bounds is a point at the origin, so growing one keeps the origin inside; start from
// the first point instead.
void Bounds::Encapsulate(const Vec3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

bool Bounds::Contains(const Vec3& p) const {
    const Vec3 mn = Min(), mx = Max();
    return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& b) const {
    const Vec3 amn = Min(), amx = Max(), bmn = b.Min(), bmx = b.Max();
    return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
           amx.z >= bmn.z;
}

// Narrows the range [tmin, tmax] in which the ray is between the two planes of each axis; an empty
// range is a miss. For z from 1 to 3 and a ray from the origin along +Z the range is [1, 3] and
// the distance 1.
bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
    const Vec3 mn = Min(), mx = Max();
    float tmin = -INFINITY, tmax = INFINITY;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this axis's planes never crosses them, so it hits only if it starts
        // between them.
        if (std::abs(ray.direction[i]) < 1e-12f) {
            if (ray.origin[i] < mn[i] || ray.origin[i] > mx[i]) return false;
            continue;
        }
        float t1 = (mn[i] - ray.origin[i]) / ray.direction[i];
        float t2 = (mx[i] - ray.origin[i]) / ray.direction[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // The box lies wholly behind the origin.
    if (tmax < 0) return false;
    // A start inside the box has a negative tmin and reports 0. The distance is in multiples of
    // the direction's length, and is not written on a miss.
    if (distance) *distance = std::max(tmin, 0.0f);
    return true;
}

}  // namespace engine

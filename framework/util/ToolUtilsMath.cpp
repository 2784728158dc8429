/*
 * Works out angles, distances, hits, boxes and hues from its arguments, with no order of calls to
 * keep. The shared state is the sine table, filled once during static initialisation and read by
 * HighPerformanceSin, which also serves the cosine. ClosestPointOnLine builds on
 * CalcIncludedAngle, and the bounds calculation calls itself for each living child and refreshes
 * the mesh bounds it meets. Angles go in and out in degrees.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/Render.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

// Whole-degree sines to five decimals; computed once, the same values as a written table.
const std::array<float, 360> ToolUtils::s_sin_values = [] {
    std::array<float, 360> t{};
    // Rounding also turns the tiny remainder that std::sin leaves at 180 degrees into an exact 0.
    for (int i = 0; i < 360; ++i)
        t[i] = static_cast<float>(
            std::round(std::sin(i * 3.14159265358979323846 / 180.0) * 100000.0) / 100000.0);
    return t;
}();

// Signed angle in degrees, positive when the turn from `from` to `to` is counter-clockwise with y
// up: (1,0) to (0,1) gives 90, the reverse -90. Opposite vectors have c == 0 and give -180.
float ToolUtils::CalcIncludedAngle(Vec2 from, Vec2 to) {
    const float n = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    float angle = 0;
    // A zero-length vector skips the division and leaves 0. The clamp keeps rounding from pushing
    // the cosine past 1, where acos gives NaN.
    if (n >= 1e-15f) angle = std::acos(std::clamp(glm::dot(from, to) / n, -1.0f, 1.0f)) * 57.29578f;
    const float c = from.x * to.y - from.y * to.x;
    return c > 0 ? angle : -angle;
}

// True when the foot of the perpendicular lies on the segment, but both outputs are filled either
// way. For (0,0)-(10,0), the point (3,4) gives true, d = 4 and (3,0); the point (13,4) gives
// false, d = 5 and the end (10,0).
bool ToolUtils::ClosestPointOnLine(Vec2 linePt1, Vec2 linePt2, Vec2 point, Vec2& retPoint,
                                   float& d) {
    const float angle = CalcIncludedAngle({1, 0}, linePt2 - linePt1) * 0.017453292f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Into the segment's frame: translate by -linePt1, rotate by -angle.
    const auto toFrame = [&](Vec2 q) {
        const Vec2 r = q - linePt1;
        return Vec2(c * r.x + s * r.y, -s * r.x + c * r.y);
    };
    const Vec2 p = toFrame(point), a = toFrame(linePt1), b = toFrame(linePt2);
    const bool onSegment = (p.x > a.x) != (p.x > b.x);
    if (onSegment) {
        d = std::abs(p.y);
        retPoint = linePt1 + Vec2(c * p.x, s * p.x);
        return true;
    }
    const float da = glm::length(p - a), db = glm::length(p - b);
    d = std::min(da, db);
    retPoint = da < db ? linePt1 : linePt2;
    return false;
}

// Even-odd rule: counts the edges crossed to the left of the point, and an odd count means inside.
// The half-open y test counts a shared corner once and skips level edges, which would divide by
// zero below.
bool ToolUtils::IsPointInPoly(Vec2 testPoint, const std::vector<Vec2>& poly) {
    bool inside = false;
    if (poly.empty()) return false;
    size_t j = poly.size() - 1;
    for (size_t i = 0; i < poly.size(); ++i) {
        if ((testPoint.y < poly[i].y) != (testPoint.y < poly[j].y)) {
            const float x = poly[i].x + (poly[i].y - testPoint.y) * (poly[j].x - poly[i].x) /
                                            (poly[i].y - poly[j].y);
            if (testPoint.x > x) inside = !inside;
        }
        j = i;
    }
    return inside;
}

Bounds ToolUtils::CalcGamaObjectBoundsInWorld(const GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return Bounds{};
    Bounds local{};
    const Transform* frame = &go->GetTransform();
    if (auto* mf = go->GetComponent<MeshFilter>(); mf && mf->Mesh()) {
        mf->Mesh()->RecalculateBounds();
        local = mf->Mesh()->Bounds();
    }
    constexpr float kMax = std::numeric_limits<float>::max();
    Vec3 mn(kMax), mx(-kMax);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the signs on x, y and z, so i = 5 is (+,-,+). All eight corners
        // are needed because a rotation can make any of them the outermost.
        const Vec3 corner =
            local.center + local.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vec3 w = frame->TransformPoint(corner);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    Bounds box = Bounds::FromMinMax(mn, mx);
    for (const auto& child : go->Children()) {
        if (!child->Alive()) continue;
        box.Encapsulate(CalcGamaObjectBoundsInWorld(child.get()));
    }
    return box;
}

// Elastic clamp: a value outside the range may overshoot its limit by at most (max - min) *
// bufferFactor, eased by a quarter sine. With 0..100, factor 0.2 and damping 0.5, 125 gives r =
// 0.5 and about 114.1, while 150 and beyond stay at 120.
float ToolUtils::Clamp(float value, float min, float max, float bufferFactor, float damping) {
    const float c = value < min ? min : (value > max ? max : value);
    if (std::abs(value - c) <= 0.001f) return c;
    const float r = std::min(std::abs((value - c) / (max - min)) / damping, 1.0f);
    const float o = std::abs((max - min) * bufferFactor) * std::sin(r * 3.1415927f * 0.5f);
    return value > c ? c + o : c - o;
}

float ToolUtils::HighPerformanceSin(float angle) {
    // The cast drops the fraction towards zero and % keeps the sign, so -30.9 becomes -30 and
    // reads -sin(30) = -0.5.
    const int k = static_cast<int>(angle) % 360;
    return k >= 0 ? s_sin_values[k] : -s_sin_values[-k];
}

float ToolUtils::Sqrt(float number) {
    if (number == 0) return 0;
    int32_t i = 0;
    std::memcpy(&i, &number, sizeof i);
    // Bit-level first guess of 1 / sqrt(number), improved by one Newton step and then multiplied
    // by number. The result is approximate, within about 0.2 percent, and number must not be
    // negative.
    const int32_t bits = 0x5F375A86 - (i >> 1);
    float y = 0;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - 0.5f * number * y * y);
    return y * number;
}

Color ToolUtils::Hue2RGB(int hue, float alpha) {
    return Color::FromHue(hue, alpha);
}

float ToolUtils::RGB2Hue(const Color& color) {
    const float r = color.r, g = color.g, b = color.b;
    const float M = std::max({r, g, b}), m = std::min({r, g, b}), D = M - m;
    // Grey always ends here, so D is not 0 in the divisions below. Red with more blue than green
    // takes the next line to stay positive: (1, 0, 0.5) gives -30 + 360 = 330.
    if (g >= b && r == M) return D == 0 ? 0 : 60 * (g - b) / D;
    if (g < b && r == M) return 60 * (g - b) / D + 360;
    if (g == M) return 60 * (b - r) / D + 120;
    if (b == M) return 60 * (r - g) / D + 240;
    return 0;
}

/*
 * Builds widget geometry in three parallel arrays and turns quads into triangle indices. Each Add
 * method appends four entries to all three arrays, so an index means the same vertex in each.
 * AppendIndices and Area rely on that grouping by four.
 */
#include "engine/ui/UIGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 PivotOffset(UIPivot pivot) {
    switch (pivot) {
        case UIPivot::TopLeft:
            return {0.0f, 1.0f};
        case UIPivot::Top:
            return {0.5f, 1.0f};
        case UIPivot::TopRight:
            return {1.0f, 1.0f};
        case UIPivot::Left:
            return {0.0f, 0.5f};
        case UIPivot::Center:
            return {0.5f, 0.5f};
        case UIPivot::Right:
            return {1.0f, 0.5f};
        case UIPivot::BottomLeft:
            return {0.0f, 0.0f};
        case UIPivot::Bottom:
            return {0.5f, 0.0f};
        case UIPivot::BottomRight:
            return {1.0f, 0.0f};
    }
    // Reached only by a value outside the enum, which is treated as Center.
    return {0.5f, 0.5f};
}

void UIGeometry::AddQuad(Vec2 v0, Vec2 v1, Vec2 uv0, Vec2 uv1, const Color& c) {
    verts.insert(verts.end(), {Vec3(v0.x, v0.y, 0), Vec3(v0.x, v1.y, 0), Vec3(v1.x, v1.y, 0),
                               Vec3(v1.x, v0.y, 0)});
    uvs.insert(uvs.end(), {uv0, Vec2(uv0.x, uv1.y), uv1, Vec2(uv1.x, uv0.y)});
    cols.insert(cols.end(), {c, c, c, c});
}

void UIGeometry::AddQuad(const Vec3 (&v)[4], const Vec2 (&uv)[4], const Color& c) {
    for (int i = 0; i < 4; ++i) {
        verts.push_back(v[i]);
        uvs.push_back(uv[i]);
        cols.push_back(c);
    }
}

void UIGeometry::AddTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, const Color& col) {
    // The second triangle of the quad becomes c, c, a, which has no area and draws nothing.
    verts.insert(verts.end(), {Vec3(a, 0), Vec3(b, 0), Vec3(c, 0), Vec3(c, 0)});
    uvs.insert(uvs.end(), {ua, ub, uc, uc});
    cols.insert(cols.end(), {col, col, col, col});
}

float UIGeometry::Area() const {
    auto tri = [](const Vec3& a, const Vec3& b, const Vec3& c) {
        return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    };
    float sum = 0;
    // A trailing group of fewer than four vertices is skipped. A quad of 4 by 3 adds 6 + 6 = 12;
    // the absolute value makes winding irrelevant, and overlapping quads count twice.
    for (size_t q = 0; q + 3 < verts.size(); q += 4) {
        sum += std::fabs(tri(verts[q], verts[q + 1], verts[q + 2]));
        sum += std::fabs(tri(verts[q + 2], verts[q + 3], verts[q]));
    }
    return sum;
}

void UIGeometry::AppendIndices(std::vector<uint32_t>& out, uint32_t firstVertex, size_t quads) {
    // Doubling, not an exact reserve: a panel appends once per widget.
    const size_t need = out.size() + quads * 6;
    if (need > out.capacity()) out.reserve(std::max(need, out.capacity() * 2));
    for (size_t q = 0; q < quads; ++q) {
        // With firstVertex 8, the second quad starts at 12 and yields 12 13 14, 14 15 12.
        const uint32_t b = firstVertex + static_cast<uint32_t>(q * 4);
        out.insert(out.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
}

}  // namespace engine

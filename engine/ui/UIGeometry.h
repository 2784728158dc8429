#pragma once
// Widget geometry as plain arrays: quads of four vertices (bottom-left, top-left, top-right,
// bottom-right), in the space of whoever filled them. Panels turn them into meshes.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Fraction of the size that lies left of / below the pivot: TopLeft is (0, 1).
Vec2 PivotOffset(UIPivot pivot);

struct UIGeometry {
    std::vector<Vec3> verts;
    std::vector<Vec2> uvs;
    std::vector<Color> cols;

    void Clear() {
        verts.clear();
        uvs.clear();
        cols.clear();
    }
    bool Empty() const { return verts.empty(); }
    size_t QuadCount() const { return verts.size() / 4; }

    // An axis-aligned quad from corner v0 (bottom-left) to v1 (top-right).
    void AddQuad(Vec2 v0, Vec2 v1, Vec2 uv0, Vec2 uv1, const Color& c);
    void AddQuad(const Vec3 (&v)[4], const Vec2 (&uv)[4], const Color& c);
    // A triangle as a quad whose last vertex repeats, so one index pattern serves all.
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, const Color& col);

    // Area covered by the triangles in the XY plane (tests and fill checks).
    float Area() const;
    // Triangle indices for the quads: 0 1 2, 2 3 0 per quad.
    static void AppendIndices(std::vector<uint32_t>& out, uint32_t firstVertex, size_t quads);
};

}  // namespace engine

/*
 * Splits a triangle mesh by a plane into two closed-off meshes. PreVertex sorts the vertices by
 * side, then CalcMesh runs once per side: it keeps whole triangles, trims the crossing ones and
 * fills the section with a cap. CalcMesh appends cut points and cap vertices to the side's list,
 * so PreVertex must refill the lists before each cut. The section's points go through SortEdge for
 * their order and CalcUvsFromSideVertex for their texture coordinates, both using the axes from
 * PlaneBasis.
 */
#include "effects/components/MeshCutter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

namespace {

// Gives zero for lengths up to 1e-5 instead of dividing by almost nothing, so callers can receive
// a zero direction.
Vec3 SafeNormal(const Vec3& v) {
    const float len = glm::length(v);
    return len <= 0.00001f ? Vec3(0) : v / len;
}

Vec2 SafeNormal(const Vec2& v) {
    const float len = glm::length(v);
    return len <= 0.00001f ? Vec2(0) : v / len;
}

}  // namespace

// The plane must be in the mesh's own space. mesh1 is the part behind or on it, mesh2 the part in
// front.
void MeshCutter::CutMesh(const engine::Mesh& mesh, const CutPlane& localPlane,
                         std::shared_ptr<engine::Mesh>& mesh1, std::shared_ptr<engine::Mesh>& mesh2,
                         Vec2 uvOffset, Vec2 uvSize, bool isQuad, bool isCenter) {
    mLocalPlane = localPlane;
    PreVertex(mesh);
    mesh1 = CalcMesh(0, uvOffset, uvSize, isQuad, isCenter);
    mesh2 = CalcMesh(1, uvOffset, uvSize, isQuad, isCenter);
}

void MeshCutter::PreVertex(const engine::Mesh& mesh) {
    mVerties = mesh.vertices;
    mUvs = mesh.uv;
    // Meshes without texture coordinates cut as if they had zeros.
    mUvs.resize(mVerties.size(), Vec2(0));
    mTriangles = mesh.triangles;
    mVertiesMappings.clear();
    mVertiesMappings.reserve(mVerties.size());
    for (auto& side : mSideVertexInfo) {
        side.clear();
        side.reserve(mVerties.size());
    }
    for (size_t j = 0; j < mVerties.size(); ++j) {
        const Vec3& p = mVerties[j];
        // A vertex exactly on the plane counts as side 0. Corners on sides 0, 1, 0 map to places
        // 0, 0 and 1 in their lists.
        const int side = mLocalPlane.SignedDistance(p) > 0 ? 1 : 0;
        mSideVertexInfo[side].push_back({p, mUvs[j]});
        mVertiesMappings.push_back({side, int(mSideVertexInfo[side].size()) - 1});
    }
}

const MeshCutter::CutEdge* MeshCutter::QueryCutEdge(const std::vector<CutEdge>& edges, int index1,
                                                    int index2) {
    for (const auto& e : edges)
        if (e.IsEqual(index1, index2)) return &e;
    return nullptr;
}

// Finds the distance t along the edge to the plane and blends position and texture coordinates by
// t / len. For normal (0, 1, 0), plane distance 0 and an edge from y = -1 to y = 3, t is 1, len is
// 4 and f is 0.25, which gives y = 0. The clamp keeps rounding from leaving the edge.
MeshCutter::VertexInfo MeshCutter::CalcCutPoint(int vIndex1, int vIndex2) const {
    const Vec3& p1 = mVerties[size_t(vIndex1)];
    const Vec3& p2 = mVerties[size_t(vIndex2)];
    const Vec2& uv1 = mUvs[size_t(vIndex1)];
    const Vec2& uv2 = mUvs[size_t(vIndex2)];
    const float len = glm::length(p2 - p1);
    const Vec3 dir = SafeNormal(p2 - p1);
    const Vec3& n = mLocalPlane.Normal;
    const float k = glm::dot(dir, n);
    if (!engine::math::Approximately(k, 0)) {
        const float t = (-glm::dot(n, p1) - mLocalPlane.Distance) / k;
        if (t > 0) {
            const float f = len > 0 ? std::clamp(t / len, 0.0f, 1.0f) : 0.0f;
            return {p1 + (p2 - p1) * f, uv1 + (uv2 - uv1) * f};
        }
    }
    // Only a side-0 corner lying on the plane gets here: the corner itself is the cut point.
    engine::Log::Error("Must hit!");
    return {p1, uv1};
}

std::shared_ptr<engine::Mesh> MeshCutter::CalcMesh(int side, Vec2 uvOffset, Vec2 uvSize,
                                                   bool isQuad, bool isCenter) {
    auto& verts = mSideVertexInfo[side];
    std::vector<uint32_t> indices;
    std::vector<CutEdge> edges;
    std::vector<ConvexHullPoint> points;
    indices.reserve(mTriangles.size());

    // Edges are remembered by their original vertex indices, so triangles sharing an edge also
    // share its cut point. Vertices duplicated at one position have different indices and get
    // separate points.
    const auto cutPoint = [&](int in, int out) -> uint32_t {
        if (const CutEdge* e = QueryCutEdge(edges, in, out)) return uint32_t(e->CutPointSideIndex);
        verts.push_back(CalcCutPoint(in, out));
        const int index = int(verts.size()) - 1;
        edges.push_back({in, out, index});
        ConvexHullPoint hp;
        hp.SideVertexIndex = index;
        points.push_back(hp);
        return uint32_t(index);
    };
    const auto sideIndex = [&](int v) { return uint32_t(mVertiesMappings[size_t(v)].Index); };

    for (size_t t = 0; t + 2 < mTriangles.size(); t += 3) {
        const int c[3] = {int(mTriangles[t]), int(mTriangles[t + 1]), int(mTriangles[t + 2])};
        int in[3], out[3], inPos[3], outPos[3], nIn = 0, nOut = 0;
        for (int k = 0; k < 3; ++k) {
            if (mVertiesMappings[size_t(c[k])].Side == side) {
                inPos[nIn] = k;
                in[nIn++] = c[k];
            } else {
                outPos[nOut] = k;
                out[nOut++] = c[k];
            }
        }
        if (nIn == 3) {
            indices.insert(indices.end(), {sideIndex(c[0]), sideIndex(c[1]), sideIndex(c[2])});
        } else if (nIn == 1) {
            const uint32_t a = sideIndex(in[0]);
            const uint32_t kab = cutPoint(in[0], out[0]);
            const uint32_t kac = cutPoint(in[0], out[1]);
            // The cases keep the source triangle's winding, whichever corner is inside. With the
            // inside corner last, the order kac, a, kab is the original one rotated.
            if (inPos[0] == 0)
                indices.insert(indices.end(), {a, kab, kac});
            else if (inPos[0] == 1)
                indices.insert(indices.end(), {kab, a, kac});
            else
                indices.insert(indices.end(), {kac, a, kab});
        } else if (nIn == 2) {
            const uint32_t a1 = sideIndex(in[0]), a2 = sideIndex(in[1]);
            const uint32_t k1 = cutPoint(in[0], out[0]);
            const uint32_t k2 = cutPoint(in[1], out[0]);
            // Two corners inside leave a quad, split into two triangles; again the branch only
            // preserves the winding.
            if (outPos[0] == 0)
                indices.insert(indices.end(), {k1, a1, a2, k1, a2, k2});
            else if (outPos[0] == 1)
                indices.insert(indices.end(), {a1, k1, a2, a2, k1, k2});
            else
                indices.insert(indices.end(), {a1, a2, k2, a1, k2, k1});
        }
    }

    // Closes the hole with a fan from the first sorted point, which suits a convex outline. A cube
    // with separate vertices per face, cut parallel to two faces, has 3 crossed edges on each of 4
    // sides: 12 points and 10 fan triangles, some without area.
    if (points.size() > 2) {
        SortEdge(points, side);
        const int start = int(verts.size());
        // The cap gets its own copies because its texture coordinates differ from those of the
        // outer surface at the same positions.
        for (const auto& p : points) verts.push_back(verts[size_t(p.SideVertexIndex)]);
        CalcUvsFromSideVertex(side, start, uvOffset, uvSize, isQuad, isCenter);
        const Vec3& n = mLocalPlane.Normal;
        const int count = int(points.size());
        const Vec3 ps = verts[size_t(start)].Pos;
        for (int j = 1; j <= count - 2; ++j) {
            const uint32_t d = uint32_t(start + j), e = d + 1;
            const float cr =
                glm::dot(glm::cross(verts[d].Pos - ps, verts[e].Pos - verts[d].Pos), n);
            // The sign tells which way the triangle turns about the plane normal. Side 0 winds its
            // cap to face along the normal and side 1 against it, so both caps face out of their
            // pieces.
            const bool forward = side == 0 ? cr > 0 : !(cr > 0);
            if (forward)
                indices.insert(indices.end(), {uint32_t(start), d, e});
            else
                indices.insert(indices.end(), {uint32_t(start), e, d});
        }
    }

    auto mesh = engine::Mesh::Create();
    mesh->vertices.reserve(verts.size());
    mesh->uv.reserve(verts.size());
    for (const auto& v : verts) {
        mesh->vertices.push_back(v.Pos);
        mesh->uv.push_back(v.Uv);
    }
    mesh->triangles = std::move(indices);
    mesh->MarkChanged();
    return mesh;
}

// Builds two unit axes in the plane. A nearly vertical normal makes the first cross product
// vanish, so the z axis steps in: (0, 1, 0) gives right (1, 0, 0) and second (0, 0, -1).
void MeshCutter::PlaneBasis(Vec3& right, Vec3& second) const {
    const Vec3& n = mLocalPlane.Normal;
    const Vec3 c = glm::cross(Vec3(0, 1, 0), n);
    right = glm::dot(c, c) < 1e-10f ? SafeNormal(glm::cross(n, Vec3(0, 0, 1))) : SafeNormal(c);
    second = SafeNormal(glm::cross(n, right));
}

Vec2 MeshCutter::PlaneCoordinates(const Vec3& p) const {
    Vec3 r, s;
    PlaneBasis(r, s);
    return {glm::dot(r, p), glm::dot(s, p)};
}

void MeshCutter::SortEdge(std::vector<ConvexHullPoint>& points, int side) const {
    if (points.empty()) return;
    Vec3 r, s;
    PlaneBasis(r, s);
    Vec2 centroid(0);
    for (auto& p : points) {
        const Vec3& pos = mSideVertexInfo[side][size_t(p.SideVertexIndex)].Pos;
        p.SectionPos = {glm::dot(r, pos), glm::dot(s, pos)};
        centroid += p.SectionPos;
    }
    centroid /= float(points.size());
    for (auto& p : points) {
        const Vec2 q = SafeNormal(p.SectionPos - centroid);
        // Orders points around the centroid without computing angles. The lower half maps to -3 up
        // to -1 and the upper half to -1 up to 1: (1, 0) gives -3, (0, -1) gives -2, (-1, 0) gives
        // -1 and (0, 1) gives 0.
        p.Dot = q.y > 0 ? q.x : -2 - q.x;
    }
    std::sort(points.begin(), points.end(),
              [](const ConvexHullPoint& a, const ConvexHullPoint& b) { return a.Dot < b.Dot; });
}

// Works on everything from startIndex to the end of the list, so the cap vertices must be the last
// ones added. Uv first holds raw plane coordinates and is then mapped into the rectangle given by
// uvOffset and uvSize.
void MeshCutter::CalcUvsFromSideVertex(int side, int startIndex, Vec2 uvOffset, Vec2 uvSize,
                                       bool isQuad, bool isCenter) {
    auto& verts = mSideVertexInfo[side];
    Vec3 r, s;
    PlaneBasis(r, s);
    Vec2 mn(FLT_MAX), mx(-FLT_MAX);
    for (size_t i = size_t(startIndex); i < verts.size(); ++i) {
        verts[i].Uv = {glm::dot(r, verts[i].Pos), glm::dot(s, verts[i].Pos)};
        mn = glm::min(mn, verts[i].Uv);
        mx = glm::max(mx, verts[i].Uv);
    }
    // Widens the shorter extent evenly to avoid stretching: a 4 by 2 section gains 1 on both ends
    // of y and becomes 4 by 4.
    if (isQuad) {
        const Vec2 size = mx - mn;
        if (size.x < size.y) {
            const float grow = (size.y - size.x) / 2;
            mn.x -= grow;
            mx.x += grow;
        } else {
            const float grow = (size.x - size.y) / 2;
            mn.y -= grow;
            mx.y += grow;
        }
    }
    // Makes the range symmetric about zero, so the local origin falls in the middle of the texture
    // area: -1 to 3 becomes -3 to 3.
    if (isCenter)
        for (int k = 0; k < 2; ++k) {
            const float e = std::max(std::abs(mn[k]), std::abs(mx[k]));
            mn[k] = -e;
            mx[k] = e;
        }
    const Vec2 span = mx - mn;
    for (size_t i = size_t(startIndex); i < verts.size(); ++i) {
        Vec2 f;
        // A section that is a line or a point has no extent to map: its middle.
        for (int k = 0; k < 2; ++k) f[k] = span[k] > 0 ? (verts[i].Uv[k] - mn[k]) / span[k] : 0.5f;
        verts[i].Uv = uvOffset + uvSize * f;
    }
}

}  // namespace effects

#pragma once
// MeshCutter: splits a triangle mesh by a plane in its own space into the part behind the
// plane and the part in front, keeping each triangle's winding, sharing cut points between
// neighbouring triangles and closing each half with a flat cap (a fan over the cut points
// sorted by angle, so the section must be convex). The cap maps into a rectangle of the
// texture.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace effects {

// The points x with Normal . x + Distance = 0; in front where it is positive.
struct CutPlane {
    engine::Vec3 Normal{0, 1, 0};
    float Distance = 0;
    // The plane with this normal through a point.
    static CutPlane Through(const engine::Vec3& normal, const engine::Vec3& point) {
        return {normal, -glm::dot(normal, point)};
    }
    float SignedDistance(const engine::Vec3& p) const { return glm::dot(Normal, p) + Distance; }
};

class MeshCutter {
public:
    struct VertexInfo {
        engine::Vec3 Pos{0};
        engine::Vec2 Uv{0};
    };
    struct VertexMapping {
        int Side = 0;  // 0 behind the plane, 1 in front
        int Index = 0;
    };
    struct CutEdge {
        int VertexIndex1 = 0;  // the corner on the side being built
        int VertexIndex2 = 0;
        int CutPointSideIndex = 0;
        bool IsEqual(int index1, int index2) const {
            return (VertexIndex1 == index1 && VertexIndex2 == index2) ||
                   (VertexIndex1 == index2 && VertexIndex2 == index1);
        }
    };
    struct ConvexHullPoint {
        engine::Vec2 SectionPos{0};
        int SideVertexIndex = 0;
        float Dot = 0;
    };

    void CutMesh(const engine::Mesh& mesh, const CutPlane& localPlane,
                 std::shared_ptr<engine::Mesh>& mesh1, std::shared_ptr<engine::Mesh>& mesh2,
                 engine::Vec2 uvOffset = engine::Vec2(0), engine::Vec2 uvSize = engine::Vec2(1),
                 bool isQuad = true, bool isCenter = true);

    void PreVertex(const engine::Mesh& mesh);
    std::shared_ptr<engine::Mesh> CalcMesh(int side, engine::Vec2 uvOffset, engine::Vec2 uvSize,
                                           bool isQuad, bool isCenter);
    static const CutEdge* QueryCutEdge(const std::vector<CutEdge>& edges, int index1, int index2);
    VertexInfo CalcCutPoint(int vIndex1, int vIndex2) const;
    void SortEdge(std::vector<ConvexHullPoint>& points, int side) const;
    void CalcUvsFromSideVertex(int side, int startIndex, engine::Vec2 uvOffset, engine::Vec2 uvSize,
                               bool isQuad, bool isCenter);

    // A point's coordinates in the plane's own basis.
    engine::Vec2 PlaneCoordinates(const engine::Vec3& p) const;
    const std::vector<VertexInfo>& SideVertices(int side) const { return mSideVertexInfo[side]; }

private:
    void PlaneBasis(engine::Vec3& right, engine::Vec3& second) const;

    std::vector<VertexInfo> mSideVertexInfo[2];
    std::vector<VertexMapping> mVertiesMappings;
    std::vector<engine::Vec3> mVerties;
    std::vector<engine::Vec2> mUvs;
    std::vector<uint32_t> mTriangles;
    CutPlane mLocalPlane;
};

}  // namespace effects

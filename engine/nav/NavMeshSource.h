#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"

namespace engine {

// Geometry a NavMeshSurface bakes: walkable ground (a flat quad or the top of a box) or a
// solid obstacle (Walkable off). Only read when the mesh is built.
class NavMeshSource : public Component {
    ENGINE_COMPONENT(NavMeshSource, Component)
public:
    enum class Shape { Box, Quad };
    Shape SourceShape = Shape::Box;
    Vec3 Size{1, 1, 1};  // a quad spans x and z
    Vec3 Center{0, 0, 0};
    bool Walkable = true;
    int Area = 0;

    // World-space triangles of the shape.
    void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    static void Describe(TypeBuilder<NavMeshSource>& t) {
        t.Enum("Shape", &NavMeshSource::SourceShape, {{"Box", Shape::Box}, {"Quad", Shape::Quad}})
            .Setting("Size", &NavMeshSource::Size)
            .Setting("Center", &NavMeshSource::Center)
            .Setting("Walkable", &NavMeshSource::Walkable)
            .Setting("Area", &NavMeshSource::Area);
    }
};

}  // namespace engine

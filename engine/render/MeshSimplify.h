#pragma once
// Load-time work on model meshes: triangle and vertex order for the vertex cache, and
// coarser stand-ins by edge collapse for when a model covers few pixels.
#include <vector>

#include "engine/render/Mesh.h"

namespace engine::detail {

// Per sub-mesh, true where the triangles must keep their order: blended ones draw over each
// other in it.
using KeptOrder = std::vector<bool>;

// Reorders each sub-mesh's triangles for the vertex cache. Vertices keep their numbers,
// which callers may hold on to.
void OptimizeTriangleOrder(Mesh& mesh, const KeptOrder& kept);

// Stand-ins for `mesh`, finest first, each with fewer triangles than the one before and a
// limit that keeps it within about a pixel of the full surface. They keep the sub-mesh
// ranges, texture coordinates, colours, bone weights and bind poses, and only the vertices
// they use. Empty when the mesh does not simplify usefully.
std::vector<Mesh::Lod> MakeStandIns(const Mesh& mesh, const KeptOrder& kept);

}  // namespace engine::detail

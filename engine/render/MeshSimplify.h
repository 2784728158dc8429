#pragma once
// Work on model meshes, done by the art tools (tools/art/bake_standins) and stored, or at
// load for a file without it: triangle order for the vertex cache, and coarser stand-ins
// by edge collapse for when a model covers few pixels.
#include <cstdint>
#include <memory>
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
// they use. Empty when the mesh does not simplify usefully. With `sources`, each stand-in's
// vertices' numbers in `mesh` too, so the stand-ins can be stored and rebuilt by
// StandInFrom.
std::vector<Mesh::Lod> MakeStandIns(const Mesh& mesh, const KeptOrder& kept,
                                    std::vector<std::vector<uint32_t>>* sources = nullptr);

// A stand-in of `mesh` made of its vertices `sources` (by number, each below its vertex
// count), joined by `triangles` (into `sources`), in sub-meshes of `counts` indices each
// (one per sub-mesh of `mesh`, adding up to the triangles). The caller checks the numbers.
std::shared_ptr<Mesh> StandInFrom(const Mesh& mesh, const std::vector<uint32_t>& sources,
                                  std::vector<uint32_t> triangles,
                                  const std::vector<uint32_t>& counts);

}  // namespace engine::detail

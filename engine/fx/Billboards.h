#pragma once
// Camera-facing quads for particles, built on the CPU so the renderer only uploads them.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {

struct BillboardMesh {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
};

// One quad per particle, size x size, spanned by the camera's right and up (in the same
// space as the particle positions).
void BuildBillboards(const ParticleArrays& particles, const Vec3& right, const Vec3& up,
                     BillboardMesh& out);

}  // namespace engine

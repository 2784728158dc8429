/*
 * Turns particle arrays into one quad mesh: four corners, uvs and colors per particle, and six
 * indices that join them into two triangles. The output arrays are resized in place, so a mesh
 * passed in again reuses its memory.
 */
#include "engine/fx/Billboards.h"

#include <algorithm>

namespace engine {

void BuildBillboards(const ParticleArrays& p, const Vec3& right, const Vec3& up,
                     BillboardMesh& out) {
    const size_t n = p.Count();
    // As much room as the particles have, so the quads grow with them in one step.
    if (out.triangles.capacity() < n * 6) {
        // Triangle capacity speaks for all four arrays, since they are reserved together here.
        const size_t room = std::max(p.Capacity(), n);
        out.vertices.reserve(room * 4);
        out.uv.reserve(room * 4);
        out.colors.reserve(room * 4);
        out.triangles.reserve(room * 6);
    }
    out.vertices.resize(n * 4);
    out.uv.resize(n * 4);
    out.colors.resize(n * 4);
    out.triangles.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 r = right * (p.size[i] * 0.5f), u = up * (p.size[i] * 0.5f);
        const Vec3 c = p.position[i];
        const size_t v = i * 4;
        out.vertices[v] = c - r - u;
        out.vertices[v + 1] = c - r + u;
        out.vertices[v + 2] = c + r + u;
        out.vertices[v + 3] = c + r - u;
        out.uv[v] = {0, 0};
        out.uv[v + 1] = {0, 1};
        out.uv[v + 2] = {1, 1};
        out.uv[v + 3] = {1, 0};
        for (int k = 0; k < 4; ++k) out.colors[v + k] = p.color[i];
        const auto b = static_cast<uint32_t>(v);
        // Particle 2 has its corners at 8 to 11, so its triangles are 8, 9, 10 and 8, 10, 11.
        const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(tri, tri + 6, out.triangles.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
}

}  // namespace engine

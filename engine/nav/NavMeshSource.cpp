/*
 * Turns one box or quad into world-space triangles appended to buffers that may already hold other
 * shapes. NavSystem::Gather calls it for each enabled source it accepts, then hands the triangles
 * on with the source's area and walkable flag.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER(NavMeshSource)

void NavMeshSource::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const Transform& t = GetTransform();
    const Vec3 h = Size * 0.5f;
    // Indices count from the vertices already present: with 8 in the buffer, a quad's first
    // triangle is 8, 9, 10.
    const int base = static_cast<int>(vertices.size());
    if (SourceShape == Shape::Quad) {
        for (const Vec2 c : {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)})
            vertices.push_back(t.TransformPoint(Center + Vec3(c.x * h.x, 0, c.y * h.z)));
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        // Corner 5 is binary 101, so it becomes (1, -1, 1). The face table below relies on this
        // numbering.
        const Vec3 c((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        vertices.push_back(t.TransformPoint(Center + c * h));
    }
    // Corner bits: x = 1, y = 2, z = 4. Each face is wound so that its normal points out,
    // which keeps the top walkable and the bottom not.
    static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                         {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    static const Vec3 kOut[6] = {{0, 1, 0},  {0, -1, 0}, {1, 0, 0},
                                 {-1, 0, 0}, {0, 0, 1},  {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const int* c = kFaces[f];
        auto corner = [](int i) {
            return Vec3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        };
        const Vec3 n = glm::cross(corner(c[1]) - corner(c[0]), corner(c[2]) - corner(c[0]));
        // Tested on unit corners, before Size and the transform. The top face starts 2, 6, 7,
        // whose cross product is (0, 4, 0); the dot is 4, so the order stays.
        const bool flip = glm::dot(n, kOut[f]) < 0;
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; k += 3) {
            indices.push_back(base + c[order[k]]);
            indices.push_back(base + c[order[flip ? k + 2 : k + 1]]);
            indices.push_back(base + c[order[flip ? k + 1 : k + 2]]);
        }
    }
}

}  // namespace engine

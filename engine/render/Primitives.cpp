#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

struct Builder {
    Mesh& m;
    uint32_t Add(Vec3 p, Vec3 n, Vec2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return uint32_t(m.vertices.size() - 1);
    }
    // Winds the triangle so that it faces along its vertices' normals (clockwise seen from
    // the front, our front-face rule), so the shape code need not care.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (glm::dot(face, face) < 1e-14f) return;  // degenerate (a pole)
        if (glm::dot(face, n) < 0) std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    }
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Latitude-longitude surface; `offsetY` lifts the upper half (capsule). A capsule's equator
// ring is made twice so each half closes on its own: one shared ring would slant the upper
// half's last band down across the side, cutting into the shoulder.
void Sphere(Builder& b, float radius, int seg, float offsetY) {
    const int rings = seg, sides = seg * 2;
    uint32_t prev = 0;
    bool havePrev = false;
    auto ring = [&](float v, float y, float across, float lift, bool join) {
        const uint32_t first = uint32_t(b.m.vertices.size());
        for (int s = 0; s <= sides; ++s) {
            const float u = float(s) / sides;
            const float th = u * 2 * kPi;
            const Vec3 n(across * std::cos(th), y, across * std::sin(th));
            b.Add(n * radius + Vec3(0, lift, 0), n, {u, 1 - v});
        }
        if (join && havePrev)
            for (int s = 0; s < sides; ++s) {
                const uint32_t a = prev + uint32_t(s), c = first + uint32_t(s);
                b.QuadIdx(a, a + 1, c + 1, c);
            }
        prev = first;
        havePrev = true;
    };
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / rings;
        const float phi = v * kPi;  // 0 at the top
        const bool equator = 2 * r == rings;
        const float y = equator ? 0 : std::cos(phi), across = std::sin(phi);
        if (equator && offsetY != 0) {
            ring(v, y, across, offsetY, true);
            ring(v, y, across, -offsetY, false);  // the capsule's side joins the halves
        } else {
            ring(v, y, across, y > 0 ? offsetY : (y < 0 ? -offsetY : 0), true);
        }
    }
}

void Disc(Builder& b, float y, float radius, int sides, float ny) {
    const uint32_t centre = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    const uint32_t first = uint32_t(b.m.vertices.size());
    for (int s = 0; s <= sides; ++s) {
        const float th = float(s) / sides * 2 * kPi;
        b.Add({std::cos(th) * radius, y, std::sin(th) * radius}, {0, ny, 0},
              {0.5f + std::cos(th) * 0.5f, 0.5f + std::sin(th) * 0.5f});
    }
    for (int s = 0; s < sides; ++s) b.Tri(centre, first + uint32_t(s), first + uint32_t(s) + 1);
}

void Build(PrimitiveType type, int seg, const std::shared_ptr<Mesh>& mesh) {
    Builder b{*mesh};
    switch (type) {
        case PrimitiveType::Box: {
            mesh->Name = "Cube";
            const Vec3 axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
            for (const Vec3& n : axes) {
                const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
                const Vec3 v = glm::cross(n, u);
                const Vec3 c = n * 0.5f;
                const uint32_t i0 = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0});
                const uint32_t i1 = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
                const uint32_t i2 = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
                const uint32_t i3 = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
                b.QuadIdx(i0, i1, i2, i3);
            }
            break;
        }
        case PrimitiveType::Sphere:
            mesh->Name = "Sphere";
            Sphere(b, 0.5f, seg, 0);
            break;
        case PrimitiveType::Capsule: {
            mesh->Name = "Capsule";
            const int even = seg + (seg % 2);
            Sphere(b, 0.5f, even, 0.5f);
            // Side band joining the hemispheres.
            const int sides = even * 2;
            const uint32_t first = uint32_t(mesh->vertices.size());
            for (int s = 0; s <= sides; ++s) {
                const float th = float(s) / sides * 2 * kPi;
                const Vec3 n(std::cos(th), 0, std::sin(th));
                b.Add(n * 0.5f + Vec3(0, 0.5f, 0), n, {float(s) / sides, 0.75f});
                b.Add(n * 0.5f - Vec3(0, 0.5f, 0), n, {float(s) / sides, 0.25f});
            }
            for (int s = 0; s < sides; ++s) {
                const uint32_t a = first + uint32_t(s * 2);
                b.QuadIdx(a, a + 2, a + 3, a + 1);
            }
            break;
        }
        case PrimitiveType::Cylinder:
        case PrimitiveType::Cone: {
            const bool cone = type == PrimitiveType::Cone;
            mesh->Name = cone ? "Cone" : "Cylinder";
            const float top = cone ? 0.5f : 1.0f, bottom = cone ? -0.5f : -1.0f;
            const float topR = cone ? 0.0f : 0.5f;
            const int sides = seg * 2;
            const uint32_t first = uint32_t(mesh->vertices.size());
            const float slope = cone ? 0.5f / (top - bottom) : 0.0f;
            for (int s = 0; s <= sides; ++s) {
                const float th = float(s) / sides * 2 * kPi;
                const Vec3 dir(std::cos(th), 0, std::sin(th));
                const Vec3 n = glm::normalize(dir + Vec3(0, slope, 0));
                b.Add(dir * topR + Vec3(0, top, 0), n, {float(s) / sides, 1});
                b.Add(dir * 0.5f + Vec3(0, bottom, 0), n, {float(s) / sides, 0});
            }
            for (int s = 0; s < sides; ++s) {
                const uint32_t a = first + uint32_t(s * 2);
                if (cone)
                    b.Tri(a, a + 3, a + 1);
                else
                    b.QuadIdx(a, a + 2, a + 3, a + 1);
            }
            if (!cone) Disc(b, top, 0.5f, sides, 1);
            Disc(b, bottom, 0.5f, sides, -1);
            break;
        }
        case PrimitiveType::Torus: {
            mesh->Name = "Torus";
            const float major = 0.35f, minor = 0.15f;
            const int around = seg * 2, tube = seg;
            for (int i = 0; i <= around; ++i) {
                const float a = float(i) / around * 2 * kPi;
                const Vec3 dir(std::cos(a), 0, std::sin(a));
                for (int j = 0; j <= tube; ++j) {
                    const float t = float(j) / tube * 2 * kPi;
                    const Vec3 n = dir * std::cos(t) + Vec3(0, std::sin(t), 0);
                    b.Add(dir * major + n * minor, n, {float(i) / around, float(j) / tube});
                }
            }
            for (int i = 0; i < around; ++i)
                for (int j = 0; j < tube; ++j) {
                    const uint32_t a = uint32_t(i * (tube + 1) + j);
                    const uint32_t c = a + uint32_t(tube + 1);
                    b.QuadIdx(a, a + 1, c + 1, c);
                }
            break;
        }
        case PrimitiveType::Plane: {
            mesh->Name = "Plane";
            const int n = 10;
            for (int z = 0; z <= n; ++z)
                for (int x = 0; x <= n; ++x)
                    b.Add({x - 5.0f, 0, z - 5.0f}, {0, 1, 0}, {float(x) / n, float(z) / n});
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x) {
                    const uint32_t a = uint32_t(z * (n + 1) + x);
                    b.QuadIdx(a, a + 1, a + uint32_t(n + 2), a + uint32_t(n + 1));
                }
            break;
        }
        case PrimitiveType::Quad: {
            mesh->Name = "Quad";
            const Vec3 n(0, 0, -1);
            const uint32_t i0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
            const uint32_t i1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
            const uint32_t i2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
            const uint32_t i3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
            b.QuadIdx(i0, i1, i2, i3);
            break;
        }
    }
    mesh->MarkChanged();
}

// How far (in local units) the facets of a curved shape built with `seg` stray from the
// true surface at most. A quad curved both ways (sphere, torus) sags at its diagonal by
// about the sum of its two edges' sagittas; a cylinder's side curves one way only.
float FacetError(PrimitiveType type, int seg) {
    const auto sagitta = [](float radius, int sides) {
        return radius * (1 - std::cos(kPi / float(sides)));
    };
    switch (type) {
        case PrimitiveType::Sphere:
            return 2 * sagitta(0.5f, seg * 2);
        case PrimitiveType::Capsule:  // built with an even count
            return 2 * sagitta(0.5f, (seg + seg % 2) * 2);
        case PrimitiveType::Cylinder:
        case PrimitiveType::Cone:
            return sagitta(0.5f, seg * 2);
        case PrimitiveType::Torus:
            return sagitta(0.5f, seg * 2) + sagitta(0.15f, seg);
        default:
            return 0;
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type, int segments) {
    const int seg = std::clamp(segments, 3, 128);
    auto mesh = std::make_shared<Mesh>();
    Build(type, seg, mesh);
    if (FacetError(type, seg) <= 0) return mesh;
    // Far away a fine sphere is mostly triangles smaller than a pixel, which a software
    // rasteriser pays for dearly. Coarser copies stand in while their facets stay within a
    // pixel of the true surface: below what an aliased edge wobbles by anyway.
    // The levels step down a segment or two at a time: a sphere 60 pixels across needs
    // about half the full count, and halving the segments at once would keep it full.
    constexpr float kMaxErrorPixels = 1.0f;
    // Each level sheds at least a fifth of the one before: closer steps would split
    // instanced batches for little.
    constexpr double kMinStep = 0.8;
    std::vector<Lod> lods;
    size_t lastTris = mesh->triangles.size();
    for (int s = seg - 1; s >= 3; --s) {
        auto coarse = std::make_shared<Mesh>();
        Build(type, s, coarse);
        if (double(coarse->triangles.size()) > kMinStep * double(lastTris)) continue;
        lastTris = coarse->triangles.size();
        coarse->Name = mesh->Name;
        lods.push_back({coarse, kMaxErrorPixels / FacetError(type, s)});
    }
    mesh->SetLods(std::move(lods));
    return mesh;
}

}  // namespace engine

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "effects/components/CuttingTool.h"
#include "effects/components/MeshCutter.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::CutPlane;
using effects::CuttingTool;
using effects::MeshCutter;

namespace {

// Volume of a closed, outward-wound mesh (sum of signed tetrahedra from the origin). The
// engine's world is left-handed with clockwise front faces, so outward winding gives a
// negative sum here; only its size matters.
float EnclosedVolume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const Vec3 &a = m.vertices[m.triangles[t]], &b = m.vertices[m.triangles[t + 1]],
                   &c = m.vertices[m.triangles[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(v);
}

// Every edge of a closed surface is used once in each direction (positions compared, since
// faces need not share vertices).
bool IsClosed(const Mesh& m) {
    const auto key = [](const Vec3& p) {
        return std::tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = key(m.vertices[m.triangles[t + k]]);
            const auto b = key(m.vertices[m.triangles[t + (k + 1) % 3]]);
            if (a == b) continue;  // a sliver with a point on the plane
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    for (const auto& [e, n] : edges)
        if (n != 0) return false;
    return true;
}

float BoundsVolume(const Mesh& m) {
    const Vec3 s = m.Bounds().Size();
    return s.x * s.y * s.z;
}

}  // namespace

TEST(MeshCutter, HalvesOfAConvexSolidAreClosedAndTheirVolumesAddUp) {
    struct Case {
        const char* what;
        PrimitiveType shape;
        CutPlane plane;
    };
    const Case cases[] = {
        {"box, middle, parallel to a face", PrimitiveType::Box, {{1, 0, 0}, 0}},
        {"box, off centre", PrimitiveType::Box, {{0, 1, 0}, -0.3f}},
        {"box, slanted", PrimitiveType::Box, {glm::normalize(Vec3(1, 2, 0.5f)), 0.1f}},
        {"box, plane parallel to up", PrimitiveType::Box, {{0, -1, 0}, 0.2f}},
        {"sphere, slanted", PrimitiveType::Sphere, {glm::normalize(Vec3(-1, 1, 1)), 0.05f}},
        {"cylinder, across", PrimitiveType::Cylinder, {glm::normalize(Vec3(0.3f, 1, 0)), 0.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = Mesh::Primitive(c.shape);
        MeshCutter cutter;
        std::shared_ptr<Mesh> behind, front;
        cutter.CutMesh(*src, c.plane, behind, front);
        ASSERT_TRUE(behind && front);
        EXPECT_TRUE(IsClosed(*behind));
        EXPECT_TRUE(IsClosed(*front));
        const float whole = std::abs(EnclosedVolume(*src));
        EXPECT_NEAR(std::abs(EnclosedVolume(*behind)) + std::abs(EnclosedVolume(*front)), whole,
                    whole * 1e-3f);
        // Each half keeps the winding: its volume has the sign of the whole's.
        EXPECT_GT(EnclosedVolume(*behind) * EnclosedVolume(*src), 0);
        EXPECT_GT(EnclosedVolume(*front) * EnclosedVolume(*src), 0);
        for (const Vec3& p : behind->vertices) EXPECT_LE(c.plane.SignedDistance(p), 1e-4f);
        for (const Vec3& p : front->vertices) EXPECT_GE(c.plane.SignedDistance(p), -1e-4f);
        EXPECT_EQ(behind->uv.size(), behind->vertices.size());
        EXPECT_TRUE(behind->normals.empty());
    }
}

TEST(MeshCutter, UnitCubeCutThroughItsMiddle) {
    auto cube = Mesh::Primitive(PrimitiveType::Box);
    ASSERT_EQ(cube->vertices.size(), 24u);  // faces share no vertices
    MeshCutter cutter;
    std::shared_ptr<Mesh> behind, front;
    cutter.CutMesh(*cube, {{1, 0, 0}, 0}, behind, front);
    for (const auto& half : {behind, front}) {
        // 12 source vertices, one cut point per distinct cut edge (4 faces x 2 triangles
        // split along edges of the 4 side faces), and a cap copying each cut point.
        std::set<std::tuple<long, long, long>> cutPoints;
        for (const Vec3& p : half->vertices)
            if (std::abs(p.x) < 1e-5f)
                cutPoints.insert(
                    {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)});
        EXPECT_EQ(cutPoints.size(), 8u);  // four corners and four edge middles
        EXPECT_NEAR(BoundsVolume(*half), 0.5f, 1e-5f);
        EXPECT_TRUE(IsClosed(*half));
    }
    // Each side face is split along its two rim edges and its diagonal: 12 cut edges, each
    // cut once, so 12 source corners + 12 cut points + 12 cap copies, and the cap fans 10
    // triangles over its copies; the end face (2), the side faces (4 x 3) make the rest.
    EXPECT_EQ(behind->vertices.size(), 36u);
    EXPECT_EQ(behind->triangles.size(), size_t(3 * (2 + 12 + 10)));
}

TEST(MeshCutter, OneCornerInFrontGivesOneTriangleInFrontAndTwoBehindSharingCutPoints) {
    Mesh tri;
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.uv = {{0, 0}, {1, 0}, {0, 1}};
    tri.triangles = {0, 1, 2};
    MeshCutter cutter;
    std::shared_ptr<Mesh> behind, front;
    cutter.CutMesh(tri, {{1, 0, 0}, -0.5f}, behind, front);
    EXPECT_EQ(front->triangles.size(), 3u);
    EXPECT_EQ(front->vertices.size(), 3u);  // one corner and two cut points: too few for a cap
    ASSERT_EQ(behind->triangles.size(), 6u);
    EXPECT_EQ(behind->vertices.size(), 4u);  // two corners and the two shared cut points
    // The cut point on the edge (0,0)-(1,0) sits at x = 0.5 with its texture coordinate.
    bool found = false;
    for (size_t i = 0; i < front->vertices.size(); ++i)
        if (glm::distance(front->vertices[i], Vec3(0.5f, 0, 0)) < 1e-5f) {
            found = true;
            EXPECT_NEAR(front->uv[i].x, 0.5f, 1e-5f);
        }
    EXPECT_TRUE(found);
    // Winding kept: every piece faces the way the source triangle did.
    const Vec3 srcN =
        glm::cross(tri.vertices[1] - tri.vertices[0], tri.vertices[2] - tri.vertices[0]);
    for (const auto& half : {behind, front})
        for (size_t t = 0; t < half->triangles.size(); t += 3) {
            const Vec3 &a = half->vertices[half->triangles[t]],
                       &b = half->vertices[half->triangles[t + 1]],
                       &c = half->vertices[half->triangles[t + 2]];
            EXPECT_GT(glm::dot(glm::cross(b - a, c - a), srcN), 0);
        }
}

TEST(MeshCutter, APlaneThatMissesOrOnlyTouchesAddsNoCap) {
    auto cube = Mesh::Primitive(PrimitiveType::Box);
    MeshCutter cutter;
    std::shared_ptr<Mesh> behind, front;
    cutter.CutMesh(*cube, {{0, 1, 0}, -3}, behind, front);
    EXPECT_EQ(behind->vertices.size(), cube->vertices.size());
    EXPECT_EQ(behind->triangles.size(), cube->triangles.size());
    EXPECT_TRUE(front->vertices.empty());
    EXPECT_TRUE(front->triangles.empty());
}

TEST(MeshCutter, CapTextureOfACentredSquareSectionFillsTheUnitSquare) {
    auto cube = Mesh::Primitive(PrimitiveType::Box);
    MeshCutter cutter;
    std::shared_ptr<Mesh> behind, front;
    cutter.CutMesh(*cube, {{0, 0, 1}, 0}, behind, front, Vec2(0), Vec2(1), true, true);
    // The cap's copies are the last vertices: 8 cut points on the square's rim.
    const size_t n = behind->vertices.size();
    Vec2 mn(1e9f), mx(-1e9f);
    for (size_t i = n - 8; i < n; ++i) {
        mn = glm::min(mn, behind->uv[i]);
        mx = glm::max(mx, behind->uv[i]);
    }
    EXPECT_NEAR(mn.x, 0, 1e-5f);
    EXPECT_NEAR(mn.y, 0, 1e-5f);
    EXPECT_NEAR(mx.x, 1, 1e-5f);
    EXPECT_NEAR(mx.y, 1, 1e-5f);
    // An offset and size move it into that rectangle of the texture.
    cutter.CutMesh(*cube, {{0, 0, 1}, 0}, behind, front, Vec2(0.5f, 0), Vec2(0.5f, 0.25f), true,
                   true);
    for (size_t i = behind->vertices.size() - 8; i < behind->vertices.size(); ++i) {
        EXPECT_GE(behind->uv[i].x, 0.5f - 1e-5f);
        EXPECT_LE(behind->uv[i].y, 0.25f + 1e-5f);
    }
}

// --- the component ---------------------------------------------------------------------

namespace {

struct Cuttable {
    GameObject* go;
    CuttingTool* tool;
};

Cuttable MakeCube(World& w, bool withBody, float mass = 1) {
    auto* go = GameObject::Create("Cheese");
    go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
    auto* mc = go->AddComponent<MeshCollider>();
    const auto& m = *go->GetComponent<MeshFilter>()->Mesh();
    mc->SetMesh(m.vertices, m.triangles, m.uv);
    if (withBody) {
        auto* b = go->AddComponent<Rigidbody>();
        b->SetMass(mass);
        b->SetUseGravity(false);
    }
    auto* tool = go->AddComponent<CuttingTool>();
    w.Tick(0.02f);  // first frame: measured and unlocked
    return {go, tool};
}

}  // namespace

TEST(CuttingTool, CubeCutThroughItsMiddleGivesTwoPushedHalvesOfHalfTheMass) {
    World w;
    auto c = MakeCube(w, true);
    EXPECT_FALSE(c.tool->IsLocked());
    EXPECT_NEAR(c.tool->QueryVolume(), 1, 1e-5f);
    GameObject *behind = nullptr, *front = nullptr;
    c.tool->Cut(CutPlane{{1, 0, 0}, 0}, behind, front);
    ASSERT_TRUE(behind && front);
    for (auto* half : {behind, front}) {
        EXPECT_NEAR(half->GetComponent<Rigidbody>()->Mass(), 0.5f, 1e-4f);
        EXPECT_TRUE(half->GetComponent<CuttingTool>()->IsLocked());
        EXPECT_FALSE(half->GetComponent<MeshCollider>()->Triangles().empty());
    }
    EXPECT_NEAR(behind->GetComponent<CuttingTool>()->CutForceDir().x, -1, 1e-5f);
    EXPECT_NEAR(front->GetComponent<CuttingTool>()->CutForceDir().x, 1, 1e-5f);
    Ref<CuttingTool> b = behind->GetComponent<CuttingTool>(),
                     f = front->GetComponent<CuttingTool>();
    w.Tick(0.02f);
    w.Tick(0.02f);
    ASSERT_TRUE(b && f);
    EXPECT_FALSE(b->IsLocked());
    EXPECT_FALSE(f->IsLocked());
    // Pushed apart along the plane normal.
    EXPECT_LT(b->GetComponent<Rigidbody>()->Velocity().x, -0.1f);
    EXPECT_GT(f->GetComponent<Rigidbody>()->Velocity().x, 0.1f);
    EXPECT_NEAR(b->GetComponent<Rigidbody>()->Velocity().y, 0, 1e-3f);
}

TEST(CuttingTool, AThinSliceIsThrownAsideAsATriggerAndDestroyed) {
    World w;
    auto c = MakeCube(w, true);
    GameObject *behind = nullptr, *front = nullptr;
    c.tool->Cut(CutPlane{{1, 0, 0}, -0.45f}, behind, front);
    ASSERT_TRUE(behind && front);
    EXPECT_NEAR(front->GetComponent<Rigidbody>()->Mass(), 0.05f, 1e-3f);
    Ref<GameObject> thin = front, thick = behind;
    w.Tick(0.02f);
    w.Tick(0.02f);
    ASSERT_TRUE(thin);
    EXPECT_TRUE(thin->GetComponent<MeshCollider>()->IsTrigger);
    EXPECT_FALSE(thick->GetComponent<MeshCollider>()->IsTrigger);
    EXPECT_TRUE(thin->GetComponent<CuttingTool>()->IsLocked());
    const Vec3 v = thin->GetComponent<Rigidbody>()->Velocity();
    EXPECT_GT(v.x, 0);
    EXPECT_GT(v.y, 0);
    EXPECT_GT(v.z, 0);
    GameObject *a = nullptr, *b = nullptr;
    thin->GetComponent<CuttingTool>()->Cut(CutPlane{{0, 1, 0}, 0}, a, b);
    EXPECT_EQ(a, nullptr);
    for (int i = 0; i < 110 && thin; ++i) w.Tick(0.02f);
    EXPECT_FALSE(thin);
    EXPECT_TRUE(thick);
}

TEST(CuttingTool, RefusesCutsThatWouldLeaveAHalfEmptyOrFlatAndCutsOfANewObject) {
    World w;
    auto c = MakeCube(w, true);
    Ref<GameObject> whole = c.go;
    GameObject *behind = nullptr, *front = nullptr;
    struct Case {
        const char* what;
        CutPlane plane;
    };
    for (const Case& k : {Case{"misses", {{0, 1, 0}, -3}}, Case{"on a face", {{1, 0, 0}, -0.5f}},
                          Case{"touches a corner", {glm::normalize(Vec3(1, 1, 1)), -0.866f}}}) {
        SCOPED_TRACE(k.what);
        c.tool->Cut(k.plane, behind, front);
        EXPECT_EQ(behind, nullptr);
        EXPECT_EQ(front, nullptr);
        ASSERT_TRUE(whole);
        EXPECT_FALSE(whole->GetComponent<MeshCollider>()->Triangles().empty());
    }
    // Created this frame: locked until its first frame.
    auto* fresh = GameObject::Create("Fresh");
    fresh->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
    fresh->AddComponent<MeshCollider>();
    auto* tool = fresh->AddComponent<CuttingTool>();
    tool->Cut(CutPlane{{1, 0, 0}, 0}, behind, front);
    EXPECT_EQ(behind, nullptr);
}

TEST(CuttingTool, WithoutABodyHalvesGetNoMassAndNoPush) {
    World w;
    auto c = MakeCube(w, false);
    GameObject *behind = nullptr, *front = nullptr;
    c.tool->Cut(CutPlane{{0, 0, 1}, 0.2f}, behind, front);
    ASSERT_TRUE(behind && front);
    EXPECT_EQ(behind->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(front->GetComponent<CuttingTool>()->CutForceDir(), Vec3(0));
    Ref<CuttingTool> f = front->GetComponent<CuttingTool>();
    w.Tick(0.02f);
    EXPECT_FALSE(f->IsLocked());
}

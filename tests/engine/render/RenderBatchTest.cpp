// Scenes where many objects share meshes and materials (drawn as instanced batches), lights
// of both kinds, projected decals, and the coarse stand-ins of curved primitives.
#include "RenderFixture.h"

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

TEST_F(RenderTest, SharedMeshAndMaterialKeepEachObjectsPlaceAndFacing) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -12});
    auto box = Mesh::Primitive(PrimitiveType::Box);
    // Lit by a sun behind the camera, so a face seen from inside (culled the wrong way
    // round) shows up dark.
    GameObject::Create("Sun")->AddComponent<Light>();
    auto red = Material::Create("Mobile/Diffuse");
    red->SetColor(Color::Red());
    auto green = Material::Create("Mobile/Diffuse");
    green->SetColor(Color::Green());
    struct Placed {
        Vec3 pos;
        Vec3 scale;
        bool red;
    };
    // Mirrored and stretched ones sit among plain ones of the same material.
    const Placed things[] = {
        {{-3, 2, 0}, {1, 1, 1}, true},   {{0, 2, 0}, {-1, 1, 1}, true},
        {{3, 2, 0}, {1, 1, 1}, false},   {{-3, -1, 0}, {1.5f, 0.5f, 1}, false},
        {{0, -1, 0}, {1, 1, -1}, false}, {{3, -1, 0}, {1, 1, 1}, true},
    };
    for (const Placed& p : things) {
        GameObject* go = GameObject::Create("Thing");
        go->GetTransform().SetPosition(p.pos);
        go->GetTransform().SetLocalScale(p.scale);
        go->AddComponent<MeshFilter>()->SetMesh(box);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(p.red ? red : green);
    }
    const Image img = Frame();
    for (const Placed& p : things) {
        SCOPED_TRACE(testing::Message() << p.pos.x << "," << p.pos.y);
        const Vec3 front = p.pos - Vec3(0, 0, 0.5f * std::abs(p.scale.z));
        EXPECT_TRUE(
            Near(At(img, cam->WorldToScreenPoint(front)), p.red ? Color::Red() : Color::Green()));
    }
    // Between the objects nothing was drawn.
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-1.5f, 0.5f, 0})), Color::Blue()));
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({1.5f, 2, 0})), Color::Blue()));
}

struct LightCase {
    bool directional, point;
    float added;  // brightness over the ambient on the faces towards the camera
};

class LightTest : public RenderTest, public ::testing::WithParamInterface<LightCase> {};

// Sun along +Z at 0.3 lights the faces fully; the lamp (0.5, range 10) is 2.5 units from
// the faces' centres, 37 degrees off their normal: 0.5 * (1 - 2.5 / 10)^2 * 0.8.
TEST_P(LightTest, EitherKindReachesEveryLitObject) {
    SKIP_WITHOUT_GL();
    const LightCase c = GetParam();
    Camera* cam = MakeCamera({0, 0, -10});
    // The lamp first: lights arrive in any order.
    if (c.point) {
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->GetTransform().SetPosition({0, 0, -2.5f});
        auto* l = lamp->AddComponent<Light>();
        l->Type = LightType::Point;
        l->Intensity = 0.5f;
        l->Range = 10;
    }
    if (c.directional) {
        GameObject* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>()->Intensity = 0.3f;
    }
    // Plain, textured and stretched: different programs and normal matrices.
    GameObject* plain = MakeBox({-1.5f, 0, 0}, Color::White(), "Mobile/Diffuse");
    GameObject* textured = MakeBox({1.5f, 0, 0}, Color::White(), "Mobile/Diffuse");
    textured->GetComponent<MeshRenderer>()->SharedMaterial()->SetMainTexture(Texture::White());
    textured->GetTransform().SetLocalScale({2, 1, 1});
    const Image img = Frame();
    for (GameObject* go : {plain, textured}) {
        const Vec3 face = go->GetTransform().Position() - Vec3(0, 0, 0.5f);
        EXPECT_NEAR(At(img, cam->WorldToScreenPoint(face)).g,
                    RenderSettings::AmbientLight.g + c.added, 0.03f)
            << go->GetTransform().Position().x;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LightTest,
                         ::testing::Values(LightCase{false, false, 0}, LightCase{true, false, 0.3f},
                                           LightCase{false, true, 0.225f},
                                           LightCase{true, true, 0.525f}));

// A light reaches only the layers in its culling mask; objects of one material and mesh on
// different layers still light apart.
TEST_F(RenderTest, LightsReachOnlyTheLayersInTheirMask) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    GameObject* sun = GameObject::Create("Sun");  // along +Z onto the faces
    auto* white = sun->AddComponent<Light>();
    white->Intensity = 0.4f;
    white->CullingMask = 1u << 5;
    GameObject* lamp = GameObject::Create("Red Sun");
    auto* red = lamp->AddComponent<Light>();
    red->Color = Color::Red();
    red->Intensity = 0.3f;
    red->CullingMask = 1u << 0 | 1u << 5;
    auto box = Mesh::Primitive(PrimitiveType::Box);
    auto diffuse = Material::Create("Mobile/Diffuse");
    diffuse->SetColor(Color::White());
    const struct {
        float x;
        int layer;
        Vec3 added;  // over the ambient
    } cases[] = {
        {-2, 0, {0.3f, 0, 0}}, {0, 5, {0.7f, 0.4f, 0.4f}}, {2, 0, {0.3f, 0, 0}}, {4, 7, {0, 0, 0}}};
    for (const auto& c : cases) {
        GameObject* go = GameObject::Create("Box");
        go->SetLayer(c.layer);
        go->GetTransform().SetPosition({c.x, 0, 0});
        go->AddComponent<MeshFilter>()->SetMesh(box);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(diffuse);
    }
    const Image img = Frame();
    const Color amb = RenderSettings::AmbientLight;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const Color expect(amb.r + c.added.x, amb.g + c.added.y, amb.b + c.added.z, 1);
        EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({c.x, 0, -0.5f})), expect));
    }
}

TEST_F(RenderTest, ProjectorTintsOnlyTheReceiversInsideItsBox) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    auto box = Mesh::Primitive(PrimitiveType::Box);
    auto white = Material::Create("Unlit/Color");
    white->SetColor(Color::White());
    const float xs[] = {-0.5f, 0.5f, 2.5f};
    for (float x : xs) {
        GameObject* go = GameObject::Create("Receiver");
        go->GetTransform().SetPosition({x, 0, 0});
        // One mirrored: the receivers go out as separate batches.
        go->GetTransform().SetLocalScale({x > 0 ? -0.5f : 0.5f, 0.5f, 0.5f});
        go->AddComponent<MeshFilter>()->SetMesh(box);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(white);
    }
    auto shadowTex = Texture::Create(2, 2);
    shadowTex->SetPixels(std::vector<Color>(4, Color::Red()));
    shadowTex->Apply();
    auto decal = Material::Create("Projector/Multiply");
    decal->SetTexture("_ShadowTex", shadowTex);
    GameObject* pgo = GameObject::Create("Projector");
    pgo->GetTransform().SetPosition({0, 0, -5});  // along +Z, a 2 x 2 box around x = 0
    pgo->AddComponent<Projector>()->Material = decal;

    const Image img = Frame();
    for (float x : xs) {
        SCOPED_TRACE(x);
        const Color got = At(img, cam->WorldToScreenPoint({x, 0, -0.25f}));
        EXPECT_TRUE(Near(got, std::abs(x) < 1 ? Color::Red() : Color::White()));
    }
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({0, 0.6f, 0})), Color::Blue()));
}

TEST_F(RenderTest, DecalsGoUnderBlendedSurfacesInFrontOfTheirReceivers) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    MakeBox({0, 0, 0}, Color::White());
    auto shadowTex = Texture::Create(2, 2);
    shadowTex->SetPixels(std::vector<Color>(4, Color(0, 0, 0, 0.5f)));
    shadowTex->Apply();
    auto decal = Material::Create("Projector/Multiply");
    decal->SetTexture("_ShadowTex", shadowTex);
    GameObject* pgo = GameObject::Create("Projector");
    pgo->GetTransform().SetPosition({0, 0, -5});
    pgo->AddComponent<Projector>()->Material = decal;
    // A pane in front of the left half, fully covering, and one at half strength on the right.
    const struct {
        float x, alpha;
        Color expect;
    } panes[] = {{-0.25f, 1, Color::Green()}, {0.25f, 0.5f, Color(0.25f, 0.75f, 0.25f, 1)}};
    for (const auto& p : panes) {
        GameObject* g = MakeBox({p.x, 0, -2}, Color(0, 1, 0, p.alpha), "Unlit/Transparent");
        g->GetTransform().SetLocalScale({0.5f, 1, 0.1f});
    }
    const Image img = Frame();
    for (const auto& p : panes) {
        SCOPED_TRACE(p.x);
        EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({p.x, 0, -2.05f})), p.expect));
    }
}

// A sphere far enough away to draw through its stand-ins looks as the full mesh does.
TEST_F(RenderTest, DistantSphereLooksTheSameThroughItsStandIns) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, 0}, Color::Black());
    GameObject* go = MakeBox({0, 0, 10}, Color::White(), "Unlit/Color", PrimitiveType::Sphere);
    auto* filter = go->GetComponent<MeshFilter>();
    const auto coarse = filter->Mesh();
    const auto full = coarse->Clone();  // no stand-ins
    ASSERT_FALSE(coarse->Lods().empty());
    for (float distance : {4.0f, 10.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(distance);
        go->GetTransform().SetPosition({0, 0, distance});
        filter->SetMesh(coarse);
        const Image a = Frame();
        filter->SetMesh(full);
        const Image b = Frame();
        int covered = 0, differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inA = a.GetPixel(x, y).r > 0.5f, inB = b.GetPixel(x, y).r > 0.5f;
                covered += inB;
                differ += inA != inB;
            }
        // Pixels along the outline may flip; nothing inside it.
        const float radiusPx =
            0.5f * float(cam->PixelHeight()) * 0.5f / std::tan(glm::radians(30.0f)) / distance;
        EXPECT_GT(covered, 0);
        EXPECT_LE(float(differ), 2 * kPi * radiusPx) << covered << " covered";
    }
}

struct StandInCase {
    PrimitiveType type;
    bool curved;
};

class StandInTest : public ::testing::TestWithParam<StandInCase> {};

TEST_P(StandInTest, CoarserCopiesForFewPixelsRetiredByEdits) {
    const auto mesh = Mesh::Primitive(GetParam().type);
    if (!GetParam().curved) {
        EXPECT_TRUE(mesh->Lods().empty());
        EXPECT_EQ(&mesh->ForPixelsPerUnit(0), mesh.get());
        return;
    }
    const auto& lods = mesh->Lods();
    ASSERT_FALSE(lods.empty());
    size_t prevTris = mesh->triangles.size();
    float prevLimit = std::numeric_limits<float>::infinity();
    for (const Mesh::Lod& l : lods) {
        EXPECT_LT(l.mesh->triangles.size(), prevTris);
        EXPECT_LT(l.maxPixelsPerUnit, prevLimit);
        // Inside the full shape's box, which culling keeps using.
        EXPECT_TRUE(
            glm::all(glm::lessThanEqual(l.mesh->Bounds().Max(), mesh->Bounds().Max() + 1e-4f)));
        EXPECT_TRUE(
            glm::all(glm::greaterThanEqual(l.mesh->Bounds().Min(), mesh->Bounds().Min() - 1e-4f)));
        prevTris = l.mesh->triangles.size();
        prevLimit = l.maxPixelsPerUnit;
    }
    // Close up: the mesh itself; just inside a limit: that stand-in; tiny: the coarsest.
    EXPECT_EQ(&mesh->ForPixelsPerUnit(lods.front().maxPixelsPerUnit * 1.01f), mesh.get());
    EXPECT_EQ(&mesh->ForPixelsPerUnit(lods.front().maxPixelsPerUnit * 0.99f),
              lods.front().mesh.get());
    EXPECT_EQ(&mesh->ForPixelsPerUnit(0), lods.back().mesh.get());

    // Copies and edited meshes have none: they would no longer match.
    EXPECT_TRUE(mesh->Clone()->Lods().empty());
    mesh->vertices[0] += Vec3(0, 1, 0);
    mesh->MarkChanged();
    EXPECT_TRUE(mesh->Lods().empty());
    EXPECT_EQ(&mesh->ForPixelsPerUnit(0), mesh.get());
}

INSTANTIATE_TEST_SUITE_P(Shapes, StandInTest,
                         ::testing::Values(StandInCase{PrimitiveType::Sphere, true},
                                           StandInCase{PrimitiveType::Capsule, true},
                                           StandInCase{PrimitiveType::Cylinder, true},
                                           StandInCase{PrimitiveType::Cone, true},
                                           StandInCase{PrimitiveType::Torus, true},
                                           StandInCase{PrimitiveType::Box, false},
                                           StandInCase{PrimitiveType::Plane, false}));

// At its limit each stand-in strays from the true surface by at most a pixel, even across
// the diagonals of its quads. The depth under the surface is measured at every edge's middle.
struct FacetCase {
    PrimitiveType type;
    float (*depth)(Vec3);  // how far a point lies inside the true surface
};

float Radial(Vec3 p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

class StandInFacetTest : public ::testing::TestWithParam<FacetCase> {};

TEST_P(StandInFacetTest, FacetsStayWithinAPixelAtTheirLimit) {
    const auto mesh = Mesh::Primitive(GetParam().type);
    // Levels close enough that a sphere 30 to 100 pixels across is not drawn full.
    EXPECT_GE(mesh->Lods().size(), 4u);
    for (const Mesh::Lod& l : mesh->Lods()) {
        const Mesh& m = *l.mesh;
        float worst = 0;
        for (size_t i = 0; i < m.triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                const Vec3 mid = 0.5f * (m.vertices[m.triangles[i + size_t(k)]] +
                                         m.vertices[m.triangles[i + size_t(k + 1) % 3]]);
                worst = std::max(worst, GetParam().depth(mid));
            }
        EXPECT_GT(worst, 0);
        EXPECT_LE(worst * l.maxPixelsPerUnit, 1.0f + 1e-3f) << m.triangles.size() / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StandInFacetTest,
    ::testing::Values(
        FacetCase{PrimitiveType::Sphere, [](Vec3 p) { return 0.5f - glm::length(p); }},
        FacetCase{PrimitiveType::Capsule,
                  [](Vec3 p) {
                      const float y = std::clamp(p.y, -0.5f, 0.5f);
                      return 0.5f - glm::length(p - Vec3(0, y, 0));
                  }},
        // Caps are flat: only the side bends.
        FacetCase{PrimitiveType::Cylinder,
                  [](Vec3 p) { return std::abs(p.y) > 0.999f ? 0.0f : 0.5f - Radial(p); }},
        FacetCase{PrimitiveType::Torus,
                  [](Vec3 p) { return 0.15f - glm::length(Vec2(Radial(p) - 0.35f, p.y)); }}));

}  // namespace
}  // namespace engine::test

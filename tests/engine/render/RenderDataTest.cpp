// Behaviour that holds with or without a GPU: images, conversions, materials, meshes, text.
#include <filesystem>

#include "RenderFixture.h"

namespace engine::test {
namespace {

TEST(ImageTest, PngRoundTripKeepsPixelsAndOrientation) {
    // The marks sit in opposite corners of an image that is not square, so a flip or swapped sides
    // cannot go unnoticed.
    Image img(3, 2, Color::Clear());
    img.SetPixel(0, 0, Color::Red());  // top-left
    img.SetPixel(2, 1, Color(0, 0, 1, 0.5f));
    const auto path = std::filesystem::temp_directory_path() / "render_roundtrip.png";
    ASSERT_TRUE(img.SavePng(path.string()));
    const auto back = Image::LoadFile(path.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // Compared with what the image stored, not with the 0.5 passed in, so rounding done by
    // SetPixel is the same on both sides.
    EXPECT_EQ(back->rgba, img.rgba);
    std::filesystem::remove(path);

    // Textures keep row 0 at the bottom: the image's top-left is the texture's (0, h-1).
    const auto tex = Texture::FromImage(img);
    EXPECT_EQ(tex->GetPixel(0, 1), Color::Red());
    // Going back to an image has to undo the row flip, or the two rows would come out swapped.
    EXPECT_EQ(tex->ToImage().rgba, img.rgba);
    EXPECT_FALSE(img.EncodeJpeg(80).empty());
}

// Each failure shows in the returned value, not as an exception: no image for a missing file or
// undecodable bytes, no bytes or false for an image without pixels.
TEST(ImageTest, UnreadableFilesAreSoftFailures) {
    LogCapture log;
    EXPECT_FALSE(Image::LoadFile("/nonexistent/none.png"));
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(Image::Decode(junk, sizeof junk));
    EXPECT_TRUE(Image().EncodePng().empty());
    EXPECT_FALSE(Image().SavePng("/tmp/never-written.png"));
}

struct ProjectionCase {
    const char* name;
    bool ortho;
    Vec3 camPos;
    Vec3 camEuler;
};

class CameraConversionTest : public ::testing::TestWithParam<ProjectionCase> {
protected:
    // The screen size is static and another camera test sets 320 x 240, so it is set again before
    // each case; the expected pixel positions depend on it.
    void SetUp() override { Screen::SetSize(400, 200); }
    World w;
};

// Sends points through each conversion and its inverse. Screen z carries the depth, which is what
// lets ScreenToWorldPoint recover a point and not just a direction.
TEST_P(CameraConversionTest, WorldScreenViewportRoundTrip) {
    const ProjectionCase& pc = GetParam();
    GameObject* go = GameObject::Create("Cam");
    go->GetTransform().SetPosition(pc.camPos);
    go->GetTransform().SetEulerAngles(pc.camEuler);
    auto* cam = go->AddComponent<Camera>();
    cam->Orthographic = pc.ortho;
    cam->Rect = {0.25f, 0, 0.5f, 1};  // a viewport that is not the whole screen

    const Vec3 ahead = pc.camPos + go->GetTransform().Forward() * 7.0f;
    // The point straight ahead is at the centre of the camera's rect, 7 units deep.
    const Vec3 s = cam->WorldToScreenPoint(ahead);
    // The rect spans pixels 100 to 300 of the 400 across and the full 200 in height, so its middle
    // is (200, 100).
    EXPECT_NEAR(s.x, 200, 1e-3f);
    EXPECT_NEAR(s.y, 100, 1e-3f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
    // Offsets are along world axes and shorter than the 7 units ahead, so the points stay in front
    // of the camera however it is turned.
    for (const Vec3 offset : {Vec3(1, 0.5f, 0), Vec3(-2, -1, 3), Vec3(0.3f, 2, -1)}) {
        const Vec3 p = ahead + offset;
        const Vec3 screen = cam->WorldToScreenPoint(p);
        const Vec3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f) << pc.name;
        const Vec3 vp = cam->WorldToViewportPoint(p);
        EXPECT_NEAR(glm::distance(cam->ViewportToScreenPoint(vp), screen), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(cam->ScreenToViewportPoint(screen), vp), 0, 1e-4f);
        // The ray through that pixel passes through the point.
        const Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
        const Vec3 toP = p - ray.origin;
        // The dot product finds the spot on the ray nearest to the point, and the distance between
        // them is zero only if the ray passes through it. This relies on the direction having unit
        // length.
        const float along = glm::dot(toP, ray.direction);
        EXPECT_NEAR(glm::distance(ray.GetPoint(along), p), 0, 1e-3f) << pc.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Projections, CameraConversionTest,
    ::testing::Values(ProjectionCase{"perspective", false, {0, 0, -10}, {0, 0, 0}},
                      ProjectionCase{"perspective turned", false, {3, 4, -2}, {30, 45, 0}},
                      ProjectionCase{"orthographic", true, {0, 0, -10}, {0, 0, 0}},
                      ProjectionCase{"orthographic turned", true, {1, 8, 1}, {90, 0, 0}}),
    [](const auto& p) {
        // Test names may not contain spaces, so they become underscores; two cases that differ
        // only in that would clash.
        std::string n = p.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(CameraTest, ScreenPointToRayHitsTheObjectUnderThePixel) {
    World w;
    Screen::SetSize(320, 240);
    GameObject* camGo = GameObject::Create("Cam");
    camGo->GetTransform().SetPosition({0, 5, -10});
    camGo->GetTransform().LookAt(Vec3(0));
    auto* cam = camGo->AddComponent<Camera>();
    GameObject* box = GameObject::Create("Box");
    box->GetTransform().SetPosition({3, 0, 2});
    box->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
    auto* r = box->AddComponent<MeshRenderer>();
    // No frame is drawn: the pixel comes from the camera's projection alone, and the ray is tested
    // against the renderer's world-space bounds, not its triangles.
    const Vec3 s = cam->WorldToScreenPoint({3, 0, 2});
    float d = 0;
    EXPECT_TRUE(r->Bounds().IntersectRay(cam->ScreenPointToRay({s.x, s.y}), &d));
    EXPECT_GT(d, 0);
    // Sixty pixels to the side the ray must miss, which rules out bounds that are far too large.
    EXPECT_FALSE(r->Bounds().IntersectRay(cam->ScreenPointToRay({s.x + 60, s.y}), &d));
}

TEST(MaterialTest, PerRendererInstanceLeavesTheSharedOneAlone) {
    World w;
    auto shared = Material::Create("Mobile/Diffuse");
    shared->SetColor(Color::Red());
    shared->SetFloat("_HueFactor", 1);
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 2; ++i) {
        auto* r = GameObject::Create("R")->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        rs.push_back(r);
    }
    // The first GetMaterial call gives this renderer its own copy. Later calls must return the
    // same pointer, or earlier changes to the copy would be lost.
    Material* own = rs[0]->GetMaterial();
    EXPECT_EQ(rs[0]->GetMaterial(), own);  // made once
    own->SetColor(Color::Green());
    EXPECT_EQ(shared->Color(), Color::Red());
    EXPECT_EQ(rs[1]->SharedMaterial()->Color(), Color::Red());
    EXPECT_EQ(own->GetFloat("_HueFactor"), 1);  // the copy kept the properties
    EXPECT_EQ(own->Shader(), shared->Shader());
    // Changing the shared asset reaches every renderer still using it.
    shared->SetColor(Color::Blue());
    EXPECT_EQ(rs[1]->SharedMaterial()->Color(), Color::Blue());
    EXPECT_EQ(own->Color(), Color::Green());
}

TEST(MaterialTest, PropertiesDefaultsAndTiling) {
    auto m = Material::Create("Custom/HueShift");
    EXPECT_EQ(m->Color(), Color::White());
    // Nothing has been set yet, so a new material already reports these two; an unknown name stays
    // absent.
    EXPECT_TRUE(m->HasProperty("_HueFactor"));
    EXPECT_TRUE(m->HasProperty("_MainTex"));
    EXPECT_FALSE(m->HasProperty("_Nope"));
    m->SetVector("_ShadowPlane", {0, 0.5f, 0, 0.1f});
    EXPECT_TRUE(m->HasProperty("_ShadowPlane"));
    EXPECT_EQ(m->GetVector("_ShadowPlane"), Vec4(0, 0.5f, 0, 0.1f));
    EXPECT_EQ(m->MainTextureScale(), Vec2(1));
    m->SetMainTextureScale({2, 3});
    m->SetMainTextureOffset({0.5f, 0});
    EXPECT_EQ(m->MainTextureScale(), Vec2(2, 3));
    // The starting queue depends on the shader, 2000 here and 3000 for Unlit/Transparent, and an
    // explicit value overrides it.
    EXPECT_EQ(m->RenderQueue(), 2000);
    m->SetRenderQueue(3100);
    EXPECT_EQ(m->RenderQueue(), 3100);
    EXPECT_EQ(Material::Create("Unlit/Transparent")->RenderQueue(), 3000);
}

TEST(ShaderTest, UnknownNamesFallBackAndWarnOnce) {
    LogCapture log;
    auto s = Shader::Find("No/Such Shader");
    ASSERT_TRUE(s);
    // The fallback keeps its own name, so a caller can tell that it did not get what it asked for.
    EXPECT_EQ(s->Name(), "Unlit/Texture");
    // The result is ignored: this second lookup is here to show that it adds no second warning.
    Shader::Find("No/Such Shader");
    int warnings = 0;
    // Only lines naming the missing shader count, so other log output cannot upset the total.
    for (const auto& l : log.Lines())
        if (l.text.find("No/Such Shader") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    // FindExact returns null where Find would fall back, which is why the list below uses it: Find
    // would succeed for any name.
    EXPECT_FALSE(Shader::FindExact("No/Such Shader"));
    for (const char* name : {"Unlit/Texture", "Unlit/Transparent Colored 2", "Mobile/Diffuse",
                             "Legacy Shaders/Diffuse", "Standard", "Particles/Additive",
                             "Particles/Alpha Blended", "Sprites/Default", "CustomShader/Color"})
        EXPECT_TRUE(Shader::FindExact(name)) << name;
}

struct PrimitiveCase {
    PrimitiveType type;
    // Full extents, not halves, with 0 along the axis in which a shape is flat. The torus is 0.3
    // high because its tube radius is 0.15, and its ring radius of 0.35 plus that tube gives the
    // half width of 0.5.
    Vec3 size;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, UnitSizedCentredAndFacingOut) {
    const auto mesh = Mesh::Primitive(GetParam().type);
    EXPECT_NEAR(glm::distance(mesh->Bounds().Size(), GetParam().size), 0, 1e-3f);
    EXPECT_NEAR(glm::length(mesh->Bounds().center), 0, 1e-3f);
    ASSERT_EQ(mesh->triangles.size() % 3, 0u);
    // Every face is wound so its geometric normal agrees with the vertex normals.
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        const uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1],
                       c = mesh->triangles[i + 2];
        const Vec3 face = glm::cross(mesh->vertices[b] - mesh->vertices[a],
                                     mesh->vertices[c] - mesh->vertices[a]);
        // Zero is allowed because a triangle with no area, as can occur at a pole, has a zero
        // cross product and no facing to check. A negative value means the winding is reversed.
        ASSERT_GE(glm::dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[c]), 0)
            << "triangle " << i / 3;
    }
    // Recomputed normals point the same way as the built ones.
    auto copy = mesh->Clone();
    // Done on a clone so that the built normals remain for comparison; the loop needs both lists
    // in the same order and of the same length.
    copy->RecalculateNormals();
    float agree = 0;
    for (size_t i = 0; i < copy->normals.size(); ++i)
        agree += glm::dot(copy->normals[i], mesh->normals[i]);
    // The mean cosine must beat 0.5, about 60 degrees. An average lets single vertices differ, for
    // instance where faces meet, yet still fails if the normals come out reversed.
    EXPECT_GT(agree / float(copy->normals.size()), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Box, {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}},
                                           PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}},
                                           PrimitiveCase{PrimitiveType::Cone, {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Torus, {1, 0.3f, 1}},
                                           PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}},
                                           PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}}));

TEST(MeshTest, BoundsFollowEditsAndBakeCombinesPosedParts) {
    World w;
    auto m = Mesh::Create();
    m->vertices = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
    // With the order 0, 2, 1 the edges are (0, 4, 0) and (2, 0, 0). Their cross product is (0, 0,
    // -8), hence the expected normal (0, 0, -1).
    m->triangles = {0, 2, 1};
    // The lists are written directly, so the mesh has to be told before its bounds are read.
    m->MarkChanged();
    EXPECT_EQ(m->Bounds().Min(), Vec3(0));
    EXPECT_EQ(m->Bounds().Max(), Vec3(2, 4, 0));
    m->RecalculateNormals();
    EXPECT_NEAR(glm::distance(m->normals[0], Vec3(0, 0, -1)), 0, 1e-5f);

    GameObject* root = GameObject::Create("Model");
    root->GetTransform().SetPosition({100, 0, 0});  // baked in root space: this drops out
    GameObject* bone = GameObject::Create("Bone", &root->GetTransform());
    bone->GetTransform().SetLocalPosition({0, 1, 0});
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = GameObject::Create("Part", &bone->GetTransform());
        part->GetTransform().SetLocalPosition({x, 0, 0});
        part->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
        part->AddComponent<MeshRenderer>();
    }
    const auto baked = BakeMesh(*root);
    // A box has 4 vertices on each of 6 faces, 24 in all, and 36 indices. Two boxes give 48 and
    // 72, so baking must not merge corners, and the bone without a mesh adds nothing.
    EXPECT_EQ(baked->vertices.size(), 48u);
    EXPECT_EQ(baked->triangles.size(), 72u);
    // The part centres are (-1, 1, 0) and (1, 1, 0) relative to the root, and half a unit around
    // them gives these corners. Leaving the root's position in would shift x by 100.
    EXPECT_NEAR(glm::distance(baked->Bounds().Min(), Vec3(-1.5f, 0.5f, -0.5f)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(baked->Bounds().Max(), Vec3(1.5f, 1.5f, 0.5f)), 0, 1e-4f);
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesOrReplaces) {
    EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().expected);
}

// Each broken sequence becomes one U+FFFD, not one per byte, and the valid character after it
// survives: E5 promises three bytes, so in "truncated_mid" the x ends the sequence and is kept. C0
// AF is a two-byte spelling of "/", and ED A0 80 encodes the surrogate D800; both are refused.
// When adding cases, note that a hex escape swallows any hex digit that follows it, which z and x
// are not.
INSTANTIATE_TEST_SUITE_P(Inputs, Utf8Test,
                         ::testing::Values(Utf8Case{"ascii", "ab", U"ab"},
                                           Utf8Case{"chinese", "小狗", U"小狗"},
                                           Utf8Case{"emoji", "\xF0\x9F\x90\xB6", U"\U0001F436"},
                                           Utf8Case{"stray_continuation", "a\x80z", U"a\uFFFDz"},
                                           Utf8Case{"truncated_at_end", "a\xE5\xB0", U"a\uFFFD"},
                                           Utf8Case{"truncated_mid", "\xE5\xB0x", U"\uFFFDx"},
                                           Utf8Case{"overlong", "\xC0\xAF", U"\uFFFD"},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD"},
                                           Utf8Case{"invalid_lead", "\xFF", U"\uFFFD"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FontTest, GlyphsMeasureAndFallBackToCjk) {
    auto font = Font::Load("Font/Berlin");
    if (!font) GTEST_SKIP() << "no fonts installed";
    const Glyph* a = font->GetGlyph(U'A', 32);
    ASSERT_TRUE(a);
    EXPECT_GT(a->advance, 10);
    EXPECT_GT(a->height, 15);
    // The uv holds two corners, x and y the lower and z and w the upper, so this rejects an empty
    // or flipped area.
    EXPECT_LT(a->uv.x, a->uv.z);
    EXPECT_LT(a->uv.y, a->uv.w);
    // The same pointer must come back, and it is read again below after another glyph has been
    // requested, so growing the cache must not move existing entries.
    EXPECT_EQ(font->GetGlyph(U'A', 32), a);  // cached
    EXPECT_TRUE(font->GetGlyph(U'狗', 32));
    const Vec2 two = font->Measure("AA", 32);
    // The two pixels of slack leave room for rounding or kerning between the letters.
    EXPECT_NEAR(two.x, a->advance * 2, 2.0f);
    EXPECT_NEAR(font->Measure("A\nA", 32).y, font->LineHeight(32) * 2, 0.01f);
    // Junk bytes measure as replacement glyphs, never a crash.
    EXPECT_GE(font->Measure("\xFF\xFE", 32).x, 0);
    // A newline has no glyph of its own; Measure treats it as a line break, as the doubled height
    // above shows.
    EXPECT_FALSE(font->GetGlyph(U'\n', 32));
}

}  // namespace
}  // namespace engine::test

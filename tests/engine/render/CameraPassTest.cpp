// One-channel targets, replacement shaders by tag, camera command buffers and the
// environment-lighting refresh.
#include "RenderFixture.h"

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

// Coverage of an R8 target at a pixel (its channel reads back as alpha).
float Coverage(RenderTexture& rt, int x, int y) {
    return rt.GetPixel(x, y).a;
}

TEST_F(RenderTest, OneChannelTargetHoldsCoverage) {
    auto rt = RenderTexture::Create(64, 64, 0, RenderTextureFormat::R8);
    EXPECT_EQ(rt->ColorFormat(), RenderTextureFormat::R8);
    EXPECT_EQ(rt->DepthBits(), 0);
    EXPECT_EQ(rt->WrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(rt->Filter, FilterMode::Bilinear);
    EXPECT_EQ(Coverage(*rt, 3, 3), 0.0f);  // empty before anything is drawn
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10}, Color(0, 0, 0, 1));
    cam->Orthographic = true;
    cam->OrthographicSize = 2;
    cam->TargetTexture = rt;
    MakeBox({0, 0, 0}, Color::White(), "ProjectorShadow/ShadowCaster");
    cam->Render();
    rt->Download();
    EXPECT_NEAR(Coverage(*rt, 32, 32), 1.0f, 0.01f);
    EXPECT_NEAR(Coverage(*rt, 2, 2), 0.0f, 0.01f);
    // Sampled as white: only the alpha carries the channel.
    EXPECT_TRUE(Near(rt->GetPixel(2, 2), Color::White()));
    // A sampling change after the target was made is taken on its next use.
    rt->Filter = FilterMode::Point;
    cam->Render();
    rt->Download();
    EXPECT_NEAR(Coverage(*rt, 32, 32), 1.0f, 0.01f);
}

TEST_F(RenderTest, ShaderRenderTypeTagFollowsItsState) {
    const std::pair<const char*, const char*> cases[] = {
        {"Mobile/Diffuse", "Opaque"},
        {"Model/Lit", "Opaque"},
        {"Unlit/Transparent", "Transparent"},
        {"Unlit/Transparent Cutout", "TransparentCutout"},
        {"ProjectorShadow/ShadowReceiver", "Projector"},
        {"ProjectorShadow/ShadowCaster", "Opaque"},
    };
    for (const auto& [name, type] : cases) {
        const auto s = Shader::FindExact(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->Tag("RenderType"), type) << name;
        EXPECT_EQ(s->Tag("Queue"), "") << name;
    }
}

TEST_F(RenderTest, ReplacementShaderDrawsOnlyMatchingTags) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10}, Color(0, 0, 1, 1));
    MakeBox({-2.5f, 0, 0}, Color::Red());
    MakeBox({2.5f, 0, 0}, Color(0, 1, 0, 1), "Unlit/Transparent");
    const Vec3 left = cam->WorldToScreenPoint({-2.5f, 0, 0});
    const Vec3 right = cam->WorldToScreenPoint({2.5f, 0, 0});
    const auto caster = Shader::Find("ProjectorShadow/ShadowCaster");

    cam->SetReplacementShader(caster, "RenderType");
    Image img = Frame();
    EXPECT_TRUE(Near(At(img, left), Color::White()));  // opaque: drawn with the caster
    EXPECT_TRUE(Near(At(img, right), Color::Blue()));  // transparent: left out

    cam->SetReplacementShader(caster, "");
    img = Frame();
    EXPECT_TRUE(Near(At(img, left), Color::White()));
    EXPECT_TRUE(Near(At(img, right), Color::White()));  // no tag: everything replaced

    cam->ResetReplacementShader();
    EXPECT_FALSE(cam->ReplacementShader());
    img = Frame();
    EXPECT_TRUE(Near(At(img, left), Color::Red()));
    EXPECT_TRUE(Near(At(img, right), Color(0, 1, 0)));
}

TEST_F(RenderTest, CommandBufferDrawsItsRenderersWithItsMaterial) {
    Camera* cam = MakeCamera({0, 0, -10}, Color(0, 0, 1, 1));
    cam->CullingMask = 0;  // the camera draws nothing by itself
    GameObject* a = MakeBox({-2.5f, 0, 0}, Color::Red());
    GameObject* b = MakeBox({2.5f, 0, 0}, Color::Red());
    auto white = Material::Create("ProjectorShadow/ShadowCaster");
    auto buf = std::make_shared<CommandBuffer>();
    buf->DrawRenderer(a->GetComponent<MeshRenderer>(), white);
    buf->DrawRenderer(b->GetComponent<MeshRenderer>(), white);
    buf->DrawRenderer(nullptr, white);  // adds nothing
    EXPECT_EQ(buf->DrawCount(), 2u);
    cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buf);
    cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buf);  // once only
    EXPECT_EQ(cam->CommandBufferCount(), 1u);
    const Vec3 left = cam->WorldToScreenPoint({-2.5f, 0, 0});
    const Vec3 right = cam->WorldToScreenPoint({2.5f, 0, 0});
    if (!Display::IsNull()) {
        const Image img = Frame();
        EXPECT_TRUE(Near(At(img, left), Color::White()));
        EXPECT_TRUE(Near(At(img, right), Color::White()));
    }
    // A destroyed renderer drops out; the rest still draws.
    Object::DestroyImmediate(a);
    if (!Display::IsNull()) {
        const Image img = Frame();
        EXPECT_TRUE(Near(At(img, left), Color::Blue()));
        EXPECT_TRUE(Near(At(img, right), Color::White()));
    }
    buf->Clear();
    EXPECT_EQ(buf->DrawCount(), 0u);
    buf->Release();
    buf->DrawRenderer(b->GetComponent<MeshRenderer>(), white);
    EXPECT_EQ(buf->DrawCount(), 0u);  // a released buffer stays empty

    cam->RemoveCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buf);
    EXPECT_EQ(cam->CommandBufferCount(), 0u);
    cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, std::make_shared<CommandBuffer>());
    cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, std::make_shared<CommandBuffer>());
    EXPECT_EQ(cam->GetCommandBuffers(CameraEvent::BeforeImageEffectsOpaque).size(), 2u);
    cam->RemoveAllCommandBuffers();
    EXPECT_EQ(cam->CommandBufferCount(), 0u);
}

// A box mesh of its own, moved by `offset`.
std::shared_ptr<Mesh> BoxAt(Vec3 offset) {
    const auto src = Mesh::Primitive(PrimitiveType::Box);
    auto m = std::make_shared<Mesh>();
    m->vertices = src->vertices;
    for (Vec3& v : m->vertices) v += offset;
    m->normals = src->normals;
    m->uv = src->uv;
    m->triangles = src->triangles;
    m->MarkChanged();
    return m;
}

// A command buffer's draw takes the renderer's stand-in by the camera's own rule: the coarse
// one while the mesh covers few pixels, the full one close up.
TEST_F(RenderTest, CommandBufferDrawsTakeStandIns) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10}, Color(0, 0, 1, 1));
    cam->CullingMask = 0;
    GameObject* go = GameObject::Create("Model");
    auto full = BoxAt({-2, 0, 0});
    const auto standIn = BoxAt({2, 0, 0});  // drawn elsewhere, so the picture tells them apart
    go->AddComponent<MeshFilter>()->SetMesh(full);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Unlit/Color"));
    auto buf = std::make_shared<CommandBuffer>();
    buf->DrawRenderer(go->GetComponent<MeshRenderer>(),
                      Material::Create("ProjectorShadow/ShadowCaster"));
    cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buf);
    const Vec3 left = cam->WorldToScreenPoint({-2, 0, 0});
    const Vec3 right = cam->WorldToScreenPoint({2, 0, 0});
    // The box spans about 40 pixels a unit from here.
    const std::pair<float, bool> cases[] = {{1000, true}, {1, false}};
    for (const auto& [maxPixels, coarse] : cases) {
        full->SetLods({{standIn, maxPixels}});
        const Image img = Frame();
        EXPECT_TRUE(Near(At(img, right), coarse ? Color::White() : Color::Blue())) << maxPixels;
        EXPECT_TRUE(Near(At(img, left), coarse ? Color::Blue() : Color::White())) << maxPixels;
    }
}

// Ground that lays the received shadow in its own pass: darkened towards the shadow's colour
// where the texture's alpha covers it inside the box, untouched elsewhere, and following the
// box as it moves from frame to frame.
TEST_F(RenderTest, ReceiverLaysTheSharedShadowInItsOwnPass) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    GameObject* ground = MakeBox({0, 0, 0}, Color::White(), "ProjectorShadow/Diffuse");
    ground->GetTransform().SetLocalScale({8, 6, 1});
    // Covered on its left half only.
    auto tex = Texture::Create(8, 8);
    tex->Filter = FilterMode::Point;
    tex->WrapMode = TextureWrapMode::Clamp;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, Color(1, 1, 1, x < 4 ? 1.0f : 0.0f));
    tex->Apply();
    // A box 4 wide looking along +z, centred on `x`.
    const auto boxAt = [](float x) {
        return glm::orthoLH_NO(-2.f, 2.f, -2.f, 2.f, 0.1f, 20.f) *
               glm::inverse(glm::translate(Mat4(1), Vec3(x, 0, -10)));
    };
    const Vec3 points[] = {cam->WorldToScreenPoint({-1, 0, -0.5f}),
                           cam->WorldToScreenPoint({1, 0, -0.5f}),
                           cam->WorldToScreenPoint({-3, 0, -0.5f})};
    Shader::SetReceivedShadow({});
    const Image plain = Frame();
    const auto shaded = [&](Vec3 p) {
        const Color c = At(plain, p);
        return Color(c.r * 0.5f + 0.5f, c.g * 0.5f, c.b * 0.5f);
    };
    struct Case {
        float boxX;
        bool covered[3];
    };
    // Left of the box's middle, right of it, and outside the box (its texture edge clamps
    // to covered, the box's soft side does not).
    const Case cases[] = {{0, {true, false, false}}, {2, {false, true, false}}};
    for (const Case& c : cases) {
        Shader::SetReceivedShadow({tex, boxAt(c.boxX), Color(1, 0, 0, 0.5f)});
        const Image img = Frame();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(
                Near(At(img, points[i]), c.covered[i] ? shaded(points[i]) : At(plain, points[i])))
                << "box at " << c.boxX << ", point " << i;
    }
    // No texture: nothing laid.
    Shader::SetReceivedShadow({nullptr, boxAt(0), Color(1, 0, 0, 0.5f)});
    const Image none = Frame();
    for (const Vec3& p : points) EXPECT_TRUE(Near(At(none, p), At(plain, p)));
    Shader::SetReceivedShadow({});
}

// The refresh is global state: each case starts from the daylight colours.
class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
    static void Restore() {
        RenderSettings::AmbientLight = RenderSettings::DaylightEquator;
        RenderSettings::AmbientSkyColor = RenderSettings::DaylightSky;
        RenderSettings::AmbientGroundColor = RenderSettings::DaylightGround;
        RenderSettings::Sun = nullptr;
    }
    Light* MakeSun(float elevation, float intensity) {
        GameObject* go = GameObject::Create("Sun");
        go->GetTransform().SetLocalEulerAngles({elevation, 30, 0});
        auto* l = go->AddComponent<Light>();
        l->Intensity = intensity;
        return l;
    }
    static float Sum(const Color& c) { return c.r + c.g + c.b; }
    World w;
};

TEST_F(EnvironmentTest, AmbientFollowsTheSunsHeightAndIntensity) {
    RenderSettings::UpdateEnvironment();  // no sun: nothing changes
    EXPECT_TRUE(Near(RenderSettings::AmbientSkyColor, RenderSettings::DaylightSky, 1e-6f));

    Light* sun = MakeSun(90, 1);
    RenderSettings::UpdateEnvironment();
    EXPECT_TRUE(Near(RenderSettings::AmbientLight, RenderSettings::DaylightEquator, 1e-3f));
    EXPECT_TRUE(Near(RenderSettings::AmbientSkyColor, RenderSettings::DaylightSky, 1e-3f));
    EXPECT_TRUE(Near(RenderSettings::AmbientGroundColor, RenderSettings::DaylightGround, 1e-3f));

    struct Case {
        float elevation, intensity;
        const char* what;
    };
    float last = Sum(RenderSettings::AmbientSkyColor);
    for (const Case& c :
         {Case{20, 1, "low sun"}, Case{20, 0.4f, "dimmed"}, Case{-5, 0.4f, "dusk"}}) {
        sun->GetTransform().SetLocalEulerAngles({c.elevation, 30, 0});
        sun->Intensity = c.intensity;
        RenderSettings::UpdateEnvironment();
        const float now = Sum(RenderSettings::AmbientSkyColor);
        EXPECT_LT(now, last) << c.what;
        last = now;
    }
    // Below the horizon, or switched off: the night colours, never black.
    for (const auto& [elevation, intensity] : {std::pair{-40.0f, 1.0f}, std::pair{60.0f, 0.0f}}) {
        sun->GetTransform().SetLocalEulerAngles({elevation, 30, 0});
        sun->Intensity = intensity;
        RenderSettings::UpdateEnvironment();
        EXPECT_TRUE(Near(RenderSettings::AmbientSkyColor, RenderSettings::NightSky, 1e-4f));
        EXPECT_TRUE(Near(RenderSettings::AmbientLight, RenderSettings::NightEquator, 1e-4f));
        EXPECT_GT(Sum(RenderSettings::AmbientGroundColor), 0.2f);
    }
}

TEST_F(EnvironmentTest, ChosenSunWinsAndItsColourTintsTheDay) {
    MakeSun(-60, 1);  // the first directional light, under the ground
    Light* chosen = MakeSun(90, 1);
    chosen->Color = Color(1, 0.5f, 0.2f, 1);
    RenderSettings::Sun = chosen;
    RenderSettings::UpdateEnvironment();
    const Color sky = RenderSettings::AmbientSkyColor;
    EXPECT_NEAR(sky.r, RenderSettings::DaylightSky.r, 1e-3f);
    EXPECT_NEAR(sky.b, RenderSettings::DaylightSky.b * 0.6f, 1e-3f);
    // Once the chosen light is gone the first directional light is followed again.
    Object::DestroyImmediate(&chosen->GetGameObject());
    RenderSettings::UpdateEnvironment();
    EXPECT_TRUE(Near(RenderSettings::AmbientSkyColor, RenderSettings::NightSky, 1e-4f));
}

}  // namespace
}  // namespace engine::test

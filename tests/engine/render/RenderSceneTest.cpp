// Draws small known scenes offscreen and checks colours at chosen points.
#include "RenderFixture.h"

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

TEST_F(RenderTest, UnlitBoxesLitSphereAndClearColour) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    MakeBox({-2.5f, 0, 0}, Color::Red());
    MakeBox({2.5f, 0, 0}, Color::Green());
    GameObject* sphere =
        MakeBox({0, 0, 0}, Color::White(), "Mobile/Diffuse", PrimitiveType::Sphere);
    sphere->GetTransform().SetLocalScale(Vec3(2));
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    // Light comes from the left: travelling towards +X.
    sun->GetTransform().SetRotation(math::LookRotation({1, 0, 0}));

    const Image img = Frame();
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-2.5f, 0, -0.5f})), Color::Red()));
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({2.5f, 0, -0.5f})), Color::Green()));
    EXPECT_TRUE(Near(img.GetPixel(2, 2), Color::Blue()));
    // The sphere's lit side (towards the light) is brighter than its shaded side.
    const Color lit = At(img, cam->WorldToScreenPoint({-0.8f, 0, -0.4f}));
    const Color dark = At(img, cam->WorldToScreenPoint({0.8f, 0, -0.4f}));
    EXPECT_GT(lit.r, dark.r + 0.3f);
    EXPECT_TRUE(Near(dark, RenderSettings::AmbientLight, 0.05f));
}

TEST_F(RenderTest, CullingMaskHidesLayersAndDepthOrdersCameras) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    GameObject* hidden = MakeBox({-2, 0, 0}, Color::Red());
    hidden->SetLayer(5);
    MakeBox({2, 0, 0}, Color::Green());
    cam->CullingMask = ~(1u << 5);
    // A second camera drawn later sees only layer 5, without clearing the first's image.
    Camera* top = MakeCamera({0, 0, -10});
    top->Depth = 1;
    top->ClearFlags = CameraClearFlags::Depth;
    top->CullingMask = 1u << 5;
    top->GetGameObject().SetTag("Untagged");
    top->SetEnabled(false);

    const Image img = Frame();
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-2, 0, -0.5f})), Color::Blue()));
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({2, 0, -0.5f})), Color::Green()));

    top->SetEnabled(true);
    ASSERT_EQ(Camera::AllCameras().size(), 2u);
    EXPECT_EQ(Camera::AllCameras().front(), cam);
    EXPECT_EQ(Camera::Main(), cam);
    const Image both = Frame();
    EXPECT_TRUE(Near(At(both, cam->WorldToScreenPoint({-2, 0, -0.5f})), Color::Red()));
    EXPECT_TRUE(Near(At(both, cam->WorldToScreenPoint({2, 0, -0.5f})), Color::Green()));
}

TEST_F(RenderTest, OrthographicPlacementIgnoresDepth) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    cam->Orthographic = true;
    cam->OrthographicSize = 3;
    MakeBox({2, 1, 20}, Color::Red());  // far away, same place on screen as if near
    const Image img = Frame();
    // Half height 3 world units = 120 px; so (2, 1) lands 80 px right, 40 px up of centre.
    const Vec3 p = cam->WorldToScreenPoint({2, 1, 20});
    EXPECT_NEAR(p.x, kW / 2.0f + 80, 0.01f);
    EXPECT_NEAR(p.y, kH / 2.0f + 40, 0.01f);
    EXPECT_NEAR(p.z, 30, 1e-4f);
    EXPECT_TRUE(Near(At(img, p), Color::Red()));

    cam->Orthographic = false;
    const Image persp = Frame();
    // Seen in perspective from 30 units, the box shrinks towards the centre.
    EXPECT_TRUE(Near(At(persp, p), Color::Blue()));
    EXPECT_TRUE(Near(At(persp, cam->WorldToScreenPoint({2, 1, 19.5f})), Color::Red()));
}

TEST_F(RenderTest, CameraIntoRenderTextureReadsBack) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10}, Color(1, 1, 0, 1));
    auto rt = RenderTexture::Create(64, 32);
    cam->TargetTexture = rt;
    MakeBox({0, 0, 0}, Color::Red());
    cam->Render();
    rt->Download();
    EXPECT_TRUE(Near(rt->GetPixel(32, 16), Color::Red()));
    EXPECT_TRUE(Near(rt->GetPixel(1, 1), Color(1, 1, 0)));
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);

    // Reading from the active target into a plain texture.
    auto tex = Texture::Create(8, 8, TextureFormat::RGB24);
    RenderTexture::SetActive(rt.get());
    tex->ReadPixels({28, 12, 8, 8}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(Near(tex->GetPixel(4, 4), Color::Red()));
    EXPECT_FLOAT_EQ(tex->GetPixel(4, 4).a, 1.0f);
}

TEST_F(RenderTest, ChineseTextMeshDrawsGlyphs) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10}, Color::Black());
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<TextMesh>();
    text->Text = "小狗";
    text->FontSize = 48;
    text->CharacterSize = 0.5f;
    text->Anchor = TextAnchor::MiddleCenter;
    const Image img = Frame();
    const Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    int lit = 0;
    for (int y = -30; y < 30; ++y)
        for (int x = -60; x < 60; ++x)
            if (At(img, c + Vec3(x, y, 0)).r > 0.5f) ++lit;
    EXPECT_GT(lit, 100);
    ASSERT_TRUE(text->Font());
    EXPECT_TRUE(text->Font()->HasGlyph(U'狗'));
}

TEST_F(RenderTest, ImmediateDrawingInPostRenderAndIntoTarget) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    auto white = Texture::White();
    cam->PostRender.Add([&](Camera&) {
        Graphics::DrawTexture({10, 10, 20, 20}, *white, Color::Green());
    });
    const Image img = Frame();
    EXPECT_TRUE(Near(At(img, {20, 20, 0}), Color::Green()));
    EXPECT_TRUE(Near(At(img, {40, 40, 0}), Color::Blue()));

    // A paint stroke into a render texture, top-left pixel matrix as the paint boards use.
    auto rt = RenderTexture::Create(32, 32);
    auto cover = Material::Create("QvShader/CoverDest");
    cover->SetColor(Color(1, 0, 1, 1));
    RenderTexture::SetActive(rt.get());
    GL::PushMatrix();
    GL::LoadPixelMatrix(0, 32, 32, 0);
    Graphics::DrawTexture({0, 0, 32, 8}, *white, *cover);
    GL::PopMatrix();
    RenderTexture::SetActive(nullptr);
    rt->Download();
    EXPECT_TRUE(Near(rt->GetPixel(5, 30), Color(1, 0, 1)));  // top rows (y up)
    EXPECT_TRUE(Near(rt->GetPixel(5, 5), Color(0, 0, 0)));
}

// Records the visibility notices its object gets.
class VisibilityProbe : public Component {
    ENGINE_COMPONENT(VisibilityProbe, Component)
public:
    std::vector<bool> seen;
    void OnBecameVisible() override { seen.push_back(true); }
    void OnBecameInvisible() override { seen.push_back(false); }
};

TEST_F(RenderTest, VisibilityNoticesFollowTheView) {
    // Culling runs without a GPU too, so this needs no skip.
    MakeCamera({0, 0, -10});
    GameObject* box = MakeBox({0, 0, 0}, Color::Red());
    auto* probe = box->AddComponent<VisibilityProbe>();
    auto* r = box->GetComponent<MeshRenderer>();
    w.Tick(0.016f);
    EXPECT_TRUE(r->IsVisible());
    box->GetTransform().SetPosition({0, 0, -50});  // behind the camera
    w.Tick(0.016f);
    w.Tick(0.016f);
    EXPECT_FALSE(r->IsVisible());
    box->GetTransform().SetPosition({0, 0, 0});
    w.Tick(0.016f);
    r->SetEnabled(false);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace engine::test

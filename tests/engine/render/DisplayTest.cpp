// The display itself: where the page sits in windows of every shape, and smoothed edges read
// back resolved.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

using namespace engine;

namespace {

constexpr float kMin = 4.0f / 3.0f, kMax = 16.0f / 9.0f;

struct DisplayRun : testing::Test {
    World w;
    void TearDown() override { Display::Close(); }
    static bool Open(int width, int height, int samples = 0, float minAspect = kMin,
                     float maxAspect = kMax) {
        Display::Close();
        DisplayOptions o;
        o.width = width;
        o.height = height;
        o.headless = true;
        o.samples = samples;
        o.minAspect = minAspect;
        o.maxAspect = maxAspect;
        return Display::Open(o) && !Display::IsNull();
    }
    static Camera* MakeCamera(Color bg) {
        GameObject* go = GameObject::Create("Camera");
        go->GetTransform().SetPosition({0, 0, -5});
        auto* cam = go->AddComponent<Camera>();
        cam->ClearFlags = CameraClearFlags::SolidColor;
        cam->BackgroundColor = bg;
        return cam;
    }
    static GameObject* MakeBox(Vec3 pos, Vec3 euler, float scale) {
        GameObject* go = GameObject::Create("Box");
        go->GetTransform().SetPosition(pos);
        go->GetTransform().SetEulerAngles(euler);
        go->GetTransform().SetLocalScale(Vec3(scale));
        go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
        auto m = Material::Create("Unlit/Color");
        m->SetColor(Color::White());
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    }
};

TEST_F(DisplayRun, ThePageKeepsItsAspectRangeInEveryWindowShape) {
    struct Case {
        int w, h;
        float minAspect, maxAspect;
        Rect page;  // in the window, bottom-left origin
    };
    const Case cases[] = {
        {1280, 720, kMin, kMax, {0, 0, 1280, 720}},
        {1024, 768, kMin, kMax, {0, 0, 1024, 768}},
        {720, 1280, kMin, kMax, {0, 370, 720, 540}},     // portrait: bars above and below
        {2560, 1080, kMin, kMax, {320, 0, 1920, 1080}},  // ultra-wide: bars at the sides
        {1000, 1000, kMin, kMax, {0, 125, 1000, 750}},
        {720, 1280, 0, 0, {0, 0, 720, 1280}},  // no range: the whole window
        {3, 1000, kMin, kMax, {0, 499, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.minAspect);
        // Opened at one size and resized live to the case, as a window is.
        ASSERT_TRUE(Open(640, 480, 0, c.minAspect, c.maxAspect));
        Display::Resize(c.w, c.h);
        const Rect page = Display::PageRect();
        EXPECT_EQ(page.x, c.page.x);
        EXPECT_EQ(page.y, c.page.y);
        EXPECT_EQ(page.width, c.page.width);
        EXPECT_EQ(page.height, c.page.height);
        EXPECT_EQ(Screen::Width(), int(c.page.width));
        EXPECT_EQ(Screen::Height(), int(c.page.height));
        const Image shot = Display::ReadPixels();
        EXPECT_EQ(shot.width, int(c.page.width));
        EXPECT_EQ(shot.height, int(c.page.height));
        // The page's top-left corner in the window (top-left origin) is the screen's.
        const Vec2 topLeft =
            Display::WindowToScreen({c.page.x, float(c.h) - c.page.y - c.page.height});
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, c.page.height, 1e-3);
    }
}

// Pixels part-covered by a tilted white box on black: none without smoothing.
int SoftEdgePixels(const Image& img) {
    int soft = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float v = img.GetPixel(x, y).r;
            if (v > 0.15f && v < 0.85f) ++soft;
        }
    return soft;
}

TEST_F(DisplayRun, SmoothedEdgesAreResolvedWhenRead) {
    // Automatic: samples on a GPU, a smoothing pass over the frame on a software rasteriser.
    for (const int samples : {DisplayOptions::kAutoSamples, 0, 4}) {
        SCOPED_TRACE(samples);
        ASSERT_TRUE(Open(samples == DisplayOptions::kAutoSamples ? 200 : 160, 120, samples));
        // The automatic choice also smooths a page resized after opening.
        if (samples == DisplayOptions::kAutoSamples) Display::Resize(160, 120);
        if (samples > 0 && Display::Samples() < 2) GTEST_SKIP() << "no multisampling here";
        MakeCamera(Color::Black());
        GameObject* box = MakeBox({0, 0, 0}, {0, 0, 27}, 2);
        w.Tick(1.0f / 60);
        const Image img = Display::ReadPixels();
        ASSERT_EQ(img.width, 160);
        EXPECT_EQ(img.GetPixel(80, 60).r, 1.0f) << "the box covers the centre";
        EXPECT_EQ(img.GetPixel(2, 2).r, 0.0f) << "flat background is left alone";
        if (samples)
            EXPECT_GT(SoftEdgePixels(img), 40);
        else
            EXPECT_EQ(SoftEdgePixels(img), 0);
        // A part of the screen read into a texture goes through the same resolve.
        auto tex = Texture::Create(8, 8);
        tex->ReadPixels({76, 56, 8, 8}, 0, 0);
        EXPECT_EQ(tex->GetPixel(4, 4).r, 1.0f);
        Object::DestroyImmediate(box);
        Object::DestroyImmediate(&Camera::AllCameras().front()->GetGameObject());
    }
}

// A camera's target texture is drawn with the device's samples and resolved before it is read
// or sampled: a software rasteriser forced to four samples shows the multisampled path.
TEST_F(DisplayRun, CameraTargetsTakeTheDevicesSamplesAndResolveBeforeUse) {
    for (const int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        ASSERT_TRUE(Open(160, 120, samples));
        if (samples > 0 && Display::Samples() < 2) GTEST_SKIP() << "no multisampling here";
        auto target = RenderTexture::Create(160, 120);
        Camera* into = MakeCamera(Color::Black());
        into->TargetTexture = target;
        into->Depth = -1;
        GameObject* box = MakeBox({0, 0, 0}, {0, 0, 27}, 2);
        // The screen shows the target on a quad filling it, on a layer of its own.
        Camera* screen = MakeCamera(Color(0, 0, 1, 1));
        screen->Orthographic = true;
        screen->OrthographicSize = 0.5f;
        screen->CullingMask = 1u << 3;
        into->CullingMask = 1u << 0;
        GameObject* quad = GameObject::Create("Quad");
        quad->SetLayer(3);
        quad->GetTransform().SetLocalScale({160.0f / 120.0f, 1, 1});
        quad->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Quad));
        auto shown = Material::Create("Unlit/Texture");
        shown->SetMainTexture(target);
        quad->AddComponent<MeshRenderer>()->SetSharedMaterial(shown);
        for (int frame = 0; frame < 2; ++frame) w.Tick(1.0f / 60);
        EXPECT_EQ(target->Samples(), samples);
        target->Download();
        const Image drawn = target->ToImage();
        EXPECT_EQ(drawn.GetPixel(80, 60).r, 1.0f) << "the box covers the centre";
        EXPECT_EQ(drawn.GetPixel(2, 2).r, 0.0f);
        if (samples)
            EXPECT_GT(SoftEdgePixels(drawn), 40);
        else
            EXPECT_EQ(SoftEdgePixels(drawn), 0);
        // Sampled by the screen's draw after this frame's drawing into it.
        const Image img = Display::ReadPixels();
        EXPECT_EQ(img.GetPixel(80, 60).r, 1.0f);
        EXPECT_EQ(img.GetPixel(2, 2).b, 0.0f) << "the quad covers the screen";
        for (GameObject* g : {&into->GetGameObject(), &screen->GetGameObject(), box, quad})
            Object::DestroyImmediate(g);
    }
}

}  // namespace

/*
 * Gives render tests a 320 by 240 headless display, a world to fill and ways to read the picture
 * back. A test builds its scene with MakeCamera and MakeBox, calls Frame to step the world and
 * copy the pixels, then picks points with At and compares them through Near. A change to the scene
 * after Frame shows only in the next Frame, since the image is already taken.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace engine::test {

// One offscreen display for the whole binary; each test gets its own World.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 240;
    void SetUp() override {
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        ASSERT_TRUE(Display::Open(o));
        Display::Resize(kW, kH);
    }

    Camera* MakeCamera(Vec3 pos, Color bg = Color(0, 0, 1, 1)) {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->GetTransform().SetPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->ClearFlags = CameraClearFlags::SolidColor;
        cam->BackgroundColor = bg;
        return cam;
    }
    GameObject* MakeBox(Vec3 pos, Color c, const char* shader = "Unlit/Color",
                        PrimitiveType type = PrimitiveType::Box) {
        GameObject* go = GameObject::Create("Box");
        go->GetTransform().SetPosition(pos);
        go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(type));
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = Material::Create(shader);
        m->SetColor(c);
        r->SetSharedMaterial(m);
        return go;
    }
    // Colour of the last frame at a screen point (bottom-left pixels).
    static Color At(const Image& img, Vec3 screen) {
        // Screen y counts up from the bottom while image rows count down from the top, so y 0
        // reads row 239 of 240.
        return img.GetPixel(int(screen.x), img.height - 1 - int(screen.y));
    }
    Image Frame() {
        w.Tick(1.0f / 60);
        return Display::ReadPixels();
    }

    World w;
};

// Red, green and blue must each be within the tolerance; alpha is ignored.
inline ::testing::AssertionResult Near(const Color& a, const Color& b, float tol = 0.03f) {
    if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << "," << a.g << "," << a.b << ") vs ("
                                         << b.r << "," << b.g << "," << b.b << ")";
}

}  // namespace engine::test

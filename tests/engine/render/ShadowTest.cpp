// Soft shadows: the projected decal fades towards its box's edge, and a character whose
// projector ignores its own layer (a puppy on a UI camera) gets a soft disc at its feet.
#include "RenderFixture.h"

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

// All four pixels are opaque black, so a soft edge seen in these tests has to come from how the
// projector draws and not from the picture it projects.
std::shared_ptr<Material> SolidShadow() {
    auto tex = Texture::Create(2, 2);
    tex->SetPixels(std::vector<Color>(4, Color(0, 0, 0, 1)));
    tex->Apply();
    auto decal = Material::Create("Projector/Multiply");
    decal->SetTexture("_ShadowTex", tex);
    return decal;
}

TEST_F(RenderTest, ProjectedShadowFadesTowardsTheEdgeOfItsBox) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    GameObject* wall = MakeBox({0, 0, 0}, Color::White());
    wall->GetTransform().SetLocalScale({6, 6, 0.2f});
    GameObject* pgo = GameObject::Create("Projector");
    pgo->GetTransform().SetPosition({0, 0, -5});
    auto* p = pgo->AddComponent<Projector>();
    p->Material = SolidShadow();
    // This is half the box's side, so the shadow spans x from -2 to 2. The sample at 1.96 lies
    // just inside that edge, and the one at 2.5 lies outside it but still on the wall, which
    // reaches 3.
    p->OrthographicSize = 2;
    const Image img = Frame();
    // The wall is 0.2 thick around z 0, so its face towards the camera is at z -0.1. It is white,
    // so red alone tells how dark a point is.
    auto at = [&](float x) { return At(img, cam->WorldToScreenPoint({x, 0, -0.1f})).r; };
    EXPECT_LT(at(0), 0.05f) << "dark in the middle";
    EXPECT_GT(at(1.5f), at(0) + 0.2f) << "lighter towards the edge";
    EXPECT_LT(at(1.5f), 0.9f);
    EXPECT_GT(at(1.96f), 0.9f) << "no hard edge at the box";
    EXPECT_GT(at(2.5f), 0.99f) << "outside the box";
}

// A UI-like view: an orthographic camera looking along +Z at layer 5, a blended "ground"
// behind, and a solid character standing on y = 0 with its projector above it.
TEST_F(RenderTest, ACharacterOnALayerItsProjectorIgnoresGetsASoftShadowAtItsFeet) {
    SKIP_WITHOUT_GL();
    const struct {
        bool ignoresOwnLayer;
        bool shadowBelow;
        float scale;  // of the stage the character stands in, as widget units scale a puppy
    } cases[] = {{true, true, 1}, {false, false, 1}, {true, true, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ignoresOwnLayer << " x" << c.scale);
        // The camera, the stage and the sample points all scale by k, so the picture should be the
        // same at 1 and at 50.
        const float k = c.scale;
        Camera* cam = MakeCamera({0, 0.5f * k, -10 * k});
        cam->Orthographic = true;
        cam->OrthographicSize = 2 * k;
        cam->FarClipPlane = 20 * k;
        cam->CullingMask = 1u << 5;
        GameObject* stage = GameObject::Create("Stage");
        stage->GetTransform().SetLocalScale(Vec3(k));
        GameObject* ground = MakeBox({0, 0, 2}, Color(0, 1, 0, 1), "Unlit/Transparent");
        // The position given to MakeBox becomes local to the stage, so at scale 50 the ground
        // stands 100 units behind the character, inside the far plane.
        ground->GetTransform().SetParent(&stage->GetTransform(), false);
        ground->GetTransform().SetLocalScale({8, 8, 0.1f});
        ground->SetLayer(5);
        GameObject* body = MakeBox({0, 0.5f, 0}, Color::White());
        body->GetTransform().SetParent(&stage->GetTransform(), false);
        body->SetLayer(5);
        GameObject* pgo = GameObject::Create("Projector", &body->GetTransform());
        pgo->SetLayer(5);
        pgo->GetTransform().SetLocalPosition({0, 1.0f, 0});
        pgo->GetTransform().SetEulerAngles({90, 0, 0});
        auto* p = pgo->AddComponent<Projector>();
        p->Material = SolidShadow();
        // The size is not multiplied by k. At scale 50 a world unit is 1.2 pixels, so the shadow
        // is wide enough to test only if the projector's inherited scale applies to it.
        p->OrthographicSize = 0.5f;
        // Ground and body are both on layer 5, so this mask covers every box in the scene. The
        // disc is expected even so, and none is expected when the mask is 0.
        p->IgnoreLayers = c.ignoresOwnLayer ? 1u << 5 : 0;
        const Image img = Frame();
        auto at = [&](float x, float y) {
            return At(img, cam->WorldToScreenPoint(Vec3(x, y, -1) * k));
        };
        // A stage unit is 60 pixels at either scale, so these points lie about 2 and 7 pixels
        // below the feet. The third is 0.8 to the side, past the projector's half width of 0.5.
        // The ground is pure green, so shadow shows as a drop in g.
        const float under = at(0, -0.04f).g, rim = at(0, -0.11f).g, aside = at(0.8f, -0.04f).g;
        EXPECT_NEAR(aside, 1, 0.02f) << "the ground beside";
        if (c.shadowBelow) {
            EXPECT_LT(under, 0.7f) << "dark under the feet";
            EXPECT_GT(rim, under + 0.1f) << "soft towards its rim";
            EXPECT_TRUE(Near(at(0, 0.5f), Color::White())) << "the character covers its shadow";
        } else {
            EXPECT_NEAR(under, 1, 0.02f);
        }
        // The cases share one world, so leftovers would be drawn in the next case's frame. The
        // ground, body and projector go with the stage, their parent.
        for (GameObject* g : {&cam->GetGameObject(), stage}) Object::DestroyImmediate(g);
    }
}

// Each shadow is drawn only over its box's part of the screen: wherever the box sits on the
// screen, in whatever view, the whole shadow is there and ends softly on all four sides.
TEST_F(RenderTest, AShadowIsWholeWhereverItsBoxFallsOnTheScreen) {
    SKIP_WITHOUT_GL();
    // The projector sits at z -5 and points at the wall, so the eye at z -4 starts within the
    // projected volume.
    const struct {
        const char* name;
        Vec3 eye;
        Rect viewport;
        bool orthographic;
        float shadowX;
    } cases[] = {
        {"centred", {0, 0, -10}, {0, 0, 1, 1}, false, 0},
        {"viewport in a corner", {0, 0, -10}, {0.4f, 0.3f, 0.6f, 0.7f}, false, 0},
        {"orthographic, off centre", {0, 0, -10}, {0, 0, 1, 1}, true, 1.5f},
        {"eye inside the box", {0, 0, -4}, {0, 0, 1, 1}, false, 0},
        {"box half off the screen", {0, 0, -10}, {0, 0, 1, 1}, false, -3.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.eye);
        cam->Rect = c.viewport;
        cam->Orthographic = c.orthographic;
        cam->OrthographicSize = 4;
        GameObject* wall = MakeBox({0, 0, 0}, Color::White());
        // The wall reaches 10 units each way, so even the farthest sample, at x -6.45 in the last
        // case, has wall behind it.
        wall->GetTransform().SetLocalScale({20, 20, 0.2f});
        GameObject* pgo = GameObject::Create("Projector");
        pgo->GetTransform().SetPosition({c.shadowX, 0, -5});
        auto* p = pgo->AddComponent<Projector>();
        p->Material = SolidShadow();
        p->OrthographicSize = 2;
        const Image img = Frame();
        auto at = [&](float dx, float dy) {
            const Vec3 s = cam->WorldToScreenPoint({c.shadowX + dx, dy, -0.1f});
            // No colour is negative, so -1 tells the loop below to pass over a point the image
            // does not hold.
            if (s.x < 0 || s.y < 0 || s.x >= float(img.width) || s.y >= float(img.height))
                return -1.0f;  // off the screen
            return At(img, s).r;
        };
        EXPECT_LT(at(0, 0), 0.05f) << "dark in the middle";
        for (const Vec2 d : {Vec2(1.5f, 0), Vec2(-1.5f, 0), Vec2(0, 1.5f), Vec2(0, -1.5f)}) {
            SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
            const float v = at(d.x, d.y);
            if (v < 0) continue;
            EXPECT_GT(v, 0.2f);
            EXPECT_LT(v, 0.9f) << "still shadowed towards the edge";
            // 1.5 times 1.7 is 2.55, past the box's edge at 2.
            const float outside = at(d.x * 1.7f, d.y * 1.7f);
            if (outside >= 0) {
                EXPECT_GT(outside, 0.99f) << "outside the box";
            }
        }
        for (GameObject* g : {&cam->GetGameObject(), wall, pgo}) Object::DestroyImmediate(g);
    }
}

}  // namespace
}  // namespace engine::test

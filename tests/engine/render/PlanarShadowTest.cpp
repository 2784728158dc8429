// The flat character shadow: a second pass of the caster's mesh slid along the light onto
// the ground, blended once per pixel and fading with distance from the caster's feet.
#include <cmath>

#include "RenderFixture.h"

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

const Color kGround(0.6f, 0.9f, 0.5f, 1);
const Vec3 kTint(0.24f, 0.17f, 0.26f);
constexpr float kLift = 0.1f, kFadeEnd = 1.5f, kStrength = 0.7f, kFalloff = 1.35f;

// What one layer of shadow makes of the ground at `dist` from the feet.
Color OneLayer(float dist) {
    const float k = 1 - std::clamp(dist / kFadeEnd, 0.0f, 1.0f);
    const float a = kStrength * std::pow(k, kFalloff);
    return {kGround.r * (1 - a) + kTint.x * a, kGround.g * (1 - a) + kTint.y * a,
            kGround.b * (1 - a) + kTint.z * a, 1};
}

class PlanarShadowTest : public RenderTest {
protected:
    // Looking straight down on a ground whose top is y = 0, a sun, and a half-unit cube
    // standing with its centre 1 above the ground at the origin.
    void Build(Vec3 sunForward, bool fed = true) {
        cam = MakeCamera({0, 10, 0});
        cam->GetTransform().SetEulerAngles({90, 0, 0});
        cam->Orthographic = true;
        cam->OrthographicSize = 2;
        GameObject* ground = MakeBox({0, -0.05f, 0}, kGround);
        ground->GetTransform().SetLocalScale({8, 0.1f, 8});
        GameObject* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>();
        sun->GetTransform().SetRotation(math::LookRotation(glm::normalize(sunForward)));
        GameObject* body = MakeBox({0, 1, 0}, Color::White(), "Character/PlanarShadow");
        body->GetTransform().SetLocalScale(Vec3(0.5f));
        mat = body->GetComponent<MeshRenderer>()->SharedMaterial().get();
        if (!fed) return;
        mat->SetVector("_WorldPos", Vec4(0, 0, 0, 0));
        mat->SetVector("_ShadowProjDir", Vec4(sun->GetTransform().Forward(), 0));
        mat->SetVector("_ShadowPlane", Vec4(0, 0.5f, 0, kLift));
        mat->SetVector("_ShadowFadeParams", Vec4(0, kFadeEnd, kStrength, 0));
        mat->SetFloat("_ShadowFalloff", kFalloff);
    }
    Color Ground(const Image& img, float x, float z) const {
        return At(img, cam->WorldToScreenPoint({x, 0, z}));
    }
    Camera* cam = nullptr;
    Material* mat = nullptr;
};

// The cube (0.75..1.25 high) lands 0.65..1.15 away from its own footprint along the
// light's ground direction; the opposite side and the sides stay lit.
struct LightCase {
    Vec3 sun;
    Vec2 shadow, clear1, clear2;  // ground points (x, z)
};

class PlanarShadowAlongLight : public PlanarShadowTest,
                               public testing::WithParamInterface<LightCase> {};

TEST_P(PlanarShadowAlongLight, FallsAlongTheLightAndLeavesTheRestOfTheGround) {
    SKIP_WITHOUT_GL();
    const LightCase& c = GetParam();
    Build(c.sun);
    const Image img = Frame();
    // One layer exactly, though the cube's front and back both land there.
    EXPECT_TRUE(Near(Ground(img, c.shadow.x, c.shadow.y), OneLayer(0.6f), 0.03f));
    EXPECT_LT(Ground(img, c.shadow.x, c.shadow.y).g, kGround.g - 0.2f);
    EXPECT_TRUE(Near(Ground(img, c.clear1.x, c.clear1.y), kGround, 0.01f));
    EXPECT_TRUE(Near(Ground(img, c.clear2.x, c.clear2.y), kGround, 0.01f));
    // Darker near the feet than further out along the light.
    const Vec2 dir = glm::normalize(c.shadow);
    EXPECT_LT(Ground(img, dir.x * 0.45f, dir.y * 0.45f).g,
              Ground(img, dir.x * 1.1f, dir.y * 1.1f).g - 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Lights, PlanarShadowAlongLight,
                         testing::Values(LightCase{{1, -1, 0}, {0.6f, 0}, {-0.6f, 0}, {0, 0.6f}},
                                         LightCase{{-1, -1, 0}, {-0.6f, 0}, {0.6f, 0}, {0, -0.6f}},
                                         LightCase{{0, -1, 1}, {0, 0.6f}, {0, -0.6f}, {0.6f, 0}}));

TEST_F(PlanarShadowTest, TurningTheLightMovesTheShadowOnTheNextFrame) {
    SKIP_WITHOUT_GL();
    Build({1, -1, 0});
    EXPECT_LT(Ground(Frame(), 0.6f, 0).g, kGround.g - 0.2f);
    mat->SetVector("_ShadowProjDir", Vec4(glm::normalize(Vec3(-1, -1, 0)), 0));
    const Image img = Frame();
    EXPECT_TRUE(Near(Ground(img, 0.6f, 0), kGround, 0.01f));
    EXPECT_LT(Ground(img, -0.6f, 0).g, kGround.g - 0.2f);
}

TEST_F(PlanarShadowTest, AnUnfedMaterialCastsNoShadowAndStillDraws) {
    SKIP_WITHOUT_GL();
    Build({1, -1, 0}, false);
    const Image img = Frame();
    EXPECT_TRUE(Near(Ground(img, 0.6f, 0), kGround, 0.01f));
    EXPECT_FALSE(Near(Ground(img, 0, 0), kGround, 0.1f)) << "the cube itself is drawn";
    EXPECT_TRUE(mat->HasProperty("_ShadowProjDir"));
}

}  // namespace
}  // namespace engine::test

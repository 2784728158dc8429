// The crowd demo played headless: input reaches the shadow and the camera rig, and random
// touches, wheel turns and Space presses raise no exception.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "../effects/RandomTouches.h"
#include "bench/common/AllocCounter.h"
#include "effects/components/MoveZoomScreen.h"
#include "effects/components/ProjectorShadow.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/TestHost.h"
#include "engine/render/Render.h"
#include "framework/components/SceneComponents.h"

using namespace engine;

namespace {

HostOptions Options(unsigned seed, int width = 1280, int height = 720) {
    HostOptions o;
    o.dataDir = PUPPY_TEST_BIN_DIR "/../test-data/crowd-e2e";
    o.seed = seed;
    o.width = width;
    o.height = height;
    return o;
}

effects::ProjectorShadow* ShadowOf(TestHost& host) {
    GameObject* g = host.Find("Crowd Root/Shadow Projector");
    return g ? g->GetComponent<effects::ProjectorShadow>() : nullptr;
}

TEST(CrowdDemo, TwoHundredUnitsWanderUnderOneSharedShadow) {
    setenv("PUPPY_NO_DRAWING", "1", 1);
    LogCapture log;
    TestHost host(Options(3), "EffectsCrowd");
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.Frames(3);
    ASSERT_NE(UnitManager::Instance, nullptr);
    const auto& units = UnitManager::Instance->UnitList();
    ASSERT_EQ(units.size(), 200u);
    auto* shadow = ShadowOf(host);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(shadow->ShadowCamera(), nullptr);
    EXPECT_EQ(Camera::AllCameras().front(), shadow->ShadowCamera());  // drawn before the view
    const Vec3 before = units[0]->GetTransform().Position();
    host.RunScriptText("wait 1");
    EXPECT_GT(glm::distance(units[0]->GetTransform().Position(), before), 0.5f);

    // Space: the units in the shadow camera's view are listed, and only those.
    host.RunScriptText("key space\nframes 2");
    ASSERT_TRUE(shadow->mUseCommandBuf);
    ASSERT_TRUE(shadow->CommandBuf());
    const size_t listed = shadow->CommandBuf()->DrawCount();
    EXPECT_GT(listed, 0u);
    EXPECT_LT(listed, units.size());  // the box covers part of the meadow
    // Only the units' coarse outlines go into the shadow, and the view never shows them.
    for (const auto& d : shadow->CommandBuf()->Draws())
        EXPECT_TRUE(shadow->mLayerCaster & (1u << d.renderer->GetGameObject().Layer()));
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Main()->CullingMask & shadow->mLayerCaster, 0u);

    // Dragging pans the view, and the shadow's box goes with it.
    GameObject* anchor = host.Find("Crowd Root/Anchor");
    ASSERT_NE(anchor, nullptr);
    const Vec3 a0 = anchor->GetTransform().Position();
    const Vec3 p0 = shadow->GetTransform().Position();
    const auto result = host.RunScriptText("drag 640,500 420,300 0.6\nwait 1.5");
    EXPECT_TRUE(result.Ok()) << result.message;
    const Vec3 a1 = anchor->GetTransform().Position();
    EXPECT_GT(glm::distance(a0, a1), 1.0f);
    EXPECT_GT(glm::distance(p0, shadow->GetTransform().Position()), 1.0f);
    // The wheel zooms.
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    const float h0 = cam->GetTransform().Position().y;
    Input::QueueMouseWheel(Vec2(0, 3));
    host.Frames(20);
    EXPECT_NE(cam->GetTransform().Position().y, h0);

    host.RunScriptText("key space\nframes 2");
    EXPECT_FALSE(shadow->mUseCommandBuf);
    EXPECT_EQ(shadow->ShadowCamera()->CommandBufferCount(), 0u);
    EXPECT_EQ(effects_e2e::Exceptions(log), 0);
}

// Listing the units in view each frame takes no memory once the lists have grown.
TEST(CrowdDemo, CommandBufferFillsWithoutAllocating) {
    setenv("PUPPY_NO_DRAWING", "1", 1);
    TestHost host(Options(4), "EffectsCrowd");
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.RunScriptText("frames 3\nkey space\nframes 2");
    auto* shadow = ShadowOf(host);
    ASSERT_TRUE(shadow && shadow->CommandBuf());
    shadow->FillCommandBuffer();
    const bench::allocs::Scope scope;
    shadow->FillCommandBuffer();
    EXPECT_EQ(scope.Count(), 0);
    EXPECT_GT(shadow->CommandBuf()->DrawCount(), 10u);
}

struct ViewPose {
    const char* name;
    Vec3 position, angles;
};

class CrowdShadowBox : public ::testing::TestWithParam<ViewPose> {};

// Wherever the view goes, every unit seen in it lies whole inside the shadow's box, so none
// walks without its shadow.
TEST_P(CrowdShadowBox, HoldsEveryUnitInView) {
    setenv("PUPPY_NO_DRAWING", "1", 1);
    TestHost host(Options(5), "EffectsCrowd");
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.Frames(2);
    auto* shadow = ShadowOf(host);
    Camera* view = Camera::Main();
    ASSERT_TRUE(shadow && view && UnitManager::Instance);
    // The rig would pull the view back to its anchor.
    view->GetGameObject().GetComponent<effects::MoveZoomScreen>()->SetEnabled(false);
    view->GetTransform().SetPosition(GetParam().position);
    view->GetTransform().SetEulerAngles(GetParam().angles);
    const auto& units = UnitManager::Instance->UnitList();
    for (size_t i = 0; i < units.size(); ++i)
        units[i]->GetTransform().SetPosition(
            Vec3(float(i % 14) * 7 - 45.5f, 0, float(i / 14) * 7 - 45.5f));
    host.Frames(1);

    const Mat4 box = shadow->ShadowCamera()->ViewProjection();
    const Mat4 toProjector = shadow->GetGameObject().GetComponent<Projector>()->ViewProjection();
    int seen = 0;
    for (const auto& u : units) {
        const Bounds b = u->GetComponentInChildren<Collider>()->Bounds();
        const Vec3 v = view->WorldToViewportPoint(b.center);
        if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1 || v.z < view->NearClipPlane) continue;
        ++seen;
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner =
                b.center + b.extents * Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
            for (const Mat4& m : {box, toProjector}) {
                const Vec4 c = m * Vec4(corner, 1);
                const Vec3 ndc = Vec3(c) / c.w;
                EXPECT_TRUE(std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1 && std::abs(ndc.z) <= 1)
                    << u->Name() << " at " << b.center.x << "," << b.center.z;
            }
        }
    }
    EXPECT_GT(seen, 1);
}

// The view as the scene starts, panned to the left, zoomed out and in, and turned.
INSTANTIATE_TEST_SUITE_P(Poses, CrowdShadowBox,
                         ::testing::Values(ViewPose{"Start", {0, 20, -17}, {50, 0, 0}},
                                           ViewPose{"Left", {-38, 20, -12}, {50, 0, 0}},
                                           ViewPose{"High", {12, 32, -40}, {50, 0, 0}},
                                           ViewPose{"Low", {30, 9, 10}, {50, 0, 0}},
                                           ViewPose{"Turned", {-10, 24, 20}, {45, 120, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

// Presses, moves and releases of up to three fingers (some off the screen), wheel turns and
// Space presses, a frame every few events; 10,000 events over the seeds unless
// PUPPY_MONKEY_EVENTS says.
constexpr unsigned kSeeds[] = {1, 2, 3};

class CrowdRandomInput : public ::testing::TestWithParam<unsigned> {};

TEST_P(CrowdRandomInput, NoException) {
    const unsigned seed = GetParam();
    setenv("PUPPY_NO_DRAWING", "1", 1);
    const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
    const int total = env ? std::atoi(env) : 10000;
    const int events = (total + int(std::size(kSeeds)) - 1) / int(std::size(kSeeds));
    LogCapture log;
    TestHost host(Options(seed, 480, 270), "EffectsCrowd");
    ASSERT_TRUE(host.Ok()) << host.Error();
    effects_e2e::PlayRandomTouches(host, seed, events, {Input::Key::Space});
    EXPECT_EQ(effects_e2e::Exceptions(log), 0);
    auto* shadow = ShadowOf(host);
    ASSERT_NE(shadow, nullptr);
    // Whatever the presses, the camera holds the buffer of its mode and nothing else.
    EXPECT_EQ(shadow->ShadowCamera()->CommandBufferCount(), shadow->mUseCommandBuf ? 1u : 0u);
    for (const auto& u : UnitManager::Instance->UnitList()) {
        const Vec3 p = u->GetTransform().Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z) && std::abs(p.x) < 60 &&
                    std::abs(p.z) < 60)
            << u->Name();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrowdRandomInput, ::testing::ValuesIn(kSeeds));

}  // namespace

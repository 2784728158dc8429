#include <gtest/gtest.h>

#include <set>

#include "effects/components/CrowdWander.h"
#include "effects/components/ProjectorShadow.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "framework/components/SceneComponents.h"

using namespace engine;
using effects::ProjectorShadow;

namespace {

constexpr int kUnitLayer = 9;
constexpr uint32_t kUnitMask = 1u << kUnitLayer;
// The units' coarse outlines, drawn only into the shadow.
constexpr uint32_t kOutlineMask = 1u << 10;

// A projector looking straight down at the origin from 50 up, the crowd's unit manager with
// its 200 clones, and the main camera above.
class ShadowRig : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayOptions o;
        o.width = 320;
        o.height = 240;
        o.headless = true;
        ASSERT_TRUE(Display::Open(o));
        Display::Resize(320, 240);
        Input::Reset();
        Input::Install(w);
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition(Vec3(0, 40, 0));
        cam->GetTransform().SetEulerAngles(Vec3(90, 0, 0));
        cam->AddComponent<Camera>();
        projector = GameObject::Create("Projector");
        projector->GetTransform().SetPosition(Vec3(0, 50, 0));
        projector->GetTransform().SetEulerAngles(Vec3(90, 0, 0));
        auto* p = projector->AddComponent<Projector>();
        p->NearClipPlane = 0.5f;
        p->FarClipPlane = 80;
        asset = Material::Create("ProjectorShadow/ShadowReceiver");
        p->Material = asset;
    }
    void TearDown() override { Input::Reset(); }

    ProjectorShadow* AddShadow(bool commandBuffer = false, uint32_t casters = kUnitMask) {
        auto* s = projector->AddComponent<ProjectorShadow>();
        s->mLayerCaster = casters;
        s->mLayerIgnoreReceiver = kUnitMask;
        s->mUseCommandBuf = commandBuffer;
        s->mRenderTexSize = 256;
        return s;
    }
    // The crowd's own unit manager, its units moved off the projector's view but for those
    // placed by the test.
    UnitManager* AddUnits() {
        auto* m = GameObject::Create("Units")->AddComponent<UnitManager>();
        w.Tick(1.0f / 60);
        for (const auto& u : m->UnitList()) u->GetTransform().SetPosition(Vec3(500, 0, 500));
        return m;
    }
    void Space() {
        Input::QueueKey(Input::Key::Space, true);
        w.Tick(1.0f / 60);
        Input::QueueKey(Input::Key::Space, false);
        w.Tick(1.0f / 60);
    }
    // Renderers of a unit on the given layers (every one for none).
    static size_t RenderersOf(GameObject* unit, uint32_t layers) {
        size_t n = 0;
        for (auto* r : unit->GetComponentsInChildren<Renderer>())
            n += !layers || (layers & (1u << r->GetGameObject().Layer()));
        return n;
    }
    // Shadow coverage at a ground point, read from the shadow texture.
    float CoverageAt(ProjectorShadow& s, Vec3 world) {
        s.ShadowTexture()->Download();
        const Vec3 v = s.ShadowCamera()->WorldToViewportPoint(world);
        const auto& rt = *s.ShadowTexture();
        return rt.GetPixel(int(v.x * rt.Width()), int(v.y * rt.Height())).a;
    }

    World w;
    GameObject* projector = nullptr;
    std::shared_ptr<Material> asset;
};

TEST_F(ShadowRig, FirstFrameBuildsTextureCameraAndProjector) {
    auto* s = projector->AddComponent<ProjectorShadow>();
    EXPECT_FLOAT_EQ(s->mProjectorSize, 23);
    EXPECT_EQ(s->mRenderTexSize, 2048);
    EXPECT_EQ(s->mLayerCaster, 0u);
    EXPECT_EQ(s->mLayerIgnoreReceiver, 0u);
    EXPECT_FALSE(s->mUseCommandBuf);
    EXPECT_FALSE(s->mFollowObj);
    s->mLayerCaster = kUnitMask;
    s->mLayerIgnoreReceiver = kUnitMask;
    w.Tick(1.0f / 60);

    const auto& rt = s->ShadowTexture();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->Name, "ShadowRT");
    EXPECT_EQ(rt->Width(), 2048);
    EXPECT_EQ(rt->Height(), 2048);
    EXPECT_EQ(rt->ColorFormat(), RenderTextureFormat::R8);
    EXPECT_EQ(rt->DepthBits(), 0);
    EXPECT_EQ(rt->AntiAliasing, 1);
    EXPECT_EQ(rt->Filter, FilterMode::Bilinear);
    EXPECT_EQ(rt->WrapMode, TextureWrapMode::Clamp);

    auto* p = projector->GetComponent<Projector>();
    EXPECT_TRUE(p->Orthographic);
    EXPECT_FLOAT_EQ(p->OrthographicSize, 23);
    EXPECT_EQ(p->IgnoreLayers, kUnitMask);
    ASSERT_TRUE(p->Material);
    EXPECT_EQ(p->Material->GetTexture("_ShadowTex"), rt);
    EXPECT_FALSE(asset->GetTexture("_ShadowTex"));  // the shared asset is left alone

    Camera* cam = s->ShadowCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->ClearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->BackgroundColor, Color(0, 0, 0, 1));
    EXPECT_TRUE(cam->Orthographic);
    EXPECT_FLOAT_EQ(cam->OrthographicSize, 23);
    EXPECT_FLOAT_EQ(cam->Depth, -100);
    EXPECT_FLOAT_EQ(cam->NearClipPlane, 0.5f);
    EXPECT_FLOAT_EQ(cam->FarClipPlane, 80);
    EXPECT_EQ(cam->TargetTexture, rt);
    // Replacement mode: the caster layers, drawn with the caster shader by "RenderType".
    EXPECT_EQ(cam->CullingMask, kUnitMask);
    ASSERT_TRUE(cam->ReplacementShader());
    EXPECT_EQ(cam->ReplacementShader()->Name(), ProjectorShadow::kCasterShader);
    EXPECT_EQ(cam->CommandBufferCount(), 0u);
    EXPECT_FALSE(s->CommandBuf());
    // Without a followed object the projector stays where the scene put it.
    w.Tick(1.0f / 60);
    EXPECT_EQ(projector->GetTransform().Position(), Vec3(0, 50, 0));
}

TEST_F(ShadowRig, SpaceSwitchesModesAndTwoPressesLeaveNoBuffer) {
    auto* s = AddShadow();
    w.Tick(1.0f / 60);
    Camera* cam = s->ShadowCamera();
    Space();
    EXPECT_TRUE(s->mUseCommandBuf);
    EXPECT_EQ(cam->CullingMask, 0u);
    ASSERT_TRUE(s->CommandBuf());
    EXPECT_EQ(cam->GetCommandBuffers(CameraEvent::BeforeImageEffectsOpaque),
              std::vector{s->CommandBuf()});
    ASSERT_TRUE(s->ReplaceMaterial());
    const auto first = s->CommandBuf();
    const Material* mat = s->ReplaceMaterial().get();
    Space();
    EXPECT_FALSE(s->mUseCommandBuf);
    EXPECT_EQ(cam->CommandBufferCount(), 0u);
    EXPECT_FALSE(s->CommandBuf());
    EXPECT_TRUE(first->Released());
    EXPECT_EQ(cam->CullingMask, kUnitMask);
    // A third press makes a fresh buffer; the caster material is made once.
    Space();
    EXPECT_NE(s->CommandBuf(), first);
    EXPECT_EQ(s->ReplaceMaterial().get(), mat);
    EXPECT_EQ(cam->CommandBufferCount(), 1u);
}

TEST_F(ShadowRig, UnitsCarryACoarseOutlineOnTheirOwnLayer) {
    UnitManager* units = AddUnits();
    ASSERT_GE(units->UnitList().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        GameObject* unit = units->UnitList()[i];
        size_t full = 0, outline = 0;
        for (auto* r : unit->GetComponentsInChildren<Renderer>()) {
            const Mesh* mesh = r->DrawMesh();
            ASSERT_NE(mesh, nullptr);
            const uint32_t layer = 1u << r->GetGameObject().Layer();
            if (layer == kUnitMask) full += mesh->triangles.size() / 3;
            if (layer == kOutlineMask) outline += mesh->triangles.size() / 3;
        }
        EXPECT_GT(outline, 0u) << unit->Name();
        // A few blobs: the shadow texture shows no more.
        EXPECT_LT(outline * 4, full) << unit->Name();
    }
}

class ShadowCasterLayers : public ShadowRig, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ShadowCasterLayers, CommandBufferListsUnitsInViewThatHaveColliders) {
    const uint32_t casters = GetParam();
    UnitManager* units = AddUnits();
    const auto& list = units->UnitList();
    ASSERT_GE(list.size(), 4u);
    GameObject* inside = list[0];
    GameObject* noCollider = list[1];
    GameObject* outside = list[2];
    GameObject* edge = list[3];
    inside->GetTransform().SetPosition(Vec3(3, 0, -4));
    noCollider->GetTransform().SetPosition(Vec3(-3, 0, 4));
    for (auto* c : noCollider->GetComponentsInChildren<Collider>()) Object::DestroyImmediate(c);
    outside->GetTransform().SetPosition(Vec3(30, 0, 0));
    // Its centre is outside the view but its collider's bounds reach in.
    edge->GetTransform().SetPosition(Vec3(-23.3f, 0, 0));
    Object::Destroy(list[4].Get());

    auto* s = AddShadow(true, casters);
    w.Tick(1.0f / 60);
    w.Tick(1.0f / 60);
    ASSERT_TRUE(s->CommandBuf());
    std::set<GameObject*> drawn;
    for (const auto& d : s->CommandBuf()->Draws()) {
        Transform* t = &d.renderer->GetTransform();
        while (t->Parent()) t = t->Parent();
        drawn.insert(&t->GetGameObject());
        EXPECT_EQ(d.material, s->ReplaceMaterial());
        if (casters) {
            EXPECT_TRUE(casters & (1u << d.renderer->GetGameObject().Layer()));
        }
    }
    EXPECT_EQ(drawn, (std::set<GameObject*>{inside, edge}));
    ASSERT_GT(RenderersOf(edge, casters), 0u);
    EXPECT_EQ(s->CommandBuf()->DrawCount(),
              RenderersOf(inside, casters) + RenderersOf(edge, casters));
    // The list follows the units each frame.
    inside->GetTransform().SetPosition(Vec3(300, 0, 0));
    w.Tick(1.0f / 60);
    EXPECT_EQ(s->CommandBuf()->DrawCount(), RenderersOf(edge, casters));
}

// Drawing by layer needs caster layers, so only the two masks that name some.
class BothShadowModes : public ShadowCasterLayers {};

TEST_P(BothShadowModes, CastTheUnitsIntoTheTexture) {
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine";
    UnitManager* units = AddUnits();
    const auto& list = units->UnitList();
    // Left, right, near and far of the middle: a mirrored or turned texture shows here.
    const Vec3 spots[] = {{-12, 0, 0}, {12, 0, 6}, {0, 0, -15}};
    for (size_t i = 0; i < 3; ++i) list[i]->GetTransform().SetPosition(spots[i]);
    auto* s = AddShadow(false, GetParam());
    w.Tick(1.0f / 60);
    w.Tick(1.0f / 60);
    for (const Vec3& p : spots) EXPECT_GT(CoverageAt(*s, p + Vec3(0, 1, 0)), 0.9f) << p.x;
    EXPECT_LT(CoverageAt(*s, Vec3(6, 0, -6)), 0.1f);
    Space();
    for (const Vec3& p : spots) EXPECT_GT(CoverageAt(*s, p + Vec3(0, 1, 0)), 0.9f) << p.x;
    EXPECT_LT(CoverageAt(*s, Vec3(6, 0, -6)), 0.1f);
}

// The units' full meshes, their outlines, or with no caster layers every renderer.
INSTANTIATE_TEST_SUITE_P(Layers, ShadowCasterLayers,
                         ::testing::Values(kUnitMask, kOutlineMask, 0u));
INSTANTIATE_TEST_SUITE_P(Layers, BothShadowModes, ::testing::Values(kUnitMask, kOutlineMask));

// The ground reads the texture drawn a frame before, with the box it was drawn in, while the
// camera draws into another: a frame never waits for the last one's casters to be drawn.
TEST_F(ShadowRig, GroundReadsTheShadowDrawnTheFrameBefore) {
    auto* s = AddShadow();
    auto* p = projector->GetComponent<Projector>();
    w.Tick(1.0f / 60);
    EXPECT_FALSE(Shader::GetReceivedShadow().texture);  // nothing drawn yet
    std::set<const RenderTexture*> targets;
    for (int f = 0; f < 4; ++f) {
        const auto drawn = s->ShadowTexture();
        const Mat4 box = p->ViewProjection();
        projector->GetTransform().SetPosition(Vec3(float(f), 50, 0));
        w.Tick(1.0f / 60);
        const ReceivedShadow& shown = Shader::GetReceivedShadow();
        EXPECT_EQ(shown.texture, drawn);
        EXPECT_EQ(shown.worldToShadow, box);
        EXPECT_EQ(shown.color, p->Material->Color());
        EXPECT_NE(s->ShadowTexture(), drawn);
        EXPECT_EQ(s->ShadowCamera()->TargetTexture, s->ShadowTexture());
        targets.insert(s->ShadowTexture().get());
    }
    EXPECT_EQ(targets.size(), 3u);
    EXPECT_FALSE(p->Enabled());  // the ground lays it: no second pass of the projector
    Object::DestroyImmediate(s);
    EXPECT_FALSE(Shader::GetReceivedShadow().texture);
}

TEST_F(ShadowRig, FollowsItsTargetFromFiftyBehind) {
    auto* target = GameObject::Create("Target");
    target->GetTransform().SetPosition(Vec3(4, 0, 7));
    projector->GetTransform().SetEulerAngles(Vec3(60, 30, 0));
    auto* s = AddShadow();
    s->mFollowObj = &target->GetTransform();
    w.Tick(1.0f / 60);
    const Vec3 forward = projector->GetTransform().Forward();
    const Vec3 at = projector->GetTransform().Position();
    EXPECT_NEAR(glm::distance(at, Vec3(4, 0, 7) - forward * 50.0f), 0, 1e-3f);
    target->GetTransform().SetPosition(Vec3(-10, 0, 2));
    w.Tick(1.0f / 60);
    EXPECT_NEAR(
        glm::distance(projector->GetTransform().Position(), Vec3(-10, 0, 2) - forward * 50.0f), 0,
        1e-3f);
}

TEST_F(ShadowRig, CrowdWalksAndStaysOnTheMeadow) {
    UnitManager* units = AddUnits();
    auto* walk = GameObject::Create("Walk")->AddComponent<effects::CrowdWander>();
    const auto& list = units->UnitList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->GetTransform().SetPosition(
            Vec3(float(i % 20) * 5 - 50, 0, float(i / 20) * 10 - 50));
    const Vec3 before = list[7]->GetTransform().Position();
    for (int f = 0; f < 60 * 60; ++f) walk->Step(1.0f / 60);  // a minute
    EXPECT_GT(glm::distance(list[7]->GetTransform().Position(), before), 1.0f);
    for (const auto& u : list) {
        const Vec3 p = u->GetTransform().Position();
        EXPECT_LE(std::abs(p.x), walk->Range + 1) << u->Name();
        EXPECT_LE(std::abs(p.z), walk->Range + 1) << u->Name();
        EXPECT_EQ(p.y, 0.0f);
    }
}

}  // namespace

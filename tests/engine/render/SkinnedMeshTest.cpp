// Skinned meshes from the test model: vertices at known poses, the clips that pose them,
// and the GPU's pose against the CPU's.
#include <limits>
#include <optional>

#include "ModelFixture.h"
#include "RenderFixture.h"
#include "engine/anim/Anim.h"

namespace engine::test {

// Records clip events sent to its object.
class BendListener : public Component {
    ENGINE_COMPONENT(BendListener, Component)
public:
    std::vector<std::string> heard;
    void OnBent(std::string what) { heard.push_back(what); }
    static void Describe(TypeBuilder<BendListener>& t) {
        t.Method("OnBent", &BendListener::OnBent);
    }
};

}  // namespace engine::test

ENGINE_REGISTER(engine::test::BendListener)

namespace engine::test {
namespace {

#define SKIP_WITHOUT_GL() \
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine"

struct Stick {
    GameObject* root;
    Transform* lower;
    Transform* upper;
    SkinnedMeshRenderer* body;
    Animation* anim;
};

Stick MakeStick(Transform* parent = nullptr) {
    static const auto model = Model::Parse(StickBytes(), "SkinnedStick.glb");
    Stick s;
    s.root = model->Instantiate(parent);
    Transform& t = s.root->GetTransform();
    s.lower = t.Find("Rig/Lower");
    s.upper = t.Find("Rig/Lower/Upper");
    s.body = t.Find("Body")->GetGameObject().GetComponent<SkinnedMeshRenderer>();
    s.anim = s.root->GetComponent<Animation>();
    return s;
}

// The stick's corner vertex 0 of each ring: glTF (-0.1, y, -0.1), ours (0.1, y, -0.1).
constexpr size_t kBottom = 0, kMiddle = 8, kTop = 16;

void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// Where skinned renderers pose, for one test.
struct PoseOn {
    explicit PoseOn(bool cpu) { SkinnedMeshRenderer::OverrideCpuSkinning(cpu); }
    ~PoseOn() { SkinnedMeshRenderer::OverrideCpuSkinning(std::nullopt); }
    PoseOn(const PoseOn&) = delete;
    PoseOn& operator=(const PoseOn&) = delete;
};

std::shared_ptr<Model> Puppy() {
    static const auto model =
        Model::ParseFile(ModelDataDir() + "/TestPuppy.glb", "TestPuppy.glb", "");
    return model;
}

TEST(SkinnedMesh, VerticesFollowTheirBonesAtKnownPoses) {
    World w;
    const struct {
        const char* name;
        std::function<void(Stick&)> pose;
        Vec3 bottom, middle, top;
    } cases[] = {
        {"bind pose", [](Stick&) {}, {0.1f, 0, -0.1f}, {0.1f, 1, -0.1f}, {0.1f, 2, -0.1f}},
        // Upper turned 90 degrees about glTF's +Z is -90 about ours: the top swings to +X,
        // the middle ring, half on each bone, halfway.
        {"upper bent",
         [](Stick& s) {
             s.upper->SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1)));
         },
         {0.1f, 0, -0.1f},
         {0.05f, 0.95f, -0.1f},
         {1, 0.9f, -0.1f}},
        // Lower lifted: everything follows it.
        {"lower lifted",
         [](Stick& s) {
             s.lower->SetLocalPosition({0, 0.5f, 0});
         },
         {0.1f, 0.5f, -0.1f},
         {0.1f, 1.5f, -0.1f},
         {0.1f, 2.5f, -0.1f}},
        // Moving the whole model leaves the mesh's own space alone.
        {"root moved and turned",
         [](Stick& s) {
             s.root->GetTransform().SetPosition({5, 1, 2});
             s.root->GetTransform().SetRotation(glm::angleAxis(1.0f, Vec3(0, 1, 0)));
         },
         {0.1f, 0, -0.1f},
         {0.1f, 1, -0.1f},
         {0.1f, 2, -0.1f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stick s = MakeStick();
        (void)s.body->Bounds();  // drawn once in the bind pose, then posed in the same frame
        c.pose(s);
        const Bounds b = s.body->Bounds();
        Mesh baked;
        s.body->BakeMesh(baked);
        ASSERT_EQ(baked.vertices.size(), 20u);
        EXPECT_FALSE(baked.HasSkin());
        ExpectNear(baked.vertices[kBottom], c.bottom, "bottom");
        ExpectNear(baked.vertices[kMiddle], c.middle, "middle");
        ExpectNear(baked.vertices[kTop], c.top, "top");
        // The posed mesh's box holds every posed vertex, so culling never drops it.
        const Mat4 m = s.body->GetTransform().LocalToWorldMatrix();
        for (const Vec3& v : baked.vertices) {
            const Vec3 p = Vec3(m * Vec4(v, 1));
            EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(p - b.center), b.extents + 1e-4f)));
        }
        Object::DestroyImmediate(s.root);
    }
}

TEST(SkinnedMesh, BakingAModelJoinsItsSkinnedPartsInTheirPose) {
    World w;
    Stick s = MakeStick();
    s.upper->SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1)));
    const auto baked = BakeMesh(*s.root);
    ASSERT_EQ(baked->vertices.size(), 24u) << "the stick's 20 and the hat's 4";
    bool found = false;
    for (const Vec3& v : baked->vertices) found |= glm::length(v - Vec3(1, 0.9f, -0.1f)) < 1e-4f;
    EXPECT_TRUE(found) << "the bent top is in the baked mesh";
}

// ---- clips ----

TEST(ModelClips, PlayByNameWithTheirWrapModesAndSteps) {
    World w;
    const struct {
        const char* clip;
        float seconds;
        bool playing;
        float time;  // the state's time after the steps
        std::function<void(const Stick&)> check;
    } cases[] = {
        // Looping (from the file): time keeps growing; 3 s is 1 s into the loop, half way.
        {"Slide", 3, true, 3,
         [](const Stick& s) { EXPECT_NEAR(s.lower->LocalPosition().x, -1, 1e-3); }},
        // Once: stops at its end, rewound, with the end pose left on.
        {"Bend", 1.5f, false, 0,
         [](const Stick& s) {
             const Vec3 up = s.upper->LocalRotation() * Vec3(0, 1, 0);
             EXPECT_NEAR(up.x, 1, 1e-3);
             EXPECT_NEAR(up.y, 0, 1e-3);
         }},
        {"Bend", 0.5f, true, 0.5f,
         [](const Stick& s) {
             const Vec3 up = s.upper->LocalRotation() * Vec3(0, 1, 0);
             EXPECT_NEAR(up.x, std::sqrt(0.5f), 1e-3);
         }},
        // Step keys hold until the next key.
        {"Hop", 0.4f, true, 0.4f,
         [](const Stick& s) { EXPECT_NEAR(s.lower->LocalPosition().y, 0, 1e-4); }},
        {"Hop", 0.6f, true, 0.6f,
         [](const Stick& s) { EXPECT_NEAR(s.lower->LocalPosition().y, 1, 1e-4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " for " + std::to_string(c.seconds));
        Stick s = MakeStick();
        ASSERT_TRUE(s.anim->Play(c.clip));
        for (int i = 0; i < int(std::round(c.seconds / 0.1f)); ++i) s.anim->Step(0.1f);
        EXPECT_EQ(s.anim->IsPlaying(c.clip), c.playing);
        EXPECT_NEAR(s.anim->GetState(c.clip)->Time(), c.time, 1e-4);
        c.check(s);
        Object::DestroyImmediate(s.root);
    }
}

TEST(ModelClips, CrossFadeBlendsRotationsAndSkinFollows) {
    World w;
    Stick s = MakeStick();
    s.anim->GetState("Bend")->SetWrapMode(WrapMode::ClampForever);
    s.anim->Play("Bend");
    for (int i = 0; i < 10; ++i) s.anim->Step(0.1f);
    s.anim->CrossFade("Straight", 1.0f);
    for (int i = 0; i < 5; ++i) s.anim->Step(0.1f);
    // Half way through the fade: half of 90 degrees.
    const Vec3 up = s.upper->LocalRotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(glm::degrees(std::atan2(up.x, up.y)), 45, 0.5);
    EXPECT_NEAR(glm::length(s.upper->LocalRotation()), 1, 1e-5) << "renormalised";
    Mesh baked;
    s.body->BakeMesh(baked);
    const Vec3 top = baked.vertices[kTop] - Vec3(0, 1, 0);
    EXPECT_NEAR(glm::degrees(std::atan2(top.x - 0.1f * std::cos(glm::radians(45.0f)), 1.0f)), 35,
                5);
    for (int i = 0; i < 6; ++i) s.anim->Step(0.1f);
    EXPECT_FALSE(s.anim->IsPlaying("Bend"));
    EXPECT_NEAR((s.upper->LocalRotation() * Vec3(0, 1, 0)).x, 0, 1e-3);
}

// A higher layer takes its weight first; what it leaves goes to the layer below.
TEST(ModelClips, LayersShareARotationByWeight) {
    World w;
    const struct {
        float bendWeight;
        float degrees;
    } cases[] = {{1, 90}, {0.5f, 45}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bendWeight);
        Stick s = MakeStick();
        AnimationState* bend = s.anim->GetState("Bend");
        bend->SetLayer(1);
        bend->SetWrapMode(WrapMode::ClampForever);
        bend->SetTime(1);
        s.anim->Play("Straight");
        s.anim->Blend("Bend", c.bendWeight, 0);
        s.anim->Step(0);
        const Vec3 up = s.upper->LocalRotation() * Vec3(0, 1, 0);
        EXPECT_NEAR(glm::degrees(std::atan2(up.x, up.y)), c.degrees, 0.5);
        Object::DestroyImmediate(s.root);
    }
}

TEST(ModelClips, EventsFromTheFileFireOnCrossing) {
    World w;
    Stick s = MakeStick();
    auto* listener = s.root->AddComponent<BendListener>();
    s.anim->Play("Bend");
    s.anim->Step(0.4f);
    EXPECT_TRUE(listener->heard.empty());
    s.anim->Step(0.2f);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"half"});
    s.anim->Step(0.2f);
    EXPECT_EQ(listener->heard.size(), 1u);
}

// ---- posed on the CPU ----

// The level a camera picks: the full mesh above every stand-in's range, else the stand-in.
const Mesh& Pick(Mesh& drawn, size_t level) {
    if (level == 0) return drawn.ForPixelsPerUnit(std::numeric_limits<float>::max());
    return drawn.ForPixelsPerUnit(drawn.Lods()[level - 1].maxPixelsPerUnit);
}

const Mesh& Source(const SkinnedMeshRenderer& r, size_t level) {
    return level == 0 ? *r.SharedMesh() : *r.SharedMesh()->Lods()[level - 1].mesh;
}

// Each level, picked, is a plain mesh in the pose the vertex stage would give it (the blended
// rows applied to the bind pose), inside the renderer's posed box: the puppy mid-walk at
// every stand-in, the stick mid-fade with its middle ring on two bones.
TEST(CpuSkinning, EachPickedLevelIsPosedLikeTheBake) {
    World w;
    const PoseOn cpu(true);
    const struct {
        const char* name;
        std::function<SkinnedMeshRenderer*()> make;
    } cases[] = {
        {"puppy walking",
         [] {
             GameObject* puppy = Puppy()->Instantiate();
             auto* a = puppy->GetComponent<Animation>();
             a->Play("A_walk");
             a->GetState("A_walk")->SetTime(0.3f);
             a->Sample();
             return puppy->GetComponentInChildren<SkinnedMeshRenderer>();
         }},
        {"stick fading from bent to straight",
         [] {
             Stick s = MakeStick();
             s.anim->GetState("Bend")->SetWrapMode(WrapMode::ClampForever);
             s.anim->Play("Bend");
             for (int i = 0; i < 10; ++i) s.anim->Step(0.1f);
             s.anim->CrossFade("Straight", 1.0f);
             for (int i = 0; i < 5; ++i) s.anim->Step(0.1f);
             return s.body;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinnedMeshRenderer* r = c.make();
        Mesh* drawn = r->DrawMesh();
        ASSERT_NE(drawn, nullptr);
        const Bounds box = drawn->Bounds();
        const size_t levels = drawn->Lods().size();
        for (size_t level = 0; level <= levels; ++level) {
            SCOPED_TRACE(level);
            const Mesh& picked = Pick(*drawn, level);
            EXPECT_FALSE(picked.HasSkin()) << "drawn by the plain programs";
            Mesh baked;
            SkinnedMeshRenderer::Skin(Source(*r, level), r->CurrentPose(), baked);
            ASSERT_EQ(picked.vertices.size(), baked.vertices.size());
            ASSERT_EQ(picked.normals.size(), baked.normals.size());
            for (size_t v = 0; v < baked.vertices.size(); ++v) {
                ASSERT_LT(glm::length(picked.vertices[v] - baked.vertices[v]), 1e-4f) << v;
                ASSERT_GT(glm::dot(glm::normalize(picked.normals[v]), baked.normals[v]), 0.9999f)
                    << v;
                ASSERT_TRUE(glm::all(glm::lessThanEqual(glm::abs(picked.vertices[v] - box.center),
                                                        box.extents + 1e-4f)))
                    << "culling's box holds vertex " << v;
            }
        }
        EXPECT_EQ(drawn->Lods().size(), r->SharedMesh()->Lods().size())
            << "posing in place keeps the stand-ins";
    }
}

// A level is posed when picked, in the pose of that frame: one picked again after the bones
// moved is not drawn stale, and one nobody picks is left alone.
TEST(CpuSkinning, SwitchingLevelMidRunDrawsTheCurrentPose) {
    World w;
    const PoseOn cpu(true);
    GameObject* puppy = Puppy()->Instantiate();
    auto* anim = puppy->GetComponent<Animation>();
    anim->Play("A_walk");
    auto* r = puppy->GetComponentInChildren<SkinnedMeshRenderer>();
    auto expectPosed = [&](size_t level) {
        Mesh* drawn = r->DrawMesh();
        const Mesh& picked = Pick(*drawn, level);
        Mesh baked;
        SkinnedMeshRenderer::Skin(Source(*r, level), r->CurrentPose(), baked);
        float worst = 0;
        for (size_t v = 0; v < baked.vertices.size(); ++v)
            worst = std::max(worst, glm::length(picked.vertices[v] - baked.vertices[v]));
        EXPECT_LT(worst, 1e-4f) << "level " << level;
    };
    ASSERT_GE(r->DrawMesh()->Lods().size(), 2u);
    const size_t coarse = r->DrawMesh()->Lods().size();
    anim->GetState("A_walk")->SetTime(0.1f);
    anim->Sample();
    expectPosed(coarse);
    const uint64_t untouched = r->DrawMesh()->Lods()[0].mesh->Version();
    anim->GetState("A_walk")->SetTime(0.5f);
    anim->Sample();
    expectPosed(0);
    anim->GetState("A_walk")->SetTime(0.7f);
    anim->Sample();
    expectPosed(coarse);
    EXPECT_EQ(r->DrawMesh()->Lods()[0].mesh->Version(), untouched)
        << "a level nobody picked is not posed";
}

// Switching where it poses mid-run: the renderer draws its copies again in the other form.
TEST(CpuSkinning, TheRendererFollowsASwitchOnItsNextDraw) {
    World w;
    GameObject* puppy = Puppy()->Instantiate();
    auto* r = puppy->GetComponentInChildren<SkinnedMeshRenderer>();
    for (const bool cpu : {true, false, true}) {
        SCOPED_TRACE(cpu);
        const PoseOn on(cpu);
        const Mesh* drawn = r->DrawMesh();
        EXPECT_EQ(drawn->HasSkin(), !cpu);
        for (const Mesh::Lod& l : drawn->Lods()) EXPECT_EQ(l.mesh->HasSkin(), !cpu);
    }
}

// ---- drawn ----

// Draws the stick bent, posed on the GPU or on the CPU, then its bake as a plain mesh in the
// same place, and compares the pictures.
class PosedStick : public RenderTest, public testing::WithParamInterface<bool> {};

TEST_P(PosedStick, MatchesTheBake) {
    SKIP_WITHOUT_GL();
    const PoseOn on(GetParam());
    Camera* cam = MakeCamera({0.5f, 1, -4}, Color(0, 0, 1, 1));
    GameObject::Create("Sun")->AddComponent<Light>();
    Stick s = MakeStick();
    s.root->GetTransform().Find("Hat")->GetGameObject().SetActive(false);
    const Image bind = Frame();
    s.upper->SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1)));
    const Image posed = Frame();

    auto baked = std::make_shared<Mesh>();
    s.body->BakeMesh(*baked);
    GameObject* plain = GameObject::Create("Baked");
    plain->GetTransform().SetPosition(s.body->GetTransform().Position());
    plain->AddComponent<MeshFilter>()->SetMesh(baked);
    plain->AddComponent<MeshRenderer>()->SetSharedMaterials(s.body->SharedMaterials());
    s.body->SetEnabled(false);
    const Image cpu = Frame();

    int differ = 0, moved = 0, covered = 0;
    for (int y = 0; y < cpu.height; ++y)
        for (int x = 0; x < cpu.width; ++x) {
            const Color a = posed.GetPixel(x, y), b = cpu.GetPixel(x, y);
            differ += !Near(a, b, 0.02f);
            moved += !Near(a, bind.GetPixel(x, y), 0.02f);
            covered += !Near(b, Color(0, 0, 1, 1), 0.02f);
        }
    EXPECT_GT(covered, 500) << "the stick is in view";
    EXPECT_GT(moved, 300) << "the bend shows";
    EXPECT_LE(differ, 10) << "the drawn pose and the bake agree";
    // The bent top, lit orange, sits at the right of the column.
    EXPECT_GT(At(posed, cam->WorldToScreenPoint({0.75f, 1, -0.1f})).r, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(PosedOn, PosedStick, testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Cpu" : "Gpu"; });

// Walking puppies with flat shadows on a ground, posed on the GPU and then on the CPU in the
// same pose: the same picture, shadows included, near and at a stand-in's distance.
TEST_F(RenderTest, CpuAndGpuPosesDrawTheSamePuppiesAndShadows) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 1.6f, -3.5f}, Color(0.55f, 0.75f, 0.95f, 1));
    cam->GetTransform().SetEulerAngles({20, 0, 0});
    GameObject* ground = MakeBox({0, -0.05f, 0}, Color(0.6f, 0.9f, 0.5f, 1));
    ground->GetTransform().SetLocalScale({40, 0.1f, 40});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    const Vec3 light = glm::normalize(Vec3(1, -1.5f, 0.5f));
    sun->GetTransform().SetRotation(math::LookRotation(light));
    const struct {
        Vec3 at;
        float time;
    } placed[] = {{{-0.8f, 0, 0}, 0.2f}, {{0.9f, 0, 0.8f}, 0.55f}, {{0, 0, 12}, 0.4f}};
    for (const auto& p : placed) {
        GameObject* puppy = Puppy()->Instantiate();
        puppy->GetTransform().SetPosition(p.at);
        puppy->GetTransform().SetLocalScale(Vec3(2));
        auto* anim = puppy->GetComponent<Animation>();
        anim->Play("A_walk");
        anim->GetState("A_walk")->SetTime(p.time);
        anim->GetState("A_walk")->SetSpeed(0);
        for (SkinnedMeshRenderer* r : puppy->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            std::vector<std::shared_ptr<Material>> mats;
            for (const auto& m : r->SharedMaterials()) {
                auto shadowed = Material::Create("Character/PlanarShadow");
                shadowed->SetColor(m ? m->Color() : Color::White());
                shadowed->SetVector("_WorldPos", Vec4(p.at, 0));
                shadowed->SetVector("_ShadowProjDir", Vec4(light, 0));
                shadowed->SetVector("_ShadowPlane", Vec4(0, 1, 0, 0.02f));
                shadowed->SetVector("_ShadowFadeParams", Vec4(0, 2, 0.7f, 0));
                shadowed->SetFloat("_ShadowFalloff", 1.35f);
                mats.push_back(std::move(shadowed));
            }
            r->SetSharedMaterials(mats);
        }
    }
    Image gpu, cpu;
    {
        const PoseOn on(false);
        gpu = Frame();
    }
    {
        const PoseOn on(true);
        cpu = Frame();
    }
    const Color sky(0.55f, 0.75f, 0.95f, 1), grass(0.6f, 0.9f, 0.5f, 1);
    int differ = 0, puppies = 0, shaded = 0;
    for (int y = 0; y < cpu.height; ++y)
        for (int x = 0; x < cpu.width; ++x) {
            const Color a = gpu.GetPixel(x, y), b = cpu.GetPixel(x, y);
            differ += !Near(a, b, 0.02f);
            const bool onGround = Near(a, grass, 0.25f) && a.g > a.r;
            puppies += !Near(a, sky, 0.02f) && !onGround;
            // The shadow: the ground darkened in its own hue.
            shaded += onGround && a.g < grass.g - 0.1f;
        }
    EXPECT_GT(puppies, 1000) << "the puppies are in view";
    EXPECT_GT(shaded, 200) << "their shadows fall on the ground";
    EXPECT_LE(differ, 20) << "posed on the CPU, they look as posed on the GPU";
}

// The hat's texture: its top row red on the left of the image, blue on the right, its
// bottom row green. Seen from the front (mirrored like the model) red is on the screen's
// right, as in the file, and the top row at the top.
TEST_F(RenderTest, ModelTexturesKeepTheirSidesAndFacesTheirFront) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({-3, 0.5f, -3});
    RenderSettings::AmbientLight = Color::White();
    Stick s = MakeStick();
    auto* hat = s.root->GetTransform().Find("Hat")->GetGameObject().GetComponent<MeshRenderer>();
    hat->SharedMaterial()->SetShader(Shader::Find("Unlit/Texture"));
    const Image img = Frame();
    RenderSettings::AmbientLight = Color(0.25f, 0.25f, 0.25f, 1);
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-2.75f, 0.75f, 0})), Color::Red()));
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-3.25f, 0.75f, 0})), Color::Blue()));
    EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint({-3, 0.25f, 0})), Color::Green()));
    // The stick's faces point out: seen from the front they are drawn (culling keeps them).
    EXPECT_FALSE(Near(At(img, cam->WorldToScreenPoint({0, 1, -0.1f})), Color(0, 0, 1, 1)));
}

// Ambient light: the horizon colour on faces turned sideways, the sky's on top, the
// ground's underneath.
TEST_F(RenderTest, HemisphereAmbientShadesFromSkyToGround) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0, 0, -10});
    GameObject* sphere =
        MakeBox({0, 0, 0}, Color::White(), "Mobile/Diffuse", PrimitiveType::Sphere);
    sphere->GetTransform().SetLocalScale(Vec3(4));
    const Image img = Frame();
    const struct {
        Vec3 at;
        Color expect;
    } cases[] = {{{0, 1.98f, -0.1f}, RenderSettings::AmbientSkyColor},
                 {{1.98f, 0, -0.1f}, RenderSettings::AmbientLight},
                 {{0, -1.98f, -0.1f}, RenderSettings::AmbientGroundColor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.y);
        EXPECT_TRUE(Near(At(img, cam->WorldToScreenPoint(c.at)), c.expect, 0.04f));
    }
}

}  // namespace
}  // namespace engine::test

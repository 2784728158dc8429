// Skinned meshes from the test model: vertices at known poses, the clips that pose them,
// and the GPU's pose against the CPU's.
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

// ---- on the GPU ----

// Draws the stick bent with the GPU's skinning, then its CPU bake as a plain mesh in the
// same place, and compares the pictures.
TEST_F(RenderTest, GpuPoseMatchesTheBake) {
    SKIP_WITHOUT_GL();
    Camera* cam = MakeCamera({0.5f, 1, -4}, Color(0, 0, 1, 1));
    GameObject::Create("Sun")->AddComponent<Light>();
    Stick s = MakeStick();
    s.root->GetTransform().Find("Hat")->GetGameObject().SetActive(false);
    const Image bind = Frame();
    s.upper->SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1)));
    const Image gpu = Frame();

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
            const Color a = gpu.GetPixel(x, y), b = cpu.GetPixel(x, y);
            differ += !Near(a, b, 0.02f);
            moved += !Near(a, bind.GetPixel(x, y), 0.02f);
            covered += !Near(b, Color(0, 0, 1, 1), 0.02f);
        }
    EXPECT_GT(covered, 500) << "the stick is in view";
    EXPECT_GT(moved, 300) << "the bend shows";
    EXPECT_LE(differ, 10) << "GPU and CPU poses agree";
    // The bent top, lit orange, sits at the right of the column.
    EXPECT_GT(At(gpu, cam->WorldToScreenPoint({0.75f, 1, -0.1f})).r, 0.5f);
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

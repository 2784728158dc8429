// Counting labels, billboards, timed self-destruction, fly-out labels and blob shadows.
#include "engine/anim/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "framework/components/SceneComponents.h"
#include "framework/util/ToolUtils.h"
#include "tests/framework/components/ComponentsFixture.h"

using namespace engine;

namespace comptest {
namespace {

// Drives a counting label tick by tick and compares the text it shows.
class JumpyNumberTest : public ComponentsTest {
protected:
    // One tick per frame: each frame is longer than the tick time.
    std::vector<std::string> Ticks(JumpyNumber* n, int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            Frames(1, 0.11f);
            shown.push_back(n->GetComponent<UILabel>()->Text());
        }
        return shown;
    }
    // The label starts as "before", a text the counter would not write, so a test can tell whether
    // it has been touched.
    JumpyNumber* Make(int from, int to) {
        GameObject* go = GameObject::Create("Gems");
        go->AddComponent<UILabel>()->SetText("before");
        auto* n = go->AddComponent<JumpyNumber>();
        n->SetCurValue(from);
        n->ResultValue = to;
        return n;
    }
};

TEST_F(JumpyNumberTest, CountsUpByTheFactorThenOneByOne) {
    JumpyNumber* n = Make(0, 100);
    // Each tick adds a fifth of what is left, cut to a whole number but at least 1. From 0: 100 /
    // 5 = 20, then 80 / 5 = 16 gives 36, then 64 / 5 = 12.8 cut to 12 gives 48. From 91 on, the
    // fifth is below 2, so the steps are 1. The repeated "100" shows that it stops at the goal.
    const std::vector<std::string> expected = {"20", "36", "48", "58", "66",  "72", "77", "81",
                                               "84", "87", "89", "91", "92",  "93", "94", "95",
                                               "96", "97", "98", "99", "100", "100"};
    EXPECT_EQ(Ticks(n, int(expected.size())), expected);
}

TEST_F(JumpyNumberTest, CountsDownByTheSameRule) {
    JumpyNumber* n = Make(100, 0);
    n->PrefixStr = "x";
    // The mirror image: 100 - 20 = 80, 80 - 16 = 64, 64 - 12 = 52. The prefix goes in front of
    // each number.
    const std::vector<std::string> expected = {"x80", "x64", "x52", "x42", "x34", "x28"};
    EXPECT_EQ(Ticks(n, 6), expected);
}

TEST_F(JumpyNumberTest, LabelIsWrittenOnlyAtTicksEvenWhenAlreadyThere) {
    JumpyNumber* n = Make(5, 5);
    Frames(5, 0.01f);  // 0.05 s: no tick yet
    EXPECT_EQ(n->GetComponent<UILabel>()->Text(), "before");
    // Now 0.11 s in total, enough for the first tick. The text is written although the value was
    // at its goal from the start.
    Frames(6, 0.01f);
    EXPECT_EQ(n->GetComponent<UILabel>()->Text(), "5");
}

using BillBoardTest = ComponentsTest;

TEST_F(BillBoardTest, FacesAlongTheMainCamera) {
    GameObject* bubble = GameObject::Create("Bubble");
    bubble->GetTransform().SetPosition(Vec3(3, 1, 2));
    bubble->AddComponent<BillBoard>();
    const Quat before = bubble->GetTransform().Rotation();
    Frames(1);
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(before, bubble->GetTransform().Rotation()), 1.0f, 1e-5f)
        << "no main camera: the rotation stays";

    GameObject* cam = GameObject::Create("Main Camera");
    // Tagged so that it is taken as the main camera.
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->GetTransform().SetPosition(Vec3(0, 5, -10));
    cam->GetTransform().SetEulerAngles(Vec3(30, 40, 0));
    Frames(1);
    const Vec3 f = bubble->GetTransform().Forward();
    const Vec3 want = cam->GetTransform().Forward();
    // The bubble copies the camera's direction; it does not turn towards the camera's position.
    // With the two placed off axis, these would give different vectors.
    EXPECT_NEAR(glm::length(f - want), 0.0f, 1e-4f);
    // World up stays up: no roll.
    EXPECT_NEAR(bubble->GetTransform().Right().y, 0.0f, 1e-4f);
}

using AutoDestroyTest = ComponentsTest;

TEST_F(AutoDestroyTest, GoesDelayAfterItsFirstFrame) {
    GameObject* go = GameObject::Create("Fx");
    go->AddComponent<AutoDestroy>()->Delay = 0.5f;
    const Ref<GameObject> ref(go);
    // Still there at 0.45 s and gone by 0.57 s, which brackets the delay of 0.5 s.
    Seconds(0.45f);
    EXPECT_TRUE(ref);
    Seconds(0.12f);
    EXPECT_FALSE(ref);
}

TEST_F(AutoDestroyTest, FlyoutFadesDriftsAndRemovesItself) {
    GameObject* parent = GameObject::Create("Counter");
    // A layer other than the default, to show that the label takes over its parent's layer.
    parent->SetLayer(5);
    LabelFadeInout* f = LabelFadeInout::ShowFlyout(parent, Vec3(10, 0, 0), "+5", Vec3(0, 65, 0),
                                                   Color(1, 0.8f, 0, 1), 0.8f, 30);
    ASSERT_NE(f, nullptr);
    const Ref<GameObject> obj(&f->GetGameObject());
    const Ref<UILabel> label = f->Label;
    EXPECT_EQ(obj->Name(), "_LabelFadeInout");
    EXPECT_EQ(obj->Layer(), 5);
    EXPECT_EQ(label->Text(), "+5");
    EXPECT_EQ(label->FontSize(), 30);
    EXPECT_EQ(label->Depth(), 999);
    EXPECT_NE(label->GetFont(), nullptr) << "Font/Berlin maps to an installed font";
    EXPECT_FLOAT_EQ(label->GetColor().a, 0.0f);
    // About a third of the 0.8 s: the fade-in is done and alpha is at its peak.
    Seconds(0.27f);
    EXPECT_NEAR(label->GetColor().a, 1.0f, 0.05f);
    // At 0.82 s the label has faded out and drifted its full 65 units, but the object stays a
    // little longer: it is there at 0.87 s and gone by 0.97 s.
    Seconds(0.55f);
    EXPECT_NEAR(label->GetColor().a, 0.0f, 0.02f);
    EXPECT_NEAR(obj->GetTransform().LocalPosition().y, 65.0f, 0.5f);
    Seconds(0.05f);
    EXPECT_TRUE(obj);
    Seconds(0.1f);
    EXPECT_FALSE(obj);
}

using ObjectShadowTest = ComponentsTest;

TEST_F(ObjectShadowTest, FollowsItsTargetAtItsHeight) {
    GameObject* yard = GameObject::Create("Yard");
    GameObject* ball = GameObject::Create("Ball", &yard->GetTransform());
    ObjectShadow* s = ObjectShadow::Generate(ball, 0.05f);
    ASSERT_NE(s, nullptr);
    // The shadow is a sibling of the ball, not its child, so it does not inherit the ball's
    // movement or height.
    EXPECT_EQ(s->GetGameObject().Parent(), yard);
    ball->GetTransform().SetPosition(Vec3(2, 3, -4));
    Frames(2);
    // It follows x and z, while y stays at the given 0.05 although the ball is at 3.
    const Vec3 p = s->GetTransform().Position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 0.05, 1e-5);
    EXPECT_NEAR(p.z, -4, 1e-5);
}

using SmallComponentsTest = ComponentsTest;

TEST_F(SmallComponentsTest, ButtonEffectJoinsTheClickListAndPlaysThePressClip) {
    GameObject* go = GameObject::Create("Btn");
    auto* button = go->AddComponent<UIButton>();
    auto* effect = go->AddComponent<ButtonEffect>();
    effect->NeedSoundEffect = false;
    // The effect adds itself to the button's click list on its first frame, so a click before that
    // would not play the clip.
    Frames(1);
    ASSERT_EQ(button->OnClickList.size(), 1u);
    EventDelegate::Execute(button->OnClickList);
    auto* anim = go->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_NE(anim->GetClip("Button(Clone)"), nullptr);
    EXPECT_TRUE(anim->IsPlaying("Button(Clone)"));
}

TEST_F(SmallComponentsTest, FlashObjectPingPongsAndWithoutRendererDoesNothing) {
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<FlashObject>();
    Frames(2);
    // Without a renderer there is nothing to fade, so no tween may start, and destroying the
    // object must cope with having none.
    EXPECT_EQ(Tweens::PlayingCount(), 0);
    Object::DestroyImmediate(bare);
    EXPECT_EQ(Tweens::PlayingCount(), 0);

    GameObject* go = GameObject::Create("Star");
    go->AddComponent<MeshFilter>();
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Unlit/Color"));
    // Alpha starts at 0, so the first leg towards 1 can be seen.
    r->GetMaterial()->SetColor(Color(0, 0, 0, 1));
    auto* f = go->AddComponent<FlashObject>();
    // The time of one leg: alpha is 1 at 0.5 s, 0 at 1 s, 1 again at 1.5 s, and about halfway at
    // 1.75 s.
    f->Flash = 0.5f;
    Seconds(0.5f);  // to From
    EXPECT_NEAR(r->GetMaterial()->Color().a, 1.0f, 0.03f);
    Seconds(0.5f);  // to To
    EXPECT_NEAR(r->GetMaterial()->Color().a, 0.0f, 0.03f);
    Seconds(0.5f);  // and back, for ever
    EXPECT_NEAR(r->GetMaterial()->Color().a, 1.0f, 0.03f);
    Seconds(0.25f);
    EXPECT_GT(r->GetMaterial()->Color().a, 0.2f);
    EXPECT_LT(r->GetMaterial()->Color().a, 0.8f);
}

TEST_F(SmallComponentsTest, UnitManagerScattersTwoHundredFigures) {
    auto* m = GameObject::Create("Units")->AddComponent<UnitManager>();
    // Instance is set as soon as the component is added; the figures appear with the first frame.
    EXPECT_EQ(UnitManager::Instance, m);
    Frames(1);
    ASSERT_EQ(m->UnitList().size(), 200u);
    // The list begins with one of each kind, and the figures stand on the ground within 50 units
    // of the centre on x and z.
    EXPECT_EQ(m->UnitList()[0]->Name(), "Female(Clone)");
    EXPECT_EQ(m->UnitList()[1]->Name(), "Male(Clone)");
    for (const auto& u : m->UnitList()) {
        const Vec3 p = u->GetTransform().Position();
        EXPECT_LE(std::abs(p.x), 50.0f);
        EXPECT_LE(std::abs(p.z), 50.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

// Every template and picture the framework's components and popups load by path.
TEST_F(SmallComponentsTest, StoredTemplatesAndLineTexturesLoad) {
    // Opened before the first load, so that errors logged by any of the loads below are caught by
    // the last check.
    LogCapture cap;
    std::map<std::string, GameObject*> made;
    for (const char* path :
         {"UI/Base/Prefabs/UITip", "UI/Base/Prefabs/InfoDialog", "Particles/Unlock/Unlock",
          "Entities/Items/Prefab/Shadow_Ani", "Female", "Male"}) {
        made[path] = ToolUtils::InstantiatePrefab(path);
        EXPECT_NE(made[path], nullptr) << path;
    }
    // A popup's template may start hidden, so keep what was made rather than Find it.
    GameObject* tip = made["UI/Base/Prefabs/UITip"];
    ASSERT_NE(tip, nullptr);
    // The search goes through all levels, so a child may move within the template, but renaming it
    // fails here.
    for (const char* child : {"content", "mask", "TipContent", "Close"})
        EXPECT_NE(ToolUtils::FindGameObjectByNameInAllChildren(tip, child), nullptr) << child;
    GameObject* info = made["UI/Base/Prefabs/InfoDialog"];
    ASSERT_NE(info, nullptr);
    for (const char* child :
         {"content", "mask", "ButtonClose", "ButtonFacebook", "ButtonTwitter", "ButtonRate"})
        EXPECT_NE(ToolUtils::FindGameObjectByNameInAllChildren(info, child), nullptr) << child;
    // The line textures are loaded by path here, so a moved or missing picture fails under its own
    // name.
    for (const char* path :
         {"Effect/Line/Line", "Effect/Line/Cap", "Effect/Line/Start", "Effect/Line/End"})
        EXPECT_NE(Resources::Load<Texture>(path), nullptr) << path;
    EXPECT_FALSE(cap.Contains(LogLevel::Error, ""))
        << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
}

}  // namespace
}  // namespace comptest

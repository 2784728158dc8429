/*
 * Tests the Animal component from creation to daily use: its key, placement and scale, saved
 * dresses and hues, lock state, collider, shadow, touch zones and speech bubble. Generate clones a
 * puppy under a parent, and Replace puts one where a placeholder stands. Some set-up happens on
 * waking, but dresses, shadow and collider arrive only at the first frame, so tests save data or
 * change fields first and then call w.Tick. Levels, dresses and locks are read from saved values,
 * which the tests prepare through GameManager and UserData.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PuppyFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderers.h"
#include "game_model/AniTags.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniLevelTemplate.h"

namespace game_model::testing {
namespace {

using Loc = Animal::DressLocation;

// Adds a stage object and helpers for levels, placeholders and child lookup to the shared puppy
// set-up.
class AnimalTest : public PuppyTest {
protected:
    // Experience that gives the level, so the level is saved the way the game saves it.
    void SaveLevel(int key, int level) {
        // A failed ASSERT here leaves only this helper, not the calling test, though the test is
        // still marked as failed.
        const AniLevelTemplate* row = AniLevelTemplate::Tem(key, level);
        ASSERT_NE(row, nullptr);
        // The row's MinExp is the lowest experience of that level, so the query below must give
        // back exactly this level.
        GameManager::Instance().SetAniExp(key, row->MinExp);
        ASSERT_EQ(GameManager::Instance().QueryAniLevel(key), level);
    }
    engine::GameObject* Placeholder(engine::Vec3 scale) {
        engine::GameObject* go = engine::GameObject::Create("DogPos", &mStage->GetTransform());
        // Position and yaw differ from the defaults, so a test can see whether the puppy really
        // took them over. The scale is left to the caller.
        go->GetTransform().SetLocalPosition({1, 0, 2});
        go->GetTransform().SetLocalEulerAngles({0, 90, 0});
        go->GetTransform().SetLocalScale(scale);
        return go;
    }
    static engine::GameObject* Find(Animal& ani, std::string_view path) {
        // The path is relative to the puppy; a missing child gives null instead of a crash.
        engine::Transform* t = ani.GetTransform().Find(path);
        return t != nullptr ? &t->GetGameObject() : nullptr;
    }
    engine::GameObject* mStage = engine::GameObject::Create("Stage");
};

TEST_F(AnimalTest, KeyComesFromTheObjectNameWhenItIsANumber) {
    // The whole name has to be a number: 1003x is not cut to 1003 but gives the default key 1001,
    // as does an empty name.
    const std::pair<const char*, int> cases[] = {
        {"1003", 1003}, {"1016", 1016}, {"Dog", 1001}, {"1003x", 1001}, {"", 1001}};
    for (const auto& [name, key] : cases) {
        auto* ani = engine::GameObject::Create(name)->AddComponent<Animal>();
        EXPECT_EQ(ani->Key(), key) << '"' << name << '"';
    }
}

TEST_F(AnimalTest, GenerateNamesTheCloneTakesTheParentLayerAndWakesAtOnce) {
    // Set before Generate, because the clone copies the parent's layer while it is being made.
    // Layer 5 must also reach its children, which the spine check covers.
    mStage->SetLayer(5);
    Animal* ani = Animal::Generate(1004, &mStage->GetTransform(), {0, 0, 3});
    ASSERT_NE(ani, nullptr);
    engine::GameObject& go = ani->GetGameObject();
    EXPECT_EQ(go.Name(), "1004");
    EXPECT_EQ(ani->Key(), 1004);
    EXPECT_EQ(go.Parent(), mStage);
    EXPECT_EQ(go.Layer(), 5);
    EXPECT_EQ(Find(*ani, "cu_puppy_spine")->Layer(), 5);
    EXPECT_EQ(go.GetTransform().LocalPosition(), engine::Vec3(0, 0, 3));
    // No frame has run yet, so these references must have been filled while the puppy woke.
    EXPECT_EQ(ani->mAniTags.Get(), go.GetComponent<AniTags>());
    EXPECT_EQ(ani->mGM, &GameManager::Instance());
    // A key with no puppy gives null, so callers have to check the result.
    EXPECT_EQ(Animal::Generate(999, &mStage->GetTransform()), nullptr);
}

TEST_F(AnimalTest, ReplaceScalesByTheSavedLevelWhateverLevelIsPassed) {
    // Level 5 has scale 1.4, and with a placeholder of scale 1 the result is 1.4. The 17 passed to
    // Replace must have no effect.
    SaveLevel(1003, 5);
    engine::GameObject* pos = Placeholder({1, 1, 1});
    Animal* ani = Animal::Replace(1003, pos, true, 17);
    ASSERT_NE(ani, nullptr);
    const engine::Transform& t = ani->GetTransform();
    EXPECT_NEAR(t.LocalScale().x, 1.4f, 1e-5);
    EXPECT_NEAR(t.LocalScale().y, 1.4f, 1e-5);
    EXPECT_EQ(t.LocalPosition(), engine::Vec3(1, 0, 2));
    EXPECT_NEAR(t.LocalEulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(ani->GetGameObject().Parent(), mStage);
    // The Ref turns false once its object is destroyed, so it can be tested after the frame when
    // the raw pointer no longer can.
    const engine::Ref<engine::GameObject> placeholder(pos);
    EXPECT_TRUE(placeholder);  // destroyed at the end of the frame
    w.Tick(0.02f);
    EXPECT_FALSE(placeholder);
}

TEST_F(AnimalTest, PuppiesAboveTheYardsTwelveArePlacedAtOneHundredth) {
    SaveLevel(1014, 3);
    engine::GameObject* pos = Placeholder({2, 2, 2});
    Animal* ani = Animal::Replace(1014, pos, false, 1);
    ASSERT_NE(ani, nullptr);
    // The placeholder's 2 times 0.01 gives 0.02. The level's 1.2 plays no part, since that would
    // give 0.024.
    EXPECT_NEAR(ani->GetTransform().LocalScale().x, 0.02f, 1e-6);
    // The level row is shared: a puppy placed later, or the collider, reads its own value.
    EXPECT_FLOAT_EQ(ani->LevelTemplate()->Scale, 1.2f);
    w.Tick(0.02f);
    EXPECT_TRUE(engine::Ref<engine::GameObject>(pos));  // kept when not asked to destroy
    // The second placement checks that the first left nothing behind: 1 times 0.01 is 0.01.
    Animal* again = Animal::Replace(1014, Placeholder({1, 1, 1}), true, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->GetTransform().LocalScale().x, 0.01f, 1e-6);
}

// Under an inactive parent the puppy wakes later, so its component still holds the default
// key while it is placed: the level scale must come from the key asked for.
TEST_F(AnimalTest, ReplaceUnderAnInactiveParentScalesByTheKeyGiven) {
    SaveLevel(1003, 5);  // 1.4
    SaveLevel(1001, 1);  // 1.0, the component's default key
    // With the stage inactive the clone cannot wake inside Replace, so its key has not yet been
    // read from its name.
    mStage->SetActive(false);
    Animal* ani = Animal::Replace(1003, Placeholder({1, 1, 1}), true, 1);
    ASSERT_NE(ani, nullptr);
    EXPECT_NEAR(ani->GetTransform().LocalScale().x, 1.4f, 1e-5);
    // Waking reads the key from the name and must not apply the level scale a second time.
    mStage->SetActive(true);
    EXPECT_EQ(ani->Key(), 1003);
    EXPECT_NEAR(ani->GetTransform().LocalScale().x, 1.4f, 1e-5);
}

TEST_F(AnimalTest, SavedDressesAndHuesGoOnAtTheFirstFrame) {
    UserData& data = UserData::Instance();
    // Everything is saved before the puppy exists, because the first frame reads it. The dress key
    // is per location and puppy, and the hue key also includes the dress, so each dress keeps its
    // own hue.
    data.SetValue(Animal::ToDogDressKey(Loc::Hat, 1002), "Hat:1004");
    data.SetValue(Animal::ToDogDressHueKey(Loc::Hat, 1002, "Hat:1004"), -1);
    data.SetValue(Animal::ToDogDressKey(Loc::Glass, 1002), "Glass:1009");
    data.SetValue(Animal::ToDogDressHueKey(Loc::Glass, 1002, "Glass:1009"), 120);
    data.SetValue(Animal::ToDogDressKey(Loc::Collar, 1002), "Collar:1002");  // no hue saved

    Animal* ani = Animal::Generate(1002, &mStage->GetTransform());
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->DressObject("Hat:1004"), nullptr);  // nothing before the first frame
    w.Tick(0.02f);

    struct Case {
        const char* key;
        const char* mount;
        float hueFactor;
        engine::Color colour;
    };
    // A hue of -1 and a missing hue both mean the dress's own colours, shown by factor -0.1 and
    // white. Hue 120 is pure green with factor 1. The mount number need not match the dress
    // number: Glass:1009 hangs on _07.
    const Case cases[] = {
        {"Hat:1004", "location_Hat/_04", -0.1f, engine::Color::White()},
        {"Glass:1009", "location_Glass/_07", 1.0f, {0, 1, 0, 1}},
        {"Collar:1002", "location_Collar/_02", -0.1f, engine::Color::White()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine::GameObject* dress = ani->DressObject(c.key);
        ASSERT_NE(dress, nullptr);
        EXPECT_TRUE(dress->ActiveInHierarchy());
        const std::string mount(c.mount);
        // The dress hangs two levels below the location: location, then mount, then dress.
        EXPECT_EQ(dress->Parent()->Parent()->Name() + "/" + dress->Parent()->Name(), mount);
        engine::Material* m = dress->GetComponent<engine::Renderer>()->GetMaterial();
        EXPECT_FLOAT_EQ(m->GetFloat("_HueFactor"), c.hueFactor);
        const engine::Color got = m->Color();
        EXPECT_NEAR(got.r, c.colour.r, 1e-5);
        EXPECT_NEAR(got.g, c.colour.g, 1e-5);
        EXPECT_NEAR(got.b, c.colour.b, 1e-5);
    }
}

TEST_F(AnimalTest, ChoosingADressHidesTheOthersOfItsLocationAndSavesTheChoice) {
    Animal* ani = Animal::Generate(1001, &mStage->GetTransform());
    // The first frame puts on saved dresses, so it has to pass before the test chooses its own.
    w.Tick(0.02f);
    ani->SetDress(Loc::Hat, "Hat:1001", true, true);
    ani->SetDress(Loc::Glass, "Glass:1001", false, true);
    ani->SetDress(Loc::Hat, "Hat:1002", false, true);
    // The replaced hat is only hidden: DressObject still finds it, so its object is kept.
    EXPECT_FALSE(ani->DressObject("Hat:1001")->ActiveSelf());
    EXPECT_TRUE(ani->DressObject("Hat:1002")->ActiveSelf());
    EXPECT_TRUE(ani->DressObject("Glass:1001")->ActiveSelf());  // another location stays
    EXPECT_EQ(ani->GetDress(Loc::Hat), "Hat:1002");

    ani->SetDress(Loc::Hat, "", false, true);
    // Taking the hat off saves an empty text and does not delete the key; a missing key would give
    // "(none)" here.
    EXPECT_EQ(Store().GetString(Animal::ToDogDressKey(Loc::Hat, 1001), "(none)"), "");
    EXPECT_FALSE(ani->DressObject("Hat:1002")->ActiveSelf());
    EXPECT_EQ(ani->GetDress(Loc::Hat), "");

    // The change sparkle goes under the dress's mount.
    engine::GameObject* mount = ani->DressObject("Hat:1001")->Parent();
    EXPECT_NE(mount->GetTransform().Find("ChangeOther(Clone)"), nullptr);

    ani->SetDressHue(Loc::Glass, "Glass:1001", 300, true);
    EXPECT_EQ(ani->GetDressHue(Loc::Glass, "Glass:1001"), 300);
    // The hue was saved for Glass:1001 alone, so another dress of the same location still reads
    // -1.
    EXPECT_EQ(ani->GetDressHue(Loc::Glass, "Glass:1002"), -1);
    ani->SetDressHue(Loc::Glass, "", 10, true);  // nothing to tint
}

// Among these puppies 1013, 1014 and 1015 start locked, and only the exact text "false" opens
// them. "False" and an empty text leave the lock on. 1001 and 1012 are open whatever is saved
// here.
TEST_F(AnimalTest, LockFlagOnlyClearsOnTheExactFalseText) {
    struct Case {
        int key;
        const char* saved;  // null: nothing saved
        bool locked;
    };
    // The order matters: 1013 with nothing saved has to come before 1013 with "false", because the
    // saved text stays for the rest of the test.
    const Case cases[] = {{1001, nullptr, false}, {1012, "true", false}, {1013, nullptr, true},
                          {1013, "false", false}, {1014, "False", true}, {1015, "", true}};
    for (const Case& c : cases) {
        if (c.saved != nullptr)
            UserData::Instance().SetValue("Lock_" + std::to_string(c.key), c.saved);
        auto* ani = engine::GameObject::Create(std::to_string(c.key))->AddComponent<Animal>();
        EXPECT_EQ(ani->IsLockedAni(), c.locked) << c.key << " " << (c.saved ? c.saved : "-");
        // The call does not unlock by itself: with nothing saved, 1013 is still locked afterwards.
        ani->OnPurchased();
        // 1001 is the one puppy whose row cannot be locked
        EXPECT_EQ(ani->IsLocked(), c.locked && c.key != 1001);
    }
}

TEST_F(AnimalTest, DefaultColliderFollowsTheLevelScaleAndAnExistingOneIsKept) {
    SaveLevel(1005, 3);  // scale 1.2
    Animal* ani = Animal::Generate(1005, &mStage->GetTransform());
    auto* bare = engine::GameObject::Create("1006");
    // The sphere is there before the Animal, so the first frame finds a collider and must not add
    // a box beside it.
    auto* own = bare->AddComponent<engine::SphereCollider>();
    bare->AddComponent<Animal>();
    Animal* noBox = Animal::Generate(1007, &mStage->GetTransform());
    // Has to be set before the first tick, which is when the default box is made.
    noBox->bInitCollider = false;
    w.Tick(0.02f);

    auto* box = ani->GetGameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // At scale 1.2 the box is 0.2 x 1.2 = 0.24 wide and deep and 0.5 x 1.2 = 0.6 high. Its centre
    // at 0.3 is half the height, so the box stands on the puppy's origin.
    EXPECT_NEAR(box->Center.y, 0.3f, 1e-5);
    EXPECT_NEAR(box->Size.x, 0.24f, 1e-5);
    EXPECT_NEAR(box->Size.y, 0.6f, 1e-5);
    EXPECT_NEAR(box->Size.z, 0.24f, 1e-5);
    EXPECT_EQ(bare->GetComponent<engine::Collider>(), own);
    EXPECT_EQ(bare->GetComponents<engine::Collider>().size(), 1u);
    EXPECT_EQ(noBox->GetGameObject().GetComponent<engine::Collider>(), nullptr);
}

TEST_F(AnimalTest, FirstFrameMakesTheShadowOfItsTypeFindsTheEffectAndTheTouchZones) {
    Animal* plane = Animal::Generate(1001, &mStage->GetTransform());
    // The type is read in the first frame, so it is chosen before the tick. The second puppy keeps
    // its default, which gives a projector.
    plane->CurShadowType = Animal::ShadowType::Plane;
    Animal* proj = Animal::Generate(1002, &mStage->GetTransform());
    Animal* none = Animal::Generate(1003, &mStage->GetTransform());
    none->CurShadowType = Animal::ShadowType::None;
    w.Tick(0.02f);

    ASSERT_TRUE(plane->Shadow);
    EXPECT_EQ(plane->Shadow->Name(), "Shadow_Ani");
    EXPECT_EQ(plane->Shadow->Parent()->Name(), "location_select");
    EXPECT_EQ(plane->Shadow->GetTransform().LocalScale(), engine::Vec3(0.55f, 1, 1));
    // Shadow is filled only for the plane type; the projector hangs under location_select without
    // being stored there.
    EXPECT_FALSE(proj->Shadow);
    EXPECT_NE(proj->GetTransform().Find("location_select/ShadowProjector(Clone)"), nullptr);
    EXPECT_EQ(none->GetTransform().Find("location_select")->ChildCount(), 0);

    for (Animal* ani : {plane, proj, none}) {
        ASSERT_TRUE(ani->EffectPos);
        EXPECT_EQ(ani->EffectPos->Name(), "effect");
        ASSERT_FALSE(ani->DogTouchAnimations().empty());
        // Each zone is on the CHAR layer.
        for (const auto& zone : ani->DogTouchAnimations())
            EXPECT_EQ(engine::Layers::LayerToName(zone->GetGameObject().Layer()), "CHAR");
    }
    // Hiding switches the zones' own objects off but keeps them in the list, so showing can switch
    // them on again.
    plane->HideTouchObj();
    EXPECT_FALSE(plane->DogTouchAnimations().front()->GetGameObject().ActiveSelf());
    plane->ShowTouchObj();
    EXPECT_TRUE(plane->DogTouchAnimations().front()->GetGameObject().ActiveSelf());
}

namespace game_model::testing {
namespace {

// A fixture without the stage, since the test builds its own root object.
class AnimalBubble : public PuppyTest {};

// Nothing fills the bubble in the game, so an empty one must run its timeline harmlessly.
TEST_F(AnimalBubble, DialogueTimelineWithAndWithoutWidgets) {
    engine::GameObject* root = engine::GameObject::Create("Yard");
    Animal* a = Animal::Generate(1001, &root->GetTransform());
    ASSERT_NE(a, nullptr);
    // The bubble's widgets are still null here. The call must get past them and still schedule the
    // hiding.
    a->ShowDialogue("hi");
    EXPECT_TRUE(a->IsInvoking(&Animal::HideDialogue));

    engine::GameObject* bubble = engine::GameObject::Create("Bubble", &root->GetTransform());
    a->mTipsContent = bubble->AddComponent<engine::UILabel>();
    a->mTipsBg = bubble->AddComponent<engine::UISprite>();
    // Wider than the 32 expected after hiding, so the shrinking is visible.
    a->mTipsBg->SetWidth(200);
    a->ShowDialogue("Woof");
    // 30 frames of 1/60 s are half a second, enough for the text to fade in fully.
    for (int i = 0; i < 30; ++i) w.Tick(1.0f / 60);
    EXPECT_EQ(a->mTipsContent->Text(), "Woof");
    EXPECT_NEAR(a->mTipsContent->Alpha(), 1.0f, 1e-3f);
    for (int i = 0; i < 5 * 60; ++i) w.Tick(1.0f / 60);  // hidden after 5 s
    EXPECT_NEAR(a->mTipsContent->Alpha(), 0.0f, 1e-3f);
    EXPECT_EQ(a->mTipsBg->Width(), 32);
    // Hiding the bubble schedules the next random tip, which keeps the timeline going.
    EXPECT_TRUE(a->IsInvoking(&Animal::ShowRandomDialogTips));
    // 12 s is more than the longest wait of 11 s, so the tip has come whatever delay was drawn.
    for (int i = 0; i < 12 * 60; ++i) w.Tick(1.0f / 60);  // 5 to 11 s later, an empty text
    EXPECT_EQ(a->mTipsContent->Text(), "");
}

}  // namespace
}  // namespace game_model::testing

// A dress of several parts takes the wheel's hue on each part that can shift hue, and its
// accents (a band, lenses, a bell) keep their own colours.
TEST_F(AnimalTest, AHueRecoloursEveryTintablePartOfADressAndKeepsItsAccents) {
    // A dress with the name of one further tinted child and of one child that must keep its
    // colour. A null tinted means only the dress's root part is checked.
    struct Case {
        Loc location;
        const char* key;
        const char* tinted;  // a part in the dress's own colour
        const char* accent;
    };
    const Case cases[] = {
        {Loc::Hat, "Hat:1001", "Brim", "Band"},
        {Loc::Glass, "Glass:1003", "RimL", "LensL"},
        {Loc::Collar, "Collar:1002", nullptr, "Bell"},
    };
    Animal* ani = Animal::Generate(1001, &mStage->GetTransform());
    w.Tick(0.02f);
    const engine::Color hue = engine::Color::FromHue(200, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ani->SetDress(c.location, c.key, false, true);
        engine::GameObject* dress = ani->DressObject(c.key);
        ASSERT_NE(dress, nullptr);
        engine::Material* accent =
            dress->GetTransform().Find(c.accent)->GetComponent<engine::Renderer>()->GetMaterial();
        // Copied before any hue is applied, because the material behind the pointer is the one
        // that could change.
        const engine::Color own = accent->Color();
        // The dress's root object has a renderer in the dress's own colour too, so it is checked
        // with the named part.
        std::vector<engine::Material*> tinted{
            dress->GetComponent<engine::Renderer>()->GetMaterial()};
        if (c.tinted)
            tinted.push_back(dress->GetTransform()
                                 .Find(c.tinted)
                                 ->GetComponent<engine::Renderer>()
                                 ->GetMaterial());
        ani->SetDressHue(c.location, c.key, 200, true);
        for (engine::Material* m : tinted) {
            EXPECT_FLOAT_EQ(m->GetFloat("_HueFactor"), 1.0f);
            EXPECT_NEAR(m->Color().b, hue.b, 1e-5);
            EXPECT_NEAR(m->Color().r, hue.r, 1e-5);
        }
        // Adds up the differences of the three channels, so a change in one of them is enough to
        // fail.
        const auto same = [&own](const engine::Color& got) {
            return std::abs(got.r - own.r) + std::abs(got.g - own.g) + std::abs(got.b - own.b) <
                   1e-5f;
        };
        EXPECT_TRUE(same(accent->Color()));
        // After a hue of -1 the factor returns to -0.1, the same state as a dress that was never
        // tinted.
        ani->SetDressHue(c.location, c.key, -1, true);  // back to its own colours
        for (engine::Material* m : tinted) EXPECT_FLOAT_EQ(m->GetFloat("_HueFactor"), -0.1f);
        EXPECT_TRUE(same(accent->Color()));
    }
}

}  // namespace
}  // namespace game_model::testing

// The stored art is complete: every puppy has the bones, mounts and clips the game looks
// up, every clip curve reaches a bone, and every dress, shadow, gift box and sparkle loads.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Instantiate.h"
#include "game_model/AniTags.h"
#include "game_model/Animal.h"
#include "game_model/TouchAnimation.h"
#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/DressUpTemplate.h"

namespace game_model {
namespace {

// Clips the pages play on puppies by name.
const std::vector<std::string> kNamedClips = {
    "A_idle", "A_walk", "A_run",      "A_cry", "A_eat",  "A_jump",  "A_jump_idle", "A_play",
    "AtoB",   "B_idle", "B_sit_high", "B_paw", "C_idle", "Bark_01", "idle"};

// Objects the game finds by name in a puppy (path from the root where it matters).
const std::vector<std::string> kParts = {
    "cu_puppy_spine",
    "cu_puppy_mesh",
    "location_select",
    "Epos11",
    "cu_puppy_spine/effect",
    "cu_puppy_spine/location_Collar",
    "cu_puppy_spine/cu_puppy_FL_leg/cu_puppy_L_hand",
    "cu_puppy_spine/cu_puppy_FR_leg/cu_puppy_R_hand",
    "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/location_Hat",
    "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/location_Glass",
    "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/location_tips",
    "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/cu_puppy_snout/cu_puppy_jaw/cu_puppy_tongue1"};

std::vector<std::string> RoleClips(const AniTags& tags) {
    std::vector<std::string> out = {tags.AniIdel1, tags.AniIdel2, tags.AniIdel3, tags.AniWalk,
                                    tags.AniRun,   tags.AniSleep, tags.AniCry,   tags.AniEat,
                                    tags.AniJump,  tags.AtoB,     tags.BtoA,     tags.CtoSleep,
                                    tags.AniPlay};
    out.insert(out.end(), tags._idleAnimations.begin(), tags._idleAnimations.end());
    out.insert(out.end(), tags._lockAnimations.begin(), tags._lockAnimations.end());
    return out;
}

class PuppyArt : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { engine::Assets::SetRoot(PUPPY_ASSET_DIR); }
    engine::World w;
};

TEST_P(PuppyArt, ModelHasEveryPartMountAndClipTheGameUses) {
    const AniTemplate* row = AniTemplate::Tem(GetParam());
    ASSERT_NE(row, nullptr);
    engine::LogCapture log;
    engine::GameObject* go =
        engine::Instantiate(std::string(Animal::kPrefabFolder) + row->PrefabName);
    ASSERT_NE(go, nullptr) << row->PrefabName;
    const engine::Transform& root = go->GetTransform();

    for (const std::string& part : kParts) EXPECT_NE(root.Find(part), nullptr) << part;

    // Every dress of the table has its mount under its location.
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) {
        const char* location = dress.DressType == 0   ? "location_Hat"
                               : dress.DressType == 1 ? "location_Glass"
                                                      : "location_Collar";
        const engine::Transform* loc = root.FindDeep(location);
        ASSERT_NE(loc, nullptr) << location;
        EXPECT_NE(loc->Find(dress.LocationName), nullptr) << dress.key;
    }

    auto* player = go->GetComponent<engine::Animation>();
    auto* tags = go->GetComponent<AniTags>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(tags, nullptr);
    std::vector<std::string> clips = kNamedClips;
    for (const std::string& role : RoleClips(*tags)) {
        EXPECT_FALSE(role.empty());
        clips.push_back(role);
    }
    std::vector<TouchAnimation*> zones = go->GetComponentsInChildren<TouchAnimation>();
    EXPECT_GE(zones.size(), 2u);
    for (TouchAnimation* zone : zones) {
        clips.push_back(zone->AniamtionName);
        EXPECT_NE(zone->GetGameObject().GetComponent<engine::Collider>(), nullptr)
            << "a touch zone needs a collider to be hit";
    }
    for (const std::string& clip : clips) {
        engine::AnimationState* state = player->GetState(clip);
        ASSERT_NE(state, nullptr) << clip;
        EXPECT_GT(state->Length(), 0.1f) << clip;
    }

    // Every curve of every clip moves a bone that exists.
    std::set<std::string> missing;
    for (const auto& state : player->States())
        for (const auto& curve : state->Clip()->Curves())
            if (!curve.path.empty() && root.Find(curve.path) == nullptr)
                missing.insert(state->Name() + ":" + curve.path);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

// The clips move what their names say: a sample of each curve at a few times.
TEST_P(PuppyArt, ClipsMoveWhatTheirNamesSay) {
    const AniTemplate* row = AniTemplate::Tem(GetParam());
    engine::GameObject* go =
        engine::Instantiate(std::string(Animal::kPrefabFolder) + row->PrefabName);
    ASSERT_NE(go, nullptr);
    auto* player = go->GetComponent<engine::Animation>();
    const auto curve = [&](const std::string& clip, std::string_view path,
                           std::string_view property) -> const engine::AnimationCurve* {
        for (const auto& b : player->GetState(clip)->Clip()->Curves())
            if (b.path == path && b.property == property) return &b.curve;
        return nullptr;
    };
    const auto range = [](const engine::AnimationCurve& c, float length) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i <= 40; ++i) {
            const float v = c.Evaluate(length * float(i) / 40);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    const float restY = go->GetTransform().Find("cu_puppy_spine")->LocalPosition().y;
    const std::string legs = "cu_puppy_spine/cu_puppy_";
    const std::string jaw =
        "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/cu_puppy_snout/cu_puppy_jaw";

    // Walking swings the front legs in turn; a gallop moves the front pair against the back.
    const struct {
        const char* clip;
        const char* leg;
        const char* opposite;
    } gaits[] = {{"A_walk", "FL_leg", "FR_leg"}, {"A_run", "FL_leg", "BL_leg"}};
    for (const auto& g : gaits) {
        SCOPED_TRACE(g.clip);
        const float len = player->GetState(g.clip)->Length();
        const auto* a = curve(g.clip, legs + g.leg, "localEulerAngles.x");
        const auto* b = curve(g.clip, legs + g.opposite, "localEulerAngles.x");
        ASSERT_TRUE(a && b);
        EXPECT_GT(range(*a, len).second - range(*a, len).first, 30.0f);
        EXPECT_LT(a->Evaluate(len / 4) * b->Evaluate(len / 4), 0.0f);
    }
    // Running bobs the body more and faster than walking.
    const auto* walkY = curve("A_walk", "cu_puppy_spine", "localPosition.y");
    const auto* runY = curve("A_run", "cu_puppy_spine", "localPosition.y");
    const auto walkRange = range(*walkY, player->GetState("A_walk")->Length());
    const auto runRange = range(*runY, player->GetState("A_run")->Length());
    EXPECT_GT(runRange.second - runRange.first, 2 * (walkRange.second - walkRange.first));
    EXPECT_LT(player->GetState("A_run")->Length(), player->GetState("A_walk")->Length());
    // Sleeping lies low and breathes; barking opens the jaw; the tail wags in the idle.
    const float sleepLen = player->GetState("A_sleep")->Length();
    EXPECT_LT(range(*curve("A_sleep", "cu_puppy_spine", "localPosition.y"), sleepLen).second,
              restY - 0.03f);
    const auto breath = range(*curve("A_sleep", "cu_puppy_mesh", "localScale.y"), sleepLen);
    EXPECT_GT(breath.second - breath.first, 0.005f);
    EXPECT_GT(range(*curve("Bark_01", jaw, "localEulerAngles.x"), 0.7f).second, 20.0f);
    const auto wag =
        range(*curve("A_wag", "cu_puppy_spine/cu_puppy_tail", "localEulerAngles.z"), 1.0f);
    EXPECT_GT(wag.second - wag.first, 40.0f);
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, PuppyArt, ::testing::Range(1001, 1017));

class ItemArt : public PuppyArt {};

TEST_F(ItemArt, EveryDressLoadsWithATintableRendererOnItsRoot) {
    std::set<std::string> models;
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) models.insert(dress.PrefabName);
    EXPECT_EQ(models.size(), 39u);  // glasses 1008 to 1010 share one model
    for (const std::string& model : models) {
        engine::GameObject* go = engine::Instantiate(std::string(Animal::kDressFolder) + model);
        ASSERT_NE(go, nullptr) << model;
        auto* r = go->GetComponent<engine::Renderer>();
        ASSERT_NE(r, nullptr) << model;
        EXPECT_TRUE(r->GetMaterial()->HasProperty("_HueFactor")) << model;
    }
}

TEST_F(ItemArt, ShadowsGiftBoxAndSparklesLoad) {
    engine::GameObject* plane = engine::Instantiate(Animal::kPlaneShadow);
    ASSERT_NE(plane, nullptr);
    EXPECT_NE(plane->GetComponentInChildren<engine::Renderer>(), nullptr);
    engine::GameObject* projector = engine::Instantiate(Animal::kProjectorShadow);
    ASSERT_NE(projector, nullptr);
    auto* p = projector->GetComponentInChildren<engine::Projector>();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->Material, nullptr);

    engine::GameObject* box = engine::Instantiate("Entities/Items/Prefab/PR_GiftBox_01");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->GetTransform().Find("PR_GiftBox"), nullptr);
    ASSERT_NE(box->GetComponent<engine::Animation>(), nullptr);
    EXPECT_NE(box->GetComponent<engine::Animation>()->GetState("Open"), nullptr);
    EXPECT_NE(engine::Instantiate("Entities/Items/Prefab/Dog_Lock"), nullptr);

    for (const char* fx : {Animal::kClothEffect, Animal::kOtherEffect}) {
        engine::GameObject* go = engine::Instantiate(fx);
        ASSERT_NE(go, nullptr) << fx;
        auto* ps = go->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(ps, nullptr) << fx;
        EXPECT_FALSE(ps->Looping) << "a change sparkle is a short burst";
        EXPECT_FALSE(ps->Bursts.empty());
    }
}

}  // namespace
}  // namespace game_model

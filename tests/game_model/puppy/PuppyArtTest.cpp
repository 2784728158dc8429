// The stored art is complete: every puppy has the bones, mounts and clips the game looks
// up, every clip curve reaches a bone, and every dress, shadow, gift box and sparkle loads.
#include <algorithm>
#include <cmath>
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

// Collects the clip names a puppy's AniTags holds: thirteen single fields first, then the two
// lists. Names that occur twice stay in twice, which is harmless because the caller only looks
// each one up.
std::vector<std::string> RoleClips(const AniTags& tags) {
    std::vector<std::string> out = {tags.AniIdel1, tags.AniIdel2, tags.AniIdel3, tags.AniWalk,
                                    tags.AniRun,   tags.AniSleep, tags.AniCry,   tags.AniEat,
                                    tags.AniJump,  tags.AtoB,     tags.BtoA,     tags.CtoSleep,
                                    tags.AniPlay};
    out.insert(out.end(), tags._idleAnimations.begin(), tags._idleAnimations.end());
    out.insert(out.end(), tags._lockAnimations.begin(), tags._lockAnimations.end());
    return out;
}

// The parameter is a puppy id, the key that AniTemplate::Tem takes. gtest builds a new fixture
// object for each test and id, so no puppy or pose carries over from one run to the next.
class PuppyArt : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { engine::Assets::SetRoot(PUPPY_ASSET_DIR); }
    engine::World w;
};

// Clip names come from three places, the fixed list, the AniTags roles and the touch zones. They
// are pooled in one vector so that a single loop can look them all up on the player.
TEST_P(PuppyArt, ModelHasEveryPartMountAndClipTheGameUses) {
    const AniTemplate* row = AniTemplate::Tem(GetParam());
    ASSERT_NE(row, nullptr);
    // The capture starts before Instantiate so that errors logged while the prefab loads are there
    // for the check at the end of the test.
    engine::LogCapture log;
    engine::GameObject* go =
        engine::Instantiate(std::string(Animal::kPrefabFolder) + row->PrefabName);
    ASSERT_NE(go, nullptr) << row->PrefabName;
    const engine::Transform& root = go->GetTransform();

    for (const std::string& part : kParts) EXPECT_NE(root.Find(part), nullptr) << part;

    // Every dress of the table has its mount under its location.
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) {
        // Type 0 goes on the hat location, 1 on the glasses and the rest on the collar. Hat:1003,
        // for example, has type 0 and LocationName "_03", so the mount looked for is
        // location_Hat/_03.
        const char* location = dress.DressType == 0   ? "location_Hat"
                               : dress.DressType == 1 ? "location_Glass"
                                                      : "location_Collar";
        const engine::Transform* loc = root.FindDeep(location);
        // A missing location ends the test because the next line uses the pointer. A missing mount
        // is only recorded, so one run reports every dress that lacks one.
        ASSERT_NE(loc, nullptr) << location;
        EXPECT_NE(loc->Find(dress.LocationName), nullptr) << dress.key;
    }

    auto* player = go->GetComponent<engine::Animation>();
    auto* tags = go->GetComponent<AniTags>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(tags, nullptr);
    std::vector<std::string> clips = kNamedClips;
    for (const std::string& role : RoleClips(*tags)) {
        // An empty role is reported here but still joins the list, so it goes through the lookup
        // below like any other name.
        EXPECT_FALSE(role.empty());
        clips.push_back(role);
    }
    std::vector<TouchAnimation*> zones = go->GetComponentsInChildren<TouchAnimation>();
    EXPECT_GE(zones.size(), 2u);
    for (TouchAnimation* zone : zones) {
        clips.push_back(zone->AniamtionName);
        // The collider has to be on the zone's own object, so the lookup starts from the zone and
        // not from the puppy's root.
        EXPECT_NE(zone->GetGameObject().GetComponent<engine::Collider>(), nullptr)
            << "a touch zone needs a collider to be hit";
    }
    for (const std::string& clip : clips) {
        engine::AnimationState* state = player->GetState(clip);
        ASSERT_NE(state, nullptr) << clip;
        // Existing is not enough: a clip of 0.1 or shorter counts as having no real content.
        EXPECT_GT(state->Length(), 0.1f) << clip;
    }

    // Every curve of every clip moves a bone that exists.
    std::set<std::string> missing;
    // This goes over all the states the player holds, not just the names pooled above, so a clip
    // that no list mentions is checked too. The set keeps one entry per clip and path, since
    // several curves can drive the same bone.
    for (const auto& state : player->States())
        for (const auto& curve : state->Clip()->Curves())
            if (!curve.path.empty() && root.Find(curve.path) == nullptr)
                missing.insert(state->Name() + ":" + curve.path);
    // The message reads the first element of the set. That works because gtest evaluates the
    // streamed part only when the check fails, and then the set has at least one entry.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

// The clips move what their names say, read from the posed bones at a few times of each.
TEST_P(PuppyArt, ClipsMoveWhatTheirNamesSay) {
    const AniTemplate* row = AniTemplate::Tem(GetParam());
    engine::GameObject* go =
        engine::Instantiate(std::string(Animal::kPrefabFolder) + row->PrefabName);
    ASSERT_NE(go, nullptr);
    auto* player = go->GetComponent<engine::Animation>();
    const engine::Transform& root = go->GetTransform();
    // Records a failure for a missing part but still returns the null pointer. A caller has to
    // check the result itself, as the ASSERT_TRUE below does for spine, tail and jaw.
    const auto part = [&](const std::string& path) {
        const engine::Transform* t = root.Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    };
    const std::string spinePath = "cu_puppy_spine";
    // Used as a plain prefix for any child of the spine, not just legs: adding "tail" gives
    // cu_puppy_spine/cu_puppy_tail.
    const std::string legs = spinePath + "/cu_puppy_";
    const engine::Transform* spine = part(spinePath);
    const engine::Transform* tail = part(legs + "tail");
    const engine::Transform* jaw = part(legs + "neck/cu_puppy_head/cu_puppy_snout/cu_puppy_jaw");
    ASSERT_TRUE(spine && tail && jaw);
    // Rest values have to be read before the first call of `at`, which poses this same puppy and
    // does not put it back.
    const float restY = spine->Position().y;
    const engine::Quat jawRest = jaw->LocalRotation();
    // A point a tail's length out along the tail at rest, in the tail's own frame.
    const engine::Vec3 tailTip = tail->InverseTransformPoint(
        tail->Position() + tail->TransformDirection(engine::Vec3(0, 0.1f, 0)));

    // Poses the clip at `fraction` of its length and reads `value`.
    const auto at = [&](const std::string& clip, float fraction, const auto& value) {
        // Stopping first leaves the requested clip as the only one that shapes the pose. Sample
        // then applies the new time to the bones at once, so `value` reads the right pose without
        // a world tick.
        player->Stop();
        EXPECT_TRUE(player->Play(clip)) << clip;
        engine::AnimationState* s = player->GetState(clip);
        s->SetTime(s->Length() * fraction);
        player->Sample();
        return value();
    };
    const auto range = [&](const std::string& clip, const auto& value) {
        // The start values lie far outside any reading, so the first sample replaces both. The 41
        // samples run from 0 to 1 in steps of 0.025, both ends included. The result is the full
        // spread: a leg going from -20 to 15 degrees gives 35.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i <= 40; ++i) {
            const float v = at(clip, float(i) / 40, value);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    // A leg's swing: the angle of its paw about the hip, forward positive, in degrees.
    const auto swing = [&](const char* leg, const char* paw) {
        const engine::Transform* hip = part(legs + leg);
        const engine::Transform* foot = part(legs + leg + "/cu_puppy_" + paw);
        // The two pointers are captured by value because the returned function outlives this call.
        // It reads the positions anew each time, so it gives the angle of whatever pose is
        // current.
        return [hip, foot] {
            const engine::Vec3 d = foot->Position() - hip->Position();
            // A paw straight below the hip gives atan2(0, 1) = 0 degrees. One 0.1 lower and 0.1
            // further along +Z gives 45. Sideways offset in x has no effect.
            return glm::degrees(std::atan2(d.z, -d.y));
        };
    };
    const auto spineY = [&] { return spine->Position().y; };

    // Walking swings the front legs in turn; a gallop moves the front pair against the back.
    const float rest = swing("FL_leg", "L_hand")();
    const struct {
        const char* clip;
        const char* leg;
        const char* paw;
        const char* opposite;
        const char* oppositePaw;
    } gaits[] = {{"A_walk", "FL_leg", "L_hand", "FR_leg", "R_hand"},
                 {"A_run", "FL_leg", "L_hand", "BL_leg", "L_foot"}};
    for (const auto& g : gaits) {
        SCOPED_TRACE(g.clip);
        const auto a = swing(g.leg, g.paw);
        const auto b = swing(g.opposite, g.oppositePaw);
        EXPECT_GT(range(g.clip, a), 30.0f);
        // The product is negative only when the two legs are on opposite sides of the rest angle a
        // quarter of the way through: +20 and -15 give -300. Two legs on the same side give a
        // positive product, and a leg exactly at rest gives 0, which also fails. The rest angle of
        // FL_leg serves for both legs.
        EXPECT_LT((at(g.clip, 0.25f, a) - rest) * (at(g.clip, 0.25f, b) - rest), 0.0f);
    }
    // Running bobs the body more and faster than walking.
    EXPECT_GT(range("A_run", spineY), 2 * range("A_walk", spineY));
    // Speed is judged by clip length: the run has to finish its cycle in less time than the walk.
    EXPECT_LT(player->GetState("A_run")->Length(), player->GetState("A_walk")->Length());
    // Sleeping lies low; barking opens the jaw; the tail wags side to side.
    float sleepTop = -1e9f;
    for (int i = 0; i <= 40; ++i)
        sleepTop = std::max(sleepTop, at("A_sleep", float(i) / 40, spineY));
    // The highest sample is compared, so the body must stay low through the whole clip. With the
    // spine of CH_01 at 0.1614 at rest, the limit is 0.1314.
    EXPECT_LT(sleepTop, restY - 0.03f);
    float bark = 0;
    for (int i = 0; i <= 40; ++i)
        bark = std::max(
            bark, at("Bark_01", float(i) / 40, [&] {
                // Undoing the rest rotation leaves just the turn since rest, as one angle whatever
                // its axis. Local rotations are used so that a moving head does not count as an
                // opening jaw.
                return glm::degrees(glm::angle(glm::inverse(jawRest) * jaw->LocalRotation()));
            }));
    EXPECT_GT(bark, 20.0f);
    // The tip is stored in the tail's own frame, so TransformPoint carries it along as the bone
    // turns. The bone's own position would hardly show a wag. At 0.1 from the pivot, a spread of
    // 0.04 is a swing of about 11.5 degrees to each side.
    EXPECT_GT(range("A_wag", [&] { return tail->TransformPoint(tailTip).x; }), 0.04f);
}

// The upper bound of Range is excluded, so the ids run from 1001 to 1016. Both TEST_P bodies run
// once for each.
INSTANTIATE_TEST_SUITE_P(AllSixteen, PuppyArt, ::testing::Range(1001, 1017));

// Reuses the asset root and the world of PuppyArt, but its tests are TEST_F and run once. They
// have no parameter, so GetParam must not be called in them.
class ItemArt : public PuppyArt {};

TEST_F(ItemArt, EveryDressLoadsWithATintableRendererOnItsRoot) {
    std::set<std::string> models;
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) models.insert(dress.PrefabName);
    // The table has 42 rows, so 39 different names means that three rows repeat a model. The set
    // makes sure each model is loaded once.
    EXPECT_EQ(models.size(), 39u);  // glasses 1008 to 1010 share one model
    for (const std::string& model : models) {
        engine::GameObject* go = engine::Instantiate(std::string(Animal::kDressFolder) + model);
        ASSERT_NE(go, nullptr) << model;
        // The renderer must be on the root itself. One on a child would not be found here, unlike
        // in the shadow checks below, which search the children too.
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

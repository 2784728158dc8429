// The bathing page's rules that decide where bubbles go, when water counts and how the
// shower head moves, and the bathing puppy's body shapes on a real puppy model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "activities/bathing/P001AniAI.h"
#include "activities/bathing/P001Scene.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "framework/components/ParticleComponents.h"
#include "framework/ui/UiServices.h"

namespace {

using engine::Vec3;

TEST(BathingRules, ABubbleWaitsForHalfTheCoolDown) {
    // The table brackets the limit of 0.175 s from both sides: 10 - 9.83 = 0.17 is too soon and 10
    // - 9.82 = 0.18 is enough. With "last" at 0 the same comparison holds, so a clock reading of
    // 0.17 is still refused.
    struct Case {
        float now, last;
        bool ready;
    };
    // 0.35 s cool-down: more than 0.175 s must have passed; a press resets "last" to 0.
    const Case cases[] = {{10.0f, 0.0f, true},  {10.0f, 9.9f, false}, {10.0f, 9.83f, false},
                          {10.0f, 9.82f, true}, {0.17f, 0.0f, false}, {0.2f, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " " << c.last);
        EXPECT_EQ(P001Scene::BubbleReady(c.now, c.last, 0.35f), c.ready);
    }
}

// Colliders to hit, by name, on objects of their own.
struct BathingHits : testing::Test {
    engine::World w;
    // The rules tell colliders apart by their object's name, so a plain box under the right name
    // stands in for a body, hair or anything else.
    engine::Collider* Named(const char* name) {
        auto* go = engine::GameObject::Create(name);
        return go->AddComponent<engine::BoxCollider>();
    }
    // The point's z equals the distance, so the z of a returned point tells which hit was chosen.
    // Give each hit in a list its own distance.
    static engine::RaycastHit Hit(engine::Collider* c, float distance) {
        engine::RaycastHit h;
        h.collider = c;
        h.distance = distance;
        h.point = Vec3(0, 0, distance);
        return h;
    }
    // Every order of the hits gives the same answer: the query promises none.
    template <class F>
    void InEveryOrder(std::vector<engine::RaycastHit> hits, F check) {
        // next_permutation steps from the present order to the last one, so starting sorted is
        // what makes it visit all of them: 24 for four hits, 6 for three. It compares by distance,
        // so two hits at the same distance would count as one and some orders would be skipped.
        std::sort(hits.begin(), hits.end(),
                  [](auto& a, auto& b) { return a.distance < b.distance; });
        // Checks before permuting, so an empty list or a single hit, which has no further order,
        // is still checked once.
        do check(hits);
        while (std::next_permutation(hits.begin(), hits.end(),
                                     [](auto& a, auto& b) { return a.distance < b.distance; }));
    }
};

TEST_F(BathingHits, TheBrushPutsItsBubbleOnTheNearestBodyHit) {
    auto* body = Named(P001AniAI::kBodyCollider);
    auto* body2 = Named(P001AniAI::kBodyCollider);
    auto* brush = Named("PR_BathBrush");
    auto* hair = Named(P001AniAI::kHairCollider);
    // The brush at 0.2 and the hair at 0.7 are nearer but are not body, and the body at 1.4 lies
    // behind the one at 0.9. The answer has to be 0.9, whichever hit comes first in the list.
    InEveryOrder({Hit(brush, 0.2f), Hit(body2, 1.4f), Hit(body, 0.9f), Hit(hair, 0.7f)},
                 [](const auto& hits) {
                     const auto p = P001Scene::BodyPoint(hits);
                     ASSERT_TRUE(p);
                     EXPECT_FLOAT_EQ(p->z, 0.9f);
                 });
    // With no body among the hits the result is empty, so callers have to test it before reading a
    // point.
    EXPECT_FALSE(P001Scene::BodyPoint({Hit(brush, 0.2f), Hit(hair, 0.7f)}));
    EXPECT_FALSE(P001Scene::BodyPoint({}));
}

TEST_F(BathingHits, TheSecondRayStopsAtTheHairAndOtherwiseTakesTheLastBodyHit) {
    auto* body = Named(P001AniAI::kBodyCollider);
    auto* body2 = Named(P001AniAI::kBodyCollider);
    auto* hair = Named(P001AniAI::kHairCollider);
    auto* hair2 = Named(P001AniAI::kHairCollider);
    auto* tub = Named("Tub");
    struct Case {
        std::vector<engine::RaycastHit> hits;
        float z;  // -1: no point
    };
    // The hits count by distance, not by their place in the list. In the first case the body at
    // 0.5 is passed, the hair at 0.8 ends the search and the body at 1.1 is not reached. In the
    // third no hair comes up, so the farther body wins and the tub behind it is ignored.
    const std::vector<Case> cases = {
        {{Hit(body, 0.5f), Hit(hair, 0.8f), Hit(body2, 1.1f)}, 0.8f},  // hair ends the walk
        {{Hit(hair, 0.4f), Hit(hair2, 0.6f), Hit(body, 0.9f)}, 0.4f},  // the first hair
        {{Hit(body, 0.5f), Hit(body2, 1.1f), Hit(tub, 1.3f)}, 1.1f},   // body hits pass on
        {{Hit(tub, 0.3f)}, -1},
        {{}, -1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        InEveryOrder(cases[i].hits, [&](const auto& hits) {
            const auto p = P001Scene::SecondPoint(hits);
            if (cases[i].z < 0) {
                EXPECT_FALSE(p);
            } else {
                ASSERT_TRUE(p);
                EXPECT_FLOAT_EQ(p->z, cases[i].z);
            }
        });
    }
}

TEST(BathingRules, TheShowerHeadOnlyEverSitsAtOneOfTwoHeights) {
    struct Case {
        float y, h;
    };
    // The lower height holds up to and including 1.1, and anything above gives 1.15. How far the
    // input lies from the limit makes no difference: -3 and 5 give the same two heights.
    const Case cases[] = {
        {-3.0f, 1.1f}, {1.0f, 1.1f}, {1.1f, 1.1f}, {1.1001f, 1.15f}, {5.0f, 1.15f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(P001Scene::JetHeight(c.y), c.h) << c.y;
}

TEST(BathingRules, AScreenRayMeetsTheDragPlaneOnlyInFront) {
    const Vec3 n(0, 0, 1), p = P001Scene::kJetPlanePoint;
    const auto ahead =
        P001Scene::RayOnPlane({{0.2f, 1.0f, 12.6f}, glm::normalize(Vec3(0.1f, 0.05f, 1))}, n, p);
    ASSERT_TRUE(ahead);
    // The ray starts at z = 12.6 and the plane crosses the z axis at 13.708, so it has 1.108 to go
    // forward. The slant moves x and y but not the z where it lands.
    EXPECT_NEAR(ahead->z, 13.708f, 1e-4f);
    // Parallel to the plane, or pointing away from it: the head stays where it is.
    EXPECT_FALSE(P001Scene::RayOnPlane({{0, 1, 12.6f}, Vec3(1, 0, 0)}, n, p));
    // The plane lies 1.108 behind this ray, so the meeting point would be at a negative distance.
    EXPECT_FALSE(P001Scene::RayOnPlane({{0, 1, 12.6f}, Vec3(0, 0, -1)}, n, p));
    // A ray that starts on the plane is at distance zero, which counts as no meeting.
    EXPECT_FALSE(P001Scene::RayOnPlane({{0, 1, 13.708f}, Vec3(0, 0, 1)}, n, p));
}

TEST(BathingRules, TurnsAreWrappedIntoAHalfCircleEachWay) {
    struct Case {
        Vec3 in, out;
    };
    // Whole turns are added or taken off on each axis by itself: 270 - 360 = -90, -190 + 360 =
    // 170, 450 - 360 = 90, and 360 becomes 0. Angles already inside the range pass unchanged, as
    // 179.5 shows.
    const Case cases[] = {{{0, 90, 0}, {0, 90, 0}},         {{0, 270, 0}, {0, -90, 0}},
                          {{-190, 0, 360}, {170, 0, 0}},    {{0, 450, -450}, {0, 90, -90}},
                          {{0, 179.5f, 0}, {0, 179.5f, 0}}, {{0, -179.5f, 0}, {0, -179.5f, 0}}};
    for (const Case& c : cases) {
        const Vec3 w = P001AniAI::WrapEuler(c.in);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.out[i], 1e-4f) << c.in[i];
    }
    // A half turn either way is the same turn.
    EXPECT_NEAR(std::abs(P001AniAI::WrapEuler({0, 180, 0}).y), 180, 1e-4f);
    // -540 is one full turn and a half turn back. The absolute value lets either sign pass.
    EXPECT_NEAR(std::abs(P001AniAI::WrapEuler({0, -540, 0}).y), 180, 1e-4f);
}

TEST(BathingRules, OnlyTheOddStatesBelowSixAndThoseFromSixOnLetASwipeTurn) {
    // Indexed by state: 1, 3, 6, 7 and 8 let a swipe turn the puppy, while 0, 2, 4 and 5 do not.
    // State 5 is refused although it is odd.
    const bool turns[] = {false, true, false, true, false, false, true, true, true};
    for (int s = 0; s < 9; ++s) EXPECT_EQ(P001AniAI::StateAllowsTurning(s), turns[s]) << s;
    EXPECT_TRUE(P001AniAI::StateAllowsTurning(-1));
}

// A real puppy model, placed as the page does.
struct BathingPuppy : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;
    P001AniAI* dog = nullptr;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bathing-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        UiServices::SoundEffectHook = [](const std::string&) {};
        auto* seat = engine::GameObject::Create("AnimalPos");
        dog = P001AniAI::Replace(1001, seat, true);
        ASSERT_NE(dog, nullptr);
        // Both settings are made before the first tick, so they are in place when the puppy
        // starts. The tests then build the mesh colliders themselves through AddMeshCollider.
        dog->CurShadowType = game_model::Animal::ShadowType::None;
        dog->bInitCollider = false;
        w.Tick(0.02f);
    }
    void TearDown() override {
        UiServices::SoundEffectHook = nullptr;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Looks for a baked shape among the children of each skinned mesh's object and returns the
    // first with that name, or null if there is none. The pointer is borrowed; the hierarchy keeps
    // the object.
    engine::GameObject* Shape(const char* name) const {
        for (const auto& skin : dog->mSkinnedMeshRenderers)
            for (const auto& child : skin->GetGameObject().Children())
                if (child->Name() == name) return child.get();
        return nullptr;
    }
};

TEST_F(BathingPuppy, TheBodyIsBakedIntoShapesNamedAfterItsMeshesThatRaysAndWaterMeet) {
    // The two lists run in parallel, one baked mesh for each skinned one, so they must have the
    // same length.
    ASSERT_EQ(dog->mSkinnedMeshRenderers.size(), dog->mBakeMesh.size());
    ASSERT_GE(dog->mSkinnedMeshRenderers.size(), 2u);
    dog->AddMeshCollider();
    for (const char* name : {P001AniAI::kBodyCollider, P001AniAI::kHairCollider}) {
        SCOPED_TRACE(name);
        engine::GameObject* shape = Shape(name);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetTransform().LocalScale(), Vec3(P001AniAI::kColliderScale));
        auto* mesh = shape->GetComponent<engine::MeshCollider>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(mesh->Triangles().empty());
        EXPECT_NE(shape->GetComponent<ParticleCollision>(), nullptr);
    }
    // A ray at the puppy from the front meets its body.
    const Vec3 at = dog->GetTransform().Position();
    // The ray starts two units in front of the puppy on the -z side, a little above its origin,
    // and runs towards +z.
    const auto hits = engine::Physics::RaycastAll({at + Vec3(0, 0.25f, -2), Vec3(0, 0, 1)});
    EXPECT_TRUE(P001Scene::BodyPoint(hits));
    // Resetting changes the body's shape to the rinse scale and leaves the hair as AddMeshCollider
    // made it.
    dog->ResetMeshCollider();
    EXPECT_EQ(Shape(P001AniAI::kBodyCollider)->GetTransform().LocalScale(),
              Vec3(P001AniAI::kRinseBodyScale));
    EXPECT_EQ(Shape(P001AniAI::kHairCollider)->GetTransform().LocalScale(),
              Vec3(P001AniAI::kColliderScale));
}

TEST_F(BathingPuppy, FromThe180thWaterHitEveryHitSaysClean) {
    int cleans = 0;
    ParticleCollisionEvent e;
    // Starts at 1 and so sends one hit fewer than the limit; the call after the loop is the one
    // that reaches it.
    for (int i = 1; i < P001AniAI::kWaterHitsToWin; ++i) dog->AniParticleCollision(e);
    // Without a listener the count still grows and nothing breaks.
    dog->AniParticleCollision(e);
    EXPECT_EQ(dog->mWathCount, P001AniAI::kWaterHitsToWin);
    dog->OnGameComplete.Add([&] { ++cleans; }, this);
    dog->AniParticleCollision(e);
    dog->AniParticleCollision(e);
    // Both hits past the limit raise the event, so it is not a one-time signal and a listener must
    // put up with repeats.
    EXPECT_EQ(cleans, 2);
    EXPECT_EQ(dog->mWathCount, P001AniAI::kWaterHitsToWin + 2);
}

TEST_F(BathingPuppy, TheEndOfTheGameTurnsThePuppysOwnColliderOffAndNeverLetsItTurn) {
    // The puppy's touch component gave it a collider of its own.
    auto* own = dog->GetGameObject().GetComponent<engine::Collider>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->Enabled());
    // The baked shapes are added first, so the checks below can show that ending the game disables
    // the puppy's own collider and leaves the body shape for rays and water.
    dog->AddMeshCollider();
    dog->UpdatePonyState();
    EXPECT_EQ(dog->PonyState(), 1);
    EXPECT_FALSE(dog->CanRotatePony());
    EXPECT_FALSE(own->Enabled());
    EXPECT_TRUE(Shape(P001AniAI::kBodyCollider)->GetComponent<engine::MeshCollider>()->Enabled());
    // A turn asked for from where it already is still walks, then idles.
    dog->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    dog->PonyRotateTo(Vec3(0, 90, 0), nullptr);
    EXPECT_TRUE(dog->IsPlaying("A_walk"));
    // At most 300 ticks, or six seconds. A walk that does not end then fails the check for A_idle
    // instead of hanging the test.
    for (int i = 0; i < 300 && dog->IsPlaying("A_walk"); ++i) w.Tick(0.02f);
    EXPECT_TRUE(dog->IsPlaying("A_idle"));
    EXPECT_NEAR(dog->GetTransform().EulerAngles().y, 90, 0.5);
}

}  // namespace

// The race's rules: the runner's speeds and stages, its meetings with pickups, obstacles and
// the finish line, the obstacle spots of the track and what each place pays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "activities/race/P008AI.h"
#include "activities/race/P008Obstacle.h"
#include "activities/race/P008ObstacleGenerator.h"
#include "activities/race/P008Player.h"
#include "activities/race/P008Scene.h"
#include "engine/core/Core.h"
#include "engine/core/Random.h"
#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "framework/ui/UiServices.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using Stage = P008Ani::PonyStage;

TEST(RaceRules, TheSpeedEasesTowardItsTargetAndNeverPassesIt) {
    struct Case {
        float cur, dest, dt, acc, want;
    };
    const Case cases[] = {
        {0, 1, 0.1f, 1, 0.2f},           // 0.1 of the gap, then a step of 0.1
        {0.5f, 0.5f, 0.1f, 1, 0.5f},     // there already
        {0.5f, 0.5005f, 0.1f, 1, 0.5f},  // within the dead band: unchanged
        {1, 0, 0.1f, 1, 0.8f},           // slowing down
        {0.45f, 0.5f, 0.1f, 1, 0.5f},    // the linear step would pass it: stops on it
        {0, 2, 0.5f, 6, 2},              // a big step lands on the target
    };
    for (const Case& c : cases)
        EXPECT_NEAR(P008Ani::EaseSpeed(c.cur, c.dest, c.dt, c.acc), c.want, 1e-5f)
            << c.cur << " -> " << c.dest;
}

// A string with n semicolons gives n + 1 entries, so the empty string still gives one entry,
// itself empty. The obstacle spots depend on this: drawing an empty entry is how a spot stays
// without an obstacle.
TEST(RaceRules, ObstacleKeysSplitAtSemicolonsKeepingEmptyEntries) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"", V{""}},
        {"1001", V{"1001"}},
        {"1001;1004", V{"1001", "1004"}},
        {"1001;;1002", V{"1001", "", "1002"}},
        {";1003;", V{"", "1003", ""}},
    };
    for (const auto& [keys, want] : cases)
        EXPECT_EQ(P008ObstacleGenerator::SplitKeys(keys), want) << '"' << keys << '"';
}

TEST(RaceRules, OnlyAWholeNumberNamesAnObstacle) {
    const std::pair<const char*, int> good[] = {{"1001", 1001}, {"1004", 1004}, {"-3", -3}};
    for (const auto& [name, want] : good) {
        int key = 0;
        EXPECT_TRUE(P008Obstacle::ParseKey(name, key)) << name;
        EXPECT_EQ(key, want);
    }
    // The whole name has to be a number: a leading space, a trailing suffix or a lone minus fails,
    // and so does 99999999999, which does not fit a 32-bit int.
    for (const char* name : {"", "hurdle", "1001(Clone)", " 1001", "10x1", "99999999999", "-"}) {
        // Starting from 7 shows that a failed parse leaves the caller's value alone instead of
        // writing 0 or the digits read so far.
        int key = 7;
        EXPECT_FALSE(P008Obstacle::ParseKey(name, key)) << '"' << name << '"';
        EXPECT_EQ(key, 7);
    }
}

TEST(RaceRules, EachPlacePaysItsExperienceAndGems) {
    // Places count from 0. From place 2 on the pay stays the same, so a large place such as 9
    // still gets 12 and 20.
    const std::pair<int, std::pair<int, int>> cases[] = {
        {0, {20, 40}}, {1, {16, 30}}, {2, {12, 20}}, {3, {12, 20}}, {9, {12, 20}}};
    for (const auto& [place, want] : cases) {
        const P008Scene::Reward r = P008Scene::RewardFor(place);
        EXPECT_EQ(r.exp, want.first) << place;
        EXPECT_EQ(r.gems, want.second) << place;
    }
}

struct Racer : testing::Test {
    // As a member the world exists before SetUp creates objects and outlives TearDown, so the raw
    // pointers below can be used throughout a test.
    engine::World w;
    std::filesystem::path dataDir;
    GameObject* anis = nullptr;
    P008Player* ani = nullptr;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs this writable string, and dataDir is
        // taken from it only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "race-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        // A fixed seed makes the random draws, such as the speed at the start of a rush, the same
        // on each run.
        engine::Random::Seed(3);
        UiServices::SoundEffectHook = [](const std::string&) {};
        anis = GameObject::Create("Anis");
        GameObject* spot = GameObject::Create("Player", &anis->GetTransform());
        spot->GetTransform().SetLocalEulerAngles(Vec3(0, 90, 0));
        ani = P008Player::Replace(1001, spot);
        ASSERT_NE(ani, nullptr);
        ani->Acc = 1;
        // The speeds expected below follow from this 0.5: 0.625 while rushing is 1.25 times it,
        // 0.15 at a fence 0.3 times and 0.3 at a particle obstacle 0.6 times.
        ani->DefaultSpeed = 0.5f;
        Tick();
    }
    void TearDown() override {
        UiServices::SoundEffectHook = nullptr;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        // The error_code overload reports a failure without throwing. TearDown also runs when
        // SetUp has failed early, and dataDir may then still be empty.
        std::filesystem::remove_all(dataDir, ec);
    }
    void Tick() { w.Tick(1.0f / 60); }
    void Run(float s) {
        // Adding 0.5 rounds to the nearest tick, so a product that lands just below a whole number
        // loses none: Run(3.2f) is 192 ticks.
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) Tick();
    }
    // The stage is looked at before each tick, so a runner already in it does not move at all. The
    // check after the loop covers a stage reached on the last tick.
    bool RunUntilStage(const char* stage, float s) {
        for (int i = 0; i < int(s * 60); ++i) {
            if (ani->CurStage() == stage) return true;
            Tick();
        }
        return ani->CurStage() == stage;
    }
    // Running, past the rush's first fifth of a second, at the default speed.
    void Running() {
        ASSERT_TRUE(RunUntilStage("Rush", 5));
        // A rush starts at a drawn speed and is back at the default by 3.1 seconds, as the first
        // Racer test shows; 3.2 leaves a small margin.
        Run(3.2f);
        ASSERT_EQ(ani->DestSpeed, 0.5f);
    }
    GameObject* Obstacle(const char* key, float x) {
        P008Obstacle* obs = nullptr;
        const auto* row = game_model::P008ObstacleTemplate::Tem(key);
        if (row == nullptr) return nullptr;
        // The template row decides the class: type 1 is a fence, 2 a particle obstacle and any
        // other type a cloud. A key without a row gives null, so callers check the result.
        switch (row->Type) {
            case 1:
                obs = P008FenceObs::Create(key, anis);
                break;
            case 2:
                obs = P008ParticleObs::Create(key, anis);
                break;
            default:
                obs = P008CloudObs::Create(key, anis);
                break;
        }
        if (obs == nullptr) return nullptr;
        obs->GetTransform().SetLocalPosition(Vec3(x, 0, 0));
        return &obs->GetGameObject();
    }
    // A bare object with a box collider. Pickups and the finish line are recognised by name, so
    // this is enough to stand in for either.
    GameObject* Named(const char* name) {
        GameObject* go = GameObject::Create(name, &anis->GetTransform());
        go->AddComponent<engine::BoxCollider>();
        return go;
    }
};

TEST_F(Racer, ThePuppyPlaysFirstThenRushesAtAboutTheDefaultSpeedAndSettlesOnIt) {
    EXPECT_EQ(ani->CurStage(), "Ready");
    EXPECT_EQ(ani->CurrentAnimationName(), "A_play");
    EXPECT_EQ(ani->DestSpeed, 0);
    ASSERT_TRUE(RunUntilStage("Rush", 5));
    // The speed at the start of the rush is a random draw, so only its range can be checked here.
    EXPECT_GE(ani->DestSpeed, 0);
    EXPECT_LE(ani->DestSpeed, 1);
    Run(3.1f);
    EXPECT_EQ(ani->DestSpeed, 0.5f);
    Run(3);
    EXPECT_NEAR(ani->CurSpeed, 0.5f, 1e-3f);
    const float x = ani->GetTransform().LocalPosition().x;
    Run(1);
    EXPECT_NEAR(ani->GetTransform().LocalPosition().x - x, 0.5f, 0.02f);
}

TEST_F(Racer, AJumpIsRefusedInTheRushsFirstFifthOfASecondAndTakenAfter) {
    ASSERT_TRUE(RunUntilStage("Rush", 5));
    // The capture has to exist before the request, because the refusal is logged on the way. The
    // expected text says that state Rush cannot switch to state Jump.
    engine::LogCapture log;
    ani->SetStage(Stage::Jump, false);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Rush");
    EXPECT_TRUE(log.Contains("无法从状态：Rush 切换到状态:Jump"));
    // Fifteen more ticks after the one above bring the rush to about 0.27 seconds, past the 0.2
    // during which a jump is refused.
    Run(0.25f);
    ani->SetStage(Stage::Jump, false);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Jump");
    EXPECT_EQ(ani->CurrentAnimationName(), "A_jump");
    EXPECT_EQ(ani->DestSpeed, 0);
}

TEST_F(Racer, AfterAJumpThePuppyRunsAtItsOwnSpeedNotAFixedOne) {
    for (const bool rushing : {false, true}) {
        SCOPED_TRACE(rushing);
        Running();
        // Rush changes DestSpeed at once, with no tick in between, unlike SetStage, whose request
        // is taken on a tick.
        if (rushing) ani->Rush();
        const float cruise = rushing ? 0.625f : 0.5f;
        EXPECT_EQ(ani->DestSpeed, cruise);
        ani->SetStage(Stage::Jump, false);
        Tick();
        ASSERT_EQ(ani->CurStage(), "Jump");
        ASSERT_TRUE(RunUntilStage("Rush", 5));
        EXPECT_EQ(ani->DestSpeed, cruise);
        Run(0.5f);  // the landing calls still due change nothing
        EXPECT_EQ(ani->DestSpeed, cruise);
        ani->StopRush();
    }
}

TEST_F(Racer, AFenceEndsTheRushSlowsThenStopsThePuppyUntilItsClipIsDone) {
    Running();
    GameObject* fence = Obstacle("1001", 3);
    ASSERT_NE(fence, nullptr);
    // The Ref turns null once its object is destroyed, which is how the test sees that hitting the
    // fence also removes the pickup hanging on it.
    const engine::Ref<GameObject> pickup(GameObject::Create("SpeedUp", &fence->GetTransform()));
    int broken = 0;
    ani->OnBreakRush.Add([&broken](P008Ani*) { ++broken; });
    ani->Rush();
    ani->OnHit(*fence);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Impact_FenceObs");
    EXPECT_EQ(ani->TargetObsKey(), "1001");
    EXPECT_EQ(broken, 1);
    EXPECT_FALSE(ani->IsRushing());
    // The slowdown is taken from the default speed, 0.3 * 0.5 = 0.15, not from the rushing speed,
    // which would give 0.1875.
    EXPECT_FLOAT_EQ(ani->DestSpeed, 0.15f);
    EXPECT_EQ(fence->GetComponent<engine::Collider>(), nullptr);
    EXPECT_EQ(pickup, nullptr);
    // Held: a jump is refused while the impact lasts.
    ani->SetStage(Stage::Jump, false);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Impact_FenceObs");
    ASSERT_TRUE(RunUntilStage("Rush", 5));
    EXPECT_EQ(ani->DestSpeed, 0.5f);
}

TEST_F(Racer, ASlowingImpactEndsAtItsClipAndTheParticleOneDoesNotStop) {
    Running();
    GameObject* wind = Obstacle("1002", 3);
    ASSERT_NE(wind, nullptr);
    ani->OnHit(*wind);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Impact_ParticleObs");
    EXPECT_FLOAT_EQ(ani->DestSpeed, 0.3f);
    Run(1.1f);
    // The clip may already be over after 1.1 seconds, so the slowed speed is checked only while
    // the impact stage still lasts.
    if (ani->CurStage() == "Impact_ParticleObs") {
        EXPECT_FLOAT_EQ(ani->DestSpeed, 0.3f);
    }
    ASSERT_TRUE(RunUntilStage("Rush", 5));
    EXPECT_EQ(ani->DestSpeed, 0.5f);
}

TEST_F(Racer, ACloudChangesNoSpeedKeepsTheRushAndLeavesItsSnow) {
    Running();
    ani->Rush();
    GameObject* cloud = Obstacle("1004", 3);
    ASSERT_NE(cloud, nullptr);
    ani->OnHit(*cloud);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Impact_CloudObs");
    Tick();  // its first update asks for the rush, taken on the next tick
    Tick();
    EXPECT_EQ(ani->CurStage(), "Rush");
    EXPECT_TRUE(ani->IsRushing());
    EXPECT_FLOAT_EQ(ani->DestSpeed, 0.625f);
    EXPECT_NE(ToolUtils::FindGameObjectByNameInAllChildren(cloud, "SnowCloud(Clone)"), nullptr);
    // Met once: a second runner, or a second touch, finds no collider.
    EXPECT_EQ(cloud->GetComponent<engine::Collider>(), nullptr);
}

TEST_F(Racer, APickupSpeedsUpOnceAndARushHoldsUntilAnImpact) {
    Running();
    int got = 0;
    ani->OnGetSpeedUp.Add([&got](P008Ani* a) {
        ++got;
        a->Rush();
    });
    const engine::Ref<GameObject> pickup(Named("SpeedUp"));
    ani->OnHit(*pickup);
    // No tick runs between the two hits, so the object still exists at the second one, which must
    // not raise the event again.
    ani->OnHit(*pickup);  // a second collider of the runner on the same pickup
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(ani->IsRushing());
    Run(2);
    EXPECT_FLOAT_EQ(ani->DestSpeed, 0.625f);
    EXPECT_EQ(pickup, nullptr);
    // While rushing a pickup is only taken.
    const engine::Ref<GameObject> second(Named("SpeedUp"));
    ani->OnHit(*second);
    Tick();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(second, nullptr);
    EXPECT_FLOAT_EQ(ani->DestSpeed, 0.625f);
}

TEST_F(Racer, AnObstacleWhoseNameIsNoKeyLosesItsColliderAndHoldsNoOne) {
    Running();
    GameObject* go = Named("hurdle");
    engine::LogCapture log;
    // The component reads its key from the object's name as it is added. A name that fails to
    // parse leaves Key at 0 and Template null, yet the object still goes on the obstacle layer.
    auto* obs = go->AddComponent<P008FenceObs>();
    EXPECT_EQ(obs->Template, nullptr);
    EXPECT_EQ(obs->Key, 0);
    EXPECT_TRUE(log.Contains("'hurdle' is not an obstacle key"));
    ani->OnHit(*go);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Rush");
    EXPECT_EQ(go->GetComponent<engine::Collider>(), nullptr);
    EXPECT_EQ(go->Layer(), engine::Layers::NameToLayer("Obstacle"));
}

TEST_F(Racer, TheFinishLineEndsTheRaceOnceAndTheRankingStopsThePuppy) {
    Running();
    int finished = 0;
    ani->OnFinish.Add([&finished](P008Ani*) { ++finished; });
    ani->OnHit(*Named("PR_EndPoint"));
    Tick();
    EXPECT_EQ(ani->CurStage(), "Finish");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ani->CurrentAnimationName(), "A_jump_idle");
    ani->SetStage(Stage::Jump, false);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Finish");
    EXPECT_GT(ani->CurSpeed, 0.1f);  // runs on past the line
    ani->SetStage(Stage::Ranking, true);
    Tick();
    EXPECT_EQ(ani->CurStage(), "Ranking");
    EXPECT_EQ(ani->CurSpeed, 0);
    EXPECT_EQ(ani->CurrentAnimationName(), "A_play");
    const float x = ani->GetTransform().LocalPosition().x;
    Run(1);
    // Exact equality is right here: with a speed of 0 the position is not moved at all.
    EXPECT_EQ(ani->GetTransform().LocalPosition().x, x);
    EXPECT_EQ(finished, 1);
}

TEST_F(Racer, ARunnerMeetsTheTracksHurdleThroughThePhysics) {
    Running();
    // At 0.5 units a second the runner covers 0.9 in under 2 seconds. OnHit is not called here, so
    // the impact has to come from the colliders touching.
    GameObject* fence = Obstacle("1001", ani->GetTransform().LocalPosition().x + 0.9f);
    ASSERT_NE(fence, nullptr);
    ASSERT_TRUE(RunUntilStage("Impact_FenceObs", 5));
    EXPECT_LT(ani->GetTransform().LocalPosition().x, fence->GetTransform().LocalPosition().x);
}

TEST_F(Racer, AnObstacleSpotDrawsOneKeyShiftsAndMayStayEmpty) {
    // Settings first, then the component wakes, as scene data does.
    auto make = [this](const std::string& keys, float dis) {
        GameObject* go = GameObject::Create("Spot", &anis->GetTransform());
        // Adding the component to an inactive object delays its waking until SetActive(true). The
        // draw happens then, so keys and distance must be set before it.
        go->SetActive(false);
        go->GetTransform().SetLocalPosition(Vec3(5, 0, 0));
        auto* gen = go->AddComponent<P008ObstacleGenerator>();
        gen->ObstacleKeys = keys;
        gen->RandomDis = dis;
        go->SetActive(true);
        return engine::Ref<GameObject>(go);
    };
    const engine::Ref<GameObject> fence = make("1001", 0);
    ASSERT_EQ(fence->Children().size(), 1u);
    EXPECT_EQ(fence->Children()[0]->Name(), "1001");
    EXPECT_NE(fence->Children()[0]->GetComponent<P008FenceObs>(), nullptr);
    EXPECT_EQ(fence->GetTransform().LocalPosition().x, 5);

    const engine::Ref<GameObject> empty = make("", 0);
    // An unknown key differs from an empty one: the spot remains, without a child, whereas an
    // empty draw destroys the spot itself.
    const engine::Ref<GameObject> unknown = make("2001", 0);
    Tick();
    EXPECT_EQ(empty, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->Children().empty());

    int none = 0;
    for (int i = 0; i < 300; ++i) {
        const engine::Ref<GameObject> go = make("1002;;1004", 0.4f);
        // Read before the tick, since a spot that drew the empty entry is gone after it. The shift
        // is at most 0.4 either way from 5.
        const float x = go->GetTransform().LocalPosition().x;
        EXPECT_GE(x, 4.6f);
        EXPECT_LE(x, 5.4f);
        Tick();
        if (!go) ++none;
    }
    // One of the three entries is empty, so about 100 of 300 are expected. The standard deviation
    // is about 8, which puts both bounds nearly five deviations away.
    EXPECT_GT(none, 60);  // about one in three
    EXPECT_LT(none, 140);
}

TEST_F(Racer, AComputerRunnerJumpsAtAnObstacleAheadOrForgetsIt) {
    GameObject* fence = Obstacle("1001", 1.2f);
    ASSERT_NE(fence, nullptr);
    GameObject* spot = GameObject::Create("AI", &anis->GetTransform());
    spot->GetTransform().SetLocalEulerAngles(Vec3(0, 90, 0));
    P008AI* ai = P008AI::Replace(1002, spot, ani, 2);
    ASSERT_NE(ai, nullptr);
    Run(0.1f);
    ai->Jump(0);  // a draw of exactly 0 is all but impossible
    // Declining the jump moves the fence to layer 0, so the next call, even with a chance of 1,
    // finds no obstacle to jump at.
    EXPECT_EQ(fence->Layer(), 0);
    Tick();
    ai->Jump(1);  // forgotten: nothing ahead on the obstacle layer
    Tick();
    EXPECT_NE(ai->CurStage(), "Jump");
}

TEST(RaceRules, RacersStandOnThePodiumByDistanceRun) {
    engine::World w;
    std::vector<engine::Ref<P008Ani>> anis;
    for (float x : {1.0f, 3.0f, 2.0f}) {
        GameObject* go = GameObject::Create("R");
        go->GetTransform().SetPosition(Vec3(x, 0, 0));
        anis.emplace_back(go->AddComponent<P008Ani>());
    }
    // Sorting needs just the positions, so bare objects with the base component will do. The
    // largest x comes first.
    P008Scene::SortByDistance(anis);
    ASSERT_EQ(anis.size(), 3u);
    EXPECT_EQ(anis[0]->GetTransform().Position().x, 3);
    EXPECT_EQ(anis[1]->GetTransform().Position().x, 2);
    EXPECT_EQ(anis[2]->GetTransform().Position().x, 1);
}

}  // namespace

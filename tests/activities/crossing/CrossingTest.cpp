// The crossing runner's pieces on their own: hops on the grid, swipes, the course and its
// victory rule, score and level-ups, the end of a run, powerups, lanes, touch blocks, the
// shop and the small menu pieces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "activities/crossing/trazzle/TzlGameController.h"
#include "activities/crossing/trazzle/TzlInterface.h"
#include "activities/crossing/trazzle/TzlLane.h"
#include "activities/crossing/trazzle/TzlLaneObjects.h"
#include "activities/crossing/trazzle/TzlPlayer.h"
#include "activities/crossing/trazzle/TzlShop.h"
#include "engine/core/Core.h"
#include "engine/core/Random.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UIGui.h"
#include "game_model/GameManager.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using namespace Trazzle;

// Prefab paths. A clone is named after the last part with "(Clone)" added, which is what the
// counts and searches below look for.
constexpr const char* kCoin = "Trazzle/Objects/Coin";
constexpr const char* kLog = "Trazzle/Objects/Log";
constexpr const char* kRoad = "Trazzle/Lanes/LaneRoad";

// Fixture with a world, a preference folder of its own and a fixed random seed. Lane choices,
// directions and drops are drawn at random, so the seed keeps each run the same.
struct Runner : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "crossing-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::Random::Seed(4);
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        engine::PrefStore::ResetDefault();
        // The time scale belongs to the whole process. A test that ends while paused would
        // otherwise leave it at 0 for the next one.
        engine::Time::SetTimeScale(1);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void Run(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) w.Tick(dt);
    }
    static engine::PrefStore& Prefs() { return engine::PrefStore::Default(); }

    // A controller on its tagged object, with a camera rig and one player, not yet started.
    TzlGameController* MakeController() {
        auto* go = GameObject::Create("GameController");
        go->SetTag("GameController");
        auto* c = go->AddComponent<TzlGameController>();
        auto* cam = GameObject::Create("Rig");
        cam->SetTag("MainCamera");
        c->cameraObject = cam;
        auto* player = GameObject::Create("PlayerBimble");
        player->SetTag("Player");
        player->AddComponent<TzlPlayer>();
        c->playerObjects = {player};
        return c;
    }
    // Counts objects by exact name over the whole world. Returning true from the callback keeps
    // the walk going, so the count covers all the objects visited.
    static int Count(const std::string& name) {
        int n = 0;
        GameObject::ForEachObject([&](GameObject& go) {
            n += go.Name() == name;
            return true;
        });
        return n;
    }
};

TEST(Hops, EveryHopLandsOnTheGridHalvesGoingToEven) {
    struct Case {
        const char* word;
        Vec3 from, to, facing;
    };
    // The step is added first and the sum rounded after, which the halves bring out: right from z
    // = 2.5 is 1.5, which rounds to 2, and left is 3.5, which rounds to 4. Rounding first would
    // give 1 and 3. Forward is +x and left is +z; the height comes from the separate argument, not
    // from the starting point.
    const Case cases[] = {
        {"forward", {0.4f, 0, 2.6f}, {1, 0.5f, 3}, {0, 0, 0}},
        {"right", {3, 0, 2.5f}, {3, 0.5f, 2}, {0, 90, 0}},
        {"left", {3, 0, 2.5f}, {3, 0.5f, 4}, {0, -90, 0}},
        {"Backward", {1.5f, 0, 0}, {0, 0.5f, 0}, {0, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Vec3 to, facing;
        ASSERT_TRUE(TzlPlayer::HopTarget(c.word, c.from, 0.5f, to, facing));
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(facing, c.facing);
    }
    Vec3 to, facing;
    // An unknown word is refused through the return value, so the two outputs are not to be relied
    // on then.
    EXPECT_FALSE(TzlPlayer::HopTarget("up", {0, 0, 0}, 0, to, facing));
}

TEST(Swipes, OnlyLongDiagonalsMove) {
    struct Case {
        Vec3 start, end;
        const char* word;
    };
    // Each axis must pass the distance by itself. A drag of 10 by 10 is about 14 long but gives no
    // word, and one of 50 by 0 gives none either. The signs of the two axes then pick the word.
    const Case cases[] = {
        {{100, 100, 0}, {150, 150, 0}, "forward"},  // right and up
        {{100, 100, 0}, {50, 150, 0}, "left"},      // left and up
        {{100, 100, 0}, {150, 50, 0}, "right"},     // right and down
        {{100, 100, 0}, {50, 50, 0}, "backward"},   // left and down
        {{100, 100, 0}, {150, 100, 0}, ""},         // along one axis
        {{100, 100, 0}, {105, 105, 0}, ""},         // too short
        {{100, 100, 0}, {110, 110, 0}, ""},         // exactly the distance is not more
    };
    for (const Case& c : cases)
        EXPECT_EQ(TzlGameController::SwipeDirection(c.start, c.end, 10), c.word)
            << c.end.x << "," << c.end.y;
}

TEST_F(Runner, AVictoryCourseHasItsLanesThenTheFinishAndNoMore) {
    TzlGameController* c = MakeController();
    // The first number after the path is a weight and the second the lane's width along x. Coins
    // stand in for real lanes here, since the course does not care what a lane is made of.
    c->lanes = {{{kCoin}, 3, 2, 0}, {{kLog}, 1, 2, 0}};
    c->victoryLane = {kLog};
    c->lanesToVictory = 3;
    w.Tick(0.02f);
    // This is the list lanes are drawn from, not the lanes built: each entry is repeated by its
    // weight, so 3 + 1 = 4 with the coins first and the log last.
    ASSERT_EQ(c->lanesList.size(), 4u);
    EXPECT_EQ(c->lanesList[2].laneObject.path, kCoin);
    EXPECT_EQ(c->lanesList[3].laneObject.path, kLog);
    // Three lanes to victory and then the finish.
    EXPECT_EQ(c->lanesCreated, 4);
    // The course starts at x = 1 and each of the three lanes takes 2, giving 7. The finish does
    // not move the position on.
    EXPECT_FLOAT_EQ(c->nextLanePosition, 1 + 3 * 2);
    // The camera moving on makes no lane past the finish.
    c->cameraObject->GetTransform().SetPosition(Vec3(50, 0, 0));
    Run(0.2f);
    EXPECT_EQ(c->lanesCreated, 4);
}

TEST_F(Runner, AnEndlessCourseKeepsItsLanesAheadOfTheCamera) {
    TzlGameController* c = MakeController();
    c->lanes = {{{kCoin}, 1, 1, 0}};
    c->precreateLanes = 5;
    w.Tick(0.02f);
    // Five lanes of width 1 from x = 1 leave the next position at 6.
    EXPECT_EQ(c->lanesCreated, 5);
    c->cameraObject->GetTransform().SetPosition(Vec3(3, 0, 0));
    w.Tick(0.02f);
    EXPECT_EQ(c->lanesCreated, 6);  // one a frame
    Run(0.2f);
    // With the camera at 3, the next position 6 and then 7 are both less than 5 ahead, so two
    // lanes are added. At 8 the gap is exactly 5 and building stops.
    EXPECT_EQ(c->lanesCreated, 7);  // until the next lane is 5 ahead
    EXPECT_FLOAT_EQ(c->nextLanePosition, 8);
}

// Lanes that fall behind the camera come back as new lanes ahead, drawn again with their cars,
// so a long run stops building lanes.
TEST_F(Runner, LanesBehindTheCameraComeBackAheadDrawnAgain) {
    TzlGameController* c = MakeController();
    // A single kind of lane, so that one name covers all the lanes in the count below.
    c->lanes = {{{kRoad}, 1, 1, 0}};
    c->precreateLanes = 4;
    w.Tick(0.02f);
    c->playerObjects[0]->SetActive(false);  // the camera goes where it is put
    // A Ref turns false once its object is destroyed, where a raw pointer would dangle. That is
    // how the end of the test can tell a kept lane from one rebuilt.
    const engine::Ref<GameObject> first =
        &GameObject::FindObjectsOfType<TzlLane>().front()->GetGameObject();
    int made = 0;
    std::set<int> directions;
    for (int x = 1; x <= 80; ++x) {
        c->cameraObject->GetTransform().SetPosition(Vec3(float(x), 0, 0));
        Run(0.1f);
        // Taken halfway, when lanes have already been passing out behind the camera for a while.
        // Another forty steps must not raise it.
        if (x == 40) made = Count("LaneRoad(Clone)");
        for (TzlLane* lane : GameObject::FindObjectsOfType<TzlLane>()) {
            const Vec3 at = lane->GetTransform().Position();
            EXPECT_GE(at.x, float(x) - 15) << "kept behind the camera";
            EXPECT_GE(lane->moveSpeed.x, 1.2f);
            EXPECT_LE(lane->moveSpeed.x, 2.4f);
            directions.insert(lane->moveDirection);
            // A lane that comes back has to be filled again; an empty list would mean a road
            // without cars.
            EXPECT_FALSE(lane->movingObjectsList.empty());
            for (const auto& o : lane->movingObjectsList) {
                ASSERT_TRUE(o);
                EXPECT_TRUE(o->ActiveInHierarchy());
                // Cars drive along z, so they must share their lane's x. One left at the lane's
                // earlier place would show up here.
                EXPECT_NEAR(o->GetTransform().Position().x, at.x, 1e-3f);
                EXPECT_LE(std::abs(o->GetTransform().Position().z - at.z), 8.5f + 1e-3f);
            }
        }
    }
    EXPECT_EQ(directions, (std::set<int>{-1, 1})) << "a kept lane draws its direction again";
    EXPECT_EQ(Count("LaneRoad(Clone)"), made);
    EXPECT_TRUE(first) << "kept, not destroyed";
    EXPECT_GT(c->ParkedCount(), 0);
}

// Once the spares are made, a long endless course builds nothing more: the pools cover the
// swings in how many lanes of a kind, and cars, logs and coins on them, are out at once.
TEST_F(Runner, ALongCourseBuildsNothingOnceItsSparesAreMade) {
    TzlGameController* c = MakeController();
    // The weights add up to 11, so roads come up most often and rails least. The last number is
    // the chance of a drop on the lane, from 0 for none to 1 for each time.
    c->lanes = {{{kRoad}, 5, 1, 0.3f},
                {{"Trazzle/Lanes/LaneRiver"}, 3, 1, 0},
                {{"Trazzle/Lanes/LaneGrass1"}, 2, 1, 0.5f},
                {{"Trazzle/Lanes/LaneRail"}, 1, 1, 0}};
    c->objectDrops = {{{kCoin}, 1}};
    c->precreateLanes = 20;
    w.Tick(0.02f);
    c->playerObjects[0]->SetActive(false);  // the camera goes where it is put
    float x = 0;
    // Captures x by reference, so the second trip goes on where the first ended. Each step is one
    // lane's width and five ticks, more than enough at one new lane a frame.
    auto travel = [&](int lanes) {
        for (int i = 0; i < lanes; ++i) {
            x += 1;
            c->cameraObject->GetTransform().SetPosition(Vec3(x, 0, 0));
            Run(0.1f);
        }
    };
    // The warm-up, in which the spares are made; clones are counted from here on.
    travel(60);
    const int made = c->ClonesMade();
    const int lanesBefore = c->lanesCreated;
    travel(1500);
    // Shows that the course kept growing, so an unchanged clone count cannot come from a course
    // that had stopped.
    EXPECT_GE(c->lanesCreated - lanesBefore, 1400);
    EXPECT_EQ(c->ClonesMade(), made);
}

// A used-up drop waits hidden for the next lane and pays again when it comes back.
TEST_F(Runner, AUsedUpDropComesBackWithItsTouches) {
    TzlGameController* c = MakeController();
    c->lanes = {{{kLog}, 1, 1, 1}};
    c->objectDrops = {{{kCoin}, 1}};
    // One lane at the start, and with a drop chance of 1 it carries one coin.
    c->precreateLanes = 1;
    w.Tick(0.02f);
    GameObject* coin = nullptr;
    GameObject::ForEachObject([&](GameObject& go) {
        // Hidden spares may carry the same name, so the coin must also be active. The callback
        // returns false as soon as it has one, which ends the walk.
        if (go.Name() == "Coin(Clone)" && go.ActiveSelf()) coin = &go;
        return coin == nullptr;
    });
    ASSERT_NE(coin, nullptr);
    const engine::Ref<GameObject> kept = coin;
    auto* block = coin->GetComponent<TzlBlock>();
    w.Tick(0.02f);
    block->Touch(*c->playerObjects[0]);
    // The second touch finds the block used up and pays nothing, so the score is 1 and not 2.
    block->Touch(*c->playerObjects[0]);
    EXPECT_EQ(c->score, 1);
    w.Tick(0.02f);
    ASSERT_TRUE(kept);
    // The coin is hidden at the end of the frame and kept for reuse, not destroyed, because it
    // came from the controller.
    EXPECT_FALSE(kept->ActiveSelf());
    c->CreateLane();
    ASSERT_TRUE(kept->ActiveSelf());
    // CreateLane has already moved the next position on by the lane's width of 1, so the lane just
    // made lies one behind it.
    EXPECT_NEAR(kept->GetTransform().Position().x, c->nextLanePosition - 1, 1e-4f);
    // The same component pointer still works because the same object came back, and its count of
    // touches has been restored.
    block->Touch(*c->playerObjects[0]);
    EXPECT_EQ(c->score, 2);
}

TEST_F(Runner, PickUpsComeInSequenceWithinTheirOffset) {
    TzlGameController* c = MakeController();
    c->lanes = {{{kLog}, 1, 1, 1}};
    c->objectDrops = {{{kCoin}, 2}, {{kLog}, 1}};
    // No lanes in advance, so the first drop falls to the first CreateLane below and the sequence
    // starts at 0.
    c->precreateLanes = 0;
    w.Tick(0.02f);
    // Two coins and one log, repeated by their weights as the lanes are.
    ASSERT_EQ(c->objectDropList.size(), 3u);
    std::vector<int> drops;
    // Seven lanes over a list of three go round twice and begin a third time.
    for (int i = 0; i < 7; ++i) {
        c->CreateLane();
        drops.push_back(c->currentDrop);
    }
    EXPECT_EQ(drops, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    GameObject::ForEachObject([](GameObject& go) {
        if (go.Name() == "Coin(Clone)") {
            const float z = go.GetTransform().Position().z;
            EXPECT_GE(z, -4);
            EXPECT_LE(z, 3);
        }
        return true;
    });
}

TEST_F(Runner, ScoreCountsWithTheMultiplierAndLevelsUpWithoutIt) {
    TzlGameController* c = MakeController();
    c->deathLineSpeed = 1;
    c->deathLineSpeedIncrease = 0.2f;
    c->deathLineSpeedMax = 1.5f;
    w.Tick(0.02f);
    c->SetScoreMultiplier(2);
    struct Step {
        int score;
        float lineSpeed;
    };
    // Levels go by the points before the multiplier. Five calls of 1 make a level, so the speed
    // rises from 1 to 1.2 at the fifth call, when the score reads 10. Had the doubled score
    // counted, it would have risen by the third.
    const Step steps[] = {{2, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1.2f}};
    for (const Step& s : steps) {
        c->ChangeScore(1);
        EXPECT_EQ(c->score, s.score);
        EXPECT_EQ(game_model::GameManager::Instance().p002Score, s.score);
        EXPECT_NEAR(c->deathLineSpeed, s.lineSpeed, 1e-5);
    }
    // Twenty points in all would make three more levels. The second level gives 1.4; the next
    // would be 1.6, past the maximum of 1.5, so the speed stays put instead of being cut to 1.5.
    for (int i = 0; i < 15; ++i) c->ChangeScore(1);
    EXPECT_NEAR(c->deathLineSpeed, 1.4f, 1e-5);  // 1.6 is not below the maximum
}

TEST_F(Runner, TheLastLifeEndsTheRunAndSavesCoinsAndTheBest) {
    TzlGameController* c = MakeController();
    auto* panel = GameObject::Create("GameOverCanvas");
    // The texts are children with these names, which is how the panel's score and best are told
    // apart.
    auto* scoreText = GameObject::Create("TextScore", &panel->GetTransform());
    scoreText->AddComponent<engine::gui::Text>();
    auto* bestText = GameObject::Create("TextHighScore", &panel->GetTransform());
    bestText->AddComponent<engine::gui::Text>();
    c->gameOverCanvas = panel;
    // Coins add up while the best is replaced: 5 saved and 7 earned make 12, and 7 takes the place
    // of 4.
    Prefs().SetInt("Coins", 5);
    Prefs().SetInt(TzlGameController::HighScoreKey(), 4);
    w.Tick(0.02f);
    EXPECT_FALSE(panel->ActiveSelf());
    c->ChangeScore(7);
    // Sent as a message by name. The player disappears at once, but the run ends about half a
    // second later: not yet at 0.4 s, over by 0.6 s.
    c->playerObjects[0]->SendMessage("Die", 0);
    EXPECT_FALSE(c->playerObjects[0]->ActiveSelf());
    Run(0.4f);
    EXPECT_FALSE(c->isGameOver);
    Run(0.2f);
    EXPECT_TRUE(c->isGameOver);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(scoreText->GetComponent<engine::gui::Text>()->GetText(), "SCORE 7");
    EXPECT_EQ(bestText->GetComponent<engine::gui::Text>()->GetText(), "HIGH SCORE 7");
    EXPECT_EQ(Prefs().GetInt("Coins"), 12);
    EXPECT_EQ(Prefs().GetInt(TzlGameController::HighScoreKey()), 7);
}

TEST_F(Runner, ALostLifeRespawnsThePlayer) {
    TzlGameController* c = MakeController();
    c->lives = 3;
    w.Tick(0.02f);
    c->playerObjects[0]->SendMessage("Die", 0);
    Run(1.0f);
    // The respawn comes between 1.0 and 1.3 s after the death. The player's object is switched off
    // during the wait, so the check reads ActiveSelf through the controller's list.
    EXPECT_FALSE(c->playerObjects[0]->ActiveSelf());
    Run(0.3f);
    EXPECT_TRUE(c->playerObjects[0]->ActiveSelf());
    EXPECT_EQ(c->lives, 2);
    EXPECT_FALSE(c->isGameOver);
}

TEST_F(Runner, PauseStopsTimeAndLeavingRestoresIt) {
    TzlGameController* c = MakeController();
    w.Tick(0.02f);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    c->Pause();
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    c->Unpause();
    c->SetGameSpeed(1.5f);
    EXPECT_EQ(engine::Time::TimeScale(), 1.5f);
    c->Pause();
    // Destroyed while paused at a game speed of 1.5. The scale must come back to 1, not 1.5 and
    // not 0, since the next scene would inherit it.
    engine::Object::DestroyImmediate(&c->GetGameObject());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(Runner, ASavedPlayerOutsideTheListFallsBackToTheScenesChoice) {
    TzlGameController* c = MakeController();
    auto* second = GameObject::Create("Second");
    second->AddComponent<TzlPlayer>();
    c->playerObjects.push_back(second);
    c->currentPlayer = 1;
    // The list holds two players, so index 9 is out of range and must not be used to read it. The
    // scene's own choice of 1 then stays.
    Prefs().SetInt(TzlGameController::kCurrentPlayerKey, 9);
    w.Tick(0.02f);
    EXPECT_EQ(c->currentPlayer, 1);
    EXPECT_FALSE(c->playerObjects[0]->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
}

TEST_F(Runner, APowerupRunsOnceForItsTimeEvenWithoutAnIcon) {
    TzlGameController* c = MakeController();
    Types::Powerup p;
    // Just the duration is set. The other fields keep their defaults, which double the score and
    // leave the icon out.
    p.duration = 1;
    c->powerups = {p};
    w.Tick(0.02f);
    c->ActivatePowerup(0);
    EXPECT_EQ(c->scoreMultiplier, 2);
    Run(0.6f);
    c->ActivatePowerup(0);  // collected again: the full time again
    // 0.8 s after the second pick-up is about 1.4 s after the first. A timer that had not been
    // restarted would have run out by now.
    Run(0.8f);
    EXPECT_EQ(c->scoreMultiplier, 2);
    Run(0.4f);
    EXPECT_EQ(c->scoreMultiplier, 1);
    // Index 3 lies outside a list of one; the call must return without touching the multiplier.
    c->ActivatePowerup(3);  // no such powerup: nothing
    EXPECT_EQ(c->scoreMultiplier, 1);
}

TEST_F(Runner, ThePlayerScoresEachNewRowOnceAndQueuesOneHop) {
    TzlGameController* c = MakeController();
    w.Tick(0.02f);
    auto* player = c->playerObjects[0]->GetComponent<TzlPlayer>();
    for (int i = 0; i < 3; ++i) {
        player->Move("forward");
        // Longer than one hop, so each word starts from rest and nothing is queued.
        Run(0.4f);
    }
    EXPECT_EQ(c->score, 3);
    player->Move("backward");
    Run(0.4f);
    player->Move("forward");
    Run(0.4f);
    // Back to x = 2 and on to 3 again. Points go by the farthest row reached, not by the hops
    // made.
    EXPECT_EQ(c->score, 3);  // a row already reached
    // Asked twice during a hop: the second equals the last word and waits.
    player->Move("forward");
    player->Move("forward");
    Run(0.8f);
    // Just one of the two forward hops has been made after 0.8 s; the other is still held in the
    // queue.
    EXPECT_NEAR(player->GetTransform().Position().x, 4, 0.1);
    player->Move("left");
    Run(0.8f);
    EXPECT_NEAR(player->GetTransform().Position().x, 5, 0.1);  // the queued word went last
    // A hop ends within 0.1 of its target: about 0.32 s at the default speed.
    player->Move("right");
    // Thirty steps of 0.01 s are still short of the end and the next four take the hop past it,
    // which pins its length between 0.30 and 0.34 s.
    Run(0.30f, 0.01f);
    EXPECT_TRUE(player->isMoving);
    Run(0.04f, 0.01f);
    EXPECT_FALSE(player->isMoving);
}

TEST_F(Runner, ABlockedHopTurnsBackAndWaits) {
    TzlGameController* c = MakeController();
    w.Tick(0.02f);
    auto* player = c->playerObjects[0]->GetComponent<TzlPlayer>();
    player->Move("forward");
    Run(0.1f);
    // Cancelled in mid-hop: the player heads back to where the hop began and takes no new hop
    // until the 0.5 s are over.
    player->CancelMove(0.5f);
    Run(0.3f);
    EXPECT_NEAR(player->GetTransform().Position().x, 0, 0.1);
    // Asked 0.3 s into the delay and checked at 0.4 s, so it must not have moved yet. The word is
    // not lost, and the hop follows once the delay ends.
    player->Move("left");
    Run(0.1f);
    EXPECT_NEAR(player->GetTransform().Position().z, 0, 0.01);  // held back by the delay
    Run(0.8f);
    EXPECT_NEAR(player->GetTransform().Position().z, 1, 0.1);
    player->isInvulnerable = true;
    player->Die(0);
    EXPECT_TRUE(player->GetGameObject().ActiveSelf());
}

TEST_F(Runner, LaneObjectsSpreadAlongThePathAndComeBackAtItsStart) {
    auto* lane = GameObject::Create("Lane");
    auto* l = lane->AddComponent<TzlLane>();
    l->movingObjects = {{kCoin}};
    // Ranges with equal ends leave nothing to chance: two objects, at a speed of 2.
    l->movingObjectsNumber = {2, 2};
    l->randomDirection = false;
    l->moveSpeed = {2, 2};
    // A very short first tick, so the objects have hardly moved (0.002 units) when their starting
    // places are read.
    w.Tick(0.001f);
    ASSERT_EQ(l->movingObjectsList.size(), 2u);
    const float z0 = l->movingObjectsList[0]->GetTransform().Position().z;
    const float z1 = l->movingObjectsList[1]->GetTransform().Position().z;
    // The path from -7 to 7 is shared out so that each object starts in its own stretch, the first
    // from -7 to -1 and the second from 0 to 6. They cannot start on top of each other.
    EXPECT_GE(z0, -7);
    EXPECT_LE(z0, -1);
    EXPECT_GE(z1, 0);
    EXPECT_LE(z1, 6);
    EXPECT_NEAR(l->movingObjectsList[0]->GetTransform().Forward().z, 1, 1e-4);
    // At speed 2 this covers 15 units on a path of 14, so each object has passed the end at least
    // once and been put back at the start.
    Run(7.5f, 0.01f);
    for (const auto& o : l->movingObjectsList) {
        EXPECT_GE(o->GetTransform().Position().z, -7.001f);
        EXPECT_LE(o->GetTransform().Position().z, 7.001f);
    }
    // The clones go with their lane.
    engine::Object::Destroy(lane);
    w.Tick(0.01f);
    w.Tick(0.01f);
    EXPECT_EQ(Count("Coin(Clone)"), 0);
}

TEST_F(Runner, ATrainPausesWithItsWarningFasterForEachTrain) {
    struct Case {
        int trains;
        float pause;  // after the start, before the first pass
    };
    // The pause is the delay shared among the trains: 3 / 1 = 3 s and 3 / 2 = 1.5 s.
    for (const Case& c : {Case{1, 3}, Case{2, 1.5f}}) {
        SCOPED_TRACE(c.trains);
        auto* lane = GameObject::Create("Rails");
        auto* warning = GameObject::Create("Warning", &lane->GetTransform());
        warning->SetActive(false);
        auto* l = lane->AddComponent<TzlLane>();
        l->movingObjects = {{kCoin}};
        l->movingObjectsNumber = {float(c.trains), float(c.trains)};
        l->forceReverse = true;
        l->moveSpeed = {100, 100};
        l->moveDelay = 3;
        l->warningTime = 2;
        l->warningEffect = warning;
        w.Tick(0.01f);
        EXPECT_EQ(l->moveDirection, -1);
        // Hidden for the whole pause; the warning shows in its last part.
        Run(c.pause - 0.2f, 0.01f);
        // Read 0.2 s before the pause ends, when the train is still hidden and the warning is
        // already on. In the second case the whole pause is shorter than the warning time of 2 s.
        EXPECT_FALSE(l->movingObjectsList[0]->ActiveSelf());
        EXPECT_TRUE(warning->ActiveSelf());
        // Goes about 0.1 s past the end of the pause, where the train and its warning change
        // places.
        Run(0.3f, 0.01f);
        EXPECT_TRUE(l->movingObjectsList[0]->ActiveSelf());
        EXPECT_FALSE(warning->ActiveSelf());
        engine::Object::DestroyImmediate(lane);
    }
}

TEST_F(Runner, ACoinBlockPaysThePlayerOnce) {
    TzlGameController* c = MakeController();
    w.Tick(0.02f);
    // Made directly and not as a controller's drop, so once used up it is destroyed; the count of
    // 0 below would also see a hidden coin.
    GameObject* coin = engine::Instantiate(kCoin);
    ASSERT_NE(coin, nullptr);
    auto* block = coin->GetComponent<TzlBlock>();
    ASSERT_NE(block, nullptr);
    w.Tick(0.02f);
    block->Touch(*c->playerObjects[0]);
    block->Touch(*c->playerObjects[0]);  // used up: waiting for the end of the frame to go
    EXPECT_EQ(c->score, 1);
    w.Tick(0.02f);
    EXPECT_EQ(Count("Coin(Clone)"), 0);
}

TEST_F(Runner, RemovalBehindTheCamera) {
    auto* cam = GameObject::Create("Cam");
    cam->SetTag("MainCamera");
    auto* thing = GameObject::Create("Thing");
    thing->GetTransform().SetPosition(Vec3(5, 0, 0));
    thing->AddComponent<TzlRemoveAfterDistance>()->distance = 20;
    cam->GetTransform().SetPosition(Vec3(25, 0, 0));
    // Ticks come in pairs: one for the component to notice the distance, another for the removal
    // to have taken place.
    w.Tick(0.02f);
    w.Tick(0.02f);
    EXPECT_EQ(Count("Thing"), 1);  // exactly the distance is not past it
    cam->GetTransform().SetPosition(Vec3(25.1f, 0, 0));
    w.Tick(0.02f);
    w.Tick(0.02f);
    EXPECT_EQ(Count("Thing"), 0);
}

struct ShopTest : Runner {
    TzlShop* shop = nullptr;
    std::vector<GameObject*> buttons;
    void Make(int items) {
        // One test builds the shop twice, so the buttons of the earlier one must not stay in the
        // list.
        buttons.clear();
        auto* go = GameObject::Create("Shop");
        shop = go->AddComponent<TzlShop>();
        for (int i = 0; i < items; ++i) {
            auto* b = GameObject::Create("Item" + std::to_string(i));
            b->AddComponent<engine::gui::Image>();
            // The price is found by this child's name and hidden once the item is unlocked.
            GameObject::Create("TextPrice", &b->GetTransform())->AddComponent<engine::gui::Text>();
            buttons.push_back(b);
            Types::ShopItem item;
            item.itemButton = b;
            // The first item starts unlocked and the rest locked, so there is something to choose
            // before anything is bought.
            item.lockState = i == 0 ? 1 : 0;
            shop->shopItems.push_back(item);
        }
        w.Tick(0.02f);
    }
    engine::Color ColourOf(int i) const {
        return buttons[size_t(i)]->GetComponent<engine::gui::Image>()->GetColor();
    }
    bool PriceShown(int i) const {
        return buttons[size_t(i)]->GetTransform().Find("TextPrice")->GetGameObject().ActiveSelf();
    }
};

TEST_F(ShopTest, BuyingUnlocksWithEnoughCoinsAndChooses) {
    struct Case {
        int coins;
        bool unlocks;
    };
    // The default price is 100: 150 coins leave 50, while 80 are too few and stay untouched.
    for (const Case& c : {Case{150, true}, Case{80, false}}) {
        SCOPED_TRACE(c.coins);
        // Preferences outlast the shop object. Without this, the unlock flag saved in the first
        // case would make the item free in the second.
        Prefs().DeleteAll();
        Prefs().SetInt("Coins", c.coins);
        Make(2);
        shop->BuyItem(1);
        EXPECT_EQ(shop->coinsLeft, c.unlocks ? 50 : c.coins);
        EXPECT_EQ(Prefs().GetInt("Coins"), c.unlocks ? 50 : c.coins);
        EXPECT_EQ(shop->currentItem, c.unlocks ? 1 : 0);
        EXPECT_EQ(PriceShown(1), !c.unlocks);
        // A locked item is shown dimmed, with its colour at 0.6 instead of 1.
        EXPECT_FLOAT_EQ(ColourOf(1).r, c.unlocks ? 1.0f : 0.6f);
        // The second item has an unlock flag of its own.
        EXPECT_EQ(Prefs().GetInt("BimbleUnlock1"), c.unlocks ? 1 : 0);
        // The item's index is part of the key, so nothing is stored under the bare name, which
        // would be shared between items.
        EXPECT_FALSE(Prefs().HasKey("BimbleUnlock"));
        engine::Object::DestroyImmediate(&shop->GetGameObject());
    }
}

TEST_F(ShopTest, AnUnlockedItemIsChosenForNothingAndALockedOneNotAtAll) {
    Prefs().SetInt("Coins", 500);
    Make(3);
    shop->BuyItem(0);
    EXPECT_EQ(shop->coinsLeft, 500);
    EXPECT_EQ(Prefs().GetInt("CurrentPlayer"), 0);
    // Item 2 is still locked, so selecting it changes neither the current item nor the saved
    // player.
    shop->SelectItem(2);
    EXPECT_EQ(shop->currentItem, 0);
    EXPECT_EQ(Prefs().GetInt("CurrentPlayer"), 0);
    shop->BuyItem(2);
    // Away and back again, to show that a bought item can be chosen any time. The one price of 100
    // is all that is missing from the 500 coins.
    shop->SelectItem(0);
    shop->SelectItem(2);
    EXPECT_EQ(Prefs().GetInt("CurrentPlayer"), 2);
    EXPECT_EQ(shop->coinsLeft, 400);
}

TEST_F(Runner, TheSoundToggleSavesAndDimsItsImage) {
    auto* go = GameObject::Create("Toggle");
    auto* image = go->AddComponent<engine::gui::Image>();
    auto* toggle = go->AddComponent<TzlToggleSound>();
    // With no volume saved the toggle counts as on. Each press then flips the saved volume between
    // 1 and 0 and the image's alpha between 1 and 0.5.
    EXPECT_EQ(toggle->currentState, 1);
    toggle->ToggleSound();
    EXPECT_EQ(Prefs().GetFloat("SoundVolume"), 0);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.5f);
    toggle->ToggleSound();
    EXPECT_EQ(Prefs().GetFloat("SoundVolume"), 1);
    EXPECT_FLOAT_EQ(image->GetColor().a, 1);
}

TEST(StartPrompt, WordedByPlatform) {
    TzlTextByPlatform t;
    struct Case {
        const char* platform;
        const char* text;
    };
    const Case cases[] = {{"LinuxPlayer", "CLICK TO START"},
                          {"Android", "TAP TO START"},
                          {"PS4", "PRESS 'A' TO START"},
                          {"Switch", nullptr}};
    for (const Case& c : cases) {
        // Returns null for a platform without an entry, as for Switch, so a caller has to check
        // before using the text.
        const std::string* got = t.TextFor(c.platform);
        // When a text is expected but null comes back, an empty string is compared instead, so the
        // test reports a mismatch and does not read through a null pointer.
        if (c.text)
            EXPECT_EQ(got ? *got : "", c.text) << c.platform;
        else
            EXPECT_EQ(got, nullptr) << c.platform;
    }
}

}  // namespace

// The road-crossing page played from the stand-in yard with real keys, taps and swipes.
#include <cmath>
#include <cstdlib>

#include "ActivityHost.h"
#include "activities/crossing/P002AniAI.h"
#include "activities/crossing/P002Scene.h"
#include "activities/crossing/trazzle/TzlGameController.h"
#include "activities/crossing/trazzle/TzlLane.h"
#include "activities/crossing/trazzle/TzlPlayer.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "game_model/Animal.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using engine::GameObject;
using Trazzle::TzlGameController;
using Trazzle::TzlLane;
using Trazzle::TzlPlayer;

struct Crossing : ActivityHost {
    TzlPlayer* Player() const {
        GameObject* go = Find("//PlayerBimble");
        return go ? go->GetComponent<TzlPlayer>() : nullptr;
    }
    TzlGameController* Controller() const {
        return GameObject::FindObjectOfType<TzlGameController>();
    }
    std::string Text(const std::string& path) const {
        GameObject* go = Find(path);
        auto* label = go ? go->GetComponent<engine::UILabel>() : nullptr;
        return label ? label->Text() : "";
    }
    static TzlLane* LaneAt(int x) {
        for (TzlLane* lane : GameObject::FindObjectsOfType<TzlLane>())
            if (std::lround(lane->GetTransform().Position().x) == x) return lane;
        return nullptr;
    }
    // A tree (or any other bump) standing on a grass cell.
    static bool Blocked(int x, int z) {
        bool blocked = false;
        GameObject::ForEachObject([&](GameObject& go) {
            if (go.Name().rfind("Tree", 0) == 0 && go.ActiveInHierarchy()) {
                const engine::Vec3 p = go.GetTransform().Position();
                if (std::lround(p.x) == x && std::lround(p.z) == z) blocked = true;
            }
            return !blocked;
        });
        return blocked || std::abs(z) > 4;
    }
    // Whether the cell stays clear of cars and trains for `horizon` seconds, or, on water,
    // has a seat of a log under it when the hop gets there.
    static bool Safe(int x, float z, float horizon) {
        TzlLane* lane = LaneAt(x);
        if (!lane) return !Blocked(x, std::lround(z));
        const float v = lane->moveSpeed.x * float(lane->moveDirection);
        const bool river = lane->GetGameObject().Name().find("River") != std::string::npos;
        for (const auto& ref : lane->movingObjectsList) {
            if (!ref) continue;
            if (!ref->ActiveSelf()) {
                if (lane->moveDelayCount < horizon + 0.5f) return false;
                continue;
            }
            if (river) {
                for (int i = 0; i < ref->GetTransform().ChildCount(); ++i) {
                    engine::Transform* seat = ref->GetTransform().GetChild(i);
                    if (seat->GetGameObject().Name().rfind("Seat", 0) != 0) continue;
                    const float at = seat->Position().z + v * 0.25f;
                    if (std::abs(at - z) < 0.3f && std::abs(at) < 3.5f) return true;
                }
                continue;
            }
            auto* box = ref->GetComponent<engine::BoxCollider>();
            const float half = box ? box->Size.z / 2 : 1;
            const float centre = ref->GetTransform().Position().z +
                                 ref->GetTransform().Forward().z * (box ? box->Center.z : 0);
            for (float t = 0; t <= horizon; t += 0.1f)
                if (std::abs(centre + v * t - z) < half + 0.6f) return false;
        }
        return !river;
    }
    bool Hop(const char* key) {
        const auto r = mHost->Key(key);
        mHost->Frames(1);
        return r.Ok();
    }
    // One step of a careful player: forward when the next row is clear, sideways round a
    // tree or toward a coin, back when the row it stands on is about to be run over.
    void Think() {
        TzlPlayer* p = Player();
        if (!p || !p->GetGameObject().ActiveSelf() || p->isMoving) return;
        const engine::Vec3 at = p->GetTransform().Position();
        const int x = std::lround(at.x);
        const float z = at.z;
        const int zi = std::lround(z);
        const bool onLand = LaneAt(x) == nullptr ||
                            LaneAt(x)->GetGameObject().Name().find("River") == std::string::npos;
        if (onLand && Blocked(x + 1, zi)) {
            for (int dz : {1, -1})
                if (!Blocked(x + 1, zi + dz) && !Blocked(x, zi + dz) &&
                    Safe(x, float(zi + dz), 0.8f)) {
                    Hop(dz > 0 ? "a" : "d");
                    return;
                }
        }
        if (onLand && !LaneAt(x) && mWantCoins) {
            // A coin in the next row a cell or two aside: step over to its column first.
            int coinDz = 0;
            GameObject::ForEachObject([&](GameObject& go) {
                if (go.Name() != "Coin(Clone)") return true;
                const engine::Vec3 c = go.GetTransform().Position();
                const int dz = int(std::lround(c.z)) - zi;
                if (std::lround(c.x) == x + 1 && dz != 0 && std::abs(dz) <= 2) coinDz = dz;
                return coinDz == 0;
            });
            const int step = coinDz > 0 ? 1 : -1;
            if (coinDz != 0 && !Blocked(x, zi + step)) {
                Hop(step > 0 ? "a" : "d");
                return;
            }
        }
        if (Safe(x + 1, onLand ? float(zi) : z, 0.9f)) {
            Hop("w");
        } else if (LaneAt(x) && onLand && !Safe(x, float(zi), 0.5f) &&
                   Safe(x - 1, float(zi), 0.9f)) {
            Hop("s");
        }
    }
    // Plays until done() holds or `seconds` of game time have passed.
    bool Play(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done()) return true;
            Think();
            mHost->Frames(1);
        }
        return done();
    }
    bool Over() const { return Controller() && Controller()->isGameOver; }
    bool mWantCoins = true;
};

TEST_F(Crossing, FromTheYardHopCollectDieRestartAndBackWithTheReward) {
    Start("Main", 5);
    Gm().SetGemCount(3);
    Enter("P002", 1004);
    auto* page = engine::GameObject::FindObjectOfType<P002Scene>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->mAniAI, nullptr);
    // The selected puppy is the runner.
    const engine::Transform& dog = page->mAniAI->GetTransform();
    EXPECT_EQ(dog.Parent(), &Player()->GetTransform());
    EXPECT_NEAR(dog.LocalScale().x, 2.5f, 1e-4);
    EXPECT_NEAR(dog.LocalEulerAngles().y, 90, 0.01);
    EXPECT_EQ(page->mAniAI->Key(), 1004);
    EXPECT_FALSE(Player()->animationMove.empty());
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // Hop across with the keys, picking coins up on the way, until ten rows are behind.
    ASSERT_TRUE(Play([this] { return Controller()->score >= 10 || Over(); }, 60));
    ASSERT_FALSE(Over()) << "died at row " << Player()->moveProgress;
    EXPECT_GT(Controller()->score, Player()->moveProgress) << "no coin was collected";
    // A coin pays a gem, flown to the info box.
    EXPECT_TRUE(RunUntil([] { return Gm().QueryGemCount() > 3; }, 3));
    EXPECT_EQ(Gm().p002Score, Controller()->score);
    EXPECT_EQ(Text("UI Root/GameCanvas/ScorePanel/ScoreText"), std::to_string(Controller()->score));

    // Standing still, the death line comes up from behind.
    const int first = Controller()->score;
    ASSERT_TRUE(RunUntil([this] { return Over(); }, 30));
    EXPECT_TRUE(Find("UI Root/GameOverCanvas")->ActiveSelf());
    EXPECT_EQ(Find("UI Root/GameCanvas"), nullptr);
    EXPECT_EQ(Text("UI Root/GameOverCanvas/TextScore"), "SCORE " + std::to_string(first));
    EXPECT_EQ(Text("UI Root/GameOverCanvas/TextHighScore"), "HIGH SCORE " + std::to_string(first));
    auto& prefs = engine::PrefStore::Default();
    EXPECT_EQ(prefs.GetInt("Coins"), first);
    EXPECT_EQ(prefs.GetInt("P002_HighScore"), first);

    // The confirm key runs again from the start.
    ASSERT_TRUE(mHost->Key("return").Ok());
    mHost->Frames(5);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Controller()->score, 0);
    EXPECT_EQ(Gm().p002Score, 0);
    EXPECT_EQ(Controller()->highScore, first);
    ASSERT_TRUE(Play([this] { return Controller()->score >= 3 || Over(); }, 30));
    ASSERT_TRUE(RunUntil([this] { return Over(); }, 30));
    const int second = Controller()->score;
    EXPECT_EQ(prefs.GetInt("Coins"), first + second);
    EXPECT_EQ(prefs.GetInt("P002_HighScore"), std::max(first, second));

    // Home pays experience by the score and 20 gems a point, once.
    const int gemsBefore = Gm().QueryGemCount();
    ASSERT_TRUE(mHost->Tap("@UI Root/GameOverCanvas/ButtonHome").Ok());
    mHost->Frames(1);
    EXPECT_FALSE(Find("UI Root/GameOverCanvas")->ActiveSelf());
    EXPECT_GE(Gm().LastExpRewardsCount, second + 4);
    EXPECT_LE(Gm().LastExpRewardsCount, second + 6);
    EXPECT_EQ(Gm().LastGemRewardsCount, second * 20);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 12));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(Gm().QueryGemCount(), gemsBefore);  // the yard's replay pays the pair
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P002_game_completed"), "True");

    // The counters outlive the process.
    Start("Main", 6);
    EXPECT_EQ(engine::PrefStore::Default().GetInt("Coins"), first + second);
    EXPECT_EQ(engine::PrefStore::Default().GetInt("P002_HighScore"), std::max(first, second));
}

TEST_F(Crossing, AFixedSeedRunReachesTheVictoryLane) {
    Start("Main", 3);
    Enter("P002", 1002);
    mWantCoins = false;
    ASSERT_TRUE(Play([this] { return Over() || (Player() && Player()->isVictorious); }, 150))
        << "stuck at row " << Player()->moveProgress;
    ASSERT_TRUE(Player()->isVictorious) << "died at row " << Player()->moveProgress;
    ASSERT_TRUE(RunUntil([this] { return Over(); }, 3));
    EXPECT_TRUE(Find("UI Root/VictoryCanvas")->ActiveSelf());
    EXPECT_GE(Controller()->score, Controller()->lanesToVictory);
    // Keys do nothing any more.
    const engine::Vec3 at = Player()->GetTransform().Position();
    Hop("w");
    mHost->Frames(30);
    EXPECT_EQ(Player()->GetTransform().Position(), at);
}

TEST_F(Crossing, DiagonalSwipesHopAndStraightOnesDoNot) {
    Start("Main", 2);
    Enter("P002", 1001);
    auto at = [this] { return Player()->GetTransform().Position(); };
    const engine::Vec3 start = at();
    struct Case {
        const char* from;
        const char* to;
        float seconds;
        engine::Vec3 moved;
    };
    // Screen pixels from the top-left: up the screen is a smaller y.
    const Case cases[] = {
        {"640,500", "580,440", 0.2f, {0, 0, 1}},   // up and left: left (+z)
        {"640,500", "740,500", 0.2f, {0, 0, 0}},   // straight right: nothing
        {"640,500", "645,495", 0.2f, {0, 0, 0}},   // too short: nothing
        {"640,500", "700,560", 0.2f, {0, 0, -1}},  // down and right: right (-z)
        {"640,500", "700,440", 1.3f, {0, 0, 0}},   // too slow: nothing
        {"640,500", "700,440", 0.2f, {1, 0, 0}},   // up and right: forward (+x)
    };
    engine::Vec3 expected = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ASSERT_TRUE(mHost->Drag(c.from, c.to, c.seconds).Ok());
        mHost->Seconds(0.6f);
        expected += c.moved;
        EXPECT_NEAR(at().x, expected.x, 0.15);
        EXPECT_NEAR(at().z, expected.z, 0.15);
    }
}

TEST_F(Crossing, TheArrowButtonHopsWhileHeld) {
    Start("Main", 2);
    Enter("P002", 1001);
    const float x0 = Player()->GetTransform().Position().x;
    // The pointer comes over the button, then holds it down.
    ASSERT_TRUE(mHost->Move("@UI Root/GameCanvas/MoveButtons/Forward").Ok());
    mHost->Frames(2);
    ASSERT_TRUE(mHost->Press("@UI Root/GameCanvas/MoveButtons/Forward").Ok());
    mHost->Seconds(0.5f);
    ASSERT_TRUE(mHost->Release("@UI Root/GameCanvas/MoveButtons/Forward").Ok());
    mHost->Seconds(0.5f);
    // Held for half a second: one hop, its repeats queued behind it as the same word.
    EXPECT_NEAR(Player()->GetTransform().Position().x, x0 + 1, 0.15);
}

TEST_F(Crossing, LeavingWhilePausedGivesTheYardNormalTime) {
    Start("Main", 4);
    Enter("P002", 1001);
    ASSERT_TRUE(mHost->Tap("@UI Root/GameCanvas/ButtonPause").Ok());
    mHost->Frames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Find("UI Root/PauseCanvas")->ActiveSelf());
    const engine::Vec3 line = Find("Art/DeathLine")->GetTransform().Position();
    mHost->Frames(30);
    EXPECT_EQ(Find("Art/DeathLine")->GetTransform().Position(), line);
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 12));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
}

// Random swipes, taps, held presses and keys: no exception, and the page can still be left
// into a yard that runs at normal time.
class CrossingRandomInput : public Crossing, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(CrossingRandomInput, NoExceptionAndTheYardRunsAtNormalTime) {
    const uint64_t seed = GetParam();
    // Frames, not pixels, are what random input tests: drawing off keeps thousands of
    // events within a test's time, in the sanitizer build too. Each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    Start("Main", seed, 640, 360);
    Enter("P002", 1001 + int(seed % 12));
    engine::LogCapture log;
    const int events =
        std::getenv("PUPPY_MONKEY_EVENTS") ? std::atoi(std::getenv("PUPPY_MONKEY_EVENTS")) : 10000;
    std::mt19937_64 rng(seed);
    const char* keys[] = {"up", "down", "left",   "right", "w",      "a",
                          "s",  "d",    "return", "space", "escape", "p"};
    int done = 0;
    while (done < events) {
        if (rng() % 3 == 0) {
            if (!Switching() && ActiveScene() != "P002") Enter("P002", 1001 + int(seed % 12));
            mHost->Key(keys[rng() % std::size(keys)]);
            mHost->Frames(1 + int(rng() % 3));
            ++done;
        } else {
            const int n = 1 + int(rng() % 8);
            Monkey("P002", 1001 + int(seed % 12), n, rng(), 640, 360);
            done += n;
        }
    }
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() != "Main") {
        if (ActiveScene() != "P002") Enter("P002", 1001);
        ASSERT_TRUE(mHost->Key("back").Ok());
        mHost->Frames(2);
    }
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10))
        << ActiveScene() << " switching " << Switching() << " time scale "
        << engine::Time::TimeScale();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrossingRandomInput, ::testing::Values(7u, 19u, 31u));

}  // namespace

// The ball-hitting page played from the stand-in yard with real taps and swipes at the
// balls' places on screen, and under random input.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../activities/ActivityHost.h"
#include "activities/ballhit/P006Ball.h"
#include "activities/ballhit/P006Dog.h"
#include "activities/ballhit/P006ProgressBar.h"
#include "activities/ballhit/P006Scene.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using State = P006Ball::State;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct BallHit : ActivityHost {
    // Frames and touches are what these runs test, not pixels (the window run and the
    // game's own headless run draw): without drawing they stay quick in the sanitizer build.
    void SetUp() override {
        setenv("PUPPY_NO_DRAWING", "1", 1);
        ActivityHost::SetUp();
    }
    P006Scene* Page() const {
        engine::GameObject* go = Find("P006");
        return go ? go->GetComponent<P006Scene>() : nullptr;
    }
    P006Ball* Ball(int index) const {
        P006Scene* p = Page();
        if (!p || index < 1 || index > int(p->mAllBalls.size())) return nullptr;
        return p->mAllBalls[size_t(index - 1)].Get();
    }
    // Where the player sees a ball, in pixels from the top-left.
    engine::Vec2 OnScreen(const P006Ball& ball) const {
        const engine::Vec3 s =
            engine::Camera::Main()->WorldToScreenPoint(ball.GetTransform().Position());
        return {s.x, 720 - s.y};
    }
    void TapBall(const P006Ball& ball) {
        const engine::Vec2 p = OnScreen(ball);
        ASSERT_TRUE(mHost->Tap(p.x, p.y).Ok());
    }
    // The four balls stand on the rack.
    bool RackReady() const {
        for (int i = 1; i <= 4; ++i) {
            const P006Ball* b = Ball(i);
            if (!b || engine::Tweens::IsTweening(&b->GetTransform())) return false;
        }
        return true;
    }
    int Hits() const { return Page() && Page()->mDog ? Page()->mDog->mHitBallTimes : -1; }
};

TEST_F(BallHit, EightPuppyHitsWinAndTheYardGetsThePairAndTheNextGame) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P006", 1004);
    P006Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->mDog, nullptr);
    ASSERT_EQ(page->mAllBalls.size(), 4u);
    // The puppy plays, the others watch; its own seat stays empty.
    EXPECT_FALSE(Find("Animals/1004")->ActiveSelf());
    EXPECT_TRUE(Find("Animals/1005")->ActiveSelf());
    ASSERT_TRUE(RunUntil([this] { return RackReady(); }, 3));

    // A tap selects, a tap on another ball moves the selection.
    TapBall(*Ball(1));
    mHost->Seconds(0.4f);
    EXPECT_TRUE(Ball(1)->IsSelected());
    TapBall(*Ball(2));
    mHost->Seconds(0.4f);
    EXPECT_FALSE(Ball(1)->IsSelected());
    EXPECT_EQ(Ball(1)->CurState(), State::Start);
    ASSERT_EQ(Ball(2)->CurState(), State::WaitHitBall);

    // The second tap hits it; the rest of the rack goes.
    const engine::Ref<P006Ball> ball(Ball(2));
    TapBall(*ball);
    mHost->Frames(2);
    EXPECT_EQ(ball->CurState(), State::PlayerThrowing);
    EXPECT_TRUE(page->mBalls.empty());
    mHost->Seconds(0.5f);
    for (int i : {1, 3, 4}) EXPECT_EQ(page->mAllBalls[size_t(i - 1)], nullptr) << i;

    // Each puppy hit counts as it happens; the player then hits the return.
    bool missed = false;
    for (;;) {
        ASSERT_TRUE(RunUntil(
            [&] { return !ball || Hits() == 8 || ball->CurState() == State::WaitHitBall; }, 6));
        if (Hits() == 8) break;
        ASSERT_TRUE(ball);
        const int hits = Hits();
        SCOPED_TRACE(hits);
        EXPECT_EQ(page->mProgressBar->Value(), hits);
        if (hits == 3 && !missed) {
            // One return let through: it lands, comes up again, and the count stays.
            missed = true;
            ASSERT_TRUE(RunUntil([&] { return ball->CurState() == State::Idle; }, 4));
            ASSERT_TRUE(RunUntil([&] { return ball->CurState() == State::WaitHitBall; }, 2));
            EXPECT_NEAR(ball->GetTransform().LocalPosition().x, 0.6f, 1e-3);
            EXPECT_NEAR(ball->GetTransform().LocalPosition().z, -1.2f, 1e-3);
            EXPECT_EQ(Hits(), 3);
        } else {
            mHost->Frames(6);
        }
        TapBall(*ball);
        mHost->Frames(2);
        ASSERT_EQ(ball->CurState(), State::PlayerThrowing);
        ASSERT_TRUE(RunUntil([&] { return Hits() == hits + 1; }, 6));
    }
    EXPECT_TRUE(missed);
    // The eighth hit is the last: the ball bursts and the puppy runs to the middle.
    ASSERT_TRUE(RunUntil([&] { return !ball; }, 2));
    ASSERT_TRUE(RunUntil([&] { return page->bComplete; }, 6));
    EXPECT_NEAR(page->mDog->GetTransform().Position().x,
                page->mDogCenterPos->GetTransform().Position().x, 1e-3);
    const int exp = Gm().LastExpRewardsCount, gems = Gm().LastGemRewardsCount;
    EXPECT_GE(exp, 8);
    EXPECT_LE(exp, 14);
    EXPECT_GE(gems, 25);
    EXPECT_LE(gems, 34);
    EXPECT_NE(Find("UI Root/TrainFinish(Clone)"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
    EXPECT_EQ(Gm().LastExpRewardsCount, exp);
    EXPECT_TRUE(Gm().IsGameOpened(1004, "P007"));
    EXPECT_TRUE(Gm().IsLastOpenedGame(1004, game_model::PageNumber::P007));
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1004, "P006"), 1);
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P006_game_completed"), "True");
}

TEST_F(BallHit, ASwipeUpFromTheRackThrowsAsideByTheFingersTravel) {
    Start("Main");
    Enter("P006", 1002);
    ASSERT_TRUE(RunUntil([this] { return RackReady(); }, 3));
    const engine::Ref<P006Ball> ball(Ball(3));
    const float x = ball->GetTransform().Position().x;
    const engine::Vec2 p = OnScreen(*ball);
    // Up 200 and right 150 pixels: on a 720-pixel screen a pixel is a UI unit.
    ASSERT_TRUE(mHost->Press(p.x, p.y).Ok());
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(mHost->Move(p.x + 30.0f * step, p.y - 40.0f * step).Ok());
        mHost->Frames(1);
    }
    EXPECT_EQ(ball->CurState(), State::Start);
    ASSERT_TRUE(mHost->Release(p.x + 150, p.y - 200).Ok());
    mHost->Frames(1);
    EXPECT_EQ(ball->CurState(), State::PlayerThrowing);
    EXPECT_NEAR(ball->TargetPos.x, x + 1.5f, 1e-3);
    EXPECT_NEAR(ball->TargetPos.z, Page()->mDog->GetTransform().Position().z - 0.2f, 1e-3);
    // The puppy runs right, under the ball, and hits it back.
    ASSERT_TRUE(RunUntil([this] { return Hits() == 1; }, 4));
    EXPECT_NEAR(Page()->mDog->GetTransform().Position().x, x + 1.5f, 1e-3);

    // A short drag on a rack ball neither selects nor throws: the rack is gone already, and
    // a second page visit starts afresh.
    Start("Main");
    Enter("P006", 1002);
    ASSERT_TRUE(RunUntil([this] { return RackReady(); }, 3));
    const engine::Vec2 q = OnScreen(*Ball(1));
    ASSERT_TRUE(mHost
                    ->Drag(std::to_string(int(q.x)) + "," + std::to_string(int(q.y)),
                           std::to_string(int(q.x)) + "," + std::to_string(int(q.y - 50)), 0.1f)
                    .Ok());
    mHost->Frames(2);
    EXPECT_EQ(Ball(1)->CurState(), State::Start);
    EXPECT_FALSE(Ball(1)->IsSelected());
}

TEST_F(BallHit, LeavingEarlyPaysNothing) {
    Start("Main");
    Enter("P006", 1003);
    ASSERT_TRUE(RunUntil([this] { return RackReady(); }, 3));
    TapBall(*Ball(4));
    mHost->Seconds(0.4f);
    TapBall(*Ball(4));
    ASSERT_TRUE(RunUntil([this] { return Hits() == 1; }, 4));
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_FALSE(Gm().IsGameOpened(1003, "P007"));
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1003, "P006"), 0);
}

TEST_F(BallHit, AnInputScriptPlaysItToTheWin) {
    Start("Main");
    Enter("P006", 1007);
    const auto run =
        mHost->RunScriptText(ReadFile(std::filesystem::path(PUPPY_BALLHIT_DATA) / "p006-play.txt"));
    ASSERT_TRUE(run.Ok()) << run.message;
    EXPECT_GE(Gm().LastGemRewardsCount, 25);
    EXPECT_TRUE(Gm().IsGameOpened(1007, "P007"));
}

// Random taps, drags, swipes, held presses and the back key: no exception, and the page
// can still be left.
// The events are shared out over this many seeds, one test each.
constexpr int kSeeds = 16;

class BallHitRandomInput : public BallHit, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(BallHitRandomInput, NoExceptionAndThePageCanBeLeft) {
    const uint64_t seed = GetParam();
    const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
    const int total = env ? std::atoi(env) : 10000;
    const int events = std::max(1, total / kSeeds);
    const int puppy = 1001 + int(seed % 12);
    Start("Main", seed);
    Enter("P006", puppy);
    engine::LogCapture log;
    // Half the events aim at the balls, where play happens; half anywhere.
    std::mt19937_64 rng(seed);
    int done = 0;
    while (done < events) {
        if (!Switching() && ActiveScene() != "P006") Enter("P006", puppy);
        P006Scene* page = Page();
        P006Ball* target = nullptr;
        if (page && rng() % 2 == 0)
            for (const auto& b : page->mAllBalls)
                if (b && (!target || rng() % 2 == 0)) target = b.Get();
        if (target != nullptr) {
            const engine::Vec2 p = OnScreen(*target);
            if (rng() % 3 == 0) {
                const float dx = float(int(rng() % 300) - 150), dy = float(rng() % 260);
                mHost->Drag(std::to_string(int(p.x)) + "," + std::to_string(int(p.y)),
                            std::to_string(int(p.x + dx)) + "," + std::to_string(int(p.y - dy)),
                            0.03f + 0.01f * float(rng() % 8));
            } else {
                mHost->Tap(p.x, p.y);
            }
            mHost->Frames(1 + int(rng() % 6));
            ++done;
        } else {
            const int n = 1 + int(rng() % 6);
            Monkey("P006", puppy, n, rng(), 1280, 720);
            done += n;
        }
    }
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() != "Main") {
        if (ActiveScene() != "P006") Enter("P006", puppy);
        ASSERT_TRUE(mHost->Key("back").Ok());
        mHost->Frames(2);
    }
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BallHitRandomInput,
                         ::testing::Range(uint64_t(3), uint64_t(3 + kSeeds)));

}  // namespace

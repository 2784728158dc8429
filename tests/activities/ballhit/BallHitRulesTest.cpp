// The ball-hitting page's rules on their own: the launcher's flight times and landing, the
// puppy's timing, the ball's touches and perfect window, the page's aim and the bar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "activities/ballhit/P006Ball.h"
#include "activities/ballhit/P006Dog.h"
#include "activities/ballhit/P006ProgressBar.h"
#include "activities/ballhit/P006Scene.h"
#include "activities/ballhit/ThrowObj.h"
#include "engine/core/Core.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"

namespace {

using engine::Vec3;
using State = P006Ball::State;

// Gives each test a fresh world and its own preference directory. The widget camera's current
// touch is static state, so the camera is reset both before and after a test to keep a touch from
// reaching the next one.
struct BallHitWorld : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ballhit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = [](const std::string&) {};
    }
    void TearDown() override {
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = nullptr;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Whole frames of dt until `seconds` have passed.
    void Run(float seconds, float dt = 0.01f) {
        // The frame count is rounded once instead of summing dt, so float error can't drop or add
        // a frame: 0.75 s at 0.01 s is 75 ticks.
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) w.Tick(dt);
    }
};

// Flight time is the rise v / g plus the fall from the apex to the target height h. A launch too
// slow to reach h is raised to sqrt(2gh), and the speed used comes back through v.
TEST(ThrowObjFlight, TimesAndTheRaisedSpeed) {
    struct Case {
        float h, g, v;
        float time, speed;
    };
    // In the fourth row the rise takes 5/6 s to an apex of 25/12, and the fall covers 25/12 + 1 to
    // the target one unit below. In the last, a speed of -2 means the apex lies 0.5 s in the past
    // and 0.5 above the start, so the time is sqrt(0.75) - 0.5, about 0.366 s.
    const Case cases[] = {
        {0, 4, 3, 1.5f, 3},                                       // rise 0.75 s, fall 0.75 s
        {2, 9.8f, 1, std::sqrt(39.2f) / 9.8f, std::sqrt(39.2f)},  // target at the apex
        {0, 9.8f, 0, 2 * 0.1f / 9.8f, 0.1f},                      // never slower than 0.1
        {-1, 6, 5, 5.0f / 6 + std::sqrt(2 * (25.0f / 12 + 1) / 6), 5},
        {-1, 4, -2, -0.5f + std::sqrt(0.25f + 0.5f), -2},  // thrown downward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " g " << c.g << " v " << c.v);
        // A copy, because FlightTime may write a raised speed into its argument.
        float v = c.v;
        EXPECT_NEAR(ThrowObj::FlightTime(c.h, c.g, v), c.time, 1e-3);
        EXPECT_NEAR(v, c.speed, 1e-3);
    }
    // Pins the fourth row's formula to a plain number, so a slip in the expected expression itself
    // would show.
    EXPECT_NEAR(5.0f / 6 + std::sqrt(2 * (25.0f / 12 + 1) / 6), 1.847f, 1e-3);
}

TEST_F(BallHitWorld, AThrowLandsOnItsTargetOnceAndANewLaunchReplacesIt) {
    auto* go = engine::GameObject::Create("Thrown");
    auto* obj = go->AddComponent<ThrowObj>();
    w.Tick(0.01f);
    int arrived = 0, replaced = 0;
    // The first throw is still in the air when the second starts. Its callback must be dropped,
    // never called late or at the new target, and that is why replaced stays 0.
    obj->Launch([&](engine::GameObject*) { ++replaced; }, Vec3(5, 0, 0), 3, 4);
    const float d =
        obj->Launch([&](engine::GameObject* g) { arrived += g == go; }, Vec3(2, 0, -4), 3, 4);
    EXPECT_NEAR(d, 1.5f, 1e-4);
    Run(0.75f);
    // Halfway through 1.5 s the ball has covered half of the way in x and z. Its height is 3 *
    // 0.75 - 4 * 0.75 * 0.75 / 2 = 1.125, the apex.
    const Vec3 mid = go->GetTransform().Position();
    EXPECT_NEAR(mid.x, 1, 1e-3);
    EXPECT_NEAR(mid.y, 1.125f, 1e-3);
    EXPECT_NEAR(mid.z, -2, 1e-3);
    // The two runs bracket the landing: nothing at 1.49 s, arrived by 1.51 s.
    Run(0.74f);
    EXPECT_EQ(arrived, 0);
    Run(0.02f);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(obj->IsLaunching());
    const Vec3 end = go->GetTransform().Position();
    EXPECT_NEAR(end.x, 2, 1e-4);
    EXPECT_NEAR(end.y, 0, 1e-4);
    EXPECT_NEAR(end.z, -4, 1e-4);
    // Half a second more shows that neither callback fires after the landing.
    Run(0.5f);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(replaced, 0);
}

TEST_F(BallHitWorld, NoGravityStillLands) {
    auto* go = engine::GameObject::Create("Thrown");
    auto* obj = go->AddComponent<ThrowObj>();
    w.Tick(0.01f);
    // Zero, negative and NaN gravity must each be replaced by the default, or the flight time
    // would be infinite or not a number. NaN has its own case because it fails every ordered
    // comparison, so a plain test for g <= 0 lets it through.
    for (float g : {0.0f, -3.0f, NAN}) {
        SCOPED_TRACE(g);
        engine::LogCapture log;
        int arrived = 0;
        // Back to the origin, so each throw starts from the same place instead of from the last
        // target.
        go->GetTransform().SetPosition(Vec3(0));
        const float d = obj->Launch([&](engine::GameObject*) { ++arrived; }, Vec3(1, 0, 1), 3, g);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_GT(d, 0);
        EXPECT_EQ(obj->Gravity, ThrowObj::kDefaultGravity);
        EXPECT_TRUE(log.Contains("ThrowObj: gravity"));
        Run(d + 0.05f);
        EXPECT_EQ(arrived, 1);
        EXPECT_NEAR(go->GetTransform().Position().x, 1, 1e-4);
    }
}

TEST(P006DogPlan, LeanOrRunAndTheHitAtTheFlightsEnd) {
    struct Case {
        float dx, duration;
        bool lean;
        float leanDegrees, run, clipSpeed, wait, hitAt;
    };
    // A small offset is met by leaning at 225 degrees per unit: 0.2 gives 45. A larger one needs a
    // run of half a second per unit, and the swing takes the last 0.4 s. For 1.2 in 1.5 s that is
    // 0.6 s of running after a wait of 0.5 s. For -3 in 1.2 s the 1.5 s run is squeezed into 0.8
    // s, so the clip plays 1.875 times as fast.
    const Case cases[] = {
        {-0.1f, 1.5f, true, -22.5f, 0, 1, 1.1f, 1.5f},
        {0.2f, 1.5f, true, 45, 0, 1, 1.1f, 1.5f},
        {1.2f, 1.5f, false, 0, 0.6f, 1.0f, 0.5f, 1.5f},
        {-3.0f, 1.2f, false, 0, 0.8f, 1.875f, 0, 1.2f},
        {1.0f, 0.3f, false, 0, 0, 1, 0, 0.4f},  // no time to run: swing at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " in " << c.duration);
        const P006Dog::Plan p = P006Dog::PlanFor(c.dx, c.duration);
        EXPECT_EQ(p.lean, c.lean);
        EXPECT_NEAR(p.leanDegrees, c.leanDegrees, 1e-4);
        EXPECT_NEAR(p.run, c.run, 1e-4);
        EXPECT_NEAR(p.clipSpeed, c.clipSpeed, 1e-4);
        EXPECT_NEAR(p.wait, c.wait, 1e-4);
        EXPECT_NEAR(p.hitAt, c.hitAt, 1e-4);
        // With no time to run, a speed worked out as needed time over available time would divide
        // by zero.
        EXPECT_TRUE(std::isfinite(p.clipSpeed));
    }
}

TEST(P006Rules, AimBallSizeAndHitEffects) {
    // The aim isn't proportional all the way: 50 gives 0.5, but 350 gives 2, not 3.5.
    EXPECT_FLOAT_EQ(P006Scene::CalcBallOffsetX(350), 2);
    EXPECT_FLOAT_EQ(P006Scene::CalcBallOffsetX(-350), -2);
    EXPECT_FLOAT_EQ(P006Scene::CalcBallOffsetX(50), 0.5f);
    EXPECT_NEAR(P006Scene::BallScale(1.2f), 0.85f, 1e-6);
    // Balls 1 and 2 show the same effect however well they are hit. Balls 3 and 4 tell a perfect
    // hit from an ordinary one.
    for (int ball : {1, 2}) {
        EXPECT_STREQ(P006Ball::PlayerHitEffect(ball, true), "Particles/HitBall/HitBall");
        EXPECT_STREQ(P006Ball::PlayerHitEffect(ball, false), "Particles/HitBall/HitBall");
        EXPECT_STREQ(P006Ball::DogHitEffect(ball, false), "Particles/HitBall/HitBall");
    }
    for (int ball : {3, 4}) {
        EXPECT_STREQ(P006Ball::PlayerHitEffect(ball, true), "Particles/HitBall/HitBallPerfect");
        EXPECT_STREQ(P006Ball::PlayerHitEffect(ball, false), "Particles/HitBall/HitBallGreat");
        EXPECT_STREQ(P006Ball::DogHitEffect(ball, false), "Particles/HitBall/HitBallPerfect");
    }
    // The puppy's last hit has its own effect, which overrides the choice by ball.
    for (int ball = 1; ball <= 4; ++ball)
        EXPECT_STREQ(P006Ball::DogHitEffect(ball, true), "Particles/HitBall/HitBallEnd");
}

// One ball under a root at the origin, its touches fed as the widget kit would.
struct P006BallTest : BallHitWorld {
    engine::GameObject* art = nullptr;
    P006Ball* ball = nullptr;
    // CurrentTouch points at this member while a finger is down, so Release and TearDown must
    // clear the pointer before the fixture goes away.
    engine::MouseOrTouch touch;
    int selected = 0, throws = 0;
    float offsetX = 0;

    void SetUp() override {
        BallHitWorld::SetUp();
        art = engine::GameObject::Create("Art");
        auto* go = engine::GameObject::Create("Ball_03", &art->GetTransform());
        go->GetTransform().SetLocalPosition(Vec3(0.25f, 0.62f, -1.2f));
        for (const char* n : {"Ball", "EffectRoot", "HintRoot", "BackEffectRoot"})
            engine::GameObject::Create(n, &go->GetTransform());
        ball = go->AddComponent<P006Ball>();
        ball->Index = 3;
        ball->OnSelected.Add([this](P006Ball*) { ++selected; }, this);
        ball->OnThrowed.Add(
            [this](P006Ball*, float x) {
                ++throws;
                offsetX = x;
            },
            this);
        // Half a second lets the ball finish appearing, so that the first touch of a test meets it
        // at rest on the rack.
        ball->Show(0);
        Run(0.5f);
    }
    void TearDown() override {
        engine::UICamera::CurrentTouch = nullptr;
        BallHitWorld::TearDown();
    }
    // Screen pixels with y up; without a widget root a pixel is a UI unit.
    void Press(float x, float y) {
        // The position has to be set before OnPress, because the ball measures the swipe from
        // where the press began.
        touch.pos = {x, y};
        engine::UICamera::CurrentTouch = &touch;
        ball->OnPress(true);
    }
    void DragTo(float x, float y) {
        touch.pos = {x, y};
        // The step is zero on purpose: the ball must work from the touch's position, not from the
        // sum of drag steps.
        ball->OnDrag({0, 0});
    }
    void Release(float x, float y) {
        touch.pos = {x, y};
        ball->OnPress(false);
        engine::UICamera::CurrentTouch = nullptr;
    }
};

TEST_F(P006BallTest, OnTheRackATapSelectsAndOnlyAnUpwardSwipeThrows) {
    struct Case {
        float dx, dy;
        int selects, throws;
    };
    // A movement of 5 pixels is still a tap. A throw needs more than 100 upwards, so 100 does
    // nothing and 101 throws. Downward and purely sideways swipes do neither, however long they
    // are.
    const Case cases[] = {{3, 4, 1, 0},   {0, 50, 0, 0},   {0, 100, 0, 0},  {0, -150, 0, 0},
                          {150, 0, 0, 0}, {40, 150, 0, 1}, {-70, 101, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        selected = throws = 0;
        Press(500, 300);
        Release(500 + c.dx, 300 + c.dy);
        EXPECT_EQ(selected, c.selects);
        EXPECT_EQ(throws, c.throws);
        if (c.throws) {
            // The throw reports the raw horizontal distance; turning it into an aim is the page's
            // work.
            EXPECT_FLOAT_EQ(offsetX, c.dx);
        }
    }
    // A throw here is just an event. The ball stays on the rack until someone calls PlayerHitBall,
    // so all the cases can share one ball.
    EXPECT_EQ(ball->CurState(), State::Start);
}

TEST_F(P006BallTest, ASelectedBallThrowsOnAQuickReleaseOrAfterAShortHold) {
    ball->IsSelected(true);
    Run(0.4f);
    // Selection lifts the ball by 0.2, from 0.62 to 0.82.
    EXPECT_NEAR(ball->GetTransform().LocalPosition().y, 0.82f, 1e-3);
    Press(500, 300);
    EXPECT_EQ(ball->CurState(), State::HittingBall);
    Release(500, 300);
    EXPECT_EQ(throws, 1);
    // Longer than the hold delay, so a timed hit left over from the press would have fired by now
    // as a second throw.
    w.Tick(0.1f);
    EXPECT_EQ(throws, 1);  // the pending hit went with the release

    ball->IsSelected(true);
    Press(500, 300);
    DragTo(530, 320);
    // The hold fires between 0.03 and 0.08 s after the press. It uses the finger's place at that
    // moment, 530 - 500 = 30.
    Run(0.03f);
    EXPECT_EQ(throws, 1);
    Run(0.05f);
    EXPECT_EQ(throws, 2);
    EXPECT_FLOAT_EQ(offsetX, 30);
    // The hold has already thrown, so the release must not throw again, even though the finger has
    // moved on to 600.
    Release(600, 320);
    EXPECT_EQ(throws, 2);
}

TEST_F(P006BallTest, AReturnOpensNearThePlayerWithAPerfectWindow) {
    ball->PlayerHitBall(nullptr, Vec3(0.25f, 0.6f, 2.2f));
    EXPECT_EQ(ball->CurState(), State::PlayerThrowing);
    // Lets the ball finish its flight to the far side before the puppy returns it.
    Run(1.5f);
    ball->DogHitBall(nullptr, Vec3(0, 0.5f, -4.3f), false);
    // A touch that comes too early must be ignored and must not spoil the return: the state stays
    // DogThrowing.
    Press(500, 300);
    Release(500, 300);
    EXPECT_EQ(throws, 0);  // still too far
    EXPECT_EQ(ball->CurState(), State::DogThrowing);
    // Steps frame by frame for at most a second and stops in the frame where the ball becomes
    // hittable, so the times below count from the crossing itself.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100; ++i, w.Tick(0.01f))
            if (ball->CurState() == State::WaitHitBall) return true;
        return false;
    }());
    EXPECT_LE(ball->GetTransform().LocalPosition().z, P006Ball::kHitOpenZ);
    struct Step {
        float after;
        bool perfect;
    };
    // Seconds since the crossing, cumulative.
    for (const Step& s :
         {Step{0.2f, false}, Step{0.35f, true}, Step{0.45f, true}, Step{0.6f, false}}) {
        // The samples bracket the perfect window: it opens between 0.2 and 0.35 s after the
        // crossing and closes between 0.45 and 0.6 s.
        SCOPED_TRACE(s.after);
        static float done = 0;
        Run(s.after - done);
        done = s.after;
        EXPECT_EQ(ball->IsPerfectHit(), s.perfect);
    }
}

TEST_F(P006BallTest, AnUnansweredReturnComesUpAgainInFrontAndAHitTakesItBack) {
    ball->PlayerHitBall(nullptr, Vec3(0.25f, 0.6f, 2.2f));
    Run(1.5f);
    // The return's landing callback restarts the ball, which is how a miss brings it back in front
    // of the player.
    ball->DogHitBall([this](engine::GameObject*) { ball->Restart(); }, Vec3(0, 0.5f, -4.3f), false);
    // The return has landed by now and the ball is between places. In Idle it can't be hit yet.
    Run(1.6f);
    EXPECT_EQ(ball->CurState(), State::Idle);
    Run(0.9f);
    EXPECT_EQ(ball->CurState(), State::WaitHitBall);
    const Vec3 p = ball->GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, 0.6f, 1e-4);
    EXPECT_NEAR(p.z, -1.2f, 1e-4);
    // The height is checked as a range because it isn't at one fixed value while the ball waits.
    EXPECT_GE(p.y, 0.8f - 1e-3);
    EXPECT_LE(p.y, 0.86f + 1e-3);
    // A waiting ball needs no selecting first: a single press and release throws it.
    Press(500, 300);
    Release(500, 300);
    EXPECT_EQ(throws, 1);
}

TEST_F(P006BallTest, ThePuppyMeetsTheBallAndSendsItToThePlayersSide) {
    auto* dog = game_model::Animal::Generate<P006Dog>(1001, &art->GetTransform());
    ASSERT_NE(dog, nullptr);
    dog->GetTransform().SetLocalEulerAngles(Vec3(0, 180, 0));
    dog->GetTransform().SetPosition(Vec3(0, 0, 2.4f));
    dog->Init();
    w.Tick(0.01f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // 1.2 to the right: a run of 0.6 s, and the hit when the ball arrives.
        const float x = dog->GetTransform().Position().x + 1.2f;
        // The returned flight time is handed to the puppy, which plans its wait, run and swing so
        // as to meet the ball when it lands.
        const float d = ball->PlayerHitBall(nullptr, Vec3(x, 0.6f, 2.2f));
        dog->HitBall(d, ball);
        Run(0.3f);
        // A yaw of 90 faces the positive x side, the way it has to run.
        EXPECT_NEAR(dog->GetTransform().LocalEulerAngles().y, 90, 1);
        // Stops 0.05 s before the ball arrives: the puppy already stands at its place but hasn't
        // hit yet. The 0.1 s that follow carry it past the hit.
        Run(d - 0.35f);
        EXPECT_EQ(dog->mHitBallTimes, round);
        EXPECT_NEAR(dog->GetTransform().Position().x, x, 1e-3);
        Run(0.1f);
        // Nobody asked, so no hit is the last: the ball goes back.
        EXPECT_EQ(dog->mHitBallTimes, round + 1);
        EXPECT_TRUE(ball->IsLaunching());
        EXPECT_TRUE(ball->CurState() == State::DogThrowing ||
                    ball->CurState() == State::WaitHitBall);
        // The side the return goes to varies, so only its bound is checked, while height and depth
        // are fixed.
        EXPECT_LE(std::abs(ball->TargetPos.x), P006Dog::kReturnSpread);
        EXPECT_FLOAT_EQ(ball->TargetPos.y, 0.5f);
        EXPECT_FLOAT_EQ(ball->TargetPos.z, -4.3f);
        // Puts the ball back at the player and selects it by hand for the next round. The puppy
        // stays where it ran to, which is why x is measured from its current place.
        ball->GetTransform().SetLocalPosition(Vec3(0.25f, 0.8f, -1.2f));
        ball->IsSelected(true);
    }
}

TEST_F(P006BallTest, HiddenTwiceGoesOnce) {
    engine::LogCapture log;
    ball->Hide();
    ball->Hide();
    // The Ref turns false when the object is destroyed, so the end can be checked without touching
    // a dead pointer.
    const engine::Ref<P006Ball> ref(ball);
    Run(0.2f);
    // The ball has sunk by 0.6, from 0.62 to 0.02. A second Hide that took effect would have
    // lowered it further or restarted the move.
    EXPECT_NEAR(ball->GetTransform().LocalPosition().y, 0.02f, 1e-3);
    Run(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(BallHitWorld, TheBarClampsAndReadsBack) {
    auto* root = engine::GameObject::Create("UI Root");
    root->AddComponent<engine::UIRoot>();
    engine::GameObject::Create("Screen_Top", &root->GetTransform());
    P006ProgressBar* bar = P006ProgressBar::Generate(8);
    ASSERT_NE(bar, nullptr);
    w.Tick(0.02f);
    ASSERT_TRUE(bar->mSlider);
    ASSERT_TRUE(bar->mIcon);
    EXPECT_NEAR(bar->mIcon->Alpha(), P006ProgressBar::kFaint, 1e-6);
    // The bar was made for 8, so 9 is cut to 8 and counts as complete. Below, -2 is cut to 0 in
    // the same way.
    bar->Value(9);
    EXPECT_EQ(bar->Value(), 8);
    EXPECT_TRUE(bar->IsCompleted());
    // The slider and the icon follow the value with a tween, while Value itself changes at once.
    // The icon lights up fully and then fades back to faint.
    Run(0.6f);
    EXPECT_NEAR(bar->mSlider->Value(), 1, 1e-3);
    EXPECT_NEAR(bar->mIcon->Alpha(), 1, 1e-3);
    Run(2.0f);
    EXPECT_NEAR(bar->mIcon->Alpha(), P006ProgressBar::kFaint, 1e-3);
    bar->Value(-2);
    EXPECT_EQ(bar->Value(), 0);
    const engine::Ref<P006ProgressBar> ref(bar);
    // The bar must outlive its delay: it is still there after 0.4 s and gone by 0.9 s.
    bar->Hide(0.5f);
    Run(0.4f);
    EXPECT_TRUE(ref);
    Run(0.5f);
    EXPECT_FALSE(ref);
}

// A scene with parts missing: the page logs them and stays playable as far as it can.
TEST_F(BallHitWorld, MissingScenePartsAreLoggedNotFatal) {
    auto* ui = engine::GameObject::Create("UI Root");
    ui->SetLayer(5);
    ui->AddComponent<engine::UIRoot>()->ManualHeight = 720;
    ui->AddComponent<engine::UIPanel>();
    auto* art = engine::GameObject::Create("Art");
    auto* balls = engine::GameObject::Create("Balls", &art->GetTransform());
    // Ball_02 is left out on purpose, so the second case has two balls and a log line for the
    // missing one.
    for (const char* n : {"Ball_01", "Ball_03"}) {
        auto* b = engine::GameObject::Create(n, &balls->GetTransform());
        engine::GameObject::Create("Ball", &b->GetTransform());
    }
    struct Case {
        bool puppy;
        size_t balls;
    };
    // Without AnimalPos the page makes no puppy and takes no balls, though two stand in the scene.
    // The second case adds it and gets both.
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.puppy);
        if (c.puppy) engine::GameObject::Create("AnimalPos", &art->GetTransform());
        engine::LogCapture log;
        auto* go = engine::GameObject::Create("P006");
        auto* page = go->AddComponent<P006Scene>();
        page->Art = art;
        page->UIRoot = ui;
        Run(0.1f);
        EXPECT_EQ(page->mDog != nullptr, c.puppy);
        EXPECT_EQ(page->mAllBalls.size(), c.balls);
        EXPECT_EQ(log.Contains("P006Scene: the scene has no AnimalPos"), !c.puppy);
        EXPECT_EQ(page->mProgressBar, nullptr);  // no top anchor
        if (c.puppy) {
            EXPECT_TRUE(log.Contains("P006Scene: the scene has no Ball_02"));
            EXPECT_TRUE(log.Contains("P006Scene: the scene has no DogCenterPos"));
            // Without the bar the count still ends the game.
            EXPECT_FALSE(page->OnDogHitBall(7));
            EXPECT_TRUE(page->OnDogHitBall(8));
        }
        // The puppy took the placeholder's place.
        if (page->mDog) engine::Object::DestroyImmediate(&page->mDog->GetGameObject());
        // Removed at once, so the next case's page doesn't share the same art with this one.
        engine::Object::DestroyImmediate(go);
        Run(0.02f);
    }
}

}  // namespace

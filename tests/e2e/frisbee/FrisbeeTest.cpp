// The frisbee page from the stand-in yard, played with real taps and drags at screen points.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../activities/ActivityHost.h"
#include "activities/frisbee/P005AniAI.h"
#include "activities/frisbee/P005GameBox.h"
#include "activities/frisbee/P005Scene.h"
#include "activities/frisbee/P005ThrowObj.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SimpleDrawLine.h"
#include "framework/ui/DragObject.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using engine::Vec3;

struct Frisbee : ActivityHost {
    // These runs check the page's rules and touches, not its pixels: with drawing off the
    // thousands of frames of a game stay within a test's time, in the sanitizer build too.
    // The scripted runs of the game binary below draw.
    void SetUp() override {
        setenv("PUPPY_NO_DRAWING", "1", 1);
        ActivityHost::SetUp();
    }
    P005Scene* Page() const {
        engine::GameObject* go = Find("P005");
        return go ? go->GetComponent<P005Scene>() : nullptr;
    }
    // Top-left pixels of a widget's middle.
    engine::Vec2 OnScreen(const engine::GameObject& widget) const {
        auto* cam = Find("UI Root/Camera")->GetComponent<engine::Camera>();
        const Vec3 s = cam->WorldToScreenPoint(widget.GetTransform().Position());
        return {s.x, 720 - s.y};
    }
    engine::Vec2 WorldOnScreen(const Vec3& p) const {
        const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(p);
        return {s.x, 720 - s.y};
    }
    // The picker has come up and its frisbees take taps.
    bool PickerReady() const {
        P005Scene* p = Page();
        if (!p || !p->mP005GameBox || p->mP005GameBox->IsHiding()) return false;
        for (const auto& item : p->mP005GameBox->mGameItems)
            if (!item || engine::Tweens::IsTweening(&item->GetTransform())) return false;
        return !p->mP005GameBox->mGameItems.empty();
    }
    // At the throw position with a frisbee in the mouth: aiming throws.
    bool Aiming() const {
        P005Scene* p = Page();
        if (!p || !p->HasLiveThrower() || !p->mDragEmitArea) return false;
        if (!p->mDragEmitArea->GetGameObject().ActiveSelf()) return false;
        return !engine::Tweens::IsTweening(&engine::Camera::Main()->GetTransform()) &&
               !engine::Tweens::IsTweening(&p->mAniAI->GetTransform());
    }
    // Chooses a frisbee and confirms it, by a second tap or the Go button.
    void ChooseAndConfirm(int item, bool byButton) {
        ASSERT_TRUE(RunUntil([this] { return PickerReady(); }, 6));
        engine::GameObject& it =
            Page()->mP005GameBox->mGameItems[size_t(item - 1)]->GetGameObject();
        const engine::Vec2 at = OnScreen(it);
        ASSERT_TRUE(mHost->Tap(at.x, at.y).Ok());
        ASSERT_TRUE(RunUntil([this] { return Page()->mP005GameBox->bMovedUp; }, 2));
        ASSERT_TRUE(Page()->TmpFrisbee);
        EXPECT_EQ(Page()->TmpFrisbee->Name(), std::to_string(item));
        if (byButton) {
            mHost->Seconds(0.3f);  // the Go button pops up
            ASSERT_TRUE(mHost->Tap("@UI Root/Screen_BottomRight/GameIcon").Ok());
        } else {
            const engine::Vec2 up = OnScreen(it);
            ASSERT_TRUE(mHost->Tap(up.x, up.y).Ok());
        }
        ASSERT_TRUE(RunUntil([this] { return Aiming(); }, 6));
    }
    // The vertical speed whose arc passes nearest to the most gems, and the point of the
    // emit area's face that asks for it.
    Vec3 BestAim() const {
        P005Scene* p = Page();
        P005ThrowObj& thrower = *p->mTrow;
        const Vec3 from = thrower.GetTransform().Position();
        std::vector<Vec3> gems;
        for (const auto* slots : {&p->StarPos, &p->StableStarPos})
            for (const auto& s : *slots)
                if (s && s->GetTransform().ChildCount() > 0)
                    gems.push_back(s->GetTransform().Position());
        const float tau = 1.2f, g = P005Scene::kThrowGravity;
        float best = 3, bestHits = -1;
        for (float vy = 2.6f; vy <= 4.5f; vy += 0.05f) {
            float hits = 0;
            for (const Vec3& gem : gems) {
                const float t = (gem.x - from.x) / thrower.HVelocity;
                if (t <= 0) continue;
                const float y = from.y + vy * t - g / 2 * t * t;
                hits += std::abs(y - gem.y) < 0.3f ? 1 : 0;
            }
            if (hits > bestHits) bestHits = hits, best = vy;
        }
        const float y = from.y + (best - tau * g / 2) * tau;
        const auto* emit = p->mDragEmitArea->GetGameObject().GetComponent<engine::BoxCollider>();
        const float face = p->mDragEmitArea->GetTransform().Position().z - Vec3(emit->Size).z / 2;
        return Vec3(from.x + thrower.HVelocity * tau, y, face);
    }
    // Aims with a short drag that ends at the aim point and lets go there.
    void Throw(const Vec3& aim) {
        const engine::Vec2 at = WorldOnScreen(aim);
        ASSERT_TRUE(mHost->Press(at.x - 40, at.y + 30).Ok());
        mHost->Frames(2);
        ASSERT_TRUE(mHost->Move(at.x - 20, at.y + 15).Ok());
        mHost->Frames(2);
        ASSERT_TRUE(mHost->Move(at.x, at.y).Ok());
        mHost->Frames(2);
        ASSERT_TRUE(mHost->Release(at.x, at.y).Ok());
        mHost->Frames(1);
    }
    // From a throw until the frisbee is down and the thrower gone.
    bool Landed() const { return Page() && !Page()->HasLiveThrower(); }
};

TEST_F(Frisbee, FiftyHitsWinAtTheNextReturnAndTheYardGetsThePair) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P005", 1005);
    P005Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->AniInfo);
    int throws = 0;
    while (page->mThowCount < P005Scene::kHitsToWin && throws < 40) {
        SCOPED_TRACE(throws);
        ChooseAndConfirm(1 + throws % 4, throws % 2 == 1);
        if (throws == 0) {
            // At the first arrival only the four stable slots fill.
            mHost->Seconds(1.7f);
            for (const auto& s : page->StarPos) EXPECT_EQ(s->GetTransform().ChildCount(), 0);
            for (const auto& s : page->StableStarPos) EXPECT_EQ(s->GetTransform().ChildCount(), 1);
        } else {
            mHost->Seconds(throws <= 3 ? 1.7f : 2.2f);
        }
        const int before = page->mThowCount;
        const int gemsBefore = Gm().QueryGemCount();
        Throw(BestAim());
        ASSERT_FALSE(page->HasLiveThrower() && page->mDragEmitArea->GetGameObject().ActiveSelf());
        ++throws;
        EXPECT_EQ(page->mEmitCount, throws);
        ASSERT_TRUE(RunUntil([this] { return Landed(); }, 8)) << "the frisbee never landed";
        const int hits = page->mThowCount - before;
        const int paid = Gm().QueryGemCount() - gemsBefore;
        EXPECT_GE(paid, 2 * hits);
        EXPECT_LE(paid, 4 * hits);
        if (page->mThowCount >= P005Scene::kHitsToWin) {
            // Not won at the hit itself: only once the camera is back and the puppy turned.
            EXPECT_FALSE(page->bComplete);
            break;
        }
    }
    ASSERT_GE(page->mThowCount, P005Scene::kHitsToWin) << "after " << throws << " throws";
    EXPECT_GE(throws, 5);
    ASSERT_TRUE(RunUntil([&] { return Page() == nullptr || Page()->bComplete; }, 5));
    const int exp = Gm().LastExpRewardsCount, gems = Gm().LastGemRewardsCount;
    EXPECT_GE(exp, 80);
    EXPECT_LE(exp, 99);
    EXPECT_GE(gems, 30);
    EXPECT_LE(gems, 49);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
    EXPECT_TRUE(Gm().IsGameOpened(1005, "P006"));
    EXPECT_TRUE(Gm().IsLastOpenedGame(1005, game_model::PageNumber::P006));
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1005, "P005"), 1);
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P005_game_completed"), "True");
}

TEST_F(Frisbee, LeavingEarlyPaysNothingButKeepsTheHitsGems) {
    Start("Main");
    Gm().SetGemCount(3);
    Enter("P005", 1002);
    ChooseAndConfirm(2, false);
    mHost->Seconds(1.7f);
    Throw(BestAim());
    ASSERT_TRUE(RunUntil([this] { return Landed(); }, 8));
    const int total = Gm().QueryGemCount();
    EXPECT_GE(total, 3 + 2 * Page()->mThowCount);
    // Left in the middle of the next aim, its line showing.
    ChooseAndConfirm(3, true);
    const engine::Vec2 at = WorldOnScreen(BestAim());
    ASSERT_TRUE(mHost->Press(at.x, at.y).Ok());
    mHost->Frames(2);
    ASSERT_FALSE(SimpleDrawLine::Names().empty());
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_FALSE(Gm().IsGameOpened(1002, "P006"));
    EXPECT_EQ(Gm().QueryGemCount(), total);
    EXPECT_TRUE(SimpleDrawLine::Names().empty());
}

TEST_F(Frisbee, ReleasesBehindTheLineOrOnThePuppysSideNeverThrow) {
    Start("Main");
    Enter("P005", 1001);
    ChooseAndConfirm(3, true);
    P005Scene* page = Page();
    const Vec3 from = page->mTrow->GetTransform().Position();
    // On the puppy's side of the field, and below x 0.5 on the emit area's plane.
    for (const Vec3& at : {Vec3(from.x - 0.3f, from.y + 1.5f, -0.8f), Vec3(0.3f, 1.0f, -0.8f)}) {
        Throw(at);
        mHost->Frames(3);
        EXPECT_EQ(page->mEmitCount, 0);
        EXPECT_TRUE(page->HasLiveThrower());
        EXPECT_TRUE(page->mDragEmitArea->GetGameObject().ActiveSelf());
        EXPECT_TRUE(page->mDragFullScreen02->GetGameObject().ActiveSelf());
    }
    // A throw after all.
    Throw(BestAim());
    EXPECT_EQ(page->mEmitCount, 1);
    EXPECT_FALSE(page->mDragEmitArea->GetGameObject().ActiveSelf());
}

TEST_F(Frisbee, ThePreviewLineFallsWithTheFlightsGravity) {
    Start("Main");
    Enter("P005", 1003);
    ChooseAndConfirm(1, false);
    P005Scene* page = Page();
    const Vec3 aim = BestAim();
    const engine::Vec2 at = WorldOnScreen(aim);
    ASSERT_TRUE(mHost->Press(at.x, at.y).Ok());
    mHost->Frames(2);
    P005ThrowObj& thrower = *page->mTrow;
    const Vec3 from = thrower.mLaunchPosition;
    const float vy = thrower.VerticalVelocity;
    ASSERT_EQ(thrower.LinePos.size(), 30u);
    // Every point lies on the arc the launch flies: gravity 3, the clamped speed.
    for (const Vec3& q : thrower.LinePos) {
        const float t = (q.x - from.x) / thrower.HVelocity;
        EXPECT_NEAR(q.y, from.y + vy * t - P005Scene::kThrowGravity / 2 * t * t, 1e-3);
    }
    EXPECT_NEAR(thrower.LinePos.back().x, page->mPos.x, 1e-3);
    ASSERT_TRUE(mHost->Release(at.x, at.y).Ok());
    ASSERT_TRUE(RunUntil([&] { return page->mTrow && page->mTrow->IsLaunching(); }, 2));
    EXPECT_EQ(page->mTrow->Gravity, P005Scene::kThrowGravity);
}

TEST_F(Frisbee, ASecondGoDuringTheConfirmStartsNoSecondThrow) {
    Start("Main");
    Enter("P005", 1004);
    ASSERT_TRUE(RunUntil([this] { return PickerReady(); }, 6));
    engine::GameObject& it = Page()->mP005GameBox->mGameItems[0]->GetGameObject();
    const engine::Vec2 at = OnScreen(it);
    ASSERT_TRUE(mHost->Tap(at.x, at.y).Ok());
    mHost->Seconds(0.4f);
    const engine::Vec2 up = OnScreen(it);
    // The raised frisbee and then the Go button, while the picker slides away.
    ASSERT_TRUE(mHost->Tap(up.x, up.y).Ok());
    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_BottomRight/GameIcon").Ok());
    ASSERT_TRUE(RunUntil([this] { return Aiming(); }, 6));
    const std::vector<P005ThrowObj*> throwers =
        engine::GameObject::FindObjectsOfType<P005ThrowObj>();
    EXPECT_EQ(throwers.size(), 1u);
    int trails = 0;
    const engine::Transform& f = Page()->TmpFrisbee->GetTransform();
    for (int i = 0; i < f.ChildCount(); ++i)
        trails += f.GetChild(i)->GetGameObject().Name().rfind("Frisbee_04", 0) == 0 ? 1 : 0;
    EXPECT_EQ(trails, 1);
}

TEST_F(Frisbee, ALandedFrisbeeRestsOnTheGrass) {
    Start("Main");
    Enter("P005", 1006);
    ChooseAndConfirm(4, true);
    Throw(BestAim());
    ASSERT_TRUE(RunUntil([this] { return Landed(); }, 8));
    engine::Ref<engine::GameObject> frisbee = Page()->TmpFrisbee;
    ASSERT_TRUE(frisbee);
    mHost->Seconds(3);
    ASSERT_TRUE(frisbee);
    EXPECT_GT(frisbee->GetTransform().Position().y, -0.3f);
    // And the page is back to choosing, with the camera home.
    EXPECT_TRUE(PickerReady());
    EXPECT_LT(glm::length(engine::Camera::Main()->GetTransform().Position() -
                          Page()->CamThrowPos->GetTransform().Position()),
              1e-3f);
}

TEST_F(Frisbee, TheWhiteFlashGoesAwayOnceFadedOut) {
    Start("Main");
    Enter("P005", 1006);
    ASSERT_TRUE(RunUntil([this] { return PickerReady(); }, 6));
    P005Scene* page = Page();
    ASSERT_TRUE(page->mScrenWhite);
    engine::GameObject& white = page->mScrenWhite->GetGameObject();
    EXPECT_FALSE(white.ActiveSelf());
    page->ShowScreenWhite();
    mHost->Frames(2);
    EXPECT_TRUE(white.ActiveSelf());
    // Left on at nothing it would still be blended over the whole screen every frame.
    ASSERT_TRUE(RunUntil([&] { return !white.ActiveSelf(); }, 4));
    EXPECT_LE(page->mScrenWhite->Alpha(), 0.0f);
}

// The events are shared out over this many seeds, so each run stays short in the sanitizer
// build.
constexpr int kSeeds = 20;

class FrisbeeRandomInput : public Frisbee, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(FrisbeeRandomInput, NoExceptionAndThePageCanStillBeLeft) {
    const uint64_t seed = GetParam();
    const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
    const int total = env ? std::atoi(env) : 10000;
    Start("Main", seed);
    const int puppy = 1001 + int(seed % 12);
    Enter("P005", puppy);
    engine::LogCapture log;
    Monkey("P005", puppy, std::max(1, total / kSeeds), seed, 1280, 720);
    RunUntilIdle();
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    if (ActiveScene() != "P005") Enter("P005", puppy);
    ASSERT_TRUE(mHost->Key("back").Ok());
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FrisbeeRandomInput, ::testing::Range<uint64_t>(101, 101 + kSeeds));

}  // namespace

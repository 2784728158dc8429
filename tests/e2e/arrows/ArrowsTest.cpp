// The arrow-swipe page played from the stand-in yard with real swipes at screen points.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../activities/ActivityHost.h"
#include "activities/arrows/P007ArrowPanel.h"
#include "activities/arrows/P007Pony.h"
#include "activities/arrows/P007Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using D = P007Scene::Direction;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Arrows : ActivityHost {
    // These runs test frames and touches; the script runs of the game look at the pixels.
    // PUPPY_NO_DRAWING=0 in the environment draws them after all.
    void SetUp() override {
        setenv("PUPPY_NO_DRAWING", "1", 0);
        ActivityHost::SetUp();
    }
    P007Scene* Page() const {
        engine::GameObject* go = Find("P007");
        return go ? go->GetComponent<P007Scene>() : nullptr;
    }
    bool SurfaceOn() const {
        P007Scene* page = Page();
        return page && page->mDragFly && page->mDragFly->GetGameObject().ActiveSelf();
    }
    // A row is on the strip and the swipe surface takes touches.
    bool RowReady() const {
        P007Scene* page = Page();
        return SurfaceOn() && int(page->ArrowDirIDs.size()) == page->mCurrArrowCount &&
               page->mTouchTime == 0;
    }
    void WaitForRow() {
        ASSERT_TRUE(RunUntil([this] { return RowReady(); }, 8));
    }
    // A swipe of 200 pixels through the middle of the sky, in screen pixels from the top-left.
    void Swipe(int dir) {
        const int x = 640, y = 300;
        int dx = 0, dy = 0;
        switch (dir) {
            case D::Up:
                dy = -200;
                break;
            case D::Down:
                dy = 200;
                break;
            case D::Right:
                dx = 200;
                break;
            default:
                dx = -200;
                break;
        }
        const auto r =
            mHost->Drag(std::to_string(x - dx / 2) + "," + std::to_string(y - dy / 2),
                        std::to_string(x + dx / 2) + "," + std::to_string(y + dy / 2), 0.15f);
        ASSERT_TRUE(r.Ok()) << r.message;
        mHost->Frames(2);
    }
    static int WrongFor(int dir) { return dir == D::Up ? D::Down : D::Up; }
    void PlayRow() {
        WaitForRow();
        const std::vector<int> row = Page()->ArrowDirIDs;
        for (int dir : row) Swipe(dir);
    }
    // The arrow's tint without its alpha, which may still be fading in.
    engine::Color ArrowColour(size_t i) const {
        engine::Color c = Page()->ArrowSprs[i]->GetColor();
        c.a = 1;
        return c;
    }
};

TEST_F(Arrows, TenRowsWinAndTheYardGetsTheRewardsAndTheAchievement) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P007", 1004);
    P007Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->AniInfo, nullptr);
    // Eleven bystanders around the islands; the selected puppy's seat stays empty.
    int bystanders = 0;
    for (int key = 1001; key <= 1012; ++key) {
        engine::GameObject* seat = Find("Animals/" + std::to_string(key));
        ASSERT_NE(seat, nullptr) << key;
        bystanders += seat->ActiveSelf();
        if (key == 1004) {
            EXPECT_FALSE(seat->ActiveSelf());
        }
    }
    EXPECT_EQ(bystanders, 11);
    int successes = 0;
    page->OnEventFlySuccess.Add([&successes] { ++successes; });
    const int sizes[] = {3, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    for (int row = 0; row < P007Scene::kRows; ++row) {
        SCOPED_TRACE(row + 1);
        WaitForRow();
        ASSERT_EQ(page->mCurrFlyTime, row);
        ASSERT_EQ(int(page->ArrowSprs.size()), sizes[row]);
        // The arrows sit at the row's places and point their way.
        const std::vector<float> xs = P007Scene::ArrowPositions(sizes[row]);
        for (size_t i = 0; i < xs.size(); ++i) {
            const engine::Transform& t = page->ArrowSprs[i]->GetTransform();
            EXPECT_NEAR(t.LocalPosition().x, xs[i], 1e-3);
            EXPECT_NEAR(t.LocalEulerAngles().z,
                        P007Scene::RotationOf(page->ArrowDirIDs[i]) < 0
                            ? P007Scene::RotationOf(page->ArrowDirIDs[i]) + 360
                            : P007Scene::RotationOf(page->ArrowDirIDs[i]),
                        0.5);
        }
        PlayRow();
        EXPECT_FALSE(SurfaceOn());
        for (size_t i = 0; i < page->ArrowSprs.size(); ++i) {
            EXPECT_EQ(ArrowColour(i), P007Scene::kRight);
        }
        // The row's gems fly to the counter and are added on arrival.
        ASSERT_TRUE(RunUntil([&] { return Gm().QueryGemCount() == 10 * (row + 1); }, 3));
        if (row < P007Scene::kRows - 1) {
            EXPECT_EQ(Gm().LastGemRewardsCount, 0);
        }
    }
    EXPECT_EQ(successes, 9);  // the tenth row wins instead
    EXPECT_FALSE(page->bComplete);
    // The curtain closes between 2 and 3 s; its callback completes the game.
    ASSERT_TRUE(RunUntil([&] { return page->bComplete; }, 4));
    const int exp = Gm().LastExpRewardsCount, gems = Gm().LastGemRewardsCount;
    EXPECT_GE(exp, 10);
    EXPECT_LE(exp, 19);
    EXPECT_GE(gems, 80);
    EXPECT_LE(gems, 99);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 12));
    EXPECT_EQ(Gm().LastExpRewardsCount, exp);
    EXPECT_EQ(Gm().QueryGemCount(), 100);  // the pair is the yard's to pay
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1004, "P007"), 1);
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P007_game_completed"), "True");
}

TEST_F(Arrows, AWrongSwipeSendsTheRowBackToItsFirstArrowAndCostsNothing) {
    Start("Main");
    Gm().SetGemCount(5);
    Enter("P007", 1001);
    WaitForRow();
    P007Scene* page = Page();
    int misses = 0;
    page->OnEventFlyMiss.Add([&misses] { ++misses; });
    const std::vector<int> row = page->ArrowDirIDs;
    ASSERT_EQ(row.size(), 3u);
    Swipe(row[0]);
    Swipe(row[1]);
    EXPECT_EQ(page->mTouchTime, 2);
    EXPECT_EQ(ArrowColour(0), P007Scene::kRight);
    EXPECT_EQ(ArrowColour(1), P007Scene::kRight);
    // Wrong on the last arrow: both green arrows turn white, the marker goes home.
    Swipe(WrongFor(row[2]));
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(page->mTouchTime, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ArrowColour(i), P007Scene::kPlain);
    }
    mHost->Seconds(0.4f);
    EXPECT_NEAR(page->mP007ArrowPanel->mTargetSpr->GetTransform().LocalPosition().x,
                page->ArrowSprs[0]->GetTransform().LocalPosition().x, 1e-3);
    EXPECT_EQ(page->ArrowDirIDs, row);  // the same row, to be tried again
    EXPECT_EQ(page->mCurrFlyTime, 0);
    // Two misses in a row: the puppy whimpers twice and settles back into its idle loop.
    Swipe(WrongFor(row[0]));
    Swipe(WrongFor(row[0]));
    EXPECT_EQ(misses, 3);
    EXPECT_EQ(page->mP007Pony->CurrentAnimationName(), "A_cry");
    ASSERT_TRUE(RunUntil([&] { return page->mP007Pony->CurrentAnimationName() == "A_idle"; }, 4));
    mHost->Seconds(1);
    EXPECT_EQ(page->mP007Pony->CurrentAnimationName(), "A_idle");
    EXPECT_EQ(Gm().QueryGemCount(), 5);
    for (int dir : row) Swipe(dir);
    ASSERT_TRUE(RunUntil([&] { return Gm().QueryGemCount() == 15; }, 3));
    EXPECT_EQ(page->mCurrFlyTime, 0);
    ASSERT_TRUE(RunUntil([&] { return page->mCurrFlyTime == 1; }, 2));
}

TEST_F(Arrows, TapsAndSwipesBetweenRowsChangeNothing) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P007", 1002);
    WaitForRow();
    P007Scene* page = Page();
    engine::LogCapture log;
    ASSERT_TRUE(mHost->Tap(640, 300).Ok());
    mHost->Frames(3);
    EXPECT_FALSE(log.Contains("Move "));
    EXPECT_EQ(page->mTouchTime, 0);
    const std::vector<int> row = page->ArrowDirIDs;
    for (int dir : row) Swipe(dir);
    // In the second before the next row the surface is off.
    Swipe(D::Up);
    Swipe(D::Left);
    EXPECT_EQ(page->mCurrFlyTime, 0);
    EXPECT_EQ(page->mTouchTime, 2);
    ASSERT_TRUE(RunUntil([&] { return page->mCurrFlyTime == 1 && SurfaceOn(); }, 2));
    EXPECT_EQ(page->mTouchTime, 0);
    EXPECT_EQ(page->ArrowSprs.size(), 3u);
    // The finished row's arrows are gone from the strip.
    int arrows = 0;
    const engine::Transform& strip = page->mP007ArrowPanel->GetTransform();
    mHost->Frames(1);
    for (int i = 0; i < strip.ChildCount(); ++i)
        arrows += strip.GetChild(i)->GetGameObject().Name() == "Arrow";
    EXPECT_EQ(arrows, 3);
}

TEST_F(Arrows, LeavingEarlyPaysNothingButKeepsTheRowGems) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P007", 1003);
    PlayRow();
    ASSERT_TRUE(RunUntil([&] { return Gm().QueryGemCount() == 10; }, 3));
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1003, "P007"), 0);
    EXPECT_EQ(Gm().QueryGemCount(), 10);
}

TEST_F(Arrows, AnInputScriptSwipesAndTheBackKeyLeaves) {
    Start("Main");
    Enter("P007", 1005);
    const auto run =
        mHost->RunScriptText(ReadFile(std::filesystem::path(ARROWS_TEST_DATA) / "p007-window.txt") +
                             "key back\nwait 5\nexpect scene Main\n");
    ASSERT_TRUE(run.Ok()) << run.message;
}

// Random taps, drags, swipes, held presses and the back key: no exception, and the page can
// still be left.
class ArrowsRandomInput : public Arrows, public ::testing::WithParamInterface<uint64_t> {};
// Twenty short runs rather than three long ones share the events: each stays well inside
// its time in the sanitizer build on a busy machine. Seeds 13 apart seat different puppies.
constexpr int kSeeds = 20;

TEST_P(ArrowsRandomInput, NoExceptionAndThePageCanBeLeft) {
    const uint64_t seed = GetParam();
    const int total =
        std::getenv("PUPPY_MONKEY_EVENTS") ? std::atoi(std::getenv("PUPPY_MONKEY_EVENTS")) : 10000;
    const int events = (total + kSeeds - 1) / kSeeds;
    const int puppy = 1001 + int(seed % 12);
    Start("Main", seed);
    Enter("P007", puppy);
    engine::LogCapture log;
    Monkey("P007", puppy, events, seed, 1280, 720);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() != "Main") {
        if (ActiveScene() != "P007") Enter("P007", puppy);
        ASSERT_TRUE(mHost->Key("back").Ok());
    }
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10))
        << ActiveScene();
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArrowsRandomInput,
                         ::testing::Range<uint64_t>(5, 5 + 13 * kSeeds, 13));

}  // namespace

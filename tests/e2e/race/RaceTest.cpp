// The race page played from the stand-in yard with real touches: in by its scene name, run
// to the podium, back with the first place's rewards; leaving early; random input.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../activities/ActivityHost.h"
#include "activities/race/P008EvalutePopup.h"
#include "activities/race/P008Player.h"
#include "activities/race/P008Scene.h"
#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "framework/util/ToolUtils.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct RaceRun : ActivityHost {
    void SetUp() override {
        ActivityHost::SetUp();
        // Frames and touches are what these runs test, not pixels.
        setenv("PUPPY_NO_DRAWING", "1", 1);
    }
    P008Scene* Page() const {
        engine::GameObject* go = Find("P008");
        return go ? go->GetComponent<P008Scene>() : nullptr;
    }
    P008EvalutePopup* Popup() const {
        return engine::GameObject::FindObjectOfType<P008EvalutePopup>();
    }
    engine::GameObject* InPopup(const char* name) const {
        P008EvalutePopup* p = Popup();
        return p ? ToolUtils::FindGameObjectByNameInAllChildren(&p->GetGameObject(), name)
                 : nullptr;
    }
    bool InMain() const { return !Switching() && ActiveScene() == "Main"; }
    // Touches on the board: one to set off, then one every two seconds, which jumps when
    // the puppy can; until the finish line takes the board away.
    void RunToTheFinish() {
        ASSERT_TRUE(mHost->Tap(640, 420).Ok());
        const bool finished = RunUntil(
            [this] {
                static int frame = 0;
                if (++frame % 120 == 0) mHost->Tap(frame % 240 ? 500 : 820, 430);
                return Page() && Page()->mPlayer && Page()->mPlayer->CurStage() == "Finish";
            },
            90);
        ASSERT_TRUE(finished) << "x " << Page()->mPlayer->GetTransform().Position().x;
    }
};

TEST_F(RaceRun, TouchesRunThePuppyToThePodiumAndTheYardGetsTheFirstPlacesPair) {
    Start("Main");
    Gm().SetGemCount(3);
    Enter("P008", 1003);
    P008Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->mPlayer, nullptr);
    EXPECT_EQ(page->mPlayer->Key(), 1003);
    EXPECT_EQ(page->mPlayer->DefaultSpeed, 0.5f);
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Parent(), &page->mPlayer->GetTransform());
    engine::Camera* camera = engine::Camera::Main();
    const float start = page->mPlayer->GetTransform().Position().x;

    RunToTheFinish();
    EXPECT_TRUE(page->mIsGameStart);
    EXPECT_GT(page->mPlayer->GetTransform().Position().x, start + 10);
    // The board is gone with the finish: touches no longer reach the race.
    mHost->Frames(2);
    EXPECT_EQ(Find("//TouchBoard"), nullptr);
    EXPECT_EQ(camera->GetTransform().Parent(), nullptr);
    EXPECT_NE(Find("//TrainFinish(Clone)"), nullptr);
    EXPECT_FALSE(page->bComplete);

    // The podium two seconds later, then the popup a second after that.
    ASSERT_TRUE(RunUntil([this] { return Popup() != nullptr; }, 3));
    EXPECT_EQ(page->mRanking, 0);
    mHost->Frames(1);
    EXPECT_EQ(page->mPlayer->CurStage(), "Ranking");
    engine::GameObject* mark = Find("Art/EndScenc/Ranking_1");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(page->mPlayer->GetGameObject().Parent(), mark);
    ASSERT_NE(mark->GetComponent<engine::Renderer>(), nullptr);
    EXPECT_FALSE(mark->GetComponent<engine::Renderer>()->Enabled());
    EXPECT_TRUE(Find("Art/EndScenc")->ActiveInHierarchy());

    // A touch while it appears does nothing.
    ASSERT_TRUE(mHost->Tap(900, 360).Ok());
    mHost->Frames(3);
    EXPECT_FALSE(page->bComplete);
    ASSERT_TRUE(RunUntil([this] { return Popup()->IsShown(); }, 3));
    P008EvalutePopup* popup = Popup();
    ASSERT_NE(InPopup("Ranking_1"), nullptr);
    ASSERT_NE(InPopup("Num"), nullptr);
    EXPECT_TRUE(InPopup("Ranking_1")->ActiveSelf());
    EXPECT_FALSE(InPopup("Ranking_2")->ActiveSelf());
    EXPECT_EQ(InPopup("Num")->GetComponent<engine::UILabel>()->Text(), "40");
    mHost->Frames(2);
    ASSERT_TRUE(mHost->Tap(900, 360).Ok());
    mHost->Frames(1);
    EXPECT_TRUE(popup->Finished());
    EXPECT_TRUE(page->bComplete);
    EXPECT_EQ(Gm().LastExpRewardsCount, 20);
    EXPECT_EQ(Gm().LastGemRewardsCount, 40);

    ASSERT_TRUE(RunUntil([this] { return InMain(); }, 10));
    EXPECT_EQ(Gm().LastExpRewardsCount, 20);
    EXPECT_EQ(Gm().LastGemRewardsCount, 40);
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P008_game_completed"), "True");
    // The race has no row of the game table: it opens nothing and counts no achievement.
    EXPECT_TRUE(Gm().LastNeedShowIcons.empty());
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1003, "P008"), 0);
    EXPECT_EQ(Gm().QueryGemCount(), 3);  // the yard pays the pair, not the race
}

TEST_F(RaceRun, ThePopupFinishesByItselfThreeSecondsAfterItHasAppeared) {
    Start("Main");
    Enter("P008", 1001);
    RunToTheFinish();
    ASSERT_TRUE(RunUntil([this] { return Popup() != nullptr && Popup()->IsShown(); }, 6));
    mHost->Seconds(2.8f);
    EXPECT_FALSE(Page()->bComplete);
    mHost->Seconds(0.4f);
    EXPECT_TRUE(Page()->bComplete);
    ASSERT_TRUE(RunUntil([this] { return InMain(); }, 10));
    EXPECT_EQ(Gm().LastExpRewardsCount, 20);
    EXPECT_EQ(Gm().LastGemRewardsCount, 40);
}

TEST_F(RaceRun, LeavingBeforeTheFinishPaysNothing) {
    for (const char* way : {"back", "menu"}) {
        SCOPED_TRACE(way);
        Start("Main");
        Enter("P008", 1002);
        ASSERT_TRUE(mHost->Tap(640, 420).Ok());
        mHost->Seconds(4);
        if (std::string(way) == "back") {
            ASSERT_TRUE(mHost->Key("back").Ok());
        } else {
            ASSERT_TRUE(mHost->Tap("@UI Root/GameMenu/Menu").Ok());
            mHost->Seconds(0.5f);
            const auto home = mHost->Tap("@UI Root/GameMenu/Btn_Home");
            ASSERT_TRUE(home.Ok()) << home.message;
        }
        ASSERT_TRUE(RunUntil([this] { return InMain(); }, 10));
        EXPECT_EQ(Gm().LastExpRewardsCount, 0);
        EXPECT_EQ(Gm().LastGemRewardsCount, 0);
        EXPECT_FALSE(game_model::UserData::Instance().FindValue("P008_game_completed"));
    }
}

TEST_F(RaceRun, AnInputScriptRunsItToTheYard) {
    Start("Main");
    Enter("P008", 1005);
    const auto run =
        mHost->RunScriptText(ReadFile(std::filesystem::path(RACE_TEST_DATA) / "p008-play.txt"));
    ASSERT_TRUE(run.Ok()) << run.message;
    EXPECT_EQ(Gm().LastExpRewardsCount, 20);
    EXPECT_EQ(Gm().LastGemRewardsCount, 40);
}

// Random taps, drags, swipes, held presses and the back key; the race is entered again
// whenever it was left or won.
struct RaceRandomInput : ActivityHost, ::testing::WithParamInterface<uint64_t> {
    static constexpr int kSeeds = 10;  // the events are shared out over the seeds below
};

TEST_P(RaceRandomInput, SurvivesAndCanStillBeLeft) {
    const uint64_t seed = GetParam();
    setenv("PUPPY_NO_DRAWING", "1", 1);
    const int puppy = 1001 + int(seed % 12);
    Start("Main", seed);
    Enter("P008", puppy);
    engine::LogCapture log;
    const int total =
        std::getenv("PUPPY_MONKEY_EVENTS") ? std::atoi(std::getenv("PUPPY_MONKEY_EVENTS")) : 10000;
    Monkey("P008", puppy, std::max(1, total / kSeeds), seed, 1280, 720);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() != "P008") Enter("P008", puppy);
    ASSERT_TRUE(mHost->Key("back").Ok());
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RaceRandomInput,
                         ::testing::Values(3u, 8u, 21u, 34u, 55u, 89u, 144u, 233u, 377u, 610u));

}  // namespace

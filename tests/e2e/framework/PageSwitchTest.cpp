// A page switch between two test pages, played headless frame by frame.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/Renderers.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "tests/e2e/framework/SwitchPages.h"

// Plays page switches through a headless host and checks them from two sides: the marks
// SwitchTestPage writes as its hooks run, and the overlay, active scene and PBase::IsLoading read
// between frames. A test starts a page, lets it run for half a second so that it is settled, and
// then asks for a switch through the page, through LoadingScene::GotoScene or with the back key.
// The marks are static and cleared only in SetUp, so they pile up across hosts started within one
// test.
ENGINE_REGISTER(SwitchTestPage)
ENGINE_REGISTER(TouchProbe)

namespace {

// The unit for time tolerances: an event is only seen at a frame's end, so a bound such as 4 *
// kFrame allows about 0.067 s.
constexpr double kFrame = 1.0 / 60.0;

using PageSwitch = SwitchHost;

TEST_F(PageSwitch, FollowsTheOverlayTimeline) {
    auto& host = Start("TestPageA");
    host.Seconds(0.5f);
    // One init mark here means page A has finished starting, so the second init mark further down
    // belongs to page B.
    ASSERT_EQ(SwitchTestPage::Of("init").size(), 1u);
    ASSERT_NE(Page(), nullptr);

    // Taken before the request, so the later offsets count from the moment of the call.
    const double t0 = engine::Time::TimeSinceStart();
    Page()->GotoScene("TestPageB", "LoadingScene");
    // No frame has run since the call: the flag and the input blocker must be set inside GotoScene
    // itself, or touches could slip in before the overlay appears.
    EXPECT_TRUE(PBase::IsLoading);
    EXPECT_TRUE(Page()->mEventMask->GetGameObject().ActiveSelf())
        << "the leaving page takes no touch";

    host.Frames(1);
    LoadingScene* overlay = LoadingScene::Current();
    ASSERT_NE(overlay, nullptr) << "the overlay is up from the next frame";
    ASSERT_NE(overlay->RunningPuppy(), nullptr);
    EXPECT_EQ(overlay->RunningPuppy()->Key(), game_model::GameManager::Instance().SelectedAniKey);
    // A Ref tests false once the puppy is destroyed, which the loop relies on; a raw pointer would
    // be left dangling.
    const engine::Ref<game_model::Animal> puppy(overlay->RunningPuppy());

    // Per frame: the overlay's alpha, and when the puppy and the overlay went.
    double fadeOutStart = -1, gone = -1, puppyGone = -1;
    // Starts at 0 so that alphas below 1 during the fade-in are not taken for the fade-out. Only a
    // drop from full counts: 0.98, 1.0, 0.98 sets fadeOutStart on the third frame.
    float lastAlpha = 0;
    for (int i = 0; i < 6 * 60 && gone < 0; ++i) {
        host.Frames(1);
        const double now = engine::Time::TimeSinceStart();
        // Checked before the overlay in the same frame, so if both go together they get the same
        // time. A puppy that outlived the overlay would leave puppyGone at -1, because the loop
        // breaks first.
        if (!puppy && puppyGone < 0) puppyGone = now;
        // Fetched anew each frame, since the overlay destroys itself and the pointer from before
        // the loop would then be stale.
        LoadingScene* o = LoadingScene::Current();
        if (o == nullptr) {
            gone = now;
            break;
        }
        const float alpha = o->GetComponent<engine::UIPanel>()->Alpha();
        if (lastAlpha >= 1.0f && alpha < 1.0f && fadeOutStart < 0) fadeOutStart = now;
        lastAlpha = alpha;
    }
    ASSERT_GT(gone, 0) << "the overlay released itself";
    // Just longer than the 0.3 s poll that leads to InitGame, so page B's init mark is written
    // before the marks are read.
    host.Seconds(0.35f);
    EXPECT_FALSE(PBase::IsLoading);
    EXPECT_EQ(ActiveScene(), "TestPageB");

    const auto destroys = SwitchTestPage::Of("destroy");
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroys[0].page, "TestPageA");
    EXPECT_NEAR(destroys[0].time - t0, 1.0, 4 * kFrame)
        << "the old page goes once the fade-in ends";

    const auto awakes = SwitchTestPage::Of("awake");
    const auto starts = SwitchTestPage::Of("start");
    const auto inits = SwitchTestPage::Of("init");
    // Two of each: page A's from the start, then page B's, so index 1 is the new page below.
    ASSERT_EQ(awakes.size(), 2u);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(awakes[1].page, "TestPageB");
    // The fade-in takes 1.0 s and the wait 0.3 s, hence 1.3. Only a lower bound is set.
    EXPECT_GE(awakes[1].time - t0, 1.3 - 2 * kFrame)
        << "the load starts 0.3 s after the blank scene";
    // The new page had its first frame under the overlay, blocked, before the fade-out.
    EXPECT_TRUE(starts[1].loading);
    // These flags were recorded while the hook ran; by now the overlay is gone and IsLoading is
    // false again.
    EXPECT_TRUE(starts[1].overlay);
    EXPECT_TRUE(starts[1].maskActive);
    EXPECT_LT(starts[1].time, fadeOutStart);
    // A fast load still holds until 0.6 s after the blank scene; the fade-out takes 1 s.
    EXPECT_GE(fadeOutStart - t0, 1.6 - 2 * kFrame);
    EXPECT_NEAR(gone - fadeOutStart, 1.0, 3 * kFrame);
    EXPECT_GE(gone - t0, 2.3 - 2 * kFrame);
    // The puppy runs until the overlay itself goes.
    EXPECT_NEAR(puppyGone, gone, kFrame / 2);
    // InitGame only once the overlay has gone, at the next 0.3 s poll.
    EXPECT_FALSE(inits[1].loading);
    EXPECT_FALSE(inits[1].overlay);
    EXPECT_GE(inits[1].time, gone);
    EXPECT_LE(inits[1].time - gone, 0.3 + 2 * kFrame);
    // Page() looks the root up again, so this is page B's blocker, not the one checked at the
    // start.
    EXPECT_FALSE(Page()->mEventMask->GetGameObject().ActiveSelf());
}

// Every request that cannot end well is refused before the overlay comes up: the page
// stays, keeps its touches and no switch is left running.
TEST_F(PageSwitch, RefusedRequestsLeaveThePageAsItWas) {
    struct Case {
        const char* target;
        const char* logged;
    };
    const Case cases[] = {
        {"", "no scene name"},
        {"Nowhere", "there is no such scene"},
        {"../scenes/TestPageB", "not a scene name"},
        {"LoadingScene", "not a page"},
        {"LoadingBlankScene", "not a page"},
        {"Launch", "not a page"},
    };
    // One host serves all the cases, so anything a refused request left behind would also upset
    // the cases after it.
    auto& host = Start("TestPageA");
    host.Seconds(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A new capture for each case, so an earlier refusal's message cannot satisfy this one.
        engine::LogCapture log;
        Page()->GotoScene(c.target, "LoadingScene");
        EXPECT_FALSE(PBase::IsLoading);
        // An accepted request shows its overlay after one frame, so two frames are enough to
        // reveal one that should not be there.
        host.Frames(2);
        EXPECT_EQ(LoadingScene::Current(), nullptr);
        EXPECT_EQ(ActiveScene(), "TestPageA");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        auto* probe = host.Find("UI Root/Probe")->GetComponent<TouchProbe>();
        // Clicks adds up over the cases on the same probe, so only the difference tells whether
        // this tap arrived.
        const int before = probe->Clicks;
        ASSERT_TRUE(host.Tap("@UI Root/Probe").Ok());
        EXPECT_EQ(probe->Clicks, before + 1) << "the page still takes touches";
    }
    EXPECT_EQ(SwitchTestPage::Of("destroy").size(), 0u);
}

TEST_F(PageSwitch, SecondRequestWhileOneRunsIsIgnored) {
    auto& host = Start("TestPageA");
    host.Seconds(0.5f);
    ASSERT_TRUE(LoadingScene::GotoScene("TestPageB"));
    // Half-way through the 1 s fade-in, so the first switch is still running when the second
    // request comes.
    host.Seconds(0.5f);
    engine::LogCapture log;
    EXPECT_FALSE(LoadingScene::GotoScene("TestPageMain"));
    EXPECT_TRUE(log.Contains("a page switch is running"));
    RunUntilIdle();
    EXPECT_EQ(ActiveScene(), "TestPageB");
    // Looks through every mark, not just the final scene, so a page that was built and dropped
    // again would be noticed too.
    for (const auto& m : SwitchTestPage::Marks) {
        EXPECT_NE(m.page, "TestPageMain");
    }
}

TEST_F(PageSwitch, ATargetThatFailsToBuildComesBackToThePage) {
    auto& host = Start("TestPageA");
    host.Seconds(0.5f);
    engine::LogCapture log;
    // The request is accepted because the scene exists; the failure only shows once the load runs,
    // after the page has left.
    ASSERT_TRUE(LoadingScene::GotoScene("TestPageBroken"));
    RunUntilIdle();
    EXPECT_FALSE(PBase::IsLoading);
    EXPECT_EQ(LoadingScene::Current(), nullptr);
    EXPECT_EQ(ActiveScene(), "TestPageA");
    EXPECT_TRUE(log.Contains("TestPageBroken did not load, going back to TestPageA"));
    // Longer than the 0.3 s poll before InitGame, so the returned page can add the second init
    // mark.
    host.Seconds(0.4f);
    EXPECT_EQ(SwitchTestPage::Of("init").size(), 2u) << "the page came back and started again";
}

// When the way back breaks too (its file went bad while the game ran), the title page is
// the last resort; when even that fails, the overlay stays up rather than come down on the
// empty blank scene.
TEST_F(PageSwitch, WhenTheWayBackFailsTooTheTitlePageIsTheLastResort) {
    struct Case {
        bool titleBroken;
        const char* endsOn;
        const char* logged;
    };
    const Case cases[] = {
        {false, "Home", "TestPageA did not load, going to the title page Home"},
        {true, "LoadingBlankScene", "no page could be loaded, the overlay stays up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleBroken ? "title broken" : "title fine");
        auto& host = Start("TestPageA");
        host.Seconds(0.5f);
        // Must come after Start, which needs an intact file to open the page. The running page is
        // unaffected; only loading it again fails.
        BreakScene("TestPageA");
        if (c.titleBroken) BreakScene("Home");
        engine::LogCapture log;
        ASSERT_TRUE(LoadingScene::GotoScene("TestPageBroken"));
        // With the title broken the switch never becomes idle, so this runs its full limit of 6 s,
        // 360 frames, before the checks.
        RunUntilIdle();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        EXPECT_EQ(ActiveScene(), c.endsOn);
        if (c.titleBroken) {
            EXPECT_NE(LoadingScene::Current(), nullptr) << "the overlay is still up";
            EXPECT_TRUE(PBase::IsLoading);
            EXPECT_FALSE(LoadingScene::GotoScene("TestPageB")) << "no switch stacks on it";
        } else {
            EXPECT_EQ(LoadingScene::Current(), nullptr);
            EXPECT_FALSE(PBase::IsLoading);
            EXPECT_NE(host.Find("UI Root/Screen_Center/BtnPlay"), nullptr);
        }
        mHost.reset();
        // The next case starts on TestPageA again, which could not be built from the broken file.
        RestoreScene("TestPageA");
        RestoreScene("Home");
    }
}

// The overlay's "mShader" setting dresses the running puppy; a name no shader has leaves
// the puppy as it is.
TEST_F(PageSwitch, TheOverlayShaderSettingDressesTheRunningPuppy) {
    struct Case {
        const char* shader;
        bool applied;
    };
    for (const Case& c : {Case{"Unlit/Color", true}, Case{"No/Such Shader", false}}) {
        SCOPED_TRACE(c.shader);
        std::ifstream in(mRoot / "assets" / "scenes" / "LoadingScene.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        // Closed before WriteScene removes and replaces this same file.
        in.close();
        bool set = false;
        for (auto& comp : scene["objects"][0]["components"])
            if (comp["type"] == "LoadingScene") {
                comp["settings"]["mShader"] = c.shader;
                set = true;
            }
        // Guards against a scene whose first object lacks the overlay component; without it the
        // test would run with the setting unchanged.
        ASSERT_TRUE(set);
        // Replaces the link in the test's folder with a file of its own, so the real scene is
        // untouched. It has to happen before Start opens the game.
        WriteScene("LoadingScene", scene.dump());

        auto& host = Start("TestPageA");
        host.Seconds(0.5f);
        engine::LogCapture log;
        ASSERT_TRUE(LoadingScene::GotoScene("TestPageB"));
        host.Frames(1);
        ASSERT_NE(LoadingScene::Current(), nullptr);
        EXPECT_EQ(LoadingScene::Current()->mShader, c.shader);
        const game_model::Animal* puppy = LoadingScene::Current()->RunningPuppy();
        ASSERT_NE(puppy, nullptr);
        const auto renderers =
            puppy->GetGameObject().GetComponentsInChildren<engine::Renderer>(true);
        ASSERT_FALSE(renderers.empty());
        for (engine::Renderer* r : renderers) {
            const auto m = r->SharedMaterial();
            const std::string name = m && m->Shader() ? m->Shader()->Name() : "";
            // Both sides must agree for every renderer: with Unlit/Color all of them carry the
            // shader, with the unknown name none does. A missing material or shader counts as an
            // empty name.
            EXPECT_EQ(name == c.shader, c.applied) << r->GetGameObject().Name() << ": " << name;
        }
        EXPECT_EQ(log.Contains("no shader No/Such Shader"), !c.applied);
        RunUntilIdle();
        EXPECT_EQ(ActiveScene(), "TestPageB");
        mHost.reset();
    }
}

// The back key goes to "Main" from pages other than the home world, only while no switch
// runs.
TEST_F(PageSwitch, BackKeyRules) {
    struct Case {
        const char* scene;
        bool duringSwitch;
        bool asksForMain;
    };
    const Case cases[] = {
        {"TestPageA", false, true},
        {"TestPageB", false, true},
        {"TestPageMain", false, false},
        {"TestPageA", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.duringSwitch ? " during a switch" : ""));
        auto& host = Start(c.scene);
        host.Seconds(0.5f);
        if (c.duringSwitch) {
            // Started before the key press, so the key arrives while the switch runs.
            ASSERT_TRUE(LoadingScene::GotoScene("TestPageB"));
        }
        engine::LogCapture log;
        ASSERT_TRUE(host.Key("back").Ok());
        host.Frames(2);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "LoadingScene.GotoScene"));
        if (c.duringSwitch) {
            // Ending on TestPageB shows that the key neither redirected the running switch to Main
            // nor cut it short.
            RunUntilIdle();
            EXPECT_EQ(ActiveScene(), "TestPageB");
        } else if (c.asksForMain) {
            EXPECT_TRUE(PBase::IsLoading || LoadingScene::Current()) << "the switch started";
            // Allows 12 s, twice the usual limit, for the switch to Main.
            RunUntilIdle(12);
            EXPECT_EQ(ActiveScene(), "Main");
        } else {
            EXPECT_FALSE(PBase::IsLoading);
            EXPECT_EQ(ActiveScene(), c.scene);
            EXPECT_FALSE(Page()->mEventMask->GetGameObject().ActiveSelf());
        }
    }
}

}  // namespace

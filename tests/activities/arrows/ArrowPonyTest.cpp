// The arrow-swipe puppy's clips in answer to the page, and the clip-event relay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "activities/arrows/P007Pony.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "framework/ui/UiServices.h"

namespace {

// Each test gets a real puppy built from the game's assets, a fresh world and a preference store
// in its own temporary directory, so no saved state passes from one test to the next.
struct ArrowPony : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;
    P007Pony* pony = nullptr;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pony-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, which is why the path sits in a writable
        // string.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        // An empty hook takes the sound requests, so the clips can run without playing effects.
        UiServices::SoundEffectHook = [](const std::string&) {};
        auto* parent = engine::GameObject::Create("Art");
        pony = P007Pony::Generate(1003, &parent->GetTransform());
        ASSERT_NE(pony, nullptr);
        w.Tick(0.02f);
    }
    void TearDown() override {
        UiServices::SoundEffectHook = nullptr;
        // The default store is reset before the directory it was pointed at is deleted.
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void Run(float seconds) {
        // The small slack keeps rounding in the summed time from adding a frame: 0.3 s is 15
        // ticks, not 16.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) w.Tick(0.02f);
    }
    // Looks before each tick, so a clip that is already current costs no time. The check after the
    // loop covers the last tick.
    bool RunUntilClip(const char* clip, float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) {
            if (pony->CurrentAnimationName() == clip) return true;
            w.Tick(0.02f);
        }
        return pony->CurrentAnimationName() == clip;
    }
};

TEST_F(ArrowPony, TheOpeningTrickEndsInTheIdleLoopAndReportsOnce) {
    int reported = 0;
    pony->OnEventSpcCompleted.Add([&reported] { ++reported; });
    pony->FlyStart();
    pony->PonyFlySpc();
    EXPECT_EQ(pony->CurrentAnimationName(), "A_play");
    ASSERT_TRUE(RunUntilClip("A_idle", 5));
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(pony->IsPlaying("A_idle"));
    // Four more seconds in the loop would expose a completion handler left behind, which could
    // report a second time. The handler count of 0 checks the same thing directly.
    Run(4);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(pony->CurrentAnimationName(), "A_idle");
    EXPECT_EQ(pony->OnAnimationCompleted.Count(), 0u);
}

TEST_F(ArrowPony, MissesAndRowsEachReactOnceAndSettleInTheIdleLoop) {
    struct Case {
        const char* name;
        int misses;
        int rows;
        const char* clip;
    };
    // Rows are played before misses, so the last reaction decides the clip: a row followed by a
    // miss ends in "A_cry".
    const Case cases[] = {{"one miss", 1, 0, "A_cry"},
                          {"two quick misses", 2, 0, "A_cry"},
                          {"a finished row", 0, 1, "A_play"},
                          {"a row, then a miss", 1, 1, "A_cry"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.rows; ++i) pony->OnEventFlySuccess();
        for (int i = 0; i < c.misses; ++i) pony->OnEventFlyMiss();
        EXPECT_EQ(pony->CurrentAnimationName(), c.clip);
        // Every reaction adds one completion handler, so two quick misses leave two waiting. All
        // of them must be gone once the idle loop has taken over.
        EXPECT_EQ(pony->OnAnimationCompleted.Count(), size_t(c.misses + c.rows));
        ASSERT_TRUE(RunUntilClip("A_idle", 5));
        Run(3);
        EXPECT_EQ(pony->CurrentAnimationName(), "A_idle");
        EXPECT_TRUE(pony->IsPlaying("A_idle"));
        EXPECT_EQ(pony->OnAnimationCompleted.Count(), 0u);
    }
}

TEST_F(ArrowPony, TheRelayRaisesItsEventsAndDrivesOnlyATargetWithAClipPlayer) {
    auto* go = engine::GameObject::Create("Relay");
    auto* relay = go->AddComponent<P007EventReceiver>();
    std::string jumped, shown;
    relay->AER_Action("nobody listens");  // no subscriber: nothing to raise
    relay->OnEventJump.Add([&jumped](const std::string& p) { jumped = p; });
    relay->OnEventShowJumpBtn.Add([&shown](const std::string& p) { shown = p; });
    relay->AER_Action("jump");
    relay->ShowJumpBtnAction("button");
    EXPECT_EQ(jumped, "jump");
    EXPECT_EQ(shown, "button");

    // This call and the next must pass without effect, first with no target and then with one that
    // has nothing to play clips.
    relay->AER_PlayAnimation("A_run");  // no target
    relay->BehaviourTarget = engine::GameObject::Create("Plain");
    relay->AER_PlayAnimation("A_run");  // a target without a clip player
    engine::Animation* player = pony->ClipPlayer();
    ASSERT_NE(player, nullptr);
    // The target is the object that carries the clip player, which needn't be the one the puppy
    // component sits on.
    relay->BehaviourTarget = &player->GetGameObject();
    relay->AER_PlayAnimation("A_run");
    EXPECT_EQ(player->GetWrapMode(), engine::WrapMode::Loop);
    Run(0.3f);
    EXPECT_TRUE(player->IsPlaying("A_run"));
}

}  // namespace

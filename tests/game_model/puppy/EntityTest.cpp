/*
 * Drives an Entity through an Animation player with fixed frames and records each completion it
 * reports. A completion comes when the clip passes a set share of its length, and carries the
 * clip's name, the sender and a loop count. The fixture's listener stores these with the frame
 * number, so the tests can check timing as well as content. The remaining tests cover stopping,
 * unknown clips, speed, delayed play and an object without a player.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game_model/Entity.h"

namespace game_model {
namespace {

using engine::WrapMode;

// Frames of 1/8 s, exact in binary, over clips one second long.
constexpr float kDt = 0.125f;

// Makes a clip of exactly one second, so a threshold of 0.75 is reached after 0.75 s, which is 6
// frames of kDt.
std::shared_ptr<engine::AnimationClip> OneSecondClip(const std::string& name) {
    auto clip = std::make_shared<engine::AnimationClip>(name);
    clip->SetLength(1.0f);
    clip->SetCurve("", "localPosition.x", engine::AnimationCurve::Linear({{0, 0}, {1, 1}}));
    return clip;
}

// One reported completion and the frame in which it came, counted from 1.
struct Completion {
    int frame;
    std::string name;
    int loopTimes;
};

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        mObject = engine::GameObject::Create("Dog");
        mPlayer = mObject->AddComponent<engine::Animation>();
        // Off, so that a clip runs only when the test asks the entity to play it.
        mPlayer->PlayAutomatically = false;
        for (const char* name : {"A", "B"}) mPlayer->AddClip(OneSecondClip(name), name);
        // Added after the player and its clips, so they are in place when the entity wakes.
        mEntity = mObject->AddComponent<Entity>();
        // Registered in SetUp, so it runs before any listener that a test adds to the same event.
        mEntity->OnAnimationCompletedWithName.Add(
            [this](const std::string& name, Entity* sender, int loops) {
                EXPECT_EQ(sender, mEntity);
                mSeen.push_back({mFrame, name, loops});
            });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the tick, so a completion raised in the first tick is stored as frame
            // 1.
            ++mFrame;
            w.Tick(kDt);
        }
    }
    std::vector<int> FramesSeen() const {
        std::vector<int> out;
        for (const auto& c : mSeen) out.push_back(c.frame);
        return out;
    }

    engine::World w;
    engine::GameObject* mObject = nullptr;
    engine::Animation* mPlayer = nullptr;
    Entity* mEntity = nullptr;
    std::vector<Completion> mSeen;
    int mFrame = 0;
};

TEST_F(EntityTest, LoopingClipCompletesAtTheThresholdOfEveryLoopCountingLoops) {
    mEntity->PlayAnimation("A", WrapMode::Loop, 0, 0.75f);
    // 26 frames are 3.25 s. The third loop's threshold has passed by then, but the fourth, at 3.75
    // s, has not.
    Frames(26);  // a little over three loops
    ASSERT_EQ(mSeen.size(), 3u);
    for (size_t i = 0; i < mSeen.size(); ++i) {
        EXPECT_EQ(mSeen[i].name, "A");
        EXPECT_EQ(mSeen[i].loopTimes, int(i) + 1);
    }
    // Each loop is 8 frames; the re-arm costs the loop's time past its length, so the
    // gap between completions is one loop and the first comes at 6/8 of the clip.
    EXPECT_EQ(mSeen[1].frame - mSeen[0].frame, mSeen[2].frame - mSeen[1].frame);
    EXPECT_GE(mSeen[1].frame - mSeen[0].frame, 8);
    EXPECT_LE(mSeen[0].frame, 8);
    EXPECT_TRUE(mEntity->IsPlaying("A"));
}

TEST_F(EntityTest, OnceClipCompletesAtThresholdThenEverySecondFrameAfterItStops) {
    mEntity->PlayAnimation("A", 0, 0.5f);
    // The threshold is at 4 frames and the clip ends at 8. The 14 frames leave room for several
    // completions after it has stopped.
    Frames(14);
    ASSERT_GE(mSeen.size(), 3u);
    EXPECT_LE(mSeen[0].frame, 6);  // halfway through the 8-frame clip
    for (size_t i = 1; i < mSeen.size(); ++i) {
        EXPECT_FALSE(mSeen[i].frame <= 9) << "no second completion while the clip still runs";
        // The first gap is left out: it runs from the threshold to the first completion after the
        // stop and is longer than 2.
        if (i > 1) {
            EXPECT_EQ(mSeen[i].frame - mSeen[i - 1].frame, 2);
        }
        // The count keeps rising although no clip is running any more.
        EXPECT_EQ(mSeen[i].loopTimes, int(i) + 1);
    }
    EXPECT_FALSE(mEntity->IsPlaying());
}

TEST_F(EntityTest, HandlerThatPlaysTheNextClipIsSeenByLaterListeners) {
    std::vector<std::string> order;
    mEntity->OnAnimationCompleted.Add([&] {
        order.push_back("plain");
        // The plain event fires before the named one, so by the time the named listeners run, B is
        // current and its loop count is 0.
        mEntity->PlayAnimation("B", WrapMode::Loop, 0, 0.9f);
    });
    // Added after the fixture's listener: runs after it, and removes itself.
    engine::Event<void(const std::string&, Entity*, int)>::Token once = 0;
    // The lambda holds the token by reference, because its value is known only after Add returns.
    once = mEntity->OnAnimationCompletedWithName.Add([&](const std::string& name, Entity*, int) {
        order.push_back("once:" + name);
        mEntity->OnAnimationCompletedWithName.Remove(once);
    });
    mEntity->PlayAnimation("A", 0, 0.6f);
    // A passes 0.6 at frame 5 (0.625 s). B then has too little time left to reach its 0.9.
    Frames(6);
    ASSERT_EQ(mSeen.size(), 1u);
    EXPECT_EQ(mSeen[0].name, "B");
    EXPECT_EQ(mSeen[0].loopTimes, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"plain", "once:B"}));
    EXPECT_EQ(mEntity->CurrentAnimationName(), "B");
    EXPECT_FALSE(mEntity->IsCompleted());
    Frames(8);  // B's own completion: the one-shot listener is gone
    // Counted by name, because the plain handler still runs for B and adds to the list.
    EXPECT_EQ(std::count(order.begin(), order.end(), "once:B"), 1);
}

TEST_F(EntityTest, StoppingBeforeTheThresholdCompletesOnTheNextFrame) {
    mEntity->PlayAnimation("A", WrapMode::Loop, 0, 0.9f);
    // 2 frames are 0.25 s, well short of 0.9, so the completion below can only come from stopping.
    Frames(2);
    mEntity->StopAnimation();
    // Stopping raises nothing by itself; the next tick does.
    EXPECT_TRUE(mSeen.empty());
    Frames(1);
    ASSERT_EQ(mSeen.size(), 1u);
    EXPECT_EQ(mSeen[0].loopTimes, 1);
}

TEST_F(EntityTest, UnknownClipLeavesTheEntityAsItWas) {
    mEntity->PlayAnimation("A", WrapMode::Loop, 0, 0.3f);
    engine::LogCapture log;
    // A different threshold from the first call, so a partly applied request would show in the
    // check below.
    mEntity->PlayAnimation("Missing", WrapMode::Once, 0, 0.6f);
    EXPECT_EQ(mEntity->CurrentAnimationName(), "A");
    EXPECT_FLOAT_EQ(mEntity->MaxAniCompletedProcess(), 0.3f);
    EXPECT_TRUE(log.Contains("Missing"));
}

TEST_F(EntityTest, SpeedReachesTheRunningClipAndLaterOnesAndScheduleReadsOneWhenIdle) {
    EXPECT_FLOAT_EQ(mEntity->AnimationSchedule(), 1.0f);
    mEntity->PlayAnimation("A", WrapMode::Loop, 0, 0.9f);
    mEntity->AnimationSpeed(2.0f);
    EXPECT_FLOAT_EQ(mPlayer->GetState("A")->Speed(), 2.0f);
    Frames(2);
    // 2 frames of 0.125 s at speed 2 are 0.5 s of a one-second clip.
    EXPECT_NEAR(mEntity->AnimationSchedule(), 0.5f, 1e-4);
    mEntity->PlayAnimation("B", WrapMode::Loop, 0, 0.9f);
    // The speed set while A was running is kept and applied to B as well.
    EXPECT_FLOAT_EQ(mPlayer->GetState("B")->Speed(), 2.0f);
}

TEST_F(EntityTest, DelayedPlayUsesTheNewestRequestForEveryPendingCall) {
    mEntity->DelayPlayAnimation(0.5f, "A", WrapMode::Loop);
    // This request comes due first, at 0.25 s, and replaces the stored clip and wrap mode of the
    // earlier one, whose call stays pending.
    mEntity->DelayPlayAnimation(0.25f, "B", WrapMode::Once);
    EXPECT_TRUE(mEntity->IsInvoking("DelayPlay"));
    Frames(3);
    EXPECT_TRUE(mEntity->IsPlaying("B"));
    EXPECT_EQ(mPlayer->GetState("B")->GetWrapMode(), WrapMode::Once);
    EXPECT_FLOAT_EQ(mEntity->MaxAniCompletedProcess(), 0.9f);
    // Frame 5 is 0.625 s, past the first call's 0.5 s. That call plays B too, since A's request
    // was overwritten.
    Frames(2);
    EXPECT_FALSE(mEntity->IsInvoking("DelayPlay"));
    EXPECT_EQ(mEntity->CurrentAnimationName(), "B");
    EXPECT_FALSE(mEntity->IsPlaying("A"));
}

// Subclass hook and an object without a player: nothing plays, the hook still runs.
class CountingEntity : public Entity {
    ENGINE_COMPONENT(CountingEntity, Entity)
public:
    int ticks = 0;
    void OnTick() override { ++ticks; }
};

TEST(EntityWithoutPlayer, QueriesReportNothingAndTheTickStillRuns) {
    engine::World w;
    auto* e = engine::GameObject::Create("Prop")->AddComponent<CountingEntity>();
    // With no Animation on the object, playing and stopping do nothing and must not crash.
    e->PlayAnimation("A", WrapMode::Loop, 0.1f, 0.9f);
    e->StopAnimation();
    w.Tick(kDt);
    w.Tick(kDt);
    EXPECT_EQ(e->ticks, 2);
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_FALSE(e->IsPlaying("A"));
    // The same 1 as an entity whose player is idle.
    EXPECT_FLOAT_EQ(e->AnimationSchedule(), 1.0f);
    EXPECT_EQ(e->CurrentAnimationName(), "");
}

}  // namespace
}  // namespace game_model

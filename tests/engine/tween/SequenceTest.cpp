/*
 * Plays tween sequences in a World that is ticked by hand, then checks the transform and the
 * events noted on the way. Run cuts a time into frames of 0.05 s and Note adds the frame number to
 * each event, so a callback due at 0.5 s is expected as "@10". Linear easing is set wherever a
 * value half way through a step is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        g = GameObject::Create("Popup");
        t = &g->GetTransform();
    }
    void Run(float seconds, float dt = 0.05f) {
        // Rounded, because the float division can come out just below a whole number and a cut
        // would then lose a frame.
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) w.Tick(dt);
    }
    Tween Linear(Tween tw) { return tw.SetEase(Ease::Linear); }
    // Names each event with the frame time it came at.
    std::function<void()> Note(std::string what) {
        // The text is captured by value, as the callback runs long after this call has returned.
        return [this, what] { events.push_back(what + "@" + std::to_string(Frame())); };
    }
    int Frame() const { return static_cast<int>(Time::FrameCount()); }

    World w;
    GameObject* g = nullptr;
    Transform* t = nullptr;
    std::vector<std::string> events;
};

TEST_F(Sequences, AppendJoinInsertIntervalAndCallbacksFollowTheTimeline) {
    // 0-1: x to 1; 0-0.5: y to 1 (joined); 0.25-0.75: z to 1 (inserted); 1-1.5: pause;
    // callbacks at 0.5 and at 1.5.
    Sequence s = Tweens::Sequence();
    s.Append(Linear(Tweens::LocalMoveX(*t, 1, 1)))
        .Join(Linear(Tweens::LocalMoveY(*t, 1, 0.5f)))
        .Insert(0.25f, Linear(Tweens::LocalMoveZ(*t, 1, 0.5f)))
        .AppendInterval(0.5f)
        .AppendCallback(Note("end"))
        .InsertCallback(0.5f, Note("mid"))
        .OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Run(0.25f);  // frame 5
    EXPECT_NEAR(t->LocalPosition().x, 0.25f, 1e-4f);
    EXPECT_NEAR(t->LocalPosition().y, 0.5f, 1e-4f);
    // The inserted move begins at exactly 0.25 s, so it has not gone anywhere yet.
    EXPECT_NEAR(t->LocalPosition().z, 0.0f, 1e-4f);
    Run(0.25f);  // frame 10, 0.5 s
    EXPECT_NEAR(t->LocalPosition().z, 0.5f, 1e-4f);
    EXPECT_EQ(events, (std::vector<std::string>{"mid@10"}));
    Run(1.0f);  // 1.5 s
    EXPECT_EQ(t->LocalPosition(), Vec3(1, 1, 1));
    // The last step's callback comes before the sequence's own completion, though both fall in
    // frame 30.
    EXPECT_EQ(events, (std::vector<std::string>{"mid@10", "end@30", "complete@30"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, LaterStepsStartFromWhereEarlierOnesEnded) {
    // The popup's bounce: 1.2 x, 0.8 x, then 1 x its size.
    Sequence s = Tweens::Sequence();
    // A step reads its start value when it begins, not when it is built. At 0.25 s the second step
    // is half way from 1.2 to 0.8, at 1.0; had it started from the original size 1, it would be at
    // 0.9.
    s.Append(Linear(Tweens::Scale(*t, 1.2f, 0.2f)))
        .Append(Linear(Tweens::Scale(*t, 0.8f, 0.1f)))
        .Append(Linear(Tweens::Scale(*t, 1.0f, 0.1f)));
    Run(0.25f);
    EXPECT_NEAR(t->LocalScale().x, 1.0f, 1e-4f) << "half way from 1.2 to 0.8";
    Run(0.1f);
    EXPECT_NEAR(t->LocalScale().x, 0.9f, 1e-4f);
    // One big frame crosses every step: each still starts from the previous end.
    t->SetLocalScale(Vec3(2));
    Sequence big = Tweens::Sequence();
    big.Append(Linear(Tweens::Scale(*t, 3, 0.1f)))
        .Append(Linear(Tweens::Scale(*t, 1, 0.1f)).OnStart(Note("second")));
    // 0.3 s covers both steps of 0.1 s in one tick, and the second must still be started properly,
    // which its OnStart shows.
    w.Tick(0.3f);
    EXPECT_EQ(t->LocalScale(), Vec3(1));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Sequences, PrependMovesEverythingLater) {
    Sequence s = Tweens::Sequence();
    // Each prepend pushes back what is already there: y takes 0 to 0.5 and x moves to 0.5, then
    // the pause moves y to 0.5 and x to 1.0. So y is half way at 0.75 s and x at 1.25 s.
    s.Append(Linear(Tweens::LocalMoveX(*t, 1, 0.5f)))
        .Prepend(Linear(Tweens::LocalMoveY(*t, 1, 0.5f)))
        .PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Run(0.75f);
    EXPECT_NEAR(t->LocalPosition().y, 0.5f, 1e-4f);
    EXPECT_EQ(t->LocalPosition().x, 0.0f);
    Run(0.5f);
    EXPECT_NEAR(t->LocalPosition().x, 0.5f, 1e-4f);
}

TEST_F(Sequences, EndlessLoopReplaysAndDiesWithAKillOfANestedTarget) {
    // The gem counter's pulse: up and back, a pause, for ever.
    GameObject* content = GameObject::Create("Content", t);
    Transform& c = content->GetTransform();
    Sequence s = Tweens::Sequence();
    s.Append(Linear(Tweens::Scale(c, 1.2f, 0.1f)))
        .Append(Linear(Tweens::Scale(c, 1.0f, 0.1f)))
        .AppendInterval(0.3f)
        .AppendCallback(Note("loop"))
        .SetLoops(-1);
    // One pass lasts 0.1 + 0.1 + 0.3 = 0.5 s, so this is 0.05 s into the second, half way up to
    // 1.2.
    Run(0.55f);  // into the second pass
    EXPECT_NEAR(c.LocalScale().x, 1.1f, 1e-3f);
    Run(1.0f);
    EXPECT_EQ(events.size(), 3u) << "the callback once per pass";
    EXPECT_TRUE(Tweens::IsTweening(&c)) << "a sequence counts for its nested targets";
    // Two nested tweens move this target, yet the result is 1: the sequence is killed and counted
    // as a whole.
    EXPECT_EQ(Tweens::Kill(&c), 1);
    EXPECT_FALSE(s.IsActive());
    const Vec3 held = c.LocalScale();
    Run(0.2f);
    EXPECT_EQ(c.LocalScale(), held);
}

TEST_F(Sequences, YoyoPlaysTheTimelineBackwards) {
    Sequence s = Tweens::Sequence();
    s.Append(Linear(Tweens::LocalMoveX(*t, 1, 0.5f)))
        .Append(Linear(Tweens::LocalMoveY(*t, 1, 0.5f)))
        .SetLoops(2, LoopType::Yoyo);
    // The second pass runs from 1.0 s back to 0, so 1.25 s shows the timeline at 0.75, and 1.75 s
    // shows it at 0.25.
    Run(1.25f);
    EXPECT_NEAR(t->LocalPosition().y, 0.5f, 1e-4f) << "y goes back first";
    EXPECT_NEAR(t->LocalPosition().x, 1.0f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(t->LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(t->LocalPosition().y, 0.0f);
    Run(0.3f);
    EXPECT_EQ(t->LocalPosition(), Vec3(0));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, NestedTargetDestroyedStopsTheWholeSequenceQuietly) {
    GameObject* other = GameObject::Create("Other");
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::LocalMoveX(other->GetTransform(), 1, 0.5f))
        .Append(Tweens::LocalMoveX(*t, 1, 0.5f))
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    Run(0.25f);
    // Destroyed half way through the first step. The second step, whose target still lives, must
    // not run, and neither OnComplete nor OnKill is called.
    Object::DestroyImmediate(other);
    Run(1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(t->LocalPosition().x, 0.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(Sequences, OnlyNewTweensJoinAndOnlyBeforeTheStart) {
    LogCapture log;
    Tween running = Tweens::LocalMoveX(*t, 1, 1);
    Run(0.1f);
    Sequence s = Tweens::Sequence();
    s.Append(running);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only a new tween"));
    EXPECT_EQ(s.Duration(), 0.0f);
    EXPECT_TRUE(running.IsPlaying()) << "a refused tween is left alone";

    Tween nested = Tweens::LocalMoveY(*t, 1, 0.5f);
    s.Append(nested);
    Sequence other = Tweens::Sequence();
    other.Append(nested);
    EXPECT_EQ(other.Duration(), 0.0f) << "already in a sequence";
    // Refused with a warning: once nested, a tween is controlled only through its sequence.
    nested.Kill();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "belongs to a sequence"));
    Run(0.1f);
    s.Append(Tweens::LocalMoveZ(*t, 1, 0.5f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already started"));
    // Still the 0.5 s of the y move: the kill did not take it out, and the late z move was not
    // added.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
}

TEST_F(Sequences, ACallbackKillingTheSequenceStopsTheRest) {
    Sequence s = Tweens::Sequence();
    // Both callbacks are due at time 0, in the first frame. The kill must take effect between
    // them, while the sequence is still being played, so "after" is never noted.
    s.AppendCallback([&] { s.Kill(); })
        .AppendCallback(Note("after"))
        .Append(Tweens::LocalMoveX(*t, 1, 0.1f))
        .OnKill(Note("kill"));
    Run(0.3f);
    EXPECT_EQ(events, (std::vector<std::string>{"kill@1"}));
    EXPECT_EQ(t->LocalPosition().x, 0.0f);
}

}  // namespace

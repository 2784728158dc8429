/*
 * Drives the tween library through a live World and checks the values, handle states, counts and
 * callbacks that come out. Each test starts tweens on the fixture's transform or on plain
 * variables, advances simulated time frame by frame, then compares against hand-computed
 * positions. Tweens are found again either by the returned handle or by target, so both routes are
 * exercised. Time passes only through the World's ticks, so a tween does nothing between creation
 * and the next tick unless a call such as Complete, Kill or Restart acts on it directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own World and its own
// object. The World is a member and therefore exists before SetUp creates the object.
class Tweening : public ::testing::Test {
protected:
    void SetUp() override {
        g = GameObject::Create("Puppy");
        t = &g->GetTransform();
    }
    // Whole frames of `dt` covering `seconds`.
    void Run(float seconds, float dt = 0.05f) {
        // Rounds instead of truncating, because a quotient such as 0.5f / 0.05f may land just
        // under 10 and would lose a frame. A span that is no multiple of dt goes to the nearest
        // whole frame count.
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) w.Tick(dt);
    }
    float X() const { return t->LocalPosition().x; }

    World w;
    GameObject* g = nullptr;
    Transform* t = nullptr;
};

TEST_F(Tweening, DefaultEaseIsOutQuadAndTheEndIsExact) {
    int completed = 0;
    Tween tw = Tweens::LocalMoveX(*t, 10, 1).OnComplete([&] { ++completed; });
    Run(0.5f);
    // Out-quad is 1 - (1 - p)^2, so p = 0.5 gives 0.75 of the way to 10.
    EXPECT_NEAR(X(), 7.5f, 1e-3f) << "out-quad at half time";
    EXPECT_TRUE(tw.IsPlaying());
    // Goes 0.1 s past the end, so small errors in the summed frame times cannot leave the tween
    // one frame short. Exact equality then holds because the final value is the end value itself,
    // not an interpolation.
    Run(0.6f);
    EXPECT_EQ(X(), 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw.IsActive()) << "auto-killed at its end";
    EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(Tweening, StartValueIsReadWhenTheDelayEnds) {
    int started = 0;
    Tweens::LocalMoveX(*t, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++started; });
    Run(0.25f);
    EXPECT_EQ(X(), 0.0f);
    t->SetLocalPosition({4, 0, 0});  // moved by someone else while waiting
    // These five frames use up the rest of the 0.5 s delay. OnStart fires here and the start value
    // becomes 4, so the later half-way point is 4 + (10 - 4) * 0.5 = 7.
    Run(0.25f);
    EXPECT_EQ(started, 1);
    Run(0.5f);
    EXPECT_NEAR(X(), 7.0f, 1e-3f) << "half way from 4 to 10";
    Run(0.5f);
    EXPECT_EQ(X(), 10.0f);
    EXPECT_EQ(started, 1);
}

// One row of the loop table. Sample times count from the tween's start, not from the previous
// sample, and each pass lasts one second from 0 to 10.
struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    std::vector<std::pair<float, float>> samples;  // (seconds, x)
    float end;
};

TEST_F(Tweening, LoopsRestartYoyoAndIncrement) {
    // At 1.25 s the second pass is a quarter done: restart reads 2.5, yoyo runs back to 10 - 2.5 =
    // 7.5, and incremental continues from 10 to 12.5. Yoyo ends at 0 after an even number of
    // passes and at 10 after an odd one.
    const LoopCase cases[] = {
        {"restart", LoopType::Restart, 2, {{0.5f, 5}, {1.25f, 2.5f}}, 10},
        {"yoyo", LoopType::Yoyo, 2, {{0.5f, 5}, {1.25f, 7.5f}}, 0},
        {"yoyo three", LoopType::Yoyo, 3, {{1.25f, 7.5f}, {2.5f, 5}}, 10},
        {"incremental", LoopType::Incremental, 2, {{0.5f, 5}, {1.25f, 12.5f}}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row leaves x at its own end value, and the next tween would take that as
        // its start.
        t->SetLocalPosition({0, 0, 0});
        int completed = 0;
        Tween tw = Tweens::LocalMoveX(*t, 10, 1)
                       .SetEase(Ease::Linear)
                       .SetLoops(c.loops, c.type)
                       .OnComplete([&] { ++completed; });
        float clock = 0;
        for (const auto& [at, x] : c.samples) {
            Run(at - clock);
            clock = at;
            EXPECT_NEAR(X(), x, 1e-3f) << "at " << at;
        }
        // Runs to half a second past the last loop. For two loops with the clock at 1.25 that is
        // 1.25 s more, enough to show that completion is not reported a second time.
        Run(static_cast<float>(c.loops) + 0.5f - clock);
        EXPECT_NEAR(X(), c.end, 1e-4f);
        EXPECT_EQ(completed, 1) << "once, after the last loop";
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(Tweening, EndlessLoopsKeepGoingAndCannotBeCompleted) {
    int completed = 0;
    Tween tw = Tweens::LocalMoveX(*t, 10, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] {
        ++completed;
    });
    // 206 frames: ten whole loops and 0.3 of the eleventh, hence x = 3 and ten completed loops.
    // The tolerance on x is wider than elsewhere because the error of that many added steps builds
    // up.
    Run(10.3f);
    EXPECT_TRUE(tw.IsPlaying());
    EXPECT_NEAR(X(), 3.0f, 1e-2f);
    EXPECT_EQ(tw.CompletedLoops(), 10);
    EXPECT_TRUE(std::isinf(tw.Duration()));
    // An endless tween has no last value to jump to, so the call leaves it playing and fires no
    // callback.
    tw.Complete();
    EXPECT_TRUE(tw.IsPlaying());
    EXPECT_EQ(completed, 0);
}

TEST_F(Tweening, RelativeAddsToTheStartValue) {
    t->SetLocalPosition({1, 1, 1});
    Tweens::LocalMove(*t, {1, 2, 3}, 0.5f).SetRelative();
    // A relative turn goes all the way round, through the half turn.
    Tweens::LocalRotate(*t, {0, 360, 0}, 1).SetRelative().SetEase(Ease::Linear);
    // A full turn begins and ends in the same orientation, so only a reading on the way can tell
    // it from no turn at all. Half of 360 is 180.
    Run(0.5f);
    EXPECT_NEAR(t->LocalEulerAngles().y, 180.0f, 0.1f);
    Run(0.55f);
    const Vec3 p = t->LocalPosition();
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
    EXPECT_NEAR(p.z, 4, 1e-5f);
}

TEST_F(Tweening, EulerTurnsKeepTheirDirection) {
    struct Case {
        float from, to;
        RotateMode mode;
        float midway;  // z as the transform reports it, in [0, 360)
    };
    // The midway value is half the signed turn, wrapped into [0, 360): 0 to -180 passes -90, read
    // as 270. For 0 to 270 the short way is -90, so its middle is -45, read as 315, while the long
    // way passes 135.
    const Case cases[] = {
        {0, -180, RotateMode::Fast, 270},          // a half turn the negative way stays so
        {0, 180, RotateMode::Fast, 90},            // and the positive way too
        {180, 0, RotateMode::Fast, 90},            // back from the half turn
        {0, 270, RotateMode::Fast, 315},           // otherwise the short way
        {0, 270, RotateMode::FastBeyond360, 135},  // or the long way when asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        t->SetLocalEulerAngles({0, 0, c.from});
        Tweens::LocalRotate(*t, {0, 0, c.to}, 1, c.mode).SetEase(Ease::Linear);
        Run(0.5f);
        EXPECT_NEAR(t->LocalEulerAngles().z, c.midway, 0.1f);
        Run(0.55f);
        // Compares orientations and not Euler numbers, since -180 and 180 describe the same
        // rotation.
        EXPECT_LT(math::Angle(t->LocalRotation(), math::Euler(0, 0, c.to)), 0.1f);
    }
}

TEST_F(Tweening, AxisAddTurnsAboutLocalAxes) {
    t->SetLocalEulerAngles({0, 90, 0});
    Tweens::LocalRotate(*t, {90, 0, 0}, 0.5f, RotateMode::LocalAxisAdd);
    Run(0.55f);
    // The added turn stands on the right of the product, so it acts about the axes already yawed
    // by 90 degrees. Swapping the factors would turn about the parent's x axis and give another
    // orientation.
    const Quat expected = math::Euler(0, 90, 0) * math::Euler(90, 0, 0);
    EXPECT_LT(math::Angle(t->LocalRotation(), expected), 0.1f);
}

TEST_F(Tweening, KillCompleteAndIsTweeningByTarget) {
    GameObject* other = GameObject::Create("Other");
    std::vector<std::string> log;
    Tweens::LocalMoveX(*t, 10, 1).OnComplete([&] { log.push_back("a done"); }).OnKill([&] {
        log.push_back("a killed");
    });
    Tweens::Scale(*t, 2, 1).OnComplete([&] { log.push_back("b done"); });
    Tween o = Tweens::LocalMoveY(other->GetTransform(), 5, 1).OnComplete([&] {
        log.push_back("o done");
    });
    float value = 0;
    // A getter and setter pair names no object by itself, so SetTarget supplies the key by which
    // this tween is found. The key is the object and not its transform, which is why killing by
    // transform leaves it running.
    Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetTarget(g);
    Run(0.2f);
    EXPECT_TRUE(Tweens::IsTweening(t));
    EXPECT_TRUE(Tweens::IsTweening(g)) << "a target may be any engine object";

    // Counts the move and the scale. Only the move has a kill callback, so the log gains a single
    // entry.
    EXPECT_EQ(Tweens::Kill(t), 2);
    EXPECT_FALSE(Tweens::IsTweening(t));
    EXPECT_TRUE(Tweens::IsTweening(g));
    EXPECT_EQ(log, (std::vector<std::string>{"a killed"})) << "killing does not complete";
    const float x = X();
    Run(0.2f);
    EXPECT_EQ(X(), x) << "a killed tween no longer moves its value";

    EXPECT_EQ(Tweens::Complete(&other->GetTransform()), 1);
    EXPECT_EQ(other->GetTransform().LocalPosition().y, 5.0f) << "jumped to the end";
    EXPECT_FALSE(o.IsActive());

    EXPECT_EQ(Tweens::Kill(g, true), 1);
    EXPECT_EQ(value, 1.0f) << "kill with complete jumps to the end";
    EXPECT_EQ(Tweens::Kill(g), 0);
    EXPECT_EQ(log.back(), "o done");
}

TEST_F(Tweening, KillAllAndPlayingCount) {
    Tween a = Tweens::LocalMoveX(*t, 1, 1);
    Tween b = Tweens::LocalMoveY(*t, 1, 1);
    Tween c = Tweens::LocalMoveZ(*t, 1, 1).OnComplete([] {});
    b.Pause();
    EXPECT_EQ(Tweens::PlayingCount(), 2) << "a paused tween does not count";
    Run(0.5f);
    EXPECT_EQ(t->LocalPosition().y, 0.0f) << "paused";
    b.Play();
    Run(0.1f);
    EXPECT_GT(t->LocalPosition().y, 0.0f);
    // Completing first brings all three axes to 1, including y, which had only 0.1 s of play after
    // its pause.
    EXPECT_EQ(Tweens::KillAll(true), 3);
    EXPECT_EQ(t->LocalPosition(), Vec3(1, 1, 1));
    EXPECT_EQ(Tweens::PlayingCount(), 0);
    EXPECT_FALSE(a.IsActive() || b.IsActive() || c.IsActive());
}

TEST_F(Tweening, TargetDestroyedMidTweenStopsQuietly) {
    LogCapture log;
    int calls = 0, updates = 0;
    Tween tw = Tweens::LocalMoveX(*t, 10, 1)
                   .OnComplete([&] { ++calls; })
                   .OnKill([&] { ++calls; })
                   .OnUpdate([&] { ++updates; });
    Run(0.5f);
    const int before = updates;
    Object::DestroyImmediate(g);
    Run(1.0f);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(t));
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // line to read.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(Tweening, UnscaledTweensRunWhileTimeStandsStill) {
    Time::SetTimeScale(0);
    Tween scaled = Tweens::LocalMoveX(*t, 10, 0.5f);
    Tween unscaled = Tweens::LocalMoveY(*t, 10, 0.5f).SetUpdate(true);
    Run(0.6f);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_EQ(t->LocalPosition().y, 10.0f);
    EXPECT_FALSE(unscaled.IsActive());
}

TEST_F(Tweening, CallbacksMayKillTheirOwnTweenOrMakeNewOnes) {
    int updates = 0, kills = 0, completes = 0;
    Tween self;
    // Assigned separately from its declaration because the update callback captures the handle by
    // reference and uses it to kill the tween from inside its own second update.
    self = Tweens::LocalMoveX(*t, 10, 1)
               .OnUpdate([&] {
                   if (++updates == 2) self.Kill();
               })
               .OnKill([&] { ++kills; })
               .OnComplete([&] { ++completes; });
    // A chain: each completion starts the next step.
    std::vector<float> steps;
    // The value is already at its end when the completion callback runs, so the steps read exactly
    // 1 and 2.
    Tweens::LocalMoveY(*t, 1, 0.1f).OnComplete([&] {
        steps.push_back(t->LocalPosition().y);
        Tweens::LocalMoveY(*t, 2, 0.1f).OnComplete([&] { steps.push_back(t->LocalPosition().y); });
    });
    Run(1.0f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(steps, (std::vector<float>{1, 2}));
}

TEST_F(Tweening, FaultyCallbacksAreLoggedAndTheTweenGoesOn) {
    LogCapture log;
    int completes = 0;
    // A throwing update callback costs only a log entry each time: the move still reaches 10 and
    // completes. A throwing setter, by contrast, ends its tween.
    Tweens::LocalMoveX(*t, 10, 0.2f)
        .OnUpdate([] { throw std::runtime_error("bad update"); })
        .OnComplete([&] { ++completes; });
    // A setter that throws cannot be tweened further.
    Tween broken = Tweens::To<float>([] { return 0.0f; },
                                     [](float) { throw std::runtime_error("bad setter"); }, 1, 1);
    Run(0.3f);
    EXPECT_EQ(X(), 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad update"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad setter"));
    EXPECT_FALSE(broken.IsActive());
}

TEST_F(Tweening, RestartWithoutAutoKillPlaysAgainFromTheStart) {
    int completes = 0;
    Tween tw =
        Tweens::LocalMoveX(*t, 10, 0.5f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
            ++completes;
        });
    Run(0.6f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_TRUE(Tweens::IsTweening(t)) << "alive until killed";
    // Puts the start value back at once, without a tick. It is the 0 read on the first run, not
    // the 10 where the object now stands.
    tw.Restart();
    EXPECT_EQ(X(), 0.0f);
    Run(0.25f);
    EXPECT_NEAR(X(), 5.0f, 1e-3f);
    Run(0.3f);
    EXPECT_EQ(completes, 2);
}

TEST_F(Tweening, GenericValues) {
    int number = 0;
    Color colour{1, 1, 1, 1};
    Quat q = math::Identity();
    Tweens::To<int>([&] { return number; }, [&](int v) { number = v; }, 10, 1)
        .SetEase(Ease::Linear);
    Tweens::To<Color>([&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 1, 1, 0}, 1)
        .SetEase(Ease::Linear);
    Tweens::To<Quat>([&] { return q; }, [&](Quat v) { q = v; }, math::Euler(0, 90, 0), 1)
        .SetEase(Ease::Linear);
    // At 0.35 of the way: 3.5 for the integer, 1 - 0.35 = 0.65 for alpha, and 90 * 0.35 = 31.5
    // degrees for the rotation.
    Run(0.35f);
    EXPECT_EQ(number, 4) << "3.5 rounds";
    EXPECT_NEAR(colour.a, 0.65f, 1e-3f);
    EXPECT_NEAR(colour.r, 1.0f, 1e-6f);
    EXPECT_NEAR(math::Angle(q, math::Identity()), 31.5f, 0.1f);
}

TEST_F(Tweening, ZeroDurationCompletesOnTheFirstFrame) {
    int completes = 0;
    Tweens::Scale(*t, 3, 0).OnComplete([&] { ++completes; });
    // Even with no duration the value is set by a tick, not by the creating call.
    w.Tick(0.01f);
    EXPECT_EQ(t->LocalScale(), Vec3(3));
    EXPECT_EQ(completes, 1);
}

}  // namespace

namespace {
TEST_F(Tweening, ChangeEndValueTurnsARunningMoveFromWhereItIs) {
    Tween tw = Tweens::LocalMoveX(*t, 10, 1).SetEase(Ease::Linear);
    Run(0.5f);
    ASSERT_NEAR(X(), 5.0f, 1e-3f);
    ASSERT_TRUE(tw.ChangeEndValue(-5.0f));
    Run(0.5f);
    EXPECT_NEAR(X(), 0.0f, 1e-3f) << "half way from 5 to -5, over the whole duration again";
    Run(0.55f);
    EXPECT_NEAR(X(), -5.0f, 1e-4f);
    EXPECT_FALSE(tw.IsActive()) << "auto-killed at its new end";

    struct Refused {
        const char* name;
        // A factory, so that the tween is built inside the loop, after KillAll and the position
        // reset. Built with the table, it would be killed before its turn came.
        std::function<Tween()> make;
    };
    const Refused refused[] = {
        {"killed",
         [&] {
             Tween k = Tweens::LocalMoveX(*t, 1, 1);
             k.Kill();
             return k;
         }},
        {"of another value type", [&] { return Tweens::LocalMove(*t, Vec3(1), 1); }},
        {"inside a sequence",
         [&] {
             Tween inner = Tweens::LocalMoveX(*t, 1, 1);
             Tweens::Sequence().Append(inner);
             return inner;
         }},
    };
    for (const Refused& r : refused) {
        Tweens::KillAll();
        t->SetLocalPosition({2, 0, 0});
        Tween other = r.make();
        EXPECT_FALSE(other.ChangeEndValue(7.0f)) << r.name;
        // Runs past the one-second duration, so an end value wrongly accepted would show up as x =
        // 7.
        Run(1.1f);
        EXPECT_NE(X(), 7.0f) << r.name << ": nothing changed";
    }
}

TEST_F(Tweening, KillByTargetFromACompletionSeesEveryTween) {
    // Completing one tween by target fires a callback that kills and makes more: each tween
    // there at the call is visited once, the new one is left alone.
    GameObject* other = GameObject::Create("Other");
    Transform& o = other->GetTransform();
    int made = 0;
    Tweens::LocalMoveX(*t, 1, 1).OnComplete([&] {
        Tweens::Kill(&o);
        for (int i = 0; i < 40; ++i) Tweens::LocalMoveZ(*t, 3, 1), ++made;
    });
    Tweens::LocalMoveY(*t, 2, 1);
    Tweens::LocalMoveY(o, 2, 1);
    // Counts the two tweens on this transform. The first one's callback kills the tween on the
    // other object and adds forty here, yet the second is still completed and the forty are not
    // counted.
    EXPECT_EQ(Tweens::Complete(t), 2);
    EXPECT_EQ(made, 40);
    EXPECT_FALSE(Tweens::IsTweening(&o));
    EXPECT_EQ(t->LocalPosition().y, 2.0f);
    EXPECT_EQ(Tweens::Kill(t), 40) << "the tweens made in the callback run on";
}

TEST_F(Tweening, KillAllFromACallbackInTheFrameSeesOnlyTheTweensThereAtTheCall) {
    // Inside the frame's update new tweens wait aside: one made before the call is killed
    // with the rest, one a kill callback makes during the call runs on.
    Tween before, during;
    // Zero duration makes it complete in the first frame, which puts the KillAll call inside the
    // frame's update.
    Tween killer = Tweens::LocalMoveX(*t, 1, 0).OnComplete([&] {
        before = Tweens::LocalMoveY(*t, 1, 1);
        EXPECT_EQ(Tweens::KillAll(), 3) << "itself, the other and the one made before";
    });
    Tween other = Tweens::LocalMoveZ(*t, 1, 1).OnKill([&] { during = Tweens::Scale(*t, 2, 1); });
    Run(0.05f);
    EXPECT_FALSE(before.IsActive());
    EXPECT_FALSE(other.IsActive());
    ASSERT_TRUE(during.IsActive()) << "made during the call";
    // Twenty frames after the one that created it, the surviving scale tween has had its full
    // second and lands on 2.
    Run(1.0f);
    EXPECT_EQ(t->LocalScale(), Vec3(2));
}
}  // namespace

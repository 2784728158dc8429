/*
 * Tests the animation player by running small synthetic clips and reading the result back from the
 * animated object. A ramp clip makes local x equal to the sampled time, so wrapping, speed and end
 * behaviour can be read as a position; a constant clip makes x depend on blend weights alone. The
 * fixture builds a world with one object and a player that doesn't start by itself, and tests add
 * clips, play them and tick the world in fixed steps. A state's time and the sampled pose are
 * checked separately, because looping time runs on past the clip's length while the pose wraps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"

using namespace engine;

namespace animtest {

// Collects clip events sent to its object.
class Listener : public Component {
    // Describe lists the methods under the same names that the clip events below carry, which is
    // how an event's text finds its method.
    ENGINE_COMPONENT(Listener, Component)
public:
    std::vector<std::string> heard;
    void OnStep(std::string side) { heard.push_back(side); }
    void Bark() { heard.push_back("bark"); }
    static void Describe(TypeBuilder<Listener>& t) {
        t.Method("OnStep", &Listener::OnStep).Method("Bark", &Listener::Bark);
    }
};

}  // namespace animtest

ENGINE_REGISTER(animtest::Listener)

namespace {

using animtest::Listener;

// x goes from 0 to `length` over the clip, so x shows the sampled time.
std::shared_ptr<AnimationClip> Ramp(const std::string& name, float length,
                                    WrapMode mode = WrapMode::Default, const std::string& path = "",
                                    float scale = 1) {
    auto clip = std::make_shared<AnimationClip>(name);
    // The end value is length * scale, so x equals the time only at scale 1; the nodding clip uses
    // scale 90 to reach 90 after one second.
    clip->SetCurve(path, "localPosition.x",
                   AnimationCurve::Linear({{0, 0}, {length, length * scale}}));
    clip->SetWrapMode(mode);
    return clip;
}

// Both keys have the same value, so x stays the same at whatever time the clip is sampled, and any
// other x must come from blending.
std::shared_ptr<AnimationClip> Hold(const std::string& name, float x) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->SetCurve("", "localPosition.x", AnimationCurve::Linear({{0, x}, {1, x}}));
    clip->SetWrapMode(WrapMode::Loop);
    return clip;
}

// Each test gets a new fixture and so its own world, object and player; clips and states don't
// carry over from one test to the next.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        g = GameObject::Create("Puppy");
        anim = g->AddComponent<Animation>();
        // Without this the player could start a clip on its own, and the tests rely on starting
        // clips themselves.
        anim->PlayAutomatically = false;
    }
    void Run(float seconds, float dt = 0.05f) {
        // Rounding keeps the number of ticks right when the float division lands just below a
        // whole number; 1.5 s at 0.05 s gives 30 ticks. A length that is no multiple of dt is
        // rounded to the nearest tick.
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) w.Tick(dt);
    }
    float X() const { return g->GetTransform().LocalPosition().x; }

    World w;
    GameObject* g = nullptr;
    Animation* anim = nullptr;
};

// After 1.5 s of a one-second loop the state still reports 1.5, in seconds and normalised alike as
// the length is 1, while the pose is taken at 0.5.
TEST_F(Player, LoopingTimeGrowsPastTheLength) {
    anim->AddClip(Ramp("Run", 1, WrapMode::Loop), "Run");
    anim->Play("Run");
    Run(1.5f);
    AnimationState& s = *(*anim)["Run"];
    EXPECT_TRUE(anim->IsPlaying("Run"));
    EXPECT_NEAR(s.Time(), 1.5f, 1e-4f);
    EXPECT_NEAR(s.NormalizedTime(), 1.5f, 1e-4f);
    EXPECT_NEAR(X(), 0.5f, 1e-4f) << "sampled within the loop";
}

TEST_F(Player, OnceStopsAtItsEndWithItsTimeBackAtZero) {
    anim->AddClip(Ramp("Bark", 1, WrapMode::Once), "Bark");
    anim->Play("Bark");
    Run(0.5f);
    EXPECT_TRUE(anim->IsPlaying());
    // This brings the total to 1.1 s, just past the end of the one-second clip.
    Run(0.6f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FALSE(anim->IsPlaying("Bark"));
    EXPECT_EQ(anim->GetState("Bark")->Time(), 0.0f);
    EXPECT_FLOAT_EQ(X(), 1.0f) << "the last pose stays";
}

TEST_F(Player, CrossFadeToThePlayingClipDoesNotRestartIt) {
    anim->AddClip(Ramp("Idle", 2, WrapMode::Loop), "Idle");
    anim->CrossFade("Idle", 0.3f);
    Run(0.5f);
    anim->CrossFade("Idle", 0.3f);
    anim->Play("Idle");
    Run(0.1f);
    // 0.5 s before the repeated calls plus 0.1 s after them; a restart would leave only 0.1.
    EXPECT_NEAR(anim->GetState("Idle")->Time(), 0.6f, 1e-4f);
}

TEST_F(Player, WrapModes) {
    struct Case {
        WrapMode clipMode, playerMode;
        float x;
        bool playing;
    };
    // Each row plays a one-second ramp for 1.25 s: looping shows 0.25, ping-pong comes back to 2 -
    // 1.25 = 0.75, and the clamped and once modes hold 1. With both modes left at default the clip
    // ends like a once clip.
    const Case cases[] = {
        {WrapMode::Once, WrapMode::Default, 1.0f, false},
        {WrapMode::Loop, WrapMode::Default, 0.25f, true},
        {WrapMode::PingPong, WrapMode::Default, 0.75f, true},
        {WrapMode::ClampForever, WrapMode::Default, 1.0f, true},
        {WrapMode::Default, WrapMode::Loop, 0.25f, true},  // the player's mode fills in
        {WrapMode::Default, WrapMode::Default, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << WrapModeName(c.clipMode) << " in " << WrapModeName(c.playerMode));
        anim->SetWrapMode(c.playerMode);
        // The same name is used in every round, so the new clip has to take the place of the one
        // before it.
        anim->AddClip(Ramp("Clip", 1, c.clipMode), "Clip");
        anim->Play("Clip");
        Run(1.25f);
        EXPECT_NEAR(X(), c.x, 1e-4f);
        EXPECT_EQ(anim->IsPlaying(), c.playing);
        if (c.playing) {
            // Time is compared only while playing, since a clip that ended has its time back at
            // zero.
            EXPECT_NEAR(anim->GetState("Clip")->Time(), 1.25f, 1e-4f);
        }
        anim->Stop();
    }
}

TEST_F(Player, NegativeSpeedPlaysBackwards) {
    anim->AddClip(Ramp("Hop", 1, WrapMode::Loop), "Hop");
    anim->Play("Hop");
    anim->GetState("Hop")->SetSpeed(-1);
    Run(0.25f);
    // The time is now -0.25, which wraps to 1 - 0.25 = 0.75.
    EXPECT_NEAR(X(), 0.75f, 1e-4f) << "wrapped round to the end, going down";
    EXPECT_LT(anim->GetState("Hop")->Time(), 0.0f);

    anim->AddClip(Ramp("Back", 1, WrapMode::Once), "Back");
    AnimationState& once = *anim->GetState("Back");
    anim->Play("Back");
    // Speed and start are set after Play: from 0.5 at speed -2, the first 0.1 s leads to 0.3 and
    // the next 0.2 s would lead to -0.1, past the start.
    once.SetSpeed(-2);
    once.SetNormalizedTime(0.5f);
    Run(0.1f);
    EXPECT_NEAR(X(), 0.3f, 1e-4f);
    Run(0.2f);
    EXPECT_FALSE(anim->IsPlaying("Back")) << "a once clip going backwards ends at its start";
    EXPECT_EQ(once.Time(), 0.0f);
}

TEST_F(Player, NormalisedTimeAndSample) {
    anim->AddClip(Ramp("Sit", 2, WrapMode::Once), "Sit");
    AnimationState& s = *anim->GetState("Sit");
    EXPECT_FLOAT_EQ(s.Length(), 2);
    anim->Play("Sit");
    s.SetNormalizedTime(0.75f);
    EXPECT_FLOAT_EQ(s.Time(), 1.5f);
    // No tick runs between setting the time and reading x, so the pose can come only from this
    // call.
    anim->Sample();
    EXPECT_FLOAT_EQ(X(), 1.5f) << "sampled at once, time not moved";
    EXPECT_FLOAT_EQ(s.Time(), 1.5f);
}

TEST_F(Player, CrossFadeMovesWeightsOverTheFadeTime) {
    anim->AddClip(Hold("Idle", 0), "Idle");
    anim->AddClip(Hold("Walk", 4), "Walk");
    anim->Play("Idle");
    Run(0.1f);
    anim->CrossFade("Walk", 0.5f);
    Run(0.25f);
    AnimationState& idle = *anim->GetState("Idle");
    AnimationState& walk = *anim->GetState("Walk");
    // Halfway through the 0.5 s fade the weights are equal, so x is 0.5 * 0 + 0.5 * 4 = 2.
    EXPECT_NEAR(idle.Weight(), 0.5f, 1e-3f);
    EXPECT_NEAR(walk.Weight(), 0.5f, 1e-3f);
    EXPECT_NEAR(X(), 2.0f, 1e-3f);
    // In total 0.55 s have passed since the fade began, just more than its length.
    Run(0.3f);
    EXPECT_FALSE(idle.Enabled()) << "faded out, then stopped";
    EXPECT_EQ(idle.Time(), 0.0f);
    EXPECT_FLOAT_EQ(walk.Weight(), 1.0f);
    EXPECT_FLOAT_EQ(X(), 4.0f);
}

TEST_F(Player, HigherLayersTakeTheirWeightFirst) {
    anim->AddClip(Hold("Move", 1), "Move");
    anim->AddClip(Hold("Coin", 3), "Coin");
    anim->Play("Move");
    AnimationState& coin = *anim->GetState("Coin");
    // The layer is set before Play, because Play stops the other clips of the same layer and Move
    // has to keep running.
    coin.SetLayer(1);
    anim->Play("Coin");
    EXPECT_TRUE(anim->IsPlaying("Move")) << "another layer is not stopped";
    coin.SetWeight(0.5f);
    Run(0.1f);
    // The upper layer takes half and leaves half: 0.5 * 3 + 0.5 * 1 = 2. At full weight nothing is
    // left for Move and x becomes 3.
    EXPECT_NEAR(X(), 2.0f, 1e-4f) << "half coin, the rest to the lower layer";
    coin.SetWeight(1);
    Run(0.1f);
    EXPECT_NEAR(X(), 3.0f, 1e-4f);
}

TEST_F(Player, ClipEventsFireOncePerCrossingWithTheirText) {
    auto* ears = g->AddComponent<Listener>();
    auto clip = Ramp("Trot", 1, WrapMode::Loop);
    clip->AddEvent({0, "OnStep", "left"});
    clip->AddEvent({0.5f, "OnStep", "right"});
    clip->AddEvent({0.5f, "Unheard", ""});  // no receiver: nothing said
    anim->AddClip(clip, "Trot");
    LogCapture log;
    anim->Play("Trot");
    Run(2.25f);
    // The events fall at 0, 0.5, 1, 1.5 and 2 s, so the one at time zero fires at the start and
    // again on each new round.
    EXPECT_EQ(ears->heard, (std::vector<std::string>{"left", "right", "left", "right", "left"}));
    EXPECT_TRUE(log.Lines().empty());

    ears->heard.clear();
    auto bark = Ramp("Bark", 0.5f, WrapMode::Once);
    // This event sits exactly on the clip's end, where a once clip stops; it must still fire, and
    // not again in the half second that follows.
    bark->AddEvent({0.5f, "Bark", ""});
    anim->AddClip(bark, "Bark");
    anim->Play("Bark");
    Run(1.0f);
    EXPECT_EQ(ears->heard, (std::vector<std::string>{"bark"})) << "at the end, once";
}

TEST_F(Player, CurvesOfChildrenAndOfBoundProperties) {
    GameObject* body = GameObject::Create("Body", &g->GetTransform());
    GameObject::Create("Head", &body->GetTransform());
    float glow = 0;
    // The binder answers for properties starting with "glow." and hands back a getter and a setter
    // for the local variable, so the clip drives a plain float.
    AnimationClip::RegisterPropertyBinder(
        "glow.", [&glow](GameObject&, std::string_view) -> std::optional<PropertyAccess> {
            return PropertyAccess{[&glow] { return glow; }, [&glow](float v) { glow = v; }};
        });
    auto clip = Ramp("Nod", 1, WrapMode::Loop, "Body/Head", 90);
    clip->SetCurve("Body/Head", "localEulerAngles.z", AnimationCurve::Linear({{0, 0}, {1, 90}}));
    clip->SetCurve("", "glow.level", AnimationCurve::Linear({{0, 0}, {1, 1}}));
    // Nothing is registered for this property, and the next curve names a child that doesn't
    // exist; both should be reported while the other curves go on playing.
    clip->SetCurve("", "fur.shine", AnimationCurve::Linear({{0, 0}, {1, 1}}));
    clip->SetCurve("Tail", "localScale.x", AnimationCurve::Linear({{0, 1}, {1, 2}}));
    anim->AddClip(clip, "Nod");
    LogCapture log;
    anim->Play("Nod");
    Run(0.5f);
    Run(0.25f);
    const Transform* head = g->GetTransform().Find("Body/Head");
    // At 0.75 s both the angle and the position stand at 0.75 * 90 = 67.5.
    EXPECT_NEAR(head->LocalEulerAngles().z, 67.5f, 1e-2f);
    EXPECT_NEAR(head->LocalPosition().x, 67.5f, 1e-2f);
    EXPECT_NEAR(glow, 0.75f, 1e-4f);
    EXPECT_EQ(X(), 0.0f) << "the object itself has no position curve";
    int unbound = 0, missing = 0;
    for (const auto& line : log.Lines()) {
        // The comparison adds 1 for a matching line and 0 otherwise, so the sums count warnings
        // over all 15 frames.
        unbound += line.text.find("fur.shine") != std::string::npos;
        missing += line.text.find("no child 'Tail'") != std::string::npos;
    }
    EXPECT_EQ(unbound, 1) << "one warning, not one per frame";
    EXPECT_EQ(missing, 1);
}

// A clip moving transforms that are there already is bound when it is added, so the frame
// that first plays it takes nothing from the heap; one aimed at a child not made yet is
// bound when first sampled and then finds it.
TEST_F(Player, ClipsOfPresentTransformsAreBoundWhenAdded) {
    GameObject* leg = GameObject::Create("Leg", &g->GetTransform());
    auto wag = std::make_shared<AnimationClip>("Wag");
    wag->SetCurve("Leg", "localPosition.y", AnimationCurve::Linear({{0, 0}, {1, 2}}));
    wag->SetCurve("Leg", "localRotation.y", AnimationCurve::Linear({{0, 0}, {1, 0}}));
    wag->SetCurve("Leg", "localRotation.w", AnimationCurve::Linear({{0, 1}, {1, 1}}));
    wag->SetCurve("", "localScale.x", AnimationCurve::Linear({{0, 1}, {1, 3}}));
    wag->SetWrapMode(WrapMode::Loop);
    anim->AddClip(wag, "Wag");
    // There is no child named Tail yet, so this clip can't be bound here as Wag was.
    anim->AddClip(Ramp("Tail", 1, WrapMode::Loop, "Tail"), "Tail");

    anim->Play("Wag");
    (*anim)["Wag"]->SetTime(0.5f);
    // Counting begins after Play and SetTime, so only the heap use of the first Sample is
    // measured.
    const bench::allocs::Scope first;
    anim->Sample();
    EXPECT_EQ(first.Count(), 0);
    EXPECT_NEAR(leg->GetTransform().LocalPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(g->GetTransform().LocalScale().x, 2.0f, 1e-4f);

    GameObject* tail = GameObject::Create("Tail", &g->GetTransform());
    anim->Play("Tail");
    (*anim)["Tail"]->SetTime(0.25f);
    anim->Sample();
    EXPECT_NEAR(tail->GetTransform().LocalPosition().x, 0.25f, 1e-4f);
}

TEST_F(Player, DefaultClipPlaysAutomaticallyUnlessSomethingPlays) {
    GameObject* other = GameObject::Create("Prop");
    auto* a = other->AddComponent<Animation>();
    // PlayAutomatically is left as it is on this player, unlike the fixture's own, so Idle should
    // start without a call to Play.
    a->SetClip(Ramp("Idle", 1, WrapMode::Loop));
    Run(0.1f);
    EXPECT_TRUE(a->IsPlaying("Idle"));

    auto* b = GameObject::Create("Puppy2")->AddComponent<Animation>();
    b->SetClip(Ramp("Idle", 1, WrapMode::Loop));
    b->AddClip(Ramp("Bark", 1, WrapMode::Once), "Bark");
    b->Play("Bark");  // a behaviour's own Start may come first
    Run(0.1f);
    EXPECT_TRUE(b->IsPlaying("Bark"));
    EXPECT_FALSE(b->IsPlaying("Idle"));
}

TEST_F(Player, StepsWithScaledTimeAndForgetsDestroyedPlayers) {
    anim->AddClip(Ramp("Run", 1, WrapMode::Loop), "Run");
    anim->Play("Run");
    Time::SetTimeScale(0);
    Run(0.5f);
    EXPECT_EQ(anim->GetState("Run")->Time(), 0.0f);
    // The scale is set through a static call and not on this world, so it is put back before going
    // on; the ticks below then run at normal speed.
    Time::SetTimeScale(1);
    Object::Destroy(g);
    Run(0.2f);  // the player is gone from the frame's list
}

}  // namespace

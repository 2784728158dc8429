// The flying reward icon: it starts over its object, lands where it was sent and pays once.
#include "HudFixture.h"
#include "engine/fx/Fx.h"
#include "home/hud/RewardsGetEffect.h"

namespace {

using hud_test::HudFixture;
using RT = RewardsGetEffect::RewardsType;

// Nothing is added to HudFixture; the derived name makes these tests a suite of their own.
struct RewardFlight : HudFixture {};

// With nothing to fly, Show returns null and calls back with 0 before it returns: no frame is run
// between the call and the checks.
TEST_F(RewardFlight, ACountOfZeroCallsBackAtOnceAndFliesNothing) {
    // Taken before both calls, so an icon left under the root by either would change the count.
    const size_t children = uiRoot->GetTransform().ChildCount();
    std::vector<int> got;
    EXPECT_EQ(RewardsGetEffect::Show(
                  0, nullptr, engine::Vec3(0), [&](int n) { got.push_back(n); }, RT::Gem),
              nullptr);
    EXPECT_EQ(got, std::vector<int>{0});
    // A null callback must be accepted here too, or the immediate call would crash.
    EXPECT_EQ(RewardsGetEffect::Show(0, nullptr, engine::Vec3(0), nullptr, RT::Exp), nullptr);
    EXPECT_EQ(uiRoot->GetTransform().ChildCount(), children);
}

TEST_F(RewardFlight, EachTypeFliesFromAboveItsObjectToWhereItWasSent) {
    // The scene is shared by both passes, so the sound count grows: 1 after the gem, 2 after the
    // experience.
    for (const RT type : {RT::Gem, RT::Exp}) {
        SCOPED_TRACE(RewardsGetEffect::TemplateOf(type));
        auto* start = engine::GameObject::Create("Puppy");
        start->GetTransform().SetPosition(engine::Vec3(1, 0, 0));
        const engine::Vec3 dest(0.5f, 0.8f, 0);
        std::vector<int> got;
        RewardsGetEffect* fx = RewardsGetEffect::Show(
            7, start, dest, [&](int n) { got.push_back(n); }, type);
        ASSERT_NE(fx, nullptr);
        // The Ref turns false when the icon is destroyed. From then on `fx` dangles, so the last
        // checks read only `icon` and `got`.
        const engine::Ref<engine::GameObject> icon(&fx->GetGameObject());
        // The start point is 0.5 above the object as the main camera sees it.
        const engine::Vec3 expect = engine::Camera::Main()->WorldToScreenPoint(
            start->GetTransform().Position() + engine::Vec3(0, 0.5f, 0));
        // Object and icon are seen by different cameras, so the two points are compared in screen
        // pixels.
        const engine::Vec3 at = uiCam->WorldToScreenPoint(icon->GetTransform().Position());
        EXPECT_NEAR(at.x, expect.x, 0.5f);
        EXPECT_NEAR(at.y, expect.y, 0.5f);
        w.Tick(0.01f);
        EXPECT_EQ(fx->mNum->Text(), "+7");
        EXPECT_EQ(Count("Common:Fire"), type == RT::Gem ? 1 : 2);
        // With the tick above, 0.86 s have passed and nothing is paid; at 0.96 s the payment must
        // be in.
        Run(0.85f);
        EXPECT_TRUE(got.empty());
        Run(0.1f);
        ASSERT_EQ(got, std::vector<int>{7});
        ASSERT_TRUE(icon);  // the callback comes first, the icon goes a second later
        const engine::Vec3 end = icon->GetTransform().Position();
        EXPECT_NEAR(end.x, dest.x, 1e-3);
        EXPECT_NEAR(end.y, dest.y, 1e-3);
        EXPECT_TRUE(fx->mPsEffect->IsPlaying());
        Run(1.05f);
        EXPECT_FALSE(icon);
        EXPECT_EQ(got.size(), 1u);
        engine::Object::Destroy(start);
    }
}

TEST_F(RewardFlight, SeveralIconsFlyAndPayIndependently) {
    std::vector<int> got;
    // A null start object is allowed with a count above zero. The three flights start together and
    // last equally long, so they pay in the order shown.
    for (int n : {3, 4, 5})
        RewardsGetEffect::Show(
            n, nullptr, engine::Vec3(0), [&](int c) { got.push_back(c); }, RT::Gem);
    Run(1.0f);
    EXPECT_EQ(got, (std::vector<int>{3, 4, 5}));
}

}  // namespace

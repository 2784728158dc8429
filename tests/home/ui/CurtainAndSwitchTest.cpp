// The curtain's timing and the view buttons' folding.
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/StageViewSwitch.h"
#include "home/ui/SwitchPage.h"
#include "tests/home/ui/UiFixture.h"

namespace {

using Curtain = UiFixture;

TEST_F(Curtain, ClosesCallsBackOpensAndGoesAwayLettingTouchesThroughAtTheCallback) {
    const double t0 = engine::Time::TimeSinceStart();
    // Negative stands for "not called yet"; the callback overwrites it with the time at which it
    // ran.
    double calledAt = -1;
    // With 1 and 0.5 the callback is due after 1 + 0.5 = 1.5 s. The waits below look on both sides
    // of each mark: at 1.4 and 1.6 s for the callback, at 2.6 and 2.8 s for the curtain's end.
    SwitchPage::Show([&] { calledAt = engine::Time::TimeSinceStart(); }, 1, 0.5f);
    engine::GameObject* go = ToolUtils::FindGameObjectByName(uiRoot, "SwitchPage(Clone)");
    ASSERT_NE(go, nullptr);
    auto* mask = ToolUtils::FindGameObjectByName(go, "EventMask")->GetComponent<engine::Collider>();
    Seconds(1.4f);
    EXPECT_LT(calledAt, 0);
    EXPECT_TRUE(mask->Enabled()) << "touches are blocked until the callback";
    Seconds(0.2f);
    ASSERT_GE(calledAt, 0);
    // The callback can only run on a frame, so two frames of 1/60 s are allowed as slack.
    EXPECT_NEAR(calledAt - t0, 1.5, 2.0 / 60);
    EXPECT_FALSE(mask->Enabled());
    Seconds(1.0f);
    EXPECT_NE(ToolUtils::FindGameObjectByName(uiRoot, "SwitchPage(Clone)"), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(ToolUtils::FindGameObjectByName(uiRoot, "SwitchPage(Clone)"), nullptr)
        << "gone 2 x 1 + 0.5 + 0.1 s after its first frame";
}

TEST_F(Curtain, TheViewButtonsFoldAndHideTakesThemOutOfReach) {
    StageViewSwitch* vs = StageViewSwitch::Generate();
    ASSERT_NE(vs, nullptr);
    Tick();
    auto collider = [&](const char* name) {
        return ToolUtils::FindGameObjectByNameInAllChildren(&vs->GetGameObject(), name)
            ->GetComponent<engine::Collider>()
            ->Enabled();
    };
    EXPECT_TRUE(vs->IsOpened());
    vs->OnClickOperateBtn();
    // Two clicks cancel out: the group ends open as it began, and the two sounds show that both
    // clicks were taken.
    vs->OnClickOperateBtn();
    EXPECT_TRUE(vs->IsOpened());
    EXPECT_EQ(Count("Common:button"), 2);
    int flies = 0;
    vs->OnClickFly.Add([&] { ++flies; });
    vs->OnClickFlyBtn();
    EXPECT_EQ(flies, 1);
    EXPECT_FALSE(vs->IsOpened()) << "a view button folds the group";
    // Opened again first, with Fly proved touchable, so that the disabled colliders further down
    // are the work of Hide and not of the earlier fold.
    vs->Show();
    Seconds(0.7f);
    EXPECT_TRUE(collider("Fly"));
    vs->Hide();
    Seconds(0.7f);
    for (const char* b : {"Fly", "NearView", "Editor"}) EXPECT_FALSE(collider(b)) << b;
    EXPECT_NEAR(vs->GetTransform().LocalPosition().x, 150, 1e-3);
}

}  // namespace

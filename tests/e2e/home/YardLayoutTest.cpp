// The yard's buttons at the window shapes a player meets (a phone's 16:9, a large screen, a
// portrait window letterboxed to 4:3): each is wholly on the page and none covers another,
// the corner menu's opened column included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenRects.h"
#include "YardHost.h"

namespace {

using layout_test::Placed;
using layout_test::WidgetRect;

// Rectangles are measured at the moment of the call, so a test has to ask again after each change
// of window shape or menu state.
struct YardLayout : YardHost {
    // The named buttons that are showing.
    std::vector<Placed> Showing(const std::vector<std::string>& paths) const {
        // A path that finds nothing fails the test but the loop goes on, so one run names every
        // missing button. A button that exists but is inactive is left out without a word, which
        // is why the callers check the size of the result.
        std::vector<Placed> out;
        for (const std::string& p : paths) {
            engine::GameObject* go = mHost->Find("UI Root/" + p);
            EXPECT_NE(go, nullptr) << p;
            if (go != nullptr && go->ActiveInHierarchy()) out.push_back({p, WidgetRect(go)});
        }
        return out;
    }
};

// Paths are relative to UI Root and must follow any renaming in the scene, since a path that finds
// nothing counts as a failure.
const std::vector<std::string> kYardButtons = {
    "ArrowPanel/LeftSide/ArrowLeft",
    "ArrowPanel/RightSide/ArrowRight",
    "Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate",
    "Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate/NearView",
    "Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate/Fly",
    "Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate/Editor",
    "Screen_BottomLeft/FeedGameBox(Clone)/Pos/SwapButton",
    "Screen_BottomRight/GameIcon(Clone)",
    "Screen_Right/BtnDress",
    "Screen_TopRight/AniInfoBox(Clone)/Background",
    "Screen_TopRight/AchievementEnter/Achievement",
    "Screen_TopRight/AchievementEnter/TakePhoto",
    "GameMenu/Menu/Menu",
};

TEST_F(YardLayout, NoButtonCoversAnotherInAnyWindowShape) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    mHost->Seconds(1);
    const char* shapes[] = {"1280 720", "1920 1080", "720 1280"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(mHost->RunScriptText(std::string("window ") + shape).Ok());
        // The new shape needs frames to run before the widgets are measured, or the rectangles
        // could still belong to the previous window.
        mHost->Frames(2);
        const std::vector<Placed> parts = Showing(kYardButtons);
        // Not all thirteen have to be showing, but with too few the overlap check would pass while
        // proving little.
        ASSERT_GE(parts.size(), 8u);
        layout_test::ExpectApart(parts);
    }
}

TEST_F(YardLayout, TheOpenedCornerMenuStaysClearOfTheViewButtons) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    mHost->Seconds(1);
    ASSERT_TRUE(mHost->Tap("@UI Root/GameMenu/Menu").Ok());
    mHost->Seconds(1.5f);
    std::vector<Placed> parts =
        Showing({"GameMenu/Btn_Home/Btn_Home", "GameMenu/Btn_Camera/Btn_Camera",
                 "GameMenu/Btn_SoundOn/Btn_SoundOn", "GameMenu/Btn_MoreGame/Btn_MoreGame"});
    // All four entries must be active, which shows that the tap really opened the column before
    // its rectangles are compared.
    ASSERT_EQ(parts.size(), 4u);
    // Only pairs across the two groups are compared here, not the menu entries with one another.
    for (const Placed& p : Showing({"ArrowPanel/LeftSide/ArrowLeft",
                                    "Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate/Editor"}))
        for (const Placed& menu : parts)
            EXPECT_FALSE(p.rect.Overlaps(menu.rect))
                << p.name << " " << p.rect << " under " << menu.name << " " << menu.rect;
}

// In the close-up the back and photo buttons come in at the right, above the mini-game bar,
// which spans the bottom of the page (its icons scroll along it).
TEST_F(YardLayout, TheCloseUpButtonsStandAboveTheMiniGameBar) {
    Start("Main", 960, 720);
    ASSERT_NE(RunToYard(), nullptr);
    mHost->Seconds(1);
    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_BottomRight/GameIcon(Clone)").Ok());
    // The bar may not exist yet right after the tap, so a null result means "not yet". The limit
    // of 15 seconds is 900 frames at 60 a second, and waiting ends at the first frame that shows
    // the bar.
    ASSERT_TRUE(RunUntil(
        [this] {
            engine::GameObject* bar = mHost->Find("UI Root/Screen_BottomLeft/MainGameBox(Clone)");
            return bar != nullptr && bar->ActiveInHierarchy();
        },
        15));
    mHost->Seconds(2);  // the bar and the buttons have slid in
    const char* shapes[] = {"960 720", "1280 720"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(mHost->RunScriptText(std::string("window ") + shape).Ok());
        mHost->Frames(2);
        std::vector<Placed> parts = Showing({
            "Screen_Right/NearViewGoBack(Clone)/Goback",
            "Screen_Right/NearViewGoBack(Clone)/Forward",
            "Screen_Right/BtnDress",
            "Screen_TopRight/AchievementEnter/Achievement",
            "Screen_TopRight/AchievementEnter/TakePhoto",
        });
        // One hidden button would shrink the list and go unchecked, so all five are required.
        ASSERT_EQ(parts.size(), 5u);
        layout_test::ExpectApart(parts);
        // Measured inside the loop because the bar's rectangle, too, belongs to the current window
        // shape.
        const engine::Rect bar = WidgetRect(
            mHost->Find("UI Root/Screen_BottomLeft/MainGameBox(Clone)/Background/Board"));
        // An empty rectangle would leave the comparisons below without meaning.
        ASSERT_FALSE(bar.Empty());
        for (const Placed& p : parts)
            EXPECT_FALSE(p.rect.Overlaps(bar)) << p.name << " " << p.rect << " on the bar " << bar;
    }
}

}  // namespace

// The level-up popup's two ways out: its close button, and by itself 3 s after a touch.
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/LevelUpPopup.h"
#include "tests/home/ui/UiFixture.h"

namespace {

// Opens the level-up popup and ends it in both ways, telling them apart by whether its last
// callback has run. Each call adds its bool to gifs, so an empty list means no auto-close yet. A
// touch counts only once TouchArmed is true, so the order is Open, RunUntilArmed, TouchAnywhere.
// popup compares equal to null once its object is destroyed, which separates a popup that is gone
// from one merely hidden.
struct LevelUp : UiFixture {
    std::vector<bool> gifs;
    engine::Ref<LevelUpPopup> popup;

    void Open() {
        popup = LevelUpPopup::Popup(1001, 2, 30, nullptr, [this](bool b) { gifs.push_back(b); });
        ASSERT_NE(popup, nullptr);
    }
    // Frames until touches count (0.8 s after the pop-in has ended).
    bool RunUntilArmed() {
        // At most 180 frames, 3 s, so a popup that never arms or has vanished gives false instead
        // of hanging the test.
        for (int i = 0; i < 3 * 60 && popup && !popup->TouchArmed(); ++i) Tick();
        return popup && popup->TouchArmed();
    }
    void TouchAnywhere() {
        engine::GameObject* board =
            ToolUtils::FindGameObjectByNameInAllChildren(&popup->GetGameObject(), "TouchBoard");
        ASSERT_NE(board, nullptr);
        Tap(ScreenOf(board));
    }
};

TEST_F(LevelUp, ATouchClosesItAfterThreeSecondsOnce) {
    Open();
    ASSERT_TRUE(RunUntilArmed());
    TouchAnywhere();
    Seconds(2.8f);
    EXPECT_TRUE(gifs.empty());
    // 2.8 s lies just short of the 3 s mark; 2.8 + 1.5 = 4.3 s is past it, with time left for the
    // closing itself.
    Seconds(1.5f);
    EXPECT_EQ(gifs, std::vector<bool>{false});
    EXPECT_EQ(popup, nullptr) << "gone";
}

TEST_F(LevelUp, ClosedByHandItNeverAutoClosesLater) {
    for (const bool touchedFirst : {true, false}) {
        SCOPED_TRACE(touchedFirst ? "touched, then closed" : "closed before touches count");
        gifs.clear();
        Open();
        if (touchedFirst) {
            ASSERT_TRUE(RunUntilArmed());
            TouchAnywhere();
            Seconds(0.3f);
        } else {
            Seconds(0.2f);
            ASSERT_FALSE(popup->TouchArmed());
        }
        popup->OnClose();
        Seconds(1.5f);
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->GetGameObject().ActiveSelf()) << "hidden by its button";
        EXPECT_FALSE(popup->TouchArmed() && !touchedFirst) << "touches never start counting";
        // In the touched round this makes 0.3 + 1.5 + 5 = 6.8 s since the touch, well past the 3 s
        // after which it would have closed itself.
        Seconds(5);
        EXPECT_TRUE(gifs.empty()) << "no auto-close ran after the hand close";
        EXPECT_NE(popup, nullptr) << "kept as its button left it";
        // The hidden popup is still in the scene, so it is removed by hand before the next round
        // opens its own.
        if (popup) engine::Object::DestroyImmediate(&popup->GetGameObject());
    }
}

}  // namespace

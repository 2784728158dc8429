// The new-game announcements: one popup at a time, in order, then the callback.
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/GameGetPopup.h"
#include "tests/home/ui/UiFixture.h"

namespace {

// Hands icon lists to GameGetPopup and watches the UI root frame by frame to see what is really
// shown. The queue is static and shared by its callers, so a second Popup call lands behind the
// first, and IsRunning tells when everything has been worked off. The two helpers read the scene
// and not the queue, which lets the tests check one against the other.
struct PopupQueue : UiFixture {
    int Popups() const {
        int n = 0;
        for (int i = 0; i < uiRoot->GetTransform().ChildCount(); ++i) {
            const engine::GameObject& c = uiRoot->GetTransform().GetChild(i)->GetGameObject();
            if (c.Name() == "GameGetPopup(Clone)") ++n;
        }
        return n;
    }
    std::string ShownIcon() const {
        // With no popup, or a popup without its icon, the result is an empty string, which the
        // loop below takes as nothing on show.
        auto* go = ToolUtils::FindGameObjectByName(uiRoot, "GameGetPopup(Clone)");
        auto* s = go ? ToolUtils::FindComponent<engine::UISprite>(go, "GameGetIcon") : nullptr;
        return s ? s->SpriteName() : "";
    }
};

TEST_F(PopupQueue, AnEmptyListCallsBackAtOnceAndShowsNothing) {
    int done = 0;
    GameGetPopup::Popup({}, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(GameGetPopup::IsRunning());
    Tick(2);
    EXPECT_EQ(Popups(), 0);
}

TEST_F(PopupQueue, IconsShowOneAfterAnotherAndALaterCallJoinsTheQueue) {
    std::vector<std::string> order;
    GameGetPopup::Popup({"main_game02", "star"}, [&] { order.push_back("first done"); });
    // A second announcement while the first runs is kept, not put in place of the first.
    GameGetPopup::Popup({"main_game03"}, [&] { order.push_back("second done"); });
    std::vector<std::string> shown;
    // The limit of 720 frames, 12 s, ends the loop even if the queue never finishes; the check
    // after it then fails.
    for (int i = 0; i < 60 * 12 && GameGetPopup::IsRunning(); ++i) {
        Tick();
        ASSERT_LE(Popups(), 1) << "one popup at a time";
        const std::string icon = ShownIcon();
        // An icon stays up for many frames but is noted only when it changes. Two equal icons in a
        // row would count as one, so the names used here all differ.
        if (!icon.empty() && (shown.empty() || shown.back() != icon)) shown.push_back(icon);
    }
    EXPECT_FALSE(GameGetPopup::IsRunning());
    EXPECT_EQ(shown, (std::vector<std::string>{"main_game02", "star", "main_game03"}));
    EXPECT_EQ(order, (std::vector<std::string>{"first done", "second done"}));
    // Three icons give three first sounds; main_game02 and main_game03 give the second one too,
    // and star does not.
    EXPECT_EQ(Count("Main:010"), 3);
    EXPECT_EQ(Count("Main:013"), 2) << "only game icons play the second sound";
}

TEST_F(PopupQueue, APageLeftMidwayDoesNotJamTheNextAnnouncement) {
    GameGetPopup::Popup({"main_game02", "main_game03"}, nullptr);
    Tick(2);
    ASSERT_TRUE(GameGetPopup::IsRunning());
    // Destroyed with main_game03 still waiting. One frame later the queue must have given up its
    // run, or the next call would wait behind it for good.
    engine::Object::DestroyImmediate(
        ToolUtils::FindGameObjectByName(uiRoot, "GameGetPopup(Clone)"));
    Tick();
    EXPECT_FALSE(GameGetPopup::IsRunning());
    int done = 0;
    GameGetPopup::Popup({"main_game04"}, [&] { ++done; });
    Seconds(6);
    EXPECT_EQ(done, 1);
}

}  // namespace

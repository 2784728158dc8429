// The title page at window shapes a player may choose, and after a live resize: every
// button lies whole on the page and answers a tap at the pixel where it shows.
#include <gtest/gtest.h>

#include "engine/platform/ScriptRunner.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "tests/e2e/framework/SwitchPages.h"

namespace {

// Starts the home page once, then steps one live window through several shapes. At each shape the
// reported page size and the captured image must match the expected letterbox, every listed
// button's corners must fall inside it, and each button but the play button is tapped through the
// host. The fixture swaps the sound and link hooks for its own, so links that taps open are
// collected in a list checked at the end.
constexpr const char* kButtons[] = {"UI Root/Screen_TopRight/Btn_Sound",
                                    "UI Root/Screen_TopRight/Btn_GameCenter",
                                    "UI Root/Screen_BottomRight/Btn_MoreGame",
                                    "UI Root/Screen_BottomRight/Btn_Share",
                                    "UI Root/Screen_BottomRight/Btn_Reward",
                                    "UI Root/Screen_BottomLeft/Btn_Fb",
                                    "UI Root/Screen_Center/BtnPlay"};

class WindowSizes : public SwitchHost {
protected:
    void SetUp() override {
        SwitchHost::SetUp();
        UiServices::SoundEffectHook = [](const std::string&) {};
        UiServices::OpenUrlHook = [this](const std::string& url) { urls.push_back(url); };
    }
    void TearDown() override {
        // The link hook is static and captures this fixture, so it must be cleared before the
        // fixture is destroyed.
        UiServices::SoundEffectHook = nullptr;
        UiServices::OpenUrlHook = nullptr;
        SwitchHost::TearDown();
    }
    // The widget's corners in screen pixels (bottom-left origin).
    static std::array<engine::Vec3, 4> OnScreen(engine::GameObject& button) {
        auto* widget = button.GetComponent<engine::UIWidget>();
        // Projects through the camera found for the button's own layer, so the corners come out in
        // that camera's screen pixels.
        engine::UICamera* ui = engine::UICamera::FindCameraForLayer(button.Layer());
        std::array<engine::Vec3, 4> out{};
        if (!widget || !ui) return out;
        const auto corners = widget->WorldCorners();
        for (size_t i = 0; i < 4; ++i) out[i] = ui->GetCamera()->WorldToScreenPoint(corners[i]);
        return out;
    }
    std::vector<std::string> urls;
};

TEST_F(WindowSizes, EveryButtonIsWholeOnThePageAndAnswersATap) {
    auto& host = Start("Home");
    host.Seconds(4.0f);  // the play button has grown in
    struct Size {
        int w, h;
        int pageW, pageH;  // the letterboxed page
    };
    // Landscape, portrait, ultra-wide, a tablet shape, then a small live resize.
    const Size sizes[] = {{1280, 720, 1280, 720},
                          {720, 1280, 720, 540},
                          {2560, 1080, 1920, 1080},
                          {1024, 768, 1024, 768},
                          {900, 500, 889, 500}};
    for (const Size& sz : sizes) {
        SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h);
        ASSERT_TRUE(host.RunScriptText(fmt::format("window {} {}", sz.w, sz.h)).Ok());
        host.Frames(2);
        ASSERT_EQ(engine::Screen::Width(), sz.pageW);
        ASSERT_EQ(engine::Screen::Height(), sz.pageH);
        // Checks the rendered image itself, as well as the size the engine reports.
        const engine::Image shot = engine::Display::ReadPixels();
        EXPECT_EQ(shot.width, sz.pageW);
        EXPECT_EQ(shot.height, sz.pageH);
        for (const char* path : kButtons) {
            SCOPED_TRACE(path);
            engine::GameObject* button = host.Find(path);
            ASSERT_NE(button, nullptr);
            for (const engine::Vec3& c : OnScreen(*button)) {
                // Half a pixel of slack lets a button sit flush with an edge despite rounding.
                EXPECT_GE(c.x, -0.5f);
                EXPECT_LE(c.x, float(sz.pageW) + 0.5f);
                EXPECT_GE(c.y, -0.5f);
                EXPECT_LE(c.y, float(sz.pageH) + 0.5f);
            }
            if (std::string_view(path).ends_with("BtnPlay")) continue;  // it leaves the page
            auto* drag = button->GetComponent<DragObject>();
            ASSERT_NE(drag, nullptr);
            int clicks = 0;
            const auto token = drag->OnClick.Add([&clicks](DragObject*) {
                ++clicks;
                return false;
            });
            const std::optional<engine::Vec2> at = engine::ObjectScreenPoint(*button);
            ASSERT_TRUE(at.has_value());
            // The point's y counts up from the bottom while a tap's counts down from the top: on a
            // 540 high page, 100 becomes 440.
            ASSERT_TRUE(host.Tap(at->x, float(sz.pageH) - at->y).Ok());
            // The handler refers to this pass's local counter, so it must come off before the
            // counter goes out of scope.
            drag->OnClick.Remove(token);
            // Exactly one, so a doubled click fails as well as a missed one.
            EXPECT_EQ(clicks, 1);
        }
    }
    EXPECT_FALSE(urls.empty()) << "the link buttons asked for their pages";
}

}  // namespace

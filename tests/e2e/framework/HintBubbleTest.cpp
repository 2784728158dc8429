// The hint bubble on screen, in a headless game: what its text, dim and character look like
// frame by frame, on a wide and a narrow screen, in English and Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/ui/DialogBox.h"
#include "game_model/GameManager.h"
#include "tests/e2e/framework/SwitchPages.h"

using game_model::GAME_LANGUAGE;
using game_model::GameManager;

// Shows a hint from its own update, the way pages show them from timers and game events.
class HintTimer : public engine::Component {
    ENGINE_COMPONENT(HintTimer, engine::Component)
public:
    std::string Text;
    bool Armed = false;
    void Update() override {
        if (!Armed) return;
        Armed = false;
        GameManager::Instance().ShowDialog(Text, 3.0f);
    }
    static void Describe(engine::TypeBuilder<HintTimer>&) {}
};
ENGINE_REGISTER(HintTimer)

namespace {

struct ScreenRect {
    float left, bottom, right, top;
};

struct Frame {
    double time;
    float dim;         // the dim sprite's alpha as drawn
    ScreenRect puppy;  // the character's sprite on screen
    bool shown;        // the bubble is active
    int lines;         // lines of the laid-out text
    float fontSize;    // after any shrinking
    ScreenRect text;   // the printed text on screen
    ScreenRect strip;  // the strip behind it
};

class HintBubbleOnScreen : public SwitchHost {
protected:
    engine::TestHost& StartAt(int width, int height) {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        engine::HostOptions o;
        o.dataDir = (mRoot / "data").string();
        o.assets = (mRoot / "assets").string();
        o.width = width;
        o.height = height;
        mHost = std::make_unique<engine::TestHost>(o, "TestHintPage");
        EXPECT_TRUE(mHost->Ok()) << mHost->Error();
        mHost->Seconds(0.5f);
        return *mHost;
    }
    void TearDown() override {
        GameManager::Instance().mGameLanguage = GAME_LANGUAGE::ENGLISH;
        SwitchHost::TearDown();
    }
    DialogBox* Bubble() const {
        engine::GameObject* go = mHost->Find("UI Root/Screen_BottomLeft/DialogBox");
        return go ? go->GetComponent<DialogBox>() : nullptr;
    }
    static ScreenRect OnScreen(const engine::UIWidget& w, const std::array<engine::Vec3, 4>& c) {
        engine::Camera* cam = nullptr;
        const uint32_t bit = 1u << uint32_t(w.GetGameObject().Layer() & 31);
        for (engine::Camera* k : engine::Camera::AllCameras())
            if (k->CullingMask & bit) cam = k;
        ScreenRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const engine::Vec3& p : c) {
            const engine::Vec3 s = cam->WorldToScreenPoint(p);
            r.left = std::min(r.left, s.x);
            r.right = std::max(r.right, s.x);
            r.bottom = std::min(r.bottom, s.y);
            r.top = std::max(r.top, s.y);
        }
        return r;
    }
    // The printed block of a label, not its box: a left-aligned block from the box's left
    // edge, centred vertically in the box.
    static ScreenRect PrintedOnScreen(const engine::UILabel& l) {
        const auto box = l.WorldCorners();  // bottom-left, top-left, top-right, bottom-right
        const engine::Vec2 printed = l.PrintedSize();
        const engine::Vec3 right = (box[3] - box[0]) / std::max(float(l.Width()), 1.0f);
        const engine::Vec3 up = (box[1] - box[0]) / std::max(float(l.Height()), 1.0f);
        const engine::Vec3 mid = (box[0] + box[1]) * 0.5f;
        const engine::Vec3 bl = mid - up * (printed.y * 0.5f);
        return OnScreen(l, {bl, bl + up * printed.y, bl + up * printed.y + right * printed.x,
                            bl + right * printed.x});
    }
    // Shows text from the page's update and records every frame until the bubble is gone.
    std::vector<Frame> ShowAndRecord(const std::string& text) {
        auto* timer = mHost->Find("HintTimer")->GetComponent<HintTimer>();
        timer->Text = text;
        timer->Armed = true;
        DialogBox* box = Bubble();
        std::vector<Frame> frames;
        const double start = engine::Time::TimeSinceStart();
        for (int i = 0; i < 4 * 60; ++i) {
            mHost->Frames(1);
            const engine::UILabel& label = *box->Label;
            const auto* puppy = box->mEntity->GetTransform()
                                    .Find("Puppy")
                                    ->GetGameObject()
                                    .GetComponent<engine::UISprite>();
            const float lineH = label.FinalFontSize() + float(label.SpacingY);
            frames.push_back({engine::Time::TimeSinceStart() - start, box->MaskSprite->Alpha(),
                              OnScreen(*puppy, puppy->WorldCorners()),
                              box->GetGameObject().ActiveInHierarchy(),
                              int(std::lround(label.PrintedSize().y / lineH)),
                              label.FinalFontSize(), PrintedOnScreen(label),
                              OnScreen(*box->Background, box->Background->WorldCorners())});
        }
        return frames;
    }
    static const Frame& At(const std::vector<Frame>& frames, double t) {
        for (const Frame& f : frames)
            if (f.time >= t) return f;
        return frames.back();
    }
};

TEST_F(HintBubbleOnScreen, TextFitsTheScreenAndTheCharacterSlidesInAndOut) {
    struct Case {
        int width, height;
        GAME_LANGUAGE language;
        int textId;  // 0: the long text below
        int lines;
        int maxLines = 0;  // when set, any count from lines to maxLines (font metrics vary)
    };
    const std::string longText =
        "Choose correctly and obtain a large amount of diamonds, then come back tomorrow for "
        "another round with all of your puppy friends";
    // clang-format off
    // The table's hints fit one line on a wide screen; on a narrow one the longest wraps
    // between words.
    const Case cases[] = {
        {1280, 720, GAME_LANGUAGE::ENGLISH, 1011, 1},
        {1280, 720, GAME_LANGUAGE::CHINESE, 1011, 1},
        {960, 720, GAME_LANGUAGE::ENGLISH, 1013, 2},
        {960, 720, GAME_LANGUAGE::CHINESE, 1013, 1},
        {1280, 720, GAME_LANGUAGE::ENGLISH, 0, 2, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " language "
                                        << int(c.language) << " text " << c.textId);
        StartAt(c.width, c.height);
        GameManager::Instance().mGameLanguage = c.language;
        DialogBox* box = Bubble();
        ASSERT_NE(box, nullptr);
        const std::string text = c.textId ? GameManager::Instance().GetString(c.textId) : longText;
        const float screenW = float(c.width);
        // Twice on the same page: the first show and a later one both behave.
        for (int show = 0; show < 2; ++show) {
            SCOPED_TRACE(show == 0 ? "first show" : "second show");
            const std::vector<Frame> frames = ShowAndRecord(text);
            ASSERT_TRUE(frames.front().shown);
            EXPECT_EQ(box->Label->Text(), text);

            // The dim never draws darker than its 0.3, not even on the show's first frame.
            for (const Frame& f : frames) EXPECT_LE(f.dim, 0.3f + 1e-3f) << "at " << f.time << " s";

            // Open: the text at its own size, on its lines, inside the screen.
            const Frame& open = At(frames, 1.2);
            EXPECT_EQ(open.fontSize, float(box->Label->FontSize())) << "no squeezed text";
            EXPECT_GE(open.lines, c.lines);
            EXPECT_LE(open.lines, std::max(c.lines, c.maxLines));
            EXPECT_GT(open.text.left, 0.0f);
            EXPECT_LE(open.text.right, screenW);
            EXPECT_GT(open.text.right - open.text.left, 150.0f);
            if (c.lines > 1) {
                // Wrapped at the label's real width, not at a narrow default.
                EXPECT_GT(open.text.right - open.text.left, 0.8f * float(box->Label->Width()));
            }
            EXPECT_GE(open.text.bottom, open.strip.bottom);
            EXPECT_LE(open.text.top, open.strip.top);

            // The character comes in from out of view and sits fully on screen once open...
            EXPECT_LE(frames.front().puppy.right, 0.0f) << "starts out of view";
            float lastLeft = -1e9f;
            for (const Frame& f : frames) {
                if (f.time > 1.0) break;
                EXPECT_GE(f.puppy.left, lastLeft - 1e-3f) << "moves one way in, at " << f.time;
                lastLeft = f.puppy.left;
            }
            EXPECT_GT(At(frames, 1.05).puppy.left, 0.0f);
            EXPECT_NEAR(At(frames, 1.05).puppy.left, At(frames, 2.9).puppy.left, 1e-3f);
            EXPECT_GT(At(frames, 1.05).puppy.left - frames.front().puppy.left, 200.0f);

            // ...and leaves out of view before the bubble goes at 3.6 s.
            const Frame& last = *std::find_if(frames.rbegin(), frames.rend(),
                                              [](const Frame& f) { return f.shown; });
            EXPECT_NEAR(last.time, 3.6, 0.05);
            EXPECT_LE(last.puppy.right, 0.0f) << "out of view when the bubble closes";
            EXPECT_FALSE(frames.back().shown);
        }
    }
}

}  // namespace

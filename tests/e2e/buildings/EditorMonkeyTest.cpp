// Random taps, presses, drags and back keys on the editor view, several seeds: nothing may
// throw, and once the view is left every gem is either in hand or in a placed building.
#include <cstdlib>
#include <random>

#include "EditorHost.h"
#include "engine/core/Log.h"

namespace {

class EditorMonkey : public EditorHost, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        EditorHost::SetUp();
        mSink = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
            if (line.find("Exception in") != std::string_view::npos) exceptions.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(mSink);
        EditorHost::TearDown();
    }
    // Events per seed: the four seeds make ten thousand. PUPPY_MONKEY_EVENTS sets the total.
    static int Events() {
        const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
        return env != nullptr ? std::max(4, std::atoi(env)) / 4 : 2500;
    }
    // What the placed buildings cost.
    int LayoutValue() const {
        int total = 0;
        if (BuildingMap* m = Map())
            for (auto& u : m->mBuildingUnits)
                if (u && u->Template) total += u->Template->GemPrice;
        return total;
    }
    std::vector<std::string> exceptions;
    int mSink = 0;
};

TEST_P(EditorMonkey, RandomInputNeverThrowsAndKeepsEveryGem) {
    setenv("PUPPY_NO_DRAWING", "1", 1);
    auto& host = Start("Main", 640, 360);
    ASSERT_NE(RunToYard(), nullptr);
    constexpr int kGems = 3000;
    game_model::GameManager::Instance().SetGemCount(kGems);
    ASSERT_TRUE(EnterEditor());
    std::mt19937 rng(GetParam());
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    std::uniform_real_distribution<float> x(0, w), y(0, h), len(0.05f, 0.6f);
    // Half the touches start over the shop's side, so rows get dragged out.
    std::uniform_real_distribution<float> shopX(0, w * 0.3f);
    for (int i = 0; i < Events(); ++i) {
        const unsigned kind = rng() % 24;
        const float x0 = rng() % 2 ? shopX(rng) : x(rng);
        if (kind < 9) {
            host.Tap(x0, y(rng));
        } else if (kind < 18) {
            host.Drag(std::to_string(x0) + "," + std::to_string(y(rng)),
                      std::to_string(x(rng)) + "," + std::to_string(y(rng)), len(rng));
        } else if (kind < 21) {
            host.Press(x0, y(rng));
            host.Seconds(0.3f + 0.1f * float(rng() % 5));
            host.Move(x(rng), y(rng));
            host.Frames(2);
            host.Release(x(rng), y(rng));
        } else if (kind < 22) {
            host.Key("back");
        } else {
            host.Seconds(0.4f);
        }
        host.Frames(int(rng() % 2));
        if (ActiveScene() != "Main" && !PBase::IsLoading && !LoadingScene::Current()) {
            host.Key("back");
            ASSERT_NE(RunToYard(20), nullptr) << "event " << i;
        }
        if (ActiveScene() == "Main" && View() != "Editor" && CurtainGone() && Yard() &&
            Yard()->GameInited() && rng() % 4 == 0)
            EnterEditor();
    }
    // Leave through the back button: whatever is held is placed or sold back.
    if (ActiveScene() == "Main" && View() == "Editor" && CurtainGone()) {
        host.Tap("@UI Root/Screen_BottomRight/EditGoback(Clone)");
        RunUntil([this] { return View() == "NearView" && CurtainGone(); }, 6);
    }
    host.Seconds(1.5f);
    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
    // Rewarded videos pay 100 each; nothing else changes the total here.
    const int spare = Gems() + LayoutValue() - kGems;
    EXPECT_GE(spare, 0);
    EXPECT_EQ(spare % 100, 0) << "gems " << Gems() << " placed " << LayoutValue();
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditorMonkey, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace

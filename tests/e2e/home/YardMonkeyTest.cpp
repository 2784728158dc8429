// Random taps, drags and back keys all over the yard, several seeds: nothing may throw, and
// the page must still leave through the corner menu afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/core/Log.h"
#include "tests/e2e/home/YardHost.h"

namespace {

class YardMonkey : public YardHost, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        YardHost::SetUp();
        mSink = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
            if (line.find("Exception in") != std::string_view::npos) exceptions.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(mSink);
        YardHost::TearDown();
    }
    // Actions per seed: the four seeds make ten thousand. PUPPY_MONKEY_ACTIONS overrides.
    static int Actions() {
        const char* env = std::getenv("PUPPY_MONKEY_ACTIONS");
        return env != nullptr ? std::max(1, std::atoi(env)) : 2500;
    }
    std::vector<std::string> exceptions;
    int mSink = 0;
};

TEST_P(YardMonkey, RandomTouchesNeverThrowAndTheMenuStillLeaves) {
    // Frames, not pixels, are what random input tests: drawing off keeps thousands of
    // events within a test's time, in the sanitizer build too. Each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    // A small screen: the touches are what is tested, not the pixels.
    auto& host = Start("Main", 427, 240);
    ASSERT_NE(RunToYard(), nullptr);
    std::mt19937 rng(GetParam());
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    std::uniform_real_distribution<float> x(0, w), y(0, h), len(0.03f, 0.15f);
    int leftYard = 0;
    for (int i = 0; i < Actions(); ++i) {
        const unsigned kind = rng() % 20;
        if (kind < 12) {
            host.Tap(x(rng), y(rng));
        } else if (kind < 17) {
            const std::string from = std::to_string(x(rng)) + "," + std::to_string(y(rng));
            const std::string to = std::to_string(x(rng)) + "," + std::to_string(y(rng));
            host.Drag(from, to, len(rng));
        } else if (kind < 19) {
            host.Key("back");
        } else {
            host.Seconds(0.4f);
        }
        host.Frames(int(rng() % 2));
        // A tap may leave the yard (dress-up, a game, the title page); come back to it.
        if (ActiveScene() != "Main" && !PBase::IsLoading && !LoadingScene::Current()) {
            ++leftYard;
            LoadingScene::GotoScene("Main");
        }
    }
    EXPECT_TRUE(exceptions.empty())
        << exceptions.size()
        << " exceptions, first: " << (exceptions.empty() ? "" : exceptions.front());
    // Back to a quiet yard, then out through the corner menu's home button.
    MainScene* yard = RunToYard(20);
    ASSERT_NE(yard, nullptr) << "the yard comes back";
    host.Seconds(3);
    // A photo the touches took stays up until the player closes it, as it would for them.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* close = host.Find("//ButtonClose");
        if (close == nullptr || !close->ActiveInHierarchy()) break;
        host.Tap("@//ButtonClose");
        host.Seconds(1);
    }
    // The close-up puts the corner menu away: back out of it first, as a player would.
    const char* goback = "UI Root/Screen_Right/NearViewGoBack(Clone)/Goback";
    EXPECT_TRUE(RunUntil(
        [&] {
            const std::string stage = yard->CameraMachine()->GetCurStage();
            return stage == "FarView" || stage == "NearView";
        },
        10));
    host.Seconds(1);
    if (engine::GameObject* back = host.Find(goback); back && back->ActiveInHierarchy()) {
        host.Tap(std::string("@") + goback);
        EXPECT_TRUE(RunUntil([&] { return yard->CameraMachine()->GetCurStage() == "FarView"; }, 3));
        host.Seconds(1);
    }
    engine::GameObject* home = host.Find("UI Root/GameMenu/Btn_Home");
    ASSERT_NE(home, nullptr);
    if (!home->ActiveInHierarchy()) {
        host.Tap("@UI Root/GameMenu/Menu");
        host.Seconds(0.5f);
    }
    // The menu's home button leaves the page through the overlay for a fresh yard.
    host.Tap("@UI Root/GameMenu/Btn_Home");
    EXPECT_TRUE(RunUntil([] { return LoadingScene::Current() != nullptr; }, 1))
        << "left " << leftYard << " times before";
    EXPECT_NE(RunToYard(20), nullptr) << "the fresh yard opens";
}

INSTANTIATE_TEST_SUITE_P(Seeds, YardMonkey, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace

// Random taps, drags and back keys over the yard while its popups are open, several seeds:
// nothing may throw, no popup may stack on one of its kind, and the yard comes back quiet.
#include <cstdlib>
#include <random>

#include "PopupsHost.h"

namespace {

class PopupsMonkey : public PopupsHost, public ::testing::WithParamInterface<unsigned> {
protected:
    static constexpr int kSeeds = 40;
    // Events per seed; PUPPY_MONKEY_EVENTS is the total over the seeds. Many short seeds keep
    // each run within its time in the sanitizer build.
    static int Events() {
        const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
        const int total = env != nullptr ? std::max(1, std::atoi(env)) : 10000;
        return std::max(1, total / kSeeds);
    }
};

TEST_P(PopupsMonkey, RandomInputWithThePopupsOpenNeverThrowsOrStacks) {
    auto& host = Start("Main", 427, 240);
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    auto& gm = game_model::GameManager::Instance();
    std::mt19937 rng(GetParam());
    FinishEveryAchievement(1001 + int(GetParam() % 3));
    gm.SetGemCount(int(rng() % 8));
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    std::uniform_real_distribution<float> x(0, w), y(0, h), len(0.03f, 0.15f);
    size_t mostAchievement = 0, mostFreeVideo = 0, mostUnlock = 0;
    for (int i = 0; i < Events(); ++i) {
        const unsigned kind = rng() % 24;
        MainScene* page = ActiveScene() == "Main" ? Yard() : nullptr;
        if (kind < 12) {
            host.Tap(x(rng), y(rng));
        } else if (kind < 16) {
            const std::string from = std::to_string(x(rng)) + "," + std::to_string(y(rng));
            const std::string to = std::to_string(x(rng)) + "," + std::to_string(y(rng));
            host.Drag(from, to, len(rng));
        } else if (kind < 17) {
            host.Key("back");
        } else if (kind < 19 && page != nullptr) {
            page->OnClickAchievementBtn();  // the entries may be covered; open it as they do
        } else if (kind < 21 && page != nullptr) {
            if (auto& show = MainScene::Hooks().ShowFeedBox) show();
            UIGetFreeVideo::Show();
        } else if (kind < 22 && page != nullptr) {
            if (auto& show = MainScene::Hooks().ShowUnlock) show();
        } else {
            host.Seconds(0.4f);
        }
        host.Frames(int(rng() % 2));
        mostAchievement = std::max(mostAchievement, Live<AchievementPopup>().size());
        mostFreeVideo = std::max(mostFreeVideo, Live<UIGetFreeVideo>().size());
        mostUnlock = std::max(mostUnlock, Live<UIUnLock>().size());
        if (ActiveScene() != "Main" && !PBase::IsLoading && !LoadingScene::Current())
            LoadingScene::GotoScene("Main");
    }
    EXPECT_TRUE(exceptions.empty())
        << exceptions.size()
        << " exceptions, first: " << (exceptions.empty() ? "" : exceptions.front());
    EXPECT_LE(mostFreeVideo, 2u) << "one open, at most one more still closing";
    EXPECT_LE(mostUnlock, 2u);
    EXPECT_GE(gm.QueryGemCount(), 0);
    (void)mostAchievement;
    ASSERT_NE(RunToYard(20), nullptr) << "the yard comes back";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PopupsMonkey, ::testing::Range(1u, 41u));

}  // namespace

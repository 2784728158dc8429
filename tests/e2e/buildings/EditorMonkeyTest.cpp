// Random taps, presses, drags and back keys on the editor view, several seeds: nothing may
// throw, and once the view is left every gem is either in hand or in a placed building.
#include <cstdlib>
#include <random>

#include "EditorHost.h"
#include "engine/core/Log.h"
#include "home/building/BuildingLedger.h"

namespace {

class EditorMonkey : public EditorHost, public ::testing::WithParamInterface<unsigned> {
public:
    static constexpr unsigned kSeeds = 40;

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
    // Events per seed: the seeds make ten thousand. PUPPY_MONKEY_EVENTS sets the total.
    static int Events() {
        const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
        return (env != nullptr ? std::max(int(kSeeds), std::atoi(env)) : 10000) / int(kSeeds);
    }
    // What the saved layout's buildings cost, and a bought one still held (the ledger's
    // "H|price|..."), which the next start would refund.
    static int SavedValue() {
        int total = 0;
        const std::string layout = Layout();
        for (size_t at = 0; at < layout.size();) {
            const size_t end = layout.find(';', at);
            const std::string record = layout.substr(at, end - at);
            if (const auto* row =
                    game_model::BuildingTemplate::Tem(record.substr(0, record.find('_'))))
                total += row->GemPrice;
            at = end == std::string::npos ? layout.size() : end + 1;
        }
        const std::string ledger =
            game_model::UserData::Instance().GetValue(BuildingLedger::kKey).ToString();
        if (ledger.rfind("H|", 0) == 0) total += std::atoi(ledger.c_str() + 2);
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
    std::uniform_real_distribution<float> x(0, w), y(0, h), len(0.03f, 0.2f);
    // Half the touches start over the shop (above the view switch), so rows get dragged out.
    std::uniform_real_distribution<float> shopX(0, w * 0.3f), shopY(0, h * 0.75f);
    for (int i = 0; i < Events(); ++i) {
        const unsigned kind = rng() % 24;
        const bool shop = rng() % 2 != 0;
        const float x0 = shop ? shopX(rng) : x(rng), y0 = shop ? shopY(rng) : y(rng);
        if (kind < 10) {
            host.Tap(x0, y0);
        } else if (kind < 20) {
            host.Drag(std::to_string(x0) + "," + std::to_string(y0),
                      std::to_string(x(rng)) + "," + std::to_string(y(rng)), len(rng));
        } else if (kind < 22) {
            // A long press: long enough to lift a building, or not.
            host.Press(x0, y0);
            host.Seconds(rng() % 2 ? 0.55f : 0.35f);
            host.Move(x(rng), y(rng));
            host.Frames(2);
            host.Release(x(rng), y(rng));
        } else if (kind < 23) {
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
    host.Seconds(1.5f);

    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
    // Every gem is in hand, in a saved building or in the one still held.
    const int spare = Gems() + SavedValue() - kGems;
    EXPECT_GE(spare, 0);
    EXPECT_EQ(spare % 100, 0) << "gems " << Gems() << " saved " << SavedValue();
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditorMonkey, ::testing::Range(1u, 1u + EditorMonkey::kSeeds));

}  // namespace

// Once a page runs, its frames take nothing from the heap: the yard with its puppies roaming
// and two pages waiting for the player, on the null renderer with the cameras off, in fixed
// steps, after a warm-up. The drawing hook is left out of the count (the renderer is measured
// by its own benchmarks).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "bench/common/FrameAllocs.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/store/PrefStore.h"
#include "framework/app/PBase.h"
#include "game_model/GameManager.h"

namespace {

using engine::TestHost;

struct Case {
    const char* name;
    const char* scene;
    // Brings the page to the moment measured; false when it cannot get there.
    std::function<bool(TestHost&)> reach;
    int frames;
    // Allocations allowed: per frame, for what is known and left to its own module, and in
    // all, for the page's events (a puppy's next stage, a tip on its timer).
    int perFrame = 0;
    int events = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

bool PlayBegun(TestHost& h) {
    for (int i = 0; i < 900; ++i) {
        h.Frames(1);
        engine::GameObject* page = h.Find("MainScene");
        auto* base = page ? page->GetComponent<PBase>() : nullptr;
        if (base && base->GameInited() && !PBase::IsLoading) return true;
    }
    return false;
}

const Case kCases[] = {
    // Twelve puppies roaming, counted after their first round of stages. The navigation
    // step copies its obstacle and agent lists each frame (two); their next stages, new
    // destinations and the game tips on their timer come on top, about 280 in these frames.
    {"YardRoaming", "Main", [](TestHost& h) { return PlayBegun(h) && (h.Seconds(20), true); }, 600,
     2, 450},
    // The bath before the scrub: the puppy waiting, its bystanders idling.
    {"BathWaiting", "P001", [](TestHost& h) { return h.Seconds(4), true; }, 300},
    // The cups shuffled, waiting for the guess with the hint up.
    {"CupsWaitingForTheGuess", "P004", [](TestHost& h) { return h.Seconds(8), true; }, 300},
    // The shuffle itself: a pair of cups turning about each other, the hint bubble up. Each
    // swap makes its turning tweens (about 80 in these frames).
    // The crossing course built and its cars, logs and trains running, the puppy waiting on
    // its first row. The audio module copies its source list each frame (one).
    {"CrossingWaiting", "P002", [](TestHost& h) { return h.Seconds(3), true; }, 300, 1},
    {"CupsDuringTheShuffle", "P004", [](TestHost& h) { return h.Seconds(2.3f), true; }, 180, 0,
     160},
};

class SteadyState : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        mData = std::filesystem::temp_directory_path() /
                (std::string("puppy-allocs-") + GetParam().name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mData);
        engine::HostOptions o;
        o.draw = false;
        o.dataDir = mData.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        mHost = std::make_unique<TestHost>(o, GetParam().scene);
        game_model::GameManager::Instance().SetGemCount(1000);
    }
    void TearDown() override {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(mData);
    }
    std::filesystem::path mData;
    std::unique_ptr<TestHost> mHost;
};

TEST_P(SteadyState, FramesAllocateNothing) {
    const Case& c = GetParam();
    ASSERT_TRUE(mHost->Ok()) << mHost->Error();
    ASSERT_TRUE(c.reach(*mHost)) << c.name << " did not reach its moment";
    // Frames without rendering: the cameras off, as the renderer's allocations (its
    // camera lists among them) are the renderer's to measure.
    for (engine::Camera* cam : engine::Camera::AllCameras()) cam->SetEnabled(false);
    mHost->Frames(2);
    bench::FrameAllocs allocs;
    mHost->Frames(1);  // the hooks just added grow the frame's hook list once
    int64_t total = 0;
    int allocating = 0;
    std::string first;
    for (int i = 0; i < c.frames; ++i) {
        const int64_t n = allocs.Count([&] { mHost->Frames(1); });
        total += n;
        if (n > c.perFrame && allocating++ == 0)
            first = "frame " + std::to_string(i) + ": " + std::to_string(n);
    }
    EXPECT_LE(total, int64_t(c.perFrame) * c.frames + c.events)
        << allocating << " of " << c.frames << " frames went over " << c.perFrame
        << "; the first at " << first;
}

INSTANTIATE_TEST_SUITE_P(Pages, SteadyState, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

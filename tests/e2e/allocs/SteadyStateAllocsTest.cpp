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
#include <vector>

#include "activities/arrows/P007Scene.h"
#include "bench/common/FrameAllocs.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/store/PrefStore.h"
#include "framework/app/PBase.h"
#include "framework/ui/DragObject.h"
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

// The frisbee page: picks the first frisbee, confirms it and throws it up the field.
void ThrowFrisbee(TestHost& h) {
    h.Seconds(1.5f);
    h.Tap(355, 600);
    h.Seconds(0.5f);
    h.Tap("@UI Root/Screen_BottomRight/GameIcon");
    h.Seconds(3.2f);
    h.Press(900, 260);
    h.Frames(2);
    h.Release(900, 260);
}

// The arrow page: waits for a whole row on the strip and swipes each arrow the right way.
bool SwipeArrowRow(TestHost& h) {
    P007Scene* page = nullptr;
    for (int i = 0; i < 600; ++i) {
        engine::GameObject* go = engine::GameObject::Find("P007");
        page = go ? go->GetComponent<P007Scene>() : nullptr;
        if (page && page->mDragFly && page->mDragFly->GetGameObject().ActiveSelf() &&
            int(page->ArrowDirIDs.size()) == page->mCurrArrowCount)
            break;
        page = nullptr;
        h.Frames(1);
    }
    if (page == nullptr) return false;
    const std::vector<int> row = page->ArrowDirIDs;
    for (int dir : row) {
        const int dx = dir == P007Scene::Right ? 200 : dir == P007Scene::Left ? -200 : 0;
        const int dy = dir == P007Scene::Down ? 200 : dir == P007Scene::Up ? -200 : 0;
        h.Drag(std::to_string(640 - dx / 2) + "," + std::to_string(300 - dy / 2),
               std::to_string(640 + dx / 2) + "," + std::to_string(300 + dy / 2), 0.15f);
        h.Frames(2);
    }
    return true;
}

const Case kCases[] = {
    // Twelve puppies roaming, counted after their first round of stages: their next stages,
    // new destinations, carving and the game tips on their timer take nothing per frame. A
    // tip's bubble tween (one each) and, rarely, a cut tile outgrowing the build buffer
    // come on top (two in these frames).
    {"YardRoaming", "Main", [](TestHost& h) { return PlayBegun(h) && (h.Seconds(20), true); }, 600,
     0, 10},
    // The bath before the scrub: the puppy waiting, its bystanders idling.
    {"BathWaiting", "P001", [](TestHost& h) { return h.Seconds(4), true; }, 300},
    // The cups shuffled, waiting for the guess with the hint up.
    {"CupsWaitingForTheGuess", "P004", [](TestHost& h) { return h.Seconds(8), true; }, 300},
    // The crossing course built and its cars, logs and trains running, the puppy waiting on
    // its first row.
    {"CrossingWaiting", "P002", [](TestHost& h) { return h.Seconds(3), true; }, 300},
    // The shuffle itself: a pair of cups turning about each other, the hint bubble up. The
    // pair's turn is aimed again for each swap; the cups' settling tweens and the bubble's
    // going come on top (about 70 in these frames).
    {"CupsDuringTheShuffle", "P004", [](TestHost& h) { return h.Seconds(2.3f), true; }, 180, 0,
     100},
    // The fourth frisbee in flight past a full field of gems, the camera following it; each
    // gem hit makes its flyout label (about 50 each, 370 in these frames).
    {"FrisbeeInFlight", "P005",
     [](TestHost& h) {
         for (int i = 0; i < 3; ++i) {
             ThrowFrisbee(h);
             h.Seconds(6);
         }
         h.Seconds(4);
         ThrowFrisbee(h);
         return h.Seconds(1.2f), true;
     },
     90, 0, 500},
    // A row swiped: its gems flying to the counter, the puppy's hop, the next row coming
    // (its arrows made, the cheer's sound read: about 240).
    {"ArrowsAfterARow", "P007", SwipeArrowRow, 120, 0, 350},
    // At full speed among the obstacles; one leaving the map puts up its snow burst (made
    // from the kept prefab, about 80).
    {"RaceAtFullSpeed", "P008",
     [](TestHost& h) {
         h.Seconds(1);
         h.Tap(640, 400);
         return h.Seconds(3), true;
     },
     150, 0, 150},
    // A meal: the food landed, the puppy running to it and eating, its step burst, the
    // experience flying to the bar; those and their first sounds make about 700.
    {"FeedingDuringAMeal", "P003",
     [](TestHost& h) {
         h.Seconds(1.5f);
         h.Tap("@//Food005");
         return h.Seconds(0.9f), true;
     },
     150, 0, 1000},
    // A rally: the ball hit, flying with its trail, the puppy running under it and hitting
    // it back with a burst; the burst and the first hit sound make about 360.
    {"BallDuringARally", "P006",
     [](TestHost& h) {
         h.Seconds(2);
         h.Tap(900, 481);
         h.Seconds(0.5f);
         h.Tap(904, 414);
         return h.Seconds(0.5f), true;
     },
     150, 0, 500},
    // The dress-up page just opened: the chest's list springing into place, its content
    // measured every frame, the puppy idle; a first sound read makes about 120.
    {"DressUpChestSettling", "DressUp", [](TestHost& h) { return h.Seconds(4), true; }, 300, 0,
     180},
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

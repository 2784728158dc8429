// The effect demo scenes, played headless: each under a short scripted touch, and each under
// long runs of random touches, with no logged exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/components/FluidWave.h"
#include "effects/components/PaintBoard.h"
#include "effects/components/ScratchHitCounter.h"
#include "effects/components/SpriteSheet.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/platform/TestHost.h"
#include "tests/e2e/effects/RandomTouches.h"

using namespace engine;

namespace {

// Both parameterised tests run once for each row of kDemos. The scripted test loads the row's
// scene into a new TestHost, plays the row's script, then passes the same live host to the row's
// check, which reads the state the script left in the components. The random test takes only the
// scene name from the row. Each test opens its LogCapture before building the host, so exceptions
// logged while the scene loads count too.
HostOptions Options() {
    HostOptions o;
    o.dataDir = PUPPY_TEST_BIN_DIR "/../test-data/effects-e2e";
    o.seed = 3;
    return o;
}

using effects_e2e::Exceptions;

struct Demo {
    const char* scene;
    const char* script;                    // drives the component
    std::function<void(TestHost&)> check;  // what the script must have done
};

const Demo kDemos[] = {
    {"EffectsPaint", "drag 420,300 860,300 0.4\ndrag 640,250 640,480 0.3\nframes 2",
     [](TestHost& host) {
         auto* board = host.Find("Paint Root/Board")->GetComponent<effects::QvDrawingboard>();
         ASSERT_NE(board, nullptr);
         // Two strokes must leave a mark, yet not enough for the board to count as finished at
         // 0.9.
         EXPECT_GT(board->CurFillCount(), 10);
         EXPECT_FALSE(board->IsFinishDraw(0.9f));
     }},
    {"EffectsFluid", "tap 640 420\nwait 0.2\ntap 520 470\nframes 2",
     [](TestHost& host) {
         auto* pond = host.Find("Fluid Root/Pond")->GetComponent<effects::QvFluidWave>();
         ASSERT_NE(pond, nullptr);
         // The first tap's wave must still be listed when the second tap adds its own, 0.2 s
         // later.
         EXPECT_EQ(pond->Waves().size(), 2u);
         float highest = 0;
         for (const auto& v : pond->SurfaceMesh()->vertices) highest = std::max(highest, v.y);
         EXPECT_GT(highest, pond->BaseHeight() + 0.01f);
     }},
    {"EffectsSprite", "wait 0.5",
     [](TestHost& host) {
         auto* ball = host.Find("Sprite Root/Ball Screen")->GetComponent<effects::QvSpriteSheet>();
         ASSERT_NE(ball, nullptr);
         EXPECT_EQ(ball->Tiles().size(), 64u);
         EXPECT_GT(ball->CurrentTile(), 8);
         auto* river = host.Find("Sprite Root/River")->GetComponent<effects::QvSpriteSheet>();
         ASSERT_NE(river, nullptr);
         EXPECT_EQ(river->Tiles().size(), 1u);
     }},
    {"EffectsScratch", "drag 300,400 1000,330 0.3\ndrag 200,650 1100,620 0.3",
     [](TestHost& host) {
         auto* counter =
             host.Find("Scratch Root/Counter")->GetComponent<effects::ScratchHitCounter>();
         ASSERT_NE(counter, nullptr);
         EXPECT_GT(counter->Hits, 0);
         // Taken after both swipes of the script. Replaying the low one alone must leave it
         // unchanged: with 5 hits here, 5 must remain.
         const int afterFirst = counter->Hits;
         // The second swipe passes below the balloon.
         auto* scratch = host.Find("Scratch Root/Main Camera")->GetComponent<effects::QvScratch>();
         ASSERT_NE(scratch, nullptr);
         EXPECT_GE(scratch->Renders().size(), 1u);
         host.RunScriptText("drag 200,650 1100,620 0.3");
         EXPECT_EQ(counter->Hits, afterFirst);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Demo's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Demo& d, std::ostream* os) {
    *os << d.scene;
}

class EffectsDemo : public ::testing::TestWithParam<Demo> {};

TEST_P(EffectsDemo, ScriptedTouchDrivesTheComponent) {
    LogCapture log;
    TestHost host(Options(), GetParam().scene);
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.Frames(3);
    const auto result = host.RunScriptText(GetParam().script);
    EXPECT_TRUE(result.Ok()) << result.message;
    // A failed ASSERT inside a check returns from that lambda only, so the exception count is
    // still tested.
    GetParam().check(host);
    EXPECT_EQ(Exceptions(log), 0);
}

// Ten thousand random touches and wheel turns for each of several seeds, on a small screen
// to keep it quick.
TEST_P(EffectsDemo, SurvivesRandomTouches) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        LogCapture log;
        HostOptions small = Options();
        // The size has to match PlayRandomTouches, which draws x from -20 to 500 and y from -20 to
        // 290: at 480 x 270 touches reach 20 pixels past every edge, while a larger screen would
        // be touched in one corner only.
        small.width = 480;
        small.height = 270;
        TestHost host(small, GetParam().scene);
        ASSERT_TRUE(host.Ok()) << host.Error();
        effects_e2e::PlayRandomTouches(host, seed, 10000);
        EXPECT_EQ(Exceptions(log), 0);
    }
}

// The scene name becomes the test's suffix, so it must be unique among the rows.
INSTANTIATE_TEST_SUITE_P(Scenes, EffectsDemo, ::testing::ValuesIn(kDemos),
                         [](const auto& p) { return std::string(p.param.scene); });

}  // namespace

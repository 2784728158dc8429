// The cutting, jelly and camera-rig demo scenes, played headless: each under a short scripted
// touch that must drive its component, and under random touches (one test per seed), with
// no logged exception.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

#include "effects/components/BubbleField.h"
#include "effects/components/CuttingTool.h"
#include "effects/components/DemoMotion.h"
#include "effects/components/JellyPoke.h"
#include "effects/components/JellySprite.h"
#include "effects/components/KnifeSwipe.h"
#include "effects/components/MoveZoomScreen.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/TestHost.h"
#include "engine/render/Render.h"
#include "tests/e2e/effects/RandomTouches.h"

using namespace engine;

namespace {

HostOptions Options(unsigned seed, int width = 1280, int height = 720) {
    HostOptions o;
    o.dataDir = PUPPY_TEST_BIN_DIR "/../test-data/effects-more-e2e";
    o.seed = seed;
    o.width = width;
    o.height = height;
    return o;
}

using effects_e2e::Exceptions;

int CountOf(const char* type) {
    int n = 0;
    GameObject::ForEachObject([&](GameObject& g) {
        n += g.ActiveInHierarchy() && g.GetComponent(type) != nullptr;
        return true;
    });
    return n;
}

struct Demo {
    const char* scene;
    const char* script;
    std::function<void(TestHost&)> check;
};

const Demo kDemos[] = {
    {"EffectsCut", "drag 470,250 430,560 0.3\nwait 0.6\ndrag 820,260 820,560 0.3\nwait 0.5",
     [](TestHost& host) {
         auto* knife = host.Find("Cut Root/Knife")->GetComponent<effects::KnifeSwipe>();
         ASSERT_NE(knife, nullptr);
         EXPECT_EQ(knife->Cuts, 2);
         EXPECT_EQ(CountOf("CuttingTool"), 4);
         // A swipe beside the board cuts nothing.
         host.RunScriptText("drag 60,650 300,690 0.3\nwait 0.3");
         EXPECT_EQ(knife->Cuts, 2);
         // The halves rest on the board, none fell through it.
         GameObject::ForEachObject([](GameObject& g) {
             if (!g.GetComponent("CuttingTool")) return true;
             const auto& mesh = g.GetComponent<MeshFilter>()->Mesh();
             EXPECT_GT(g.GetTransform().TransformPoint(mesh->Bounds().center).y, 0.16f) << g.Path();
             return true;
         });
     }},
    {"EffectsJelly", "tap 640 330\nframes 6",
     [](TestHost& host) {
         auto* jelly = host.Find("Jelly Root/Jelly");
         ASSERT_NE(jelly, nullptr);
         EXPECT_EQ(jelly->GetComponent<effects::JellyPoke>()->Pokes, 1);
         // The poke shook the points, and the mesh moved with them.
         auto* body = jelly->GetComponent<effects::JellyObject>();
         float drift = 0, bend = 0;
         for (const auto& p : body->ReferencePoints())
             drift = std::max(drift, glm::length(p.OffsetPerFrame));
         for (size_t v = 0; v < body->InitialVertices().size(); ++v)
             bend = std::max(
                 bend, glm::distance(body->JellyMesh()->vertices[v], body->InitialVertices()[v]));
         EXPECT_GT(drift, 0.01f);
         EXPECT_GT(bend, 0.005f);
         // The ball follows a finger across the table.
         auto* ball = host.Find("Jelly Root/Ball");
         const float x0 = ball->GetTransform().Position().x;
         host.RunScriptText("drag 330,420 480,400 0.6\nwait 0.2");
         EXPECT_GT(ball->GetTransform().Position().x, x0 + 0.8f);
     }},
    {"EffectsCamera", "drag 640,500 420,300 0.6\nwait 0.4",
     [](TestHost& host) {
         auto* cam = host.Find("Camera Root/Main Camera");
         const Vec3 panned = cam->GetTransform().Position();
         // Dragged up and left: the meadow followed the finger, the height stayed.
         EXPECT_GT(panned.x, 2);
         EXPECT_LT(panned.z, -17);
         EXPECT_NEAR(panned.y, 18, 1e-3f);
         // The wheel as a pinch: towards the player raises the camera, to its limit.
         for (int i = 0; i < 40; ++i) {
             Input::QueueMouseWheel(Vec2(0, -1));
             host.Frames(1);
         }
         EXPECT_NEAR(cam->GetTransform().Position().y, 30, 1e-3f);
         Input::QueueMouseWheel(Vec2(0, 3));
         host.Frames(2);
         EXPECT_NEAR(cam->GetTransform().Position().y, 24, 1e-3f);
     }},
    {"EffectsBubbles", "frames 30",
     [](TestHost& host) {
         auto* field = host.Find("Bubbles Root/Field")->GetComponent<effects::BubbleField>();
         ASSERT_NE(field, nullptr);
         ASSERT_EQ(field->Bubbles().size(), 7u);
         for (const auto& b : field->Bubbles()) {
             ASSERT_TRUE(b);
             EXPECT_TRUE(b->mJellySprite->IsInitialized());
             EXPECT_FALSE(b->mConnectHint->ActiveSelf());
         }
         EXPECT_EQ(field->Bubbles()[5]->mBubbleNum, 12);
         // A finger carries the second bubble 1.5 to the right and 0.5 up.
         auto& carried = field->Bubbles()[1]->GetTransform();
         const Vec3 before = carried.Position();
         auto* cam = Camera::Main();
         const Vec3 a = cam->WorldToScreenPoint(before);
         const Vec3 b = cam->WorldToScreenPoint(before + Vec3(1.5f, 0.5f, 0));
         const float h = float(Screen::Height());
         const int x0 = int(a.x), y0 = int(h - a.y), x1 = int(b.x), y1 = int(h - b.y);
         host.RunScriptText(fmt::format("press {} {}\nmove {} {}\nmove {} {}\nframes 2", x0, y0,
                                        (x0 + x1) / 2, (y0 + y1) / 2, x1, y1));
         // Held, its centre sits under the finger.
         EXPECT_NEAR(carried.Position().x, before.x + 1.5f, 0.1f);
         EXPECT_NEAR(carried.Position().y, before.y + 0.5f, 0.1f);
         host.RunScriptText(fmt::format("release {} {}\nwait 0.3", x1, y1));
         EXPECT_GT(carried.Position().x, before.x + 1);
     }},
    {"EffectsDayNight", "wait 1",
     [](TestHost& host) {
         auto* light = host.Find("Day Root/Sun")->GetComponent<Light>();
         const float morning = light->Intensity;
         auto& bird = host.Find("Day Root/Bird")->GetTransform();
         const Vec3 birdAt = bird.Position();
         const float balloonAt = host.Find("Day Root/Balloon")->GetTransform().Position().y;
         // The balloon bobs.
         host.RunScriptText("wait 0.5");
         EXPECT_GT(std::abs(host.Find("Day Root/Balloon")->GetTransform().Position().y - balloonAt),
                   0.05f);
         // Half a 16 s day later it is night; the bird has flown on round the yard.
         host.RunScriptText("wait 6.5");
         EXPECT_GT(morning, 0.9f);
         EXPECT_LT(light->Intensity, 0.05f);
         EXPECT_GT(glm::distance(bird.Position(), birdAt), 3);
         EXPECT_NEAR(glm::length(Vec2(bird.Position().x, bird.Position().z)), 6, 1e-2f);
         host.RunScriptText("wait 8");
         EXPECT_GT(light->Intensity, 0.9f);
     }},
};

void PrintTo(const Demo& d, std::ostream* os) {
    *os << d.scene;
}

class ScriptedDemo : public ::testing::TestWithParam<Demo> {};

TEST_P(ScriptedDemo, ScriptedTouchDrivesTheComponent) {
    // The checks read state, not pixels (the game's --script runs take the pictures).
    setenv("PUPPY_NO_DRAWING", "1", 1);
    LogCapture log;
    TestHost host(Options(3), GetParam().scene);
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.Frames(3);
    const auto result = host.RunScriptText(GetParam().script);
    EXPECT_TRUE(result.Ok()) << result.message;
    GetParam().check(host);
    EXPECT_EQ(Exceptions(log), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScriptedDemo, ::testing::ValuesIn(kDemos),
                         [](const auto& p) { return std::string(p.param.scene); });

// Presses, moves and releases of up to three fingers (some off the screen) and wheel turns, with a
// frame every few events. 10,000 events over the three seeds unless PUPPY_MONKEY_EVENTS says.
constexpr unsigned kSeeds[] = {1, 2, 3};

class RandomTouches : public ::testing::TestWithParam<std::tuple<const char*, unsigned>> {};

TEST_P(RandomTouches, NoException) {
    const auto& [scene, seed] = GetParam();
    setenv("PUPPY_NO_DRAWING", "1", 1);
    const char* env = std::getenv("PUPPY_MONKEY_EVENTS");
    const int total = env ? std::atoi(env) : 10000;
    const int events = (total + int(std::size(kSeeds)) - 1) / int(std::size(kSeeds));
    LogCapture log;
    TestHost host(Options(seed, 480, 270), scene);
    ASSERT_TRUE(host.Ok()) << host.Error();
    effects_e2e::PlayRandomTouches(host, seed, events);
    EXPECT_EQ(Exceptions(log), 0);
    // No body was flung off to nowhere.
    GameObject::ForEachObject([](GameObject& g) {
        if (g.GetComponent<Rigidbody>()) {
            const Vec3 p = g.GetTransform().Position();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                        glm::length(p) < 1e4f)
                << g.Path();
        }
        return true;
    });
}

INSTANTIATE_TEST_SUITE_P(Scenes, RandomTouches,
                         ::testing::Combine(::testing::Values("EffectsCut", "EffectsJelly",
                                                              "EffectsCamera", "EffectsBubbles",
                                                              "EffectsDayNight",
                                                              "EffectsPlanarShadow"),
                                            ::testing::ValuesIn(kSeeds)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param)) + "_" +
                                    std::to_string(std::get<1>(p.param));
                         });

}  // namespace

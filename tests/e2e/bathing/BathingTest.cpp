// The bathing page played from the stand-in yard: the brush scrubbed over the puppy with a
// held, moving finger, then the shower head held and swept until the puppy is clean.
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "../activities/ActivityHost.h"
#include "activities/bathing/P001AniAI.h"
#include "activities/bathing/P001Scene.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using engine::Vec3;

constexpr int kSeeds = 4;

struct Bathing : ActivityHost {
    P001Scene* Page() const {
        engine::GameObject* go = Find("P001");
        return go ? go->GetComponent<P001Scene>() : nullptr;
    }
    // Screen pixels from the top-left of a world point.
    static engine::Vec2 ScreenOf(const Vec3& world) {
        const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, float(engine::Screen::Height()) - s.y};
    }
    static bool Touchable(const engine::GameObject* go) {
        if (!go) return false;
        auto* c = go->GetComponent<engine::Collider>();
        return c && c->Enabled() && !engine::Tweens::IsTweening(&go->GetTransform());
    }
    bool BrushReady() const {
        P001Scene* p = Page();
        return p && p->mItemSoap && Touchable(p->mItemSoap.Get()) &&
               !engine::Tweens::IsTweening(&engine::Camera::Main()->GetTransform());
    }
    bool RinseReady() const {
        P001Scene* p = Page();
        return p && p->IsRinsing() && Touchable(p->mItemJetRose.Get());
    }
    engine::Vec2 GripOf(const engine::GameObject& item) const {
        auto* box = item.GetComponent<engine::BoxCollider>();
        const Vec3 c = box ? Vec3(box->Center) : Vec3(0);
        return ScreenOf(item.GetTransform().TransformPoint(c));
    }
    // Points over the puppy's body and head, in screen pixels.
    engine::Vec2 OverPuppy(int i) const {
        const engine::Transform& t = Page()->mAniAI->GetTransform();
        const float s = t.LocalScale().y;
        static const float dx[] = {-0.08f, 0.0f, 0.08f, 0.04f, -0.04f, 0.0f};
        static const float dy[] = {0.22f, 0.28f, 0.24f, 0.36f, 0.32f, 0.18f};
        return ScreenOf(t.Position() + Vec3(dx[i % 6] * s, dy[i % 6] * s, 0));
    }
    // Holds the brush and scrubs until `bubbles` are counted (or the soap phase ends).
    void Scrub(int bubbles, float seconds = 60) {
        ASSERT_TRUE(RunUntil([this] { return BrushReady(); }, 6));
        const engine::Vec2 grip = GripOf(*Page()->mItemSoap);
        ASSERT_TRUE(mHost->Press(grip.x, grip.y).Ok());
        mHost->Frames(1);
        // The drag begins with a step past the drag threshold, which moves nothing.
        ASSERT_TRUE(mHost->Move(grip.x - 20, grip.y).Ok());
        mHost->Frames(1);
        // The brush follows the finger by the finger's own moves: aim its grip at the body.
        const Vec3 brushAt = Page()->mItemSoap->GetTransform().Position();
        const engine::Vec2 pivot = ScreenOf(brushAt);
        const engine::Vec2 offset = grip - pivot;
        for (int i = 0; i < int(seconds * 20); ++i) {
            P001Scene* p = Page();
            if (!p || p->mBubbleCount >= bubbles) break;
            const engine::Vec2 at = OverPuppy(i) + offset;
            ASSERT_TRUE(mHost->Move(at.x, at.y).Ok());
            mHost->Frames(2);
        }
    }
    void Rinse(float seconds = 30) {
        ASSERT_TRUE(RunUntil([this] { return RinseReady(); }, 6));
        const engine::Vec2 grip = GripOf(*Page()->mItemJetRose);
        ASSERT_TRUE(mHost->Press(grip.x, grip.y).Ok());
        mHost->Frames(1);
        ASSERT_TRUE(mHost->Move(grip.x - 20, grip.y).Ok());
        mHost->Frames(1);
        for (int i = 0; i < int(seconds * 20); ++i) {
            P001Scene* p = Page();
            if (!p || p->bComplete) break;
            const float sweep = float((i % 20) - 10) * 8;
            ASSERT_TRUE(mHost->Move(grip.x + sweep, grip.y).Ok());
            mHost->Frames(3);
        }
    }
    // From the grip of an item (brush or shower head, when it takes touches) to a random
    // point, held a little: the touches a child aims at the tools.
    void RandomToolDrag(std::mt19937_64& rng) {
        P001Scene* p = Page();
        if (!p) return;
        engine::GameObject* item = p->IsRinsing() ? p->mItemJetRose.Get() : p->mItemSoap.Get();
        if (!Touchable(item)) return;
        std::uniform_real_distribution<float> x(0, 640), y(0, 360);
        const engine::Vec2 grip = GripOf(*item);
        mHost->Press(grip.x, grip.y);
        for (int i = 0, n = 2 + int(rng() % 12); i < n; ++i) {
            mHost->Move(x(rng), y(rng));
            mHost->Frames(1 + int(rng() % 3));
        }
        mHost->Release(x(rng), y(rng));
    }
    int Bubbles() const {
        int n = 0;
        for (const auto& child : Page()->mAniAI->GetGameObject().Children())
            if (child->Name().rfind("PR_BubbleS_0", 0) == 0) ++n;
        return n;
    }
    // The meshes and materials all the bubbles draw with.
    void BubbleLooks(std::set<const engine::Mesh*>& meshes,
                     std::set<const engine::Material*>& materials) const {
        for (const auto& child : Page()->mAniAI->GetGameObject().Children()) {
            if (child->Name().rfind("PR_BubbleS_0", 0) != 0) continue;
            for (auto* f : child->GetComponentsInChildren<engine::MeshFilter>(true))
                meshes.insert(f->Mesh().get());
            for (auto* r : child->GetComponentsInChildren<engine::MeshRenderer>(true))
                materials.insert(r->SharedMaterial().get());
        }
    }
};

TEST_F(Bathing, ScrubAndRinseWinAndTheYardGetsThePairAndTheNextGame) {
    // Half a minute of scrubbing at the bubbles' pace: drawing off keeps it within a test's
    // time in the sanitizer build; the touches and the physics are the same.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P001", 1003);
    P001Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->mAniAI, nullptr);
    Scrub(80);
    EXPECT_GE(page->mBubbleCount, 80);
    EXPECT_FALSE(page->IsRinsing());
    // Extra bubbles show but never count.
    EXPECT_GE(Bubbles(), page->mBubbleCount);
    mHost->Seconds(0.1f);
    Scrub(160);
    ASSERT_EQ(page->mBubbleCount, 160);
    // A puppy covered in bubbles draws them as a few instanced batches of one light ball.
    std::set<const engine::Mesh*> meshes;
    std::set<const engine::Material*> materials;
    BubbleLooks(meshes, materials);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_LE((*meshes.begin())->triangles.size() / 3, 150u);
    EXPECT_LE(materials.size(), 5u);
    const Vec3 brushAtEnd = page->mItemSoap->GetTransform().Position();
    mHost->Seconds(1.1f);
    // Turned sideways, and the brush went away on its own, with the finger still down.
    EXPECT_NEAR(page->mAniAI->GetTransform().EulerAngles().y, 90, 1);
    EXPECT_GT(glm::length(page->mItemSoap->GetTransform().Position() - brushAtEnd), 0.5f);
    ASSERT_TRUE(mHost->Release(640, 360).Ok());
    // Touching the puppy or the brush now does nothing; the water waits for the head.
    EXPECT_EQ(page->mAniAI->mWathCount, 0);
    Rinse();
    ASSERT_TRUE(page->bComplete);
    EXPECT_GE(page->mAniAI->mWathCount, P001AniAI::kWaterHitsToWin);
    // Stored at once, before the delay.
    EXPECT_GE(Gm().LastExpRewardsCount, 10);
    EXPECT_LE(Gm().LastExpRewardsCount, 15);
    EXPECT_GE(Gm().LastGemRewardsCount, 30);
    EXPECT_LE(Gm().LastGemRewardsCount, 59);
    const int exp = Gm().LastExpRewardsCount, gems = Gm().LastGemRewardsCount;
    // The last drops still land and say clean again: the game ends once.
    mHost->Seconds(0.5f);
    EXPECT_GT(page->mAniAI->mWathCount, P001AniAI::kWaterHitsToWin);
    EXPECT_EQ(Gm().LastExpRewardsCount, exp);
    EXPECT_EQ(Gm().LastGemRewardsCount, gems);
    int finishes = 0;
    for (const auto& child : Find("UI Root")->Children())
        finishes += child->Name() == "TrainFinish(Clone)";
    EXPECT_EQ(finishes, 1);
    EXPECT_NE(Find("//ChangeClothes(Clone)"), nullptr);
    ASSERT_TRUE(mHost->Release(640, 360).Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 12));
    EXPECT_TRUE(Gm().IsGameOpened(1003, "P002"));
    EXPECT_TRUE(Gm().IsLastOpenedGame(1003, game_model::PageNumber::P002));
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P001_game_completed"), "True");
}

TEST_F(Bathing, LeavingBeforeTheRinseEndsPaysNothing) {
    Start("Main", 1, 640, 360);
    Gm().SetGemCount(7);
    Enter("P001", 1002);
    Scrub(12);
    EXPECT_GE(Page()->mBubbleCount, 12);
    ASSERT_TRUE(mHost->Release(640, 360).Ok());
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_FALSE(Gm().IsGameOpened(1002, "P002"));
    EXPECT_EQ(Gm().QueryGemCount(), 7);
}

// The tub's rim beads and foam balls are many and close together: they all draw one ball
// coarser than the default sphere, whose own stand-ins serve the far side.
TEST_F(Bathing, TheTubsBeadsAndFoamDrawOneCoarseBall) {
    Start("Main", 1, 640, 360);
    Enter("P001", 1002);
    engine::GameObject* beads = Find("//Beads");
    ASSERT_NE(beads, nullptr);
    std::set<const engine::Mesh*> meshes;
    const auto filters = beads->GetComponentsInChildren<engine::MeshFilter>(true);
    for (auto* f : filters) meshes.insert(f->Mesh().get());
    EXPECT_EQ(filters.size(), 38u);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_LE((*meshes.begin())->triangles.size() / 3, 230u);
}

// Random taps, drags, swipes, held presses, the back key, and drags that start on the tools:
// no exception, and the page can still be left.
class BathingRandomInput : public Bathing, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(BathingRandomInput, NoExceptionAndThePageCanStillBeLeft) {
    const uint64_t seed = GetParam();
    // Frames, not pixels, are what random input tests. Each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    Start("Main", seed, 640, 360);
    const int puppy = 1001 + int(seed % 12);
    Enter("P001", puppy);
    engine::LogCapture log;
    const int total =
        std::getenv("PUPPY_MONKEY_EVENTS") ? std::atoi(std::getenv("PUPPY_MONKEY_EVENTS")) : 10000;
    const int events = std::max(1, total / kSeeds);
    std::mt19937_64 rng(seed);
    int done = 0;
    while (done < events) {
        if (!Switching() && ActiveScene() != "P001") Enter("P001", puppy);
        if (rng() % 4 == 0) {
            RandomToolDrag(rng);
            mHost->Frames(1 + int(rng() % 20));
            ++done;
        } else {
            const int n = 1 + int(rng() % 8);
            Monkey("P001", puppy, n, rng(), 640, 360);
            done += n;
        }
    }
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() != "Main") {
        if (ActiveScene() != "P001") Enter("P001", puppy);
        ASSERT_TRUE(mHost->Key("back").Ok());
        mHost->Frames(2);
    }
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10))
        << ActiveScene();
}

INSTANTIATE_TEST_SUITE_P(Seeds, BathingRandomInput, ::testing::Values(3u, 14u, 27u, 40u));

}  // namespace

// The yard puppy's bubble budget, lock sleep and selection look, on real puppy models.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "framework/ui/UiServices.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniTemplate.h"
#include "home/puppy/MainAniAI.h"

namespace {

using game_model::GameManager;
using game_model::PageNumber;

struct PuppyFixture : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;
    std::vector<std::string> sounds;
    std::vector<MainAniAI*> puppies;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "puppy-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        UiServices::SoundEffectHook = [this](const std::string& k) { sounds.push_back(k); };
        GameManager::Instance().InitGameOpenedState();
        GameManager::Instance().CurrentTipsCount = 0;
    }
    void TearDown() override {
        UiServices::SoundEffectHook = nullptr;
        GameManager::Instance().CurrentTipsCount = 0;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    MainAniAI* Make(int key) {
        auto* root = engine::GameObject::Create("Animals");
        MainAniAI* a = MainAniAI::Generate(key, &root->GetTransform());
        EXPECT_NE(a, nullptr) << key;
        puppies.push_back(a);
        return a;
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.Tick(1.0f / 60);
    }
};

TEST_F(PuppyFixture, NeverMoreThanEightGameTipsAreShownAcrossTheYard) {
    for (int key = 1001; key <= 1012; ++key) Make(key);
    Tick(2);
    auto& gm = GameManager::Instance();
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        puppies[rng() % puppies.size()]->OnRandomGameTips();
        int shown = 0;
        for (MainAniAI* p : puppies) shown += p->QueryCurTips() != PageNumber::None;
        ASSERT_LE(gm.CurrentTipsCount, gm.MaxTipsCount);
        ASSERT_EQ(gm.CurrentTipsCount, shown) << "each tip counts once and gives its share back";
    }
    // A selected puppy's timer leaves its tip, and its count, alone.
    MainAniAI* p = puppies[0];
    if (p->QueryCurTips() == PageNumber::None) p->OnRandomGameTips();
    const int before = gm.CurrentTipsCount;
    p->Selected(true);
    p->OnRandomGameTips();
    EXPECT_NE(p->QueryCurTips(), PageNumber::None);
    EXPECT_EQ(gm.CurrentTipsCount, before);
}

TEST_F(PuppyFixture, AGameTipStaysWhenTheCallBubbleIsAskedForAndShowsOnlyItsOwnContent) {
    MainAniAI* p = Make(1003);
    Tick(2);
    p->ShowTips(PageNumber::P001);
    p->ShowCallObject();
    EXPECT_FALSE(p->IsCallObjShowed());
    EXPECT_EQ(p->QueryCurTips(), PageNumber::P001);
    engine::GameObject* bubble = p->Bubble();
    ASSERT_NE(bubble, nullptr);
    engine::Transform& t = bubble->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        const engine::GameObject& c = t.GetChild(i)->GetGameObject();
        const bool wanted = c.Name() == "BgTexture" || c.Name() == "P001";
        EXPECT_EQ(c.ActiveSelf(), wanted) << c.Name();
    }
    p->HideTips();
    p->ShowCallObject();
    EXPECT_TRUE(p->IsCallObjShowed());
    EXPECT_EQ(p->QueryCurTips(), PageNumber::None);
}

// The bubble pops in and out with the one tween it keeps: a tip shown again while its bubble
// is still shrinking stays shown, and a tip nobody answers hides itself after 12 to 20 s.
TEST_F(PuppyFixture, TheBubbleGrowsShrinksAndHidesAnUnansweredTipInTime) {
    MainAniAI* p = Make(1003);
    Tick(2);
    engine::GameObject* bubble = p->Bubble();
    ASSERT_NE(bubble, nullptr);
    const auto scale = [&] { return bubble->GetTransform().LocalScale().x; };

    p->ShowTips(PageNumber::P001);
    Tick(30);
    EXPECT_TRUE(bubble->ActiveSelf());
    EXPECT_FLOAT_EQ(scale(), 1);

    p->HideTips();
    Tick(30);
    EXPECT_FALSE(bubble->ActiveSelf());
    EXPECT_LT(scale(), 0.05f);

    // shown again halfway through a shrink: the shrink's end must not put it away
    p->ShowTips(PageNumber::P003);
    Tick(30);
    p->HideTips();
    Tick(9);
    p->ShowTips(PageNumber::P003);
    Tick(30);
    EXPECT_TRUE(bubble->ActiveSelf());
    EXPECT_FLOAT_EQ(scale(), 1);

    // the last tip's own deadline (each showing set one; the earlier ones have passed or
    // come first) puts it away without a touch; the puppy's own timer that shows a new
    // tip every 8 to 20 s is stopped so that none comes up meanwhile
    p->CancelInvoke("OnRandomGameTips");
    Tick(60 * 21);
    EXPECT_FALSE(bubble->ActiveSelf());
}

TEST_F(PuppyFixture, ALockedPuppySleepsBehindTheLockUntilItIsBought) {
    MainAniAI* p = Make(1013);
    ASSERT_TRUE(p->IsLocked());
    Tick(2);
    EXPECT_EQ(p->CurStage(), "IdleLock");
    ASSERT_NE(p->LockObject(), nullptr);
    EXPECT_EQ(p->Agent()->AvoidancePriority, 1);
    game_model::UserData::Instance().SetValue("Lock_1013", game_model::DataValue("false"));
    p->RefreshLock();
    Tick(3);
    EXPECT_EQ(p->CurStage(), "Idle");
    EXPECT_EQ(p->LockObject(), nullptr);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Common:button"), 1);
    EXPECT_EQ(p->Agent()->AvoidancePriority, p->Template()->AvoidancePriority);
}

TEST_F(PuppyFixture, SelectionShowsTheRingAndRaisesThePriorityOnce) {
    MainAniAI* p = Make(1002);
    Tick(2);
    const int base = p->Agent()->AvoidancePriority;
    ASSERT_NE(p->SelectedFx(), nullptr);
    EXPECT_FALSE(p->SelectedFx()->ActiveSelf());
    p->Selected(true);
    EXPECT_TRUE(p->SelectedFx()->ActiveSelf());
    EXPECT_EQ(p->Agent()->AvoidancePriority, MainAniAI::kSelectedPriority);
    p->Agent()->AvoidancePriority = 33;  // a repeated selection must not touch it
    p->Selected(true);
    EXPECT_EQ(p->Agent()->AvoidancePriority, 33);
    p->Selected(false);
    EXPECT_FALSE(p->SelectedFx()->ActiveSelf());
    EXPECT_EQ(p->Agent()->AvoidancePriority, base);
}

}  // namespace

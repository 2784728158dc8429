// The gem unlock of a locked puppy: the price check, one popup at a time, and a purchase that a
// process killed after any of its saved steps finishes on the next start, never leaving the
// puppy unlocked with the gems still there (or the gems gone without the puppy).
#include <gtest/gtest.h>

#include "PopupsFixture.h"
#include "engine/store/PrefStore.h"
#include "framework/ui/DragObject.h"
#include "game_model/Animal.h"
#include "game_model/UserData.h"
#include "home/popups/UIUnLock.h"

namespace {

using popups_test::PopupsFixture;

constexpr int kLocked = 1013;  // a locked row outside the yard's always-open twelve
constexpr int kPrice = 3000;

struct Unlock : PopupsFixture {
    game_model::Animal* puppy = nullptr;
    std::vector<int> paid;

    void SetUp() override {
        PopupsFixture::SetUp();
        auto* go = engine::GameObject::Create("Puppy");
        puppy = go->AddComponent<game_model::Animal>();
        puppy->Key(kLocked);
        puppy->OnPurchased();
        ASSERT_TRUE(puppy->IsLocked());
        Gm().CurSelectAni = puppy;
        UIUnLock::OnLockBuy.Add(
            [this](int price) {
                paid.push_back(price);
                Gm().MinusGemCount(price);  // the yard pays through its info box
            },
            this);
    }
    void TearDown() override {
        UIUnLock::OnLockBuy.RemoveOwner(this);
        PopupsFixture::TearDown();
    }
    static bool SavedUnlocked() {
        return game_model::UserData::Instance()
                   .GetValue("Lock_" + std::to_string(kLocked))
                   .ToString() == "false";
    }
    // The process ends here; the next one opens the store from its file.
    void Restart() {
        engine::PrefStore::ResetDefault();
        engine::PrefStore::SetDataDir(dataDir);
    }
    UIUnLock* Open() {
        UIUnLock* p = UIUnLock::Show();
        Run(0.8f);
        return p;
    }
};

TEST_F(Unlock, ThePriceDecidesAtTheEdge) {
    struct Case {
        int gems;
        bool unlocks;
    };
    for (const Case& c : {Case{kPrice - 1, false}, Case{kPrice, true}}) {
        SCOPED_TRACE(c.gems);
        Gm().SetGemCount(c.gems);
        hint->shown.clear();
        UIUnLock* p = Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->CoinNum->Text(), std::to_string(kPrice));
        TapChild(p, "Buy");
        EXPECT_TRUE(UIUnLock::bShow()) << "still hiding";
        EXPECT_EQ(UIUnLock::Show(), nullptr) << "no second popup while one hides";
        Run(1.0f);
        EXPECT_FALSE(UIUnLock::bShow());
        EXPECT_EQ(SavedUnlocked(), c.unlocks);
        EXPECT_EQ(puppy->IsLocked(), !c.unlocks);
        EXPECT_EQ(Gm().QueryGemCount(), c.unlocks ? 0 : kPrice - 1);
        EXPECT_EQ(paid, c.unlocks ? std::vector<int>{kPrice} : std::vector<int>{});
        EXPECT_EQ(Hints("Insufficient diamonds"), c.unlocks ? 0 : 1);
        EXPECT_FALSE(UIUnLock::ReadPending());
    }
    EXPECT_EQ(game_model::UserData::Instance().GetValue("Lock_1013").ToString(), "false");
}

TEST_F(Unlock, CloseLeavesItLockedAndTheNextShowOpensAgain) {
    Gm().SetGemCount(5000);
    UIUnLock* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(UIUnLock::Show(), nullptr);
    const engine::Ref<UIUnLock> ref(p);
    TapChild(p, "Close");
    Run(1.0f);
    EXPECT_FALSE(ref) << "closed popups are destroyed";
    EXPECT_FALSE(UIUnLock::bShow());
    EXPECT_TRUE(puppy->IsLocked());
    EXPECT_EQ(Gm().QueryGemCount(), 5000);

    // A popup that dies with its page does not keep the next page's from opening.
    UIUnLock* q = Open();
    ASSERT_NE(q, nullptr);
    engine::Object::DestroyImmediate(&q->GetGameObject());
    EXPECT_NE(UIUnLock::Show(), nullptr);
}

TEST_F(Unlock, WithoutAPayerOrAPuppyBuyDoesNothing) {
    Gm().SetGemCount(5000);
    UIUnLock::OnLockBuy.RemoveOwner(this);
    UIUnLock* p = Open();
    TapChild(p, "Buy");
    Run(1.0f);
    EXPECT_TRUE(UIUnLock::bShow()) << "the popup stays open";
    EXPECT_FALSE(SavedUnlocked());
    EXPECT_EQ(Gm().QueryGemCount(), 5000);
}

TEST_F(Unlock, AKillAfterAnyStepLeavesTheOldStateOrTheNewOne) {
    const UIUnLock::Pending buy{kLocked, kPrice, 3500};
    const std::vector<std::function<void()>> steps = {
        [&] { UIUnLock::BeginPurchase(buy); },
        [&] { UIUnLock::SaveUnlock(kLocked); },
        [&] { Gm().MinusGemCount(kPrice); },  // the yard's payment when the popup has hidden
        [&] { UIUnLock::FinishPurchase(buy); },
    };
    for (size_t done = 0; done <= steps.size(); ++done) {
        SCOPED_TRACE(done);
        game_model::UserData::Instance().SetValue("Lock_1013", "");
        engine::PrefStore::Default().DeleteKey(UIUnLock::kPendingKey);
        Gm().SetGemCount(3500);
        for (size_t i = 0; i < done; ++i) steps[i]();
        Restart();
        UIUnLock::FinishPendingUnlock();
        const bool unlocked = SavedUnlocked();
        const int gems = Gm().QueryGemCount();
        EXPECT_TRUE((!unlocked && gems == 3500) || (unlocked && gems == 3500 - kPrice))
            << "unlocked " << unlocked << " with " << gems << " gems";
        EXPECT_EQ(unlocked, done > 0) << "a purchase once noted is finished";
        EXPECT_FALSE(UIUnLock::ReadPending());
        // A second start finds nothing left to do.
        Restart();
        UIUnLock::FinishPendingUnlock();
        EXPECT_EQ(Gm().QueryGemCount(), gems);
    }
}

TEST_F(Unlock, APageThatEndsWhileThePopupHidesStillPays) {
    Gm().SetGemCount(4000);
    UIUnLock* p = Open();
    TapChild(p, "Buy");
    // The page goes before the popup has hidden: its payer never hears the purchase.
    UIUnLock::OnLockBuy.RemoveOwner(this);
    engine::Object::DestroyImmediate(&p->GetGameObject());
    EXPECT_TRUE(SavedUnlocked());
    Restart();
    UIUnLock::FinishPendingUnlock();
    EXPECT_EQ(Gm().QueryGemCount(), 1000);
    EXPECT_TRUE(paid.empty());
}

TEST_F(Unlock, ADamagedPurchaseNoteIsDroppedWithoutGivingAnything) {
    Gm().SetGemCount(4000);
    for (const char* note : {"garbage", "1013:3000", "1013:x:4000", "1013:3000:4000:1"}) {
        SCOPED_TRACE(note);
        game_model::UserData::Instance().SetValue(UIUnLock::kPendingKey, note);
        UIUnLock::FinishPendingUnlock();
        EXPECT_FALSE(SavedUnlocked());
        EXPECT_EQ(Gm().QueryGemCount(), 4000);
        EXPECT_FALSE(UIUnLock::ReadPending());
    }
}

}  // namespace

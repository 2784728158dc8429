// The purchase ledger: a process killed after any single write of a purchase, a placement
// or a sale loses no gems and gets nothing free once the next start has recovered.
#include "BuildingFixture.h"
#include "home/building/BuildingLedger.h"

namespace {

using building_test::BuildingFixture;
using Step = BuildingLedger::Step;

struct Ledger : BuildingFixture {
    void TearDown() override {
        BuildingLedger::StopAfter = nullptr;
        BuildingFixture::TearDown();
    }
    // Ends the operation after `stop` (a kill there); Done runs it to its end.
    static void KillAfter(Step stop) {
        BuildingLedger::StopAfter = [stop](Step s) { return s == stop; };
    }
};

constexpr int kStart = 300, kPrice = 50;
const std::string kOld = "1001_0_0_0;";
const std::string kPlaced = "1001_0_0_0;5001_2_3_0;";

// What is sound after recovery: the building is in the layout and paid, or absent and not.
void ExpectSound(const std::string& layout, int gems, const std::string& withIt,
                 const std::string& withoutIt, int paidGems, int unpaidGems) {
    if (layout == withIt)
        EXPECT_EQ(gems, paidGems);
    else {
        EXPECT_EQ(layout, withoutIt);
        EXPECT_EQ(gems, unpaidGems);
    }
}

TEST_F(Ledger, AKillAnywhereInABuyAndPlaceLosesNothingAndGivesNothing) {
    for (Step stop : {Step::BuyJournal, Step::BuyCharge, Step::BuyHeld, Step::Done}) {
        SetGems(kStart);
        SetLayout(kOld);
        BuildingLedger::StopAfter = nullptr;
        KillAfter(stop);
        ASSERT_TRUE(BuildingLedger::Buy(kPrice, kOld, nullptr));
        if (stop == Step::BuyHeld || stop == Step::Done) BuildingLedger::CommitLayout(kPlaced);
        BuildingLedger::StopAfter = nullptr;
        BuildingLedger::Recover();
        BuildingLedger::Recover();  // a second start changes nothing
        ExpectSound(Layout(), Gems(), kPlaced, kOld, kStart - kPrice, kStart);
        EXPECT_EQ(game_model::UserData::Instance().GetValue(BuildingLedger::kKey).ToString(), "");
    }
}

TEST_F(Ledger, ABuildingHeldWhenThePageEndsIsRefundedOnce) {
    SetGems(kStart);
    SetLayout(kOld);
    ASSERT_TRUE(BuildingLedger::Buy(kPrice, kOld, nullptr));
    EXPECT_EQ(Gems(), kStart - kPrice);
    // Gems won while it was held stay won.
    game_model::GameManager::Instance().AddGemCount(100);
    EXPECT_EQ(BuildingLedger::Recover(), kPrice);
    EXPECT_EQ(BuildingLedger::Recover(), 0);
    EXPECT_EQ(Gems(), kStart + 100);
    EXPECT_EQ(Layout(), kOld);
}

TEST_F(Ledger, AKillAnywhereInASaleLosesNothingAndGivesNothing) {
    // An old building sold, and a bought one sold back before it was ever placed.
    for (bool bought : {false, true}) {
        for (Step stop : {Step::SellJournal, Step::SellLayout, Step::SellRefund, Step::Done}) {
            SetGems(kStart);
            SetLayout(bought ? kOld : kPlaced);
            if (bought) {
                ASSERT_TRUE(BuildingLedger::Buy(kPrice, kOld, nullptr));
            }
            const int before = Gems();
            KillAfter(stop);
            BuildingLedger::Sell(kPrice, kOld, nullptr);
            BuildingLedger::StopAfter = nullptr;
            BuildingLedger::Recover();
            BuildingLedger::Recover();
            if (bought) {
                EXPECT_EQ(Layout(), kOld);
                EXPECT_EQ(Gems(), kStart) << int(stop);
            } else {
                ExpectSound(Layout(), Gems(), kPlaced, kOld, before, before + kPrice);
            }
        }
    }
}

TEST_F(Ledger, APurchaseBeyondTheTotalIsRefusedUntouched) {
    SetGems(kPrice - 1);
    EXPECT_FALSE(BuildingLedger::Buy(kPrice, kOld, nullptr));
    EXPECT_EQ(Gems(), kPrice - 1);
    SetGems(kPrice);  // exactly the price: allowed, down to 0
    EXPECT_TRUE(BuildingLedger::Buy(kPrice, kOld, nullptr));
    EXPECT_EQ(Gems(), 0);
}

TEST_F(Ledger, ADamagedLedgerIsClearedWithoutPayingAnything) {
    SetGems(kStart);
    for (const char* v : {"H|x|", "S|10", "B|5|abc|", "Q|1|2|3", "H|-"}) {
        game_model::UserData::Instance().SetValue(BuildingLedger::kKey, std::string(v));
        EXPECT_EQ(BuildingLedger::Recover(), 0) << v;
        EXPECT_EQ(Gems(), kStart) << v;
    }
}

}  // namespace

/*
 * Checks how the manager fills the store when a page wakes: one text flag per puppy and game, one
 * flag per dress, and an in-memory list of gift dresses still locked. WakePage runs the four
 * seeding calls, and waking twice must leave earlier progress as it was. The store and the
 * UserData singleton outlive a single manager object, while the locked list and the run-once mark
 * belong to the manager. A second GameManager can therefore act as a fresh process over the same
 * saves.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/DressUpTemplate.h"

namespace game_model::testing {
namespace {

class SeedingTest : public StoreTest {
protected:
    // Stands for one page waking; calling it twice on the same gm gives a second page in the same
    // process.
    void WakePage() {
        gm.InitGameOpenedState();
        gm.InitDressUpOpenedState();
        gm.InitLockedDesses();
        gm.CheckDogDresses();
    }
};

TEST_F(SeedingTest, FirstWakeOnAFreshInstallSeedsEveryPuppyAndDress) {
    WakePage();
    for (int puppy = 1001; puppy <= 1016; ++puppy) {
        EXPECT_EQ(Store().GetString(GameManager::ToKey(puppy, "P001")), "True") << puppy;
        for (const char* game : {"P002", "P003", "P004", "P005", "P006", "P007"}) {
            // The "(none)" default separates a saved "False" from a key that was not written.
            EXPECT_EQ(Store().GetString(GameManager::ToKey(puppy, game), "(none)"), "False")
                << puppy << game;
        }
    }
    EXPECT_FALSE(Store().HasKey(GameManager::ToKey(1001, "P008")));
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) {
        EXPECT_TRUE(gm.IsDressOpen(dress.key)) << dress.key;
    }
    // 16 puppies times 7 games gives 112 flags, plus one per dress row. An equal count means
    // seeding left no other key behind.
    EXPECT_EQ(Store().Entries().size(), 16 * 7 + DressUpTemplate::Dic().size());
}

TEST_F(SeedingTest, SeedingAgainKeepsWhatWinsOpened) {
    WakePage();
    gm.OpenGame(1004, PageNumber::P005);
    Store().SetString(GameManager::ToKey(1004, "P006"), "true");  // any letter case reads open
    // Taken after the lower-case "true" is stored, so the comparison also fails if seeding
    // rewrites that value as "True".
    const auto before = Store().Entries();
    WakePage();
    EXPECT_EQ(Store().Entries(), before);
    EXPECT_TRUE(gm.IsGameOpened(1004, PageNumber::P005));
    EXPECT_TRUE(gm.IsGameOpened(1004, PageNumber::P006));
}

TEST_F(SeedingTest, SeedingRepairsAFlagThatIsNotABool) {
    // Text that reads as no bool is replaced by the seeded default, which for P001 is "True".
    Store().SetString(GameManager::ToKey(1001, "P001"), "garbage");
    Store().SetInt(GameManager::ToKey(1002, "P001"), 1);  // an integer under a text key
    gm.InitGameOpenedState();
    EXPECT_EQ(Store().GetString(GameManager::ToKey(1001, "P001")), "True");
    EXPECT_TRUE(gm.IsGameOpened(1002, PageNumber::P001));
}

TEST_F(SeedingTest, LockedGiftDressesAreListedOncePerProcess) {
    // Has to come before WakePage, because the list is built once and later unlocks do not change
    // it. It leaves 22 of the 23 gift dresses.
    UserData::Instance().SetValue("[unlock]:Hat:1010", true);
    WakePage();
    ASSERT_TRUE(gm.mLockedDresses.has_value());
    const std::vector<std::string> locked = *gm.mLockedDresses;
    EXPECT_EQ(locked.size(), 22u);
    EXPECT_EQ(locked.front(), "Hat:1004");
    EXPECT_EQ(std::count(locked.begin(), locked.end(), "Hat:1010"), 0);
    EXPECT_TRUE(gm.HasLockedDress());

    // Unlocking directly neither rebuilds nor shrinks the list.
    gm.UnlockDress("Hat:1004");
    EXPECT_TRUE(gm.IsUnlockDress("Hat:1004"));
    WakePage();
    // Hat:1004 is unlocked by now yet still listed, so being in the list does not prove that a
    // dress is locked.
    EXPECT_EQ(*gm.mLockedDresses, locked);

    // A fresh process with nothing unlocked lists all 23.
    GameManager other;
    // UserData is shared by both managers, so both unlock marks are cleared before the new one
    // builds its list.
    UserData::Instance().SetValue("[unlock]:Hat:1010", false);
    UserData::Instance().SetValue("[unlock]:Hat:1004", false);
    other.InitLockedDesses();
    EXPECT_EQ(other.mLockedDresses->size(), 23u);
}

TEST_F(SeedingTest, UnlockByRandomTakesADressOutForGood) {
    EXPECT_EQ(gm.UnlockDressByRandom(), "");  // list not built yet
    WakePage();
    // Makes the draw repeatable; the test still works from the returned key and expects no
    // particular dress.
    engine::Random::Seed(3);
    const std::string key = gm.UnlockDressByRandom();
    ASSERT_FALSE(key.empty());
    EXPECT_TRUE(gm.IsUnlockDress(key));
    EXPECT_TRUE(gm.IsNewDress(key));
    EXPECT_EQ(Store().GetString("[new]:" + key), "True");
    EXPECT_TRUE(gm.HasNewDressUp);
    // One of the 23 has been drawn, and the draw removes it from the list, unlike UnlockDress.
    EXPECT_EQ(gm.mLockedDresses->size(), 22u);
    EXPECT_EQ(std::count(gm.mLockedDresses->begin(), gm.mLockedDresses->end(), key), 0);

    while (gm.HasLockedDress()) gm.UnlockDressByRandom();
    const auto before = Store().Entries();
    // Cleared so that the draw from an empty list would be caught setting it again.
    gm.HasNewDressUp = false;
    EXPECT_EQ(gm.UnlockDressByRandom(), "");
    EXPECT_EQ(Store().Entries(), before);
    EXPECT_FALSE(gm.HasNewDressUp);
}

TEST_F(SeedingTest, DressFlags) {
    EXPECT_FALSE(gm.IsDressOpen("Hat:1004"));
    gm.OpenDress("Hat:1004");
    EXPECT_TRUE(gm.IsDressOpen("Hat:1004"));
    gm.SetIsNewDress("Glass:1002", true);
    EXPECT_TRUE(gm.IsNewDress("Glass:1002"));
    gm.SetIsNewDress("Glass:1002", false);
    EXPECT_FALSE(gm.IsNewDress("Glass:1002"));
    // Clearing the mark saves "False" and does not delete the key.
    EXPECT_EQ(Store().GetString("[new]:Glass:1002"), "False");
}

TEST_F(SeedingTest, DressCheckRunsOncePerProcess) {
    // Must exist before the first wake, or the one expected line would be missed.
    engine::LogCapture log;
    WakePage();
    WakePage();
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.text == "[CheckDogDresses!!]"; }),
              1);
    EXPECT_TRUE(gm.mIsRun);
}

}  // namespace
}  // namespace game_model::testing

// The dress chest's lists lie on top of each other; a tap on an entry of the shown tab must
// choose that entry, never one of a hidden list at the same place.
#include "../activities/ActivityHost.h"
#include "activities/dressup/DressChest.h"
#include "activities/dressup/DressChestItem.h"
#include "activities/dressup/DressUpScene.h"
#include "engine/render/Render.h"
#include "game_model/Animal.h"

namespace {

using activity_test::ActivityHost;
using Location = game_model::Animal::DressLocation;

struct DressChestTouch : ActivityHost {
    DressUpScene* Page() const {
        engine::GameObject* go = Find("DressUp");
        return go ? go->GetComponent<DressUpScene>() : nullptr;
    }
    // A tap where the entry is drawn.
    void TapEntry(const DressChestItem& entry) {
        auto* cam = Find("UI Root/Camera")->GetComponent<engine::Camera>();
        const engine::Vec3 s = cam->WorldToScreenPoint(entry.GetTransform().Position());
        ASSERT_TRUE(mHost->Tap(s.x, 720 - s.y).Ok());
        mHost->Frames(3);
    }
};

TEST_F(DressChestTouch, ATapChoosesAnEntryOfTheShownTabOnly) {
    Start("Main");
    Enter("DressUp", 1004);
    ASSERT_NE(Page(), nullptr);
    mHost->Seconds(2);
    DressChest& chest = *Page()->mDressChest;
    game_model::Animal& dog = *Page()->mDog;
    struct Step {
        const char* tab;
        Location location;
        const char* worn;
    };
    // The first entries of every list share one place on screen.
    const Step steps[] = {
        {"btn_collar", Location::Collar, "Collar:1001"},
        {"btn_glass", Location::Glass, "Glass:1001"},
        {"btn_hat", Location::Hat, "Hat:1001"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tab);
        ASSERT_TRUE(mHost->Tap(std::string("@//") + step.tab).Ok());
        mHost->Seconds(3);  // the list's first-time scroll hint has settled
        ASSERT_EQ(chest.mCurDressLocation, step.location);
        TapEntry(*chest.mDressElements[step.location].Items[0]);
        EXPECT_EQ(dog.GetDress(step.location), step.worn);
    }
    // Each dress went to its own location, and each stays on.
    EXPECT_EQ(dog.GetDress(Location::Collar), "Collar:1001");
    EXPECT_EQ(dog.GetDress(Location::Glass), "Glass:1001");
    EXPECT_EQ(dog.GetDress(Location::Hat), "Hat:1001");
}

}  // namespace

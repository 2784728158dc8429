// The dress-up page in every window shape the page takes (4:3 to 16:9, a portrait window
// letterboxed to 4:3): the puppy, the chest's tabs and lists, the colour wheel and the
// buttons each keep a place of their own, wholly on the page.
#include <string>
#include <vector>

#include "../activities/ActivityHost.h"
#include "../home/ScreenRects.h"
#include "activities/dressup/DressChest.h"
#include "activities/dressup/DressUpScene.h"
#include "engine/render/Render.h"
#include "game_model/Animal.h"

namespace {

using activity_test::ActivityHost;
using layout_test::ModelRect;
using layout_test::Placed;
using layout_test::WidgetRect;

struct DressLayout : ActivityHost, ::testing::WithParamInterface<int> {
    DressUpScene* Page() const {
        engine::GameObject* go = Find("DressUp");
        return go ? go->GetComponent<DressUpScene>() : nullptr;
    }
    engine::GameObject* Chest(const std::string& path) const {
        return Find("UI Root/Screen_BottomRight/DressChest(Clone)/" + path);
    }
};

TEST_P(DressLayout, EveryPartHasItsOwnPlaceInEveryWindowShape) {
    // A small image while the page is reached; the shapes under test come after.
    Start("Main", 1, 640, 360);
    Enter("DressUp", GetParam());
    ASSERT_NE(Page(), nullptr);
    mHost->Seconds(1.5f);  // the chest has slid in, open on its hat tab
    DressChest& chest = *Page()->mDressChest;
    game_model::Animal& dog = *Page()->mDog;
    ASSERT_EQ(chest.mCurDressLocation, game_model::Animal::DressLocation::Hat);
    // A hat worn brings the wheel and the Ok button in.
    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_BottomRight/DressChest(Clone)/HatBox/Item").Ok());
    mHost->Seconds(1.5f);
    ASSERT_TRUE(Page()->mBtnOk->ActiveInHierarchy());

    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1280, 720}, {960, 720}, {720, 1280}, {1920, 1080}};
    // The puppy turns on its table: front on, and side on, where it is longest.
    const float yaws[] = {180, 90};
    for (const Shape& s : shapes) {
        ASSERT_TRUE(mHost
                        ->RunScriptText("window " + std::to_string(s.width) + " " +
                                        std::to_string(s.height))
                        .Ok());
        for (const float yaw : yaws) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " yaw " +
                         std::to_string(int(yaw)));
            dog.GetTransform().SetLocalEulerAngles(engine::Vec3(0, yaw, 0));
            mHost->Frames(2);
            std::vector<Placed> parts = {
                {"puppy", ModelRect(dog.GetGameObject())},
                {"chest", WidgetRect(Chest("Background"))},
                {"wheel", WidgetRect(Chest("ColoredTapeRoot/ColoredTapeBox/Art/Rim"))},
                {"Ok", WidgetRect(Page()->mBtnOk.Get())},
                {"menu", WidgetRect(Find("UI Root/GameMenu/Menu/Menu"))},
                {"info", WidgetRect(Find("UI Root/Screen_TopRight/AniInfoBox(Clone)/Background"))},
            };
            // Each tab's backing: the chosen tab's button fades out over it.
            for (const char* tab : {"Tab_cloth/On", "Tab_hat/On", "Tab_collar/On", "Tab_glass/On"})
                parts.push_back({tab, WidgetRect(Chest(tab))});
            layout_test::ExpectApart(parts);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Puppies, DressLayout, ::testing::Values(1001, 1010));

}  // namespace

// The yard's close-up frames the whole called puppy, ears and hat included, inside the page
// with a margin and clear of the buttons around it, for every puppy small and grown and at
// every window shape a player meets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenRects.h"
#include "YardHost.h"
#include "game_model/Animal.h"
#include "game_model/UserData.h"
#include "home/puppy/MainAniAI.h"

namespace {

using layout_test::Placed;
using layout_test::WidgetRect;

struct CloseUpCase {
    int key;
    bool grown;  // at the top level, twice the size of a new puppy
    const char* hat;
};

std::ostream& operator<<(std::ostream& os, const CloseUpCase& c) {
    return os << c.key << (c.grown ? " grown" : " new") << " in " << c.hat;
}

struct YardCloseUp : YardHost, ::testing::WithParamInterface<CloseUpCase> {
    // The puppy's body and what it wears: not its ring and shadow on the ground.
    static engine::Rect PuppyRect(const engine::GameObject& puppy) {
        std::vector<engine::Vec3> corners;
        for (const engine::Renderer* ren : puppy.GetComponentsInChildren<engine::Renderer>()) {
            bool onGround = false;
            for (const engine::Transform* t = &ren->GetTransform(); t != nullptr; t = t->Parent())
                onGround = onGround || t->GetGameObject().Name() == "location_select";
            if (!onGround) layout_test::AddBoxCorners(ren->Bounds(), corners);
        }
        return layout_test::RectAround(corners);
    }
    std::vector<Placed> ButtonsShowing() const {
        std::vector<Placed> out;
        for (const char* p : {
                 "Screen_TopRight/AniInfoBox(Clone)/Background",
                 "Screen_TopRight/AchievementEnter/Achievement",
                 "Screen_TopRight/AchievementEnter/TakePhoto",
                 "Screen_Right/BtnDress",
                 "Screen_Right/NearViewGoBack(Clone)/Goback",
                 "Screen_Right/NearViewGoBack(Clone)/Forward",
                 "Screen_BottomLeft/MainGameBox(Clone)/Background/Board",
                 "GameMenu/Menu/Menu",
             }) {
            engine::GameObject* go = mHost->Find(std::string("UI Root/") + p);
            if (go != nullptr && go->ActiveInHierarchy()) out.push_back({p, WidgetRect(go)});
        }
        return out;
    }
};

TEST_P(YardCloseUp, TheWholePuppyStandsInThePageClearOfTheButtons) {
    const CloseUpCase c = GetParam();
    // Bounds and projections need no pixels; each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    Start("LoadingBlankScene");
    // The puppy, its size and its hat are what the player left at the last visit.
    auto& gm = game_model::GameManager::Instance();
    gm.SaveSelectAniKey(c.key);
    gm.SetAniExp(c.key, c.grown ? 3000 : 0);
    game_model::UserData::Instance().SetValue(
        game_model::Animal::ToDogDressKey(game_model::Animal::DressLocation::Hat, c.key),
        game_model::DataValue(c.hat));
    engine::SceneManager::LoadScene("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    mHost->Seconds(0.5f);
    ASSERT_NE(yard->SelectDog(), nullptr);
    ASSERT_EQ(yard->SelectDog()->Key(), c.key);
    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_BottomRight/GameIcon(Clone)").Ok());
    ASSERT_TRUE(
        RunUntil([yard] { return yard->CameraMachine()->GetCurStage() == "NearView"; }, 15));
    mHost->Seconds(2);  // lying down, the bar and the buttons slid in
    const engine::GameObject& puppy = yard->SelectDog()->GetGameObject();
    for (const char* shape : {"1280 720", "1920 1080", "960 720", "720 1280"}) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(mHost->RunScriptText(std::string("window ") + shape).Ok());
        mHost->Frames(2);
        const engine::Rect dog = PuppyRect(puppy);
        // A margin of a fortieth of the page's height on every side.
        const engine::Rect page = layout_test::Page();
        EXPECT_TRUE(page.Expanded(-page.height / 40).Contains(dog))
            << "the puppy " << dog << " on the page " << page;
        // A big enough puppy to play with: at least a third of the page's height.
        EXPECT_GE(dog.height, page.height / 3) << dog;
        for (const Placed& b : ButtonsShowing())
            EXPECT_FALSE(dog.Overlaps(b.rect))
                << "the puppy " << dog << " under " << b.name << " " << b.rect;
    }
}

// Small and grown puppies in turn, each in a hat of its own; tall hats on grown puppies.
std::vector<CloseUpCase> Cases() {
    static const char* const hats[] = {"Hat:1001", "Hat:1002", "Hat:1003", "Hat:1004",
                                       "Hat:1005", "Hat:1006", "Hat:1007", "Hat:1008",
                                       "Hat:1009", "Hat:1010", "Hat:1011", "Hat:1012"};
    std::vector<CloseUpCase> out;
    for (int i = 0; i < 12; ++i) {
        out.push_back({1001 + i, false, hats[i]});
        out.push_back({1001 + i, true, hats[(i + 6) % 12]});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryPuppy, YardCloseUp, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CloseUpCase>& i) {
                             return std::to_string(i.param.key) + (i.param.grown ? "Grown" : "New");
                         });

}  // namespace

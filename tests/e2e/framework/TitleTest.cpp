// The launch and the title page, played headless.
#include <gtest/gtest.h>

#include "engine/render/GltfModel.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/app/ApplicationScene.h"
#include "framework/app/BaseApplication.h"
#include "framework/app/NativeDelegate.h"
#include "framework/media/Sound2D.h"
#include "framework/ui/UiServices.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"
#include "home/title/Home.h"
#include "tests/e2e/framework/SwitchPages.h"

namespace {

constexpr const char* kPuppy = "UI Root/Screen_Center/1001";
constexpr const char* kPlay = "UI Root/Screen_Center/BtnPlay";
constexpr const char* kSound = "UI Root/Screen_TopRight/Btn_Sound";

// Records the key of each sound effect sent through the global hook, in order, so a test can tell
// a button that reacted from one that ignored the tap. The list spans all hosts started in one
// test; a new fixture begins with an empty one.
class TitleRun : public SwitchHost {
protected:
    void SetUp() override {
        SwitchHost::SetUp();
        UiServices::SoundEffectHook = [this](const std::string& key) { sounds.push_back(key); };
    }
    void TearDown() override {
        // The hook is global and captures this fixture, so it must be cleared before the fixture
        // goes, or a later sound would write into a destroyed list.
        UiServices::SoundEffectHook = nullptr;
        SwitchHost::TearDown();
    }
    int Count(const std::string& key) const {
        return int(std::count(sounds.begin(), sounds.end(), key));
    }
    std::vector<std::string> sounds;
};

TEST_F(TitleRun, LaunchPlaysTheSplashThenOpensTheTitleWithTheRunningPuppy) {
    auto& host = Start("Launch");
    host.Frames(1);
    // The splash and the 3 s wait are measured from the end of this first frame, not from the
    // host's start.
    const double firstFrame = engine::Time::TimeSinceStart();
    engine::GameObject* game = host.Find("UI Root/Screen_Center/game");
    engine::GameObject* mirror = host.Find("UI Root/Screen_Center/game_");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(host.Find("_LibraryVantor_"), nullptr);
    EXPECT_NE(host.Find("_LibraryVantor_")->GetComponent<NativeDelegate>(), nullptr);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);

    host.Seconds(0.5f);
    EXPECT_LT(game->GetTransform().LocalScale().x, 0.1f) << "the splash waits 0.6 s";
    // Now 1.3 s after the first frame, when the splash must be complete: both pictures at full
    // size, the mirror turned upside down by a y scale of -1.
    host.Seconds(0.8f);
    const engine::Vec3 g = game->GetTransform().LocalScale();
    const engine::Vec3 m = mirror->GetTransform().LocalScale();
    EXPECT_NEAR(g.x, 1, 1e-4);
    EXPECT_NEAR(g.y, 1, 1e-4);
    EXPECT_NEAR(m.x, 1, 1e-4);
    EXPECT_NEAR(m.y, -1, 1e-4);

    host.Seconds(1.5f);
    EXPECT_EQ(ActiveScene(), "Launch");
    // The scene is still Launch at 2.8 s. Single frames from here keep the opening time exact
    // enough for the tolerance of 2.5 frames, about 0.042 s.
    for (int i = 0; i < 60 && ActiveScene() != "Home"; ++i) host.Frames(1);
    ASSERT_EQ(ActiveScene(), "Home");
    const double opened = engine::Time::TimeSinceStart();
    EXPECT_NEAR(opened - firstFrame, 3.0, 2.5 / 60)
        << "the title page comes 3 s after the first frame";
    // Runs to a time counted from the opening rather than for a duration, so frame rounding does
    // not add up over the checks. A time already past runs no frame.
    auto runTo = [&](double sinceOpened) {
        while (engine::Time::TimeSinceStart() < opened + sinceOpened) host.Frames(1);
    };
    EXPECT_FALSE(PBase::IsLoading) << "without the overlay";
    EXPECT_NE(BaseApplication::AppInstance(), nullptr) << "the application object survives";
    EXPECT_NE(host.Find("_LibraryVantor_"), nullptr);

    // The selected puppy runs in; play cannot be hit until it has arrived.
    engine::GameObject* puppy = host.Find(kPuppy);
    ASSERT_NE(puppy, nullptr);
    auto* animal = puppy->GetComponent<game_model::Animal>();
    EXPECT_EQ(animal->CurrentAnimationName(), "A_run");
    EXPECT_EQ(host.Find(kPlay)->GetTransform().LocalScale(), engine::Vec3(0));
    const float startX = puppy->GetTransform().LocalPosition().x;
    // The tap's result is ignored because the button has zero scale and may not be found by it;
    // what counts is that no click sounds.
    host.Tap("@UI Root/Screen_Center/BtnPlay");
    EXPECT_EQ(Count("Common:button"), 0);
    runTo(3.1);
    // Measured a few frames into the run, where the back-in curve has dipped a little.
    EXPECT_NEAR(puppy->GetTransform().LocalPosition().x - startX, Home::kRunDistance, 3);
    EXPECT_EQ(animal->CurrentAnimationName(), "A_idle");
    runTo(3.45);
    EXPECT_NEAR(host.Find(kPlay)->GetTransform().LocalScale().x, 1, 0.1);

    // Barks begin 2 s after the pulse (0.35 s after the arrival) and repeat every 5 s.
    auto* home = host.Find("Home")->GetComponent<Home>();
    // With the arrival at about 3 s, the first bark is due near 3 + 0.35 + 2 = 5.35 s, so the
    // checks at 5.25 and 5.45 bracket it.
    runTo(5.25);
    EXPECT_EQ(home->BarkCount(), 0);
    runTo(5.45);
    EXPECT_EQ(home->BarkCount(), 1);
    EXPECT_EQ(animal->CurrentAnimationName(), "A_cry");
    EXPECT_EQ(Count("Common:Dogbark"), 1);
    // The second bark is due 5 s after the first, near 10.35 s.
    runTo(10.45);
    EXPECT_EQ(home->BarkCount(), 2);
    EXPECT_EQ(ActiveScene(), "Home") << "the title is loaded once";
}

// The splash builds the title out of sight and loads its puppy ahead; the switch only lets
// the built page in.
TEST_F(TitleRun, TheSplashPreparesTheTitleAndTheSwitchOnlyLetsItIn) {
    auto& host = Start("Launch");
    // Well inside the splash, as the switch is due only at 3 s: the title should be ready but
    // still held back.
    host.Seconds(1.0f);
    auto* app = dynamic_cast<ApplicationScene*>(BaseApplication::AppInstance());
    ASSERT_NE(app, nullptr);
    // Keeps a share of the operation, so it can still be asked for its result after the
    // application has let go of it.
    const std::shared_ptr<engine::AsyncOperation> load = app->TitleLoad();
    ASSERT_NE(load, nullptr);
    // Progress stops at 0.9 while a built scene waits to be let in, and IsDone stays false until
    // then.
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f) << "built and held";
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(app->WarmStepsLeft(), 0u);
    EXPECT_EQ(ActiveScene(), "Launch");
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1) << "the built title is not shown";
    EXPECT_EQ(engine::GameObject::Find(kPlay), nullptr) << "the game's look-ups miss it";
    // The host's own look-up may reach the held scene where the game's does not, so finding the
    // button is allowed as long as it is inactive.
    if (engine::GameObject* play = host.Find(kPlay)) {
        EXPECT_FALSE(play->ActiveInHierarchy());
    }

    // The running puppy's model is in the cache already.
    const auto* row =
        game_model::AniTemplate::Tem(game_model::GameManager::Instance().SelectedAniKey);
    ASSERT_NE(row, nullptr);
    // Counted before the loads below: if the puppy's model were not cached yet, loading it would
    // raise the count.
    const size_t cached = engine::Resources::CachedCount();
    const auto tmpl = engine::Resources::LoadTemplate(
        std::string(game_model::Animal::kPrefabFolder) + row->PrefabName);
    ASSERT_NE(tmpl, nullptr);
    // Reads the model's path from the template's root object, so the check follows the prefab
    // instead of a fixed name. Only components of the root are searched.
    std::string model;
    for (const auto& c : tmpl->Root().components)
        for (const auto& [info, value] : c.settings)
            if (c.type == "ModelInstance" && info->name == "Model")
                model = value.get<std::string>();
    ASSERT_FALSE(model.empty());
    EXPECT_NE(engine::Resources::Load<engine::Model>(model), nullptr);
    EXPECT_EQ(engine::Resources::CachedCount(), cached);

    // Up to 180 frames, 3 s, while only about 2 s of the splash remain.
    for (int i = 0; i < 180 && ActiveScene() != "Home"; ++i) host.Frames(1);
    ASSERT_EQ(ActiveScene(), "Home");
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    // The application drops its handle after the switch, while the copy held here still reports
    // success.
    EXPECT_EQ(app->TitleLoad(), nullptr);
    ASSERT_NE(engine::GameObject::Find(kPlay), nullptr);
    EXPECT_TRUE(engine::GameObject::Find(kPlay)->ActiveInHierarchy());
    EXPECT_NE(host.Find(kPuppy), nullptr);
}

// Play shrinks, a second tap does nothing, and the page switch opens the yard.
TEST_F(TitleRun, PlayOpensTheYardOnce) {
    auto& host = Start("Home");
    // Play reaches full size about 3.45 s after the title opens, so at 4 s it can be tapped.
    host.Seconds(4.0f);
    engine::LogCapture log;
    ASSERT_TRUE(host.Tap("@UI Root/Screen_Center/BtnPlay").Ok());
    EXPECT_EQ(Count("Common:button"), 1);
    // The tap itself must succeed; that it is ignored shows only in the sound count staying at 1.
    ASSERT_TRUE(host.Tap("@UI Root/Screen_Center/BtnPlay").Ok());
    EXPECT_EQ(Count("Common:button"), 1) << "a second tap does nothing";
    // At most 24 steps of 0.5 s, 12 s in all. Coarse steps do, since only the final scene matters.
    for (int i = 0; i < 24 && ActiveScene() != "Main"; ++i) host.Seconds(0.5f);
    EXPECT_EQ(ActiveScene(), "Main");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "LoadingScene.GotoScene"));
}

TEST_F(TitleRun, SoundButtonMutesAndTheSettingSurvivesARestart) {
    auto& host = Start("Home");
    host.Frames(2);
    // Goes through mHost rather than the local reference, so the same lambda also reads the second
    // game's button.
    auto sprite = [this] {
        return mHost->Find(kSound)->GetComponent<engine::UISprite>()->SpriteName();
    };
    EXPECT_EQ(sprite(), "Btn_SoundOn");
    ASSERT_TRUE(host.Tap("@UI Root/Screen_TopRight/Btn_Sound").Ok());
    EXPECT_EQ(sprite(), "Btn_SoundOff");
    EXPECT_TRUE(host.RunScriptText("expect pref int isSound2DMute 1").Ok());

    // Start destroys the first host, so the earlier reference must not be used from here on. The
    // preference store is reset but the data folder stays the same, so the muted state can only
    // come from what was saved.
    auto& again = Start("Home");
    again.Frames(2);
    EXPECT_EQ(sprite(), "Btn_SoundOff") << "the saved flag shows when the page opens";
    EXPECT_TRUE(Sound2D::Mute());
    ASSERT_TRUE(again.Tap("@UI Root/Screen_TopRight/Btn_Sound").Ok());
    EXPECT_EQ(sprite(), "Btn_SoundOn");
    // Switching back must be stored as well, not only shown on the button.
    EXPECT_TRUE(again.RunScriptText("expect pref int isSound2DMute 0").Ok());
}

}  // namespace

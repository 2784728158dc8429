/*
 * Checks how the application object starts up and what it keeps going afterwards. Waking it builds
 * a separate library object that carries the ad controller, the audio manager and the relay for
 * platform notices. Tests set the options while the object is inactive, activate it, and then look
 * at components, logs and counters. Several results are visible only after a Tick, because
 * component removal and the after-frame step belong to the frame.
 */
#include <gtest/gtest.h>

#include <set>
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

#include "engine/scene/Assets.h"
#include "framework/app/ApplicationScene.h"
#include "framework/app/BaseApplication.h"
#include "framework/app/NativeDelegate.h"
#include "framework/media/Sound2D.h"
#include "framework/services/AdsController.h"
#include "framework/services/CustomAdmob.h"
#include "game_model/GameManager.h"

namespace {

// Counts the platform notices the relay hands on.
class CountingApp : public BaseApplication {
    ENGINE_COMPONENT(CountingApp, BaseApplication)
public:
    // Public counters let a test tell which instance was called and how often.
    int foreground = 0, background = 0, lateUpdates = 0;
    void OnApplicationWillEnterForeground() override { ++foreground; }
    void OnApplicationDidEnterBackground() override { ++background; }
    void SuperLateUpdate() override { ++lateUpdates; }
};

struct AppFixture : testing::Test {
    // A member, so each test has its own world before it creates objects.
    engine::World w;

    void TearDown() override {
        // The system language is a global setting that outlives the world, so the value set by the
        // language test must not leak into later tests.
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
    }
    // Settings are applied before the object wakes, as scene data does.
    template <class T = BaseApplication>
    T* MakeApp(bool sound = true, bool listener = true) {
        auto* go = engine::GameObject::Create("Application");
        // While the object is inactive, AddComponent does not wake the component, which leaves
        // time to set the two flags.
        go->SetActive(false);
        auto* app = go->AddComponent<T>();
        app->Sound2dEnabled = sound;
        app->SoundListener = listener;
        // The application wakes here and reads the flags. Changing the fields after this line
        // would come too late for start-up.
        go->SetActive(true);
        return app;
    }
    static int CountNamed(const std::string& name) {
        int n = 0;
        // The visitor returns true to go on to the next object, so the walk covers the whole
        // world. The comparison adds 1 or 0.
        engine::GameObject::ForEachObject([&](engine::GameObject& g) {
            n += g.Name() == name;
            return true;
        });
        return n;
    }
    template <class T>
    static int CountComponents() {
        int n = 0;
        engine::GameObject::ForEachObject([&](engine::GameObject& g) {
            // Adds up the components on each object, so two on the same object count as two.
            n += int(g.GetComponents<T>().size());
            return true;
        });
        return n;
    }
};

TEST_F(AppFixture, WakeUpBuildsTheLibraryObjectOnce) {
    BaseApplication* app = MakeApp();
    EXPECT_EQ(BaseApplication::AppInstance(), app);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    engine::GameObject* lib = app->Library();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->Name(), "_LibraryVantor_");
    EXPECT_NE(lib->GetComponent<NativeDelegate>(), nullptr);
    // The ad controller is set up with its adapter, and the audio manager runs.
    ASSERT_NE(app->mAds.Get(), nullptr);
    // The application's reference, the component on the library object and the static instance
    // must be one and the same, or callers would talk to different controllers.
    EXPECT_EQ(app->mAds.Get(), lib->GetComponent<AdsController>());
    EXPECT_EQ(AdsController::Instance(), app->mAds.Get());
    EXPECT_NE(app->mAds->Adapter(), nullptr);
    EXPECT_EQ(Sound2D::Instance(), lib->GetComponent<Sound2D>());
    // Both survive scene loads.
    EXPECT_EQ(lib->GetScene(), &w.PersistentScene());
    EXPECT_EQ(app->GetGameObject().GetScene(), &w.PersistentScene());
}

TEST_F(AppFixture, ASecondApplicationObjectIsRefused) {
    auto* first = MakeApp<CountingApp>();
    // Capture starts after the first application, so the error can only come from the second.
    engine::LogCapture log;
    auto* second = MakeApp<CountingApp>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Library: There can be only one instance for Application."));
    EXPECT_EQ(BaseApplication::AppInstance(), first);
    // The refusal must come before anything is built: a second library object would bring a second
    // controller and audio manager with it.
    EXPECT_EQ(CountNamed("_LibraryVantor_"), 1);
    EXPECT_EQ(CountComponents<AdsController>(), 1);
    EXPECT_EQ(CountComponents<Sound2D>(), 1);
    // Only the first one runs after each frame.
    w.Tick(0.02f);
    EXPECT_EQ(first->lateUpdates, 1);
    // The refused component still exists on its object, but it must not take part in frames.
    EXPECT_EQ(second->lateUpdates, 0);
}

TEST_F(AppFixture, AudioManagerFollowsTheTwoSettings) {
    struct Case {
        bool sound, listener;
        bool manager, hears;
    };
    const Case cases[] = {
        {true, true, true, true}, {true, false, true, false}, {false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.sound << " listener " << c.listener);
        engine::World fresh;  // a new process, so the application object may wake again
        BaseApplication* app = MakeApp(c.sound, c.listener);
        fresh.Tick(0.02f);  // a removed listener goes at the end of the frame
        EXPECT_EQ(app->Library()->GetComponent<Sound2D>() != nullptr, c.manager);
        // Hearing means exactly one listener in the world, wherever it sits.
        EXPECT_EQ(CountComponents<engine::AudioListener>() == 1, c.hears);
    }
}

TEST_F(AppFixture, SoundSwitchAddsAndRemovesTheListener) {
    BaseApplication* app = MakeApp();
    app->SetSound2dEnabled(false);
    // Removal waits for the end of the frame. Adding takes effect at once, so no tick is needed
    // after switching the sound on again.
    w.Tick(0.02f);
    EXPECT_EQ(CountComponents<engine::AudioListener>(), 0);
    app->SetSound2dEnabled(true);
    EXPECT_EQ(CountComponents<engine::AudioListener>(), 1);
}

TEST_F(AppFixture, LanguageComesFromTheSystemLanguage) {
    using L = engine::SystemLanguage;
    using G = game_model::GAME_LANGUAGE;
    // Plain and simplified Chinese select the Chinese game. Traditional Chinese falls to English
    // like the other languages here.
    const std::pair<L, G> cases[] = {{L::ChineseSimplified, G::CHINESE},
                                     {L::Chinese, G::CHINESE},
                                     {L::ChineseTraditional, G::ENGLISH},
                                     {L::English, G::ENGLISH},
                                     {L::Other, G::ENGLISH}};
    for (const auto& [system, game] : cases) {
        SCOPED_TRACE(int(system));
        engine::World fresh;
        engine::Application::SetSystemLanguage(system);
        // The language starts as the opposite of the expected one, for example ENGLISH before a
        // CHINESE case, so the test passes only if waking the application writes the value.
        game_model::GameManager::Instance().mGameLanguage =
            game == G::CHINESE ? G::ENGLISH : G::CHINESE;
        MakeApp();
        EXPECT_EQ(game_model::GameManager::Instance().mGameLanguage, game);
    }
}

TEST_F(AppFixture, NativeNoticesReachTheApplicationObjectWhileItLives) {
    auto* app = MakeApp<CountingApp>();
    engine::GameObject* lib = app->Library();
    // The message goes by method name to the library object, whose relay passes it to the
    // application.
    lib->SendMessage("ApplicationWillEnterForeground");
    lib->SendMessage("ApplicationDidEnterBackground");
    lib->SendMessage("ApplicationDidEnterBackground");
    EXPECT_EQ(app->foreground, 1);
    EXPECT_EQ(app->background, 2);

    w.Tick(0.02f);
    w.Tick(0.02f);
    EXPECT_EQ(app->lateUpdates, 2);

    // The library object is not a child of the application and outlives it, so notices can still
    // arrive when there is nobody to pass them to.
    engine::Object::DestroyImmediate(&app->GetGameObject());
    EXPECT_EQ(BaseApplication::AppInstance(), nullptr);
    lib->SendMessage("ApplicationWillEnterForeground");  // ignored, no crash
}

// The more-games panel's notices click once, fire and forget: nothing the page's effect
// bookkeeping could stop or wait for.
TEST_F(AppFixture, MoreGamesNoticesPlayTheButtonOnce) {
    // The click is recognized by its clip name, so the real assets must be loadable.
    engine::Assets::SetRoot(PUPPY_ASSET_DIR);
    auto* app = MakeApp<ApplicationScene>();
    Sound2D* sound = Sound2D::Instance();
    ASSERT_NE(sound, nullptr);
    using E = BaseApplication::MoreGameEvent;
    // Voice ids are kept in a set because a click from an earlier notice may still sound and be
    // visited again. Only a new voice makes the set grow.
    std::set<uint64_t> clicks;
    for (const E e : {E::Show, E::Close, E::Selected}) {
        SCOPED_TRACE(int(e));
        const size_t before = clicks.size();
        app->OnMoreGameEvent(e);
        // These clicks are voices on the music source, not effects with an entry of their own, so
        // this is where they can be observed.
        sound->MusicSource()->ForEachVoice([&](uint64_t id, uint32_t,
                                               const std::shared_ptr<engine::AudioClip>& clip,
                                               double, float, bool) {
            if (clip && clip->Name() == "button") clicks.insert(id);
        });
        // No frame passes between notices, and each must add one voice: the set holds 1, then 2,
        // then 3.
        EXPECT_EQ(clicks.size(), before + 1);
        EXPECT_TRUE(sound->Effects().empty()) << "no tracked effect source";
    }
}

}  // namespace

ENGINE_REGISTER(CountingApp)

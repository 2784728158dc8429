#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "framework/app/AppHooks.h"
#include "framework/app/BaseApplication.h"
#include "framework/app/NativeDelegate.h"
#include "game_model/GameManager.h"

namespace {

// Counts the platform notices the relay hands on.
class CountingApp : public BaseApplication {
    ENGINE_COMPONENT(CountingApp, BaseApplication)
public:
    int foreground = 0, background = 0, lateUpdates = 0;
    void OnApplicationWillEnterForeground() override { ++foreground; }
    void OnApplicationDidEnterBackground() override { ++background; }
    void SuperLateUpdate() override { ++lateUpdates; }
};

struct AppFixture : testing::Test {
    engine::World w;
    int audioAdds = 0, listenerRemovals = 0, adsAdds = 0, afterFrames = 0;
    engine::GameObject* adsTarget = nullptr;

    void SetUp() override {
        AppHooks::AddAudioManager = [this](engine::GameObject&) { ++audioAdds; };
        AppHooks::RemoveAudioListenerHook = [this] { ++listenerRemovals; };
        AppHooks::AddAdsController = [this](engine::GameObject& lib) -> engine::Component* {
            ++adsAdds;
            adsTarget = &lib;
            return lib.AddComponent<engine::Component>();
        };
        AppHooks::AfterFrameHook = [this] { ++afterFrames; };
    }
    void TearDown() override {
        AppHooks::AddAudioManager = nullptr;
        AppHooks::RemoveAudioListenerHook = nullptr;
        AppHooks::AddAdsController = nullptr;
        AppHooks::AfterFrameHook = nullptr;
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
    }
    // Settings are applied before the object wakes, as scene data does.
    template <class T = BaseApplication>
    T* MakeApp(bool sound = true, bool listener = true) {
        auto* go = engine::GameObject::Create("Application");
        go->SetActive(false);
        auto* app = go->AddComponent<T>();
        app->Sound2dEnabled = sound;
        app->SoundListener = listener;
        go->SetActive(true);
        return app;
    }
    static int CountNamed(const std::string& name) {
        int n = 0;
        engine::GameObject::ForEachObject([&](engine::GameObject& g) {
            n += g.Name() == name;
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
    EXPECT_EQ(adsAdds, 1);
    EXPECT_EQ(adsTarget, lib);
    EXPECT_NE(app->mAds.Get(), nullptr);
    // Both survive scene loads.
    EXPECT_EQ(lib->GetScene(), &w.PersistentScene());
    EXPECT_EQ(app->GetGameObject().GetScene(), &w.PersistentScene());
}

TEST_F(AppFixture, ASecondApplicationObjectIsRefused) {
    BaseApplication* first = MakeApp();
    engine::LogCapture log;
    MakeApp();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Library: There can be only one instance for Application."));
    EXPECT_EQ(BaseApplication::AppInstance(), first);
    EXPECT_EQ(CountNamed("_LibraryVantor_"), 1);
    EXPECT_EQ(adsAdds, 1);
    EXPECT_EQ(audioAdds, 1);
    // Only the first one runs after each frame.
    w.Tick(0.02f);
    EXPECT_EQ(afterFrames, 1);
}

TEST_F(AppFixture, AudioManagerFollowsTheTwoSettings) {
    struct Case {
        bool sound, listener;
        int adds, removals;
    };
    const Case cases[] = {{true, true, 1, 0}, {true, false, 1, 1}, {false, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.sound << " listener " << c.listener);
        engine::World fresh;  // a new process, so the application object may wake again
        audioAdds = listenerRemovals = 0;
        MakeApp(c.sound, c.listener);
        EXPECT_EQ(audioAdds, c.adds);
        EXPECT_EQ(listenerRemovals, c.removals);
    }
}

TEST_F(AppFixture, LanguageComesFromTheSystemLanguage) {
    using L = engine::SystemLanguage;
    using G = game_model::GAME_LANGUAGE;
    const std::pair<L, G> cases[] = {{L::ChineseSimplified, G::CHINESE},
                                     {L::Chinese, G::CHINESE},
                                     {L::ChineseTraditional, G::ENGLISH},
                                     {L::English, G::ENGLISH},
                                     {L::Other, G::ENGLISH}};
    for (const auto& [system, game] : cases) {
        SCOPED_TRACE(int(system));
        engine::World fresh;
        engine::Application::SetSystemLanguage(system);
        game_model::GameManager::Instance().mGameLanguage =
            game == G::CHINESE ? G::ENGLISH : G::CHINESE;
        MakeApp();
        EXPECT_EQ(game_model::GameManager::Instance().mGameLanguage, game);
    }
}

TEST_F(AppFixture, NativeNoticesReachTheApplicationObjectWhileItLives) {
    auto* app = MakeApp<CountingApp>();
    engine::GameObject* lib = app->Library();
    lib->SendMessage("ApplicationWillEnterForeground");
    lib->SendMessage("ApplicationDidEnterBackground");
    lib->SendMessage("ApplicationDidEnterBackground");
    EXPECT_EQ(app->foreground, 1);
    EXPECT_EQ(app->background, 2);

    w.Tick(0.02f);
    w.Tick(0.02f);
    EXPECT_EQ(app->lateUpdates, 2);
    EXPECT_EQ(afterFrames, 2);

    engine::Object::DestroyImmediate(&app->GetGameObject());
    EXPECT_EQ(BaseApplication::AppInstance(), nullptr);
    lib->SendMessage("ApplicationWillEnterForeground");  // ignored, no crash
}

}  // namespace

ENGINE_REGISTER(CountingApp)

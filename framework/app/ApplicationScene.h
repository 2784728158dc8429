#pragma once
// The first scene's application object: plays the splash ("game" and "game_" pop in) and
// loads the title page "Home" three seconds after its first frame.
#include <string>

#include "engine/core/Settings.h"
#include "framework/app/BaseApplication.h"

class ApplicationScene : public BaseApplication {
    ENGINE_COMPONENT(ApplicationScene, BaseApplication)
public:
    static constexpr float SPLASH_WAIT_TIME = 3.0f;
    static constexpr const char* kTitleScene = "Home";
    // The scene that holds the application object and starts the game.
    static constexpr const char* kLaunchScene = "Launch";

    void OnApplicationStart() override;
    void OnApplicationWillEnterForeground() override {}
    void OnApplicationDidEnterBackground() override {}
    void OnMoreGameEvent(MoreGameEvent e) override;

    void ShowGame(const std::string& icon, int dir);
    void LoadFirstScene();
    // The album's answer after a picture was saved.
    void SaveImageToPhotosAlbumCallBack(std::string msg);
    void Init() {}

    static void Describe(engine::TypeBuilder<ApplicationScene>& t);
};

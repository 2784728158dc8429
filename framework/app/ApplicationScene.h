#pragma once
// The first scene's application object: plays the splash ("game" and "game_" pop in) and
// opens the title page "Home" three seconds after its first frame. The title is read and
// built in the background while the splash plays and only switched to then, so the frame
// of the switch does not build the whole page; what the title's first frame would load or
// set up first (the physics of its buttons, the running puppy's model, its widgets' images and
// glyphs) is made ready on splash frames too, one piece a frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "framework/app/BaseApplication.h"

namespace engine {
class AsyncOperation;
}

class ApplicationScene : public BaseApplication {
    ENGINE_COMPONENT(ApplicationScene, BaseApplication)
public:
    static constexpr float SPLASH_WAIT_TIME = 3.0f;
    static constexpr const char* kTitleScene = "Home";
    // The scene that holds the application object and starts the game.
    static constexpr const char* kLaunchScene = "Launch";
    // Objects of the title built per splash frame: a few, so no splash frame builds much.
    static constexpr size_t kTitleBuildPerFrame = 2;

    void OnApplicationStart() override;
    void OnApplicationWillEnterForeground() override {}
    void OnApplicationDidEnterBackground() override {}
    void OnMoreGameEvent(MoreGameEvent e) override;

    void ShowGame(const std::string& icon, int dir);
    void LoadFirstScene();
    // The album's answer after a picture was saved.
    void SaveImageToPhotosAlbumCallBack(std::string msg);
    void Init() {}
    void SuperLateUpdate() override;

    // The title's background build while the splash plays; null once it was let through.
    const std::shared_ptr<engine::AsyncOperation>& TitleLoad() const { return mTitleLoad; }
    // Splash-frame preparations not done yet.
    size_t WarmStepsLeft() const { return mWarmSteps.size() - mWarmNext; }

    static void Describe(engine::TypeBuilder<ApplicationScene>& t);

private:
    void WarmPhysics();
    void WarmTitlePuppy();
    void WarmTitleWidgets();

    std::shared_ptr<engine::AsyncOperation> mTitleLoad;
    std::vector<void (ApplicationScene::*)()> mWarmSteps;
    size_t mWarmNext = 0;
    // Kept in the caches until the title holds them itself.
    std::vector<std::shared_ptr<const void>> mWarm;
};

#pragma once
// The page switch. LoadingScene.GotoScene adds the overlay scene "LoadingScene" on top of
// the page; the overlay fades in, loads "LoadingBlankScene" to drop the old page, loads the
// target in the background, holds until LOADING_MIN_TIME has passed since the blank scene
// was asked for, fades out and destroys itself, clearing PBase.IsLoading.
//
// Requests that cannot end well are refused up front with a logged error and change
// nothing: an empty name, a name that is no scene of the build, a switch while another
// runs. A target that still fails to load brings the game back to the page it left; if that
// fails too, to the title page "Home". Should even that fail, the overlay stays up with the
// error logged rather than come down on the empty blank scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"

namespace engine {
class AsyncOperation;
class UIPanel;
}  // namespace engine
namespace game_model {
class Animal;
}

class LoadingScene : public engine::Component {
    ENGINE_COMPONENT(LoadingScene, engine::Component)
public:
    static constexpr float FADE_TIME = 1.0f;
    static constexpr float LOADING_MIN_TIME = 0.6f;
    static constexpr float kBlankHold = 0.3f;
    static constexpr float kProgressPoll = 0.1f;
    static constexpr const char* kOverlayScene = "LoadingScene";
    static constexpr const char* kBlankScene = "LoadingBlankScene";

    // The target between GotoScene and the start of the background load.
    static inline std::string ToNextScene;

    engine::Ref<engine::GameObject> AnimalPos;
    // The shader every material of the running puppy gets; empty keeps the puppy's own.
    std::string mShader;
    std::shared_ptr<engine::AsyncOperation> m_asyncLoading;
    float m_startLoadingTime = 0;

    // Starts a switch; false (logged, nothing changed) when it is refused.
    static bool GotoScene(const std::string& toSceneKey);
    // The overlay while one is up.
    static LoadingScene* Current() { return sCurrent.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitAni();
    void LoadNextScene();
    void LoadNextSceneAsync();
    void CheckLoadProgress();
    void LoadComplete();
    void ReleaseSelf();

    game_model::Animal* RunningPuppy() const;

    static void Describe(engine::TypeBuilder<LoadingScene>& t);

private:
    void FadeTo(float alpha, void (LoadingScene::*then)());
    // The next page to fall back to after a failed load; empty when none is left.
    std::string NextFallback() const;

    engine::Ref<engine::UIPanel> mPanel;
    engine::Ref<game_model::Animal> mAnimal;
    // The pages this switch has asked for, in order; the last one is loading.
    std::vector<std::string> mTried;
    static inline engine::Ref<LoadingScene> sCurrent;
    // The page the switch left, to come back to when the target fails to load.
    static inline std::string sFromScene;
};

// The empty in-between scene: frees what the old page left behind.
class LoadingBlankScene : public engine::Component {
    ENGINE_COMPONENT(LoadingBlankScene, engine::Component)
public:
    void Start() override;
};

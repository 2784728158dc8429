#pragma once
// The application object of the first scene: sets up what lives for the whole process
// (frame rate, the library object "_LibraryVantor_" with the native-message relay, the ad
// controller and the audio manager, the game language, the tweening library) and survives
// every scene load. There is one per process; a second one refuses to wake.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"
#include "framework/services/AdsController.h"

class BaseApplication : public engine::Component {
    ENGINE_COMPONENT(BaseApplication, engine::Component)
public:
    enum class MoreGameEvent { Show = 0, Close = 1, Selected = 2 };

    static constexpr const char* kLibraryName = "_LibraryVantor_";
    static constexpr const char* kSecondInstanceError =
        "Library: There can be only one instance for Application.";

    bool Sound2dEnabled = true;
    bool SoundListener = true;
    // The ad controller on "_LibraryVantor_".
    engine::Ref<AdsController> mAds;

    static BaseApplication* AppInstance() { return s_instance.Get(); }
    // The library object made at wake-up; null before.
    engine::GameObject* Library() const { return mLibrary.Get(); }

    void SetSound2dEnabled(bool enable);

    void Awake() final;
    void Start() final;
    void LateUpdate() override;

    virtual void SuperOnAwake();
    virtual void SuperOnStart();
    virtual void SuperLateUpdate() {}
    virtual void OnApplicationStart() {}
    virtual void OnApplicationWillEnterForeground() {}
    virtual void OnApplicationDidEnterBackground() {}
    virtual void OnMoreGameEvent(MoreGameEvent /*e*/) {}

    static void Describe(engine::TypeBuilder<BaseApplication>& t);

private:
    static inline engine::Ref<BaseApplication> s_instance;
    engine::Ref<engine::GameObject> mLibrary;
    bool mAwakeRefused = false;
};

// An empty scene behaviour base; nothing derives from it.
class BaseScene : public engine::Component {
    ENGINE_COMPONENT(BaseScene, engine::Component)
};

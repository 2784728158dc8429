/*
 * Sets up the process-wide objects when the first application component wakes, then passes control
 * to the subclass. Awake and Start are final and go through SuperOnAwake and SuperOnStart, the
 * latter ending in OnApplicationStart, while LateUpdate leads to SuperLateUpdate. An override of
 * SuperOnAwake has to call this one, or the instance and the library object stay unset.
 */
#include "framework/app/BaseApplication.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "framework/app/NativeDelegate.h"
#include "framework/media/Sound2D.h"
#include "framework/services/AdsController.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(BaseApplication)
ENGINE_REGISTER(BaseScene)

void BaseApplication::Describe(engine::TypeBuilder<BaseApplication>& t) {
    t.Setting("Sound2dEnabled", &BaseApplication::Sound2dEnabled)
        .Setting("SoundListener", &BaseApplication::SoundListener);
}

void BaseApplication::Awake() {
    SuperOnAwake();
}

void BaseApplication::Start() {
    if (mAwakeRefused) return;
    SuperOnStart();
}

void BaseApplication::LateUpdate() {
    if (mAwakeRefused) return;
    // The capture's watermark pass runs from the World's end of frame (ToolUtils), not here.
    SuperLateUpdate();
}

void BaseApplication::SuperOnAwake() {
    // Must come before any setup, so that a second instance creates no second library object. The
    // flag is set before the throw because Start and LateUpdate test it later.
    if (s_instance && s_instance.Get() != this) {
        // The first one stays in charge; this one does nothing, not even per frame.
        mAwakeRefused = true;
        throw std::runtime_error(kSecondInstanceError);
    }
    engine::Time::SetTargetFrameRate(60);
    s_instance = this;

    engine::GameObject* library = engine::GameObject::Create(kLibraryName);
    engine::GameObject::DontDestroyOnLoad(library);
    mLibrary = library;
    library->AddComponent<NativeDelegate>();
    // A controller already assigned to mAds is kept and not initialised again here.
    if (!mAds) {
        mAds = library->AddComponent<AdsController>();
        mAds->Init();
    }

    const auto language = engine::Application::GetSystemLanguage();
    // Just these two values select Chinese; every other system language falls to English.
    const bool chinese = language == engine::SystemLanguage::ChineseSimplified ||
                         language == engine::SystemLanguage::Chinese;
    game_model::GameManager::Instance().mGameLanguage =
        chinese ? game_model::GAME_LANGUAGE::CHINESE : game_model::GAME_LANGUAGE::ENGLISH;

    if (Sound2dEnabled) {
        library->AddComponent<Sound2D>();
        if (!SoundListener) Sound2D::RemoveAudioListener();
    }
    engine::Tweens::Init();
    engine::GameObject::DontDestroyOnLoad(&GetGameObject());
}

void BaseApplication::SuperOnStart() {
    OnApplicationStart();
}

void BaseApplication::SetSound2dEnabled(bool enable) {
    // Switches the flag and the listener only; SuperOnAwake reads the flag once, when deciding
    // whether to add the Sound2D component.
    Sound2dEnabled = enable;
    if (enable)
        Sound2D::CreateAudioListener();
    else
        Sound2D::RemoveAudioListener();
}

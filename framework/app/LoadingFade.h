#pragma once
// Two fades with a common base that the page switch does not use: a scale-and-clip fade of
// a "Loading" object, and a colour cover through a camera material.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"

namespace engine {
class Material;
}

class LoadingFade : public engine::Component {
    ENGINE_COMPONENT(LoadingFade, engine::Component)
public:
    using Callback = std::function<void()>;
    virtual void FadeIn(float duration, Callback callback) = 0;
    virtual void FadeOut(float duration, Callback callback) = 0;
};

class LoadingFade01 : public LoadingFade {
    ENGINE_COMPONENT(LoadingFade01, LoadingFade)
public:
    engine::Ref<engine::GameObject> mLoadingPage;

    static LoadingFade01* Create(engine::GameObject* loadingRoot);
    void Awake() override;
    // Both scale the page to 1 in 1 s whatever the duration, playing "open" or "close".
    void FadeIn(float duration, Callback callback) override;
    void FadeOut(float duration, Callback callback) override;

private:
    void Run(const char* clip, Callback callback);
};

// The material's colour is what a camera image pass would draw over the picture; the
// desktop renderer has no such pass, so only the colour moves.
class LoadingCameraFade : public LoadingFade {
    ENGINE_COMPONENT(LoadingCameraFade, LoadingFade)
public:
    std::shared_ptr<engine::Material> mMat;

    // On the descendant "Camera" of loadingRoot; null when there is none.
    static LoadingCameraFade* Create(engine::GameObject* loadingRoot);
    void Awake() override;
    // In twice the duration, to full cover.
    void FadeIn(float duration, Callback callback) override;
    void FadeOut(float duration, Callback callback) override;

private:
    void To(float alpha, float seconds, Callback callback);
};

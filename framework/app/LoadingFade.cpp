/*
 * Runs two separate fades on tweens: one scales an object to full size while a clip plays, the
 * other moves the alpha of a white material colour. Each Create attaches its component, and Awake
 * finds or makes what the fade works on. Without that target a fade returns at once and its
 * callback is not called.
 */
#include "framework/app/LoadingFade.h"
#include "framework/util/ToolUtils.h"

#include "engine/anim/Animation.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

ENGINE_REGISTER(LoadingFade)
ENGINE_REGISTER(LoadingFade01)
ENGINE_REGISTER(LoadingCameraFade)

LoadingFade01* LoadingFade01::Create(engine::GameObject* loadingRoot) {
    return loadingRoot != nullptr ? loadingRoot->AddComponent<LoadingFade01>() : nullptr;
}

void LoadingFade01::Awake() {
    mLoadingPage = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "Loading");
}

void LoadingFade01::FadeIn(float /*duration*/, Callback callback) {
    Run("open", std::move(callback));
}

void LoadingFade01::FadeOut(float /*duration*/, Callback callback) {
    Run("close", std::move(callback));
}

void LoadingFade01::Run(const char* clip, Callback callback) {
    if (!mLoadingPage) return;
    engine::Transform& t = mLoadingPage->GetTransform();
    // Kills the scale tween of an earlier open or close, so that two tweens never write the same
    // scale.
    engine::Tweens::Kill(&t);
    auto tween = engine::Tweens::Scale(t, engine::Vec3(1), 1.0f);
    if (callback) tween.OnComplete(std::move(callback));
    if (auto* anim = mLoadingPage->GetComponent<engine::Animation>()) anim->Play(clip);
}

LoadingCameraFade* LoadingCameraFade::Create(engine::GameObject* loadingRoot) {
    engine::GameObject* cam = ToolUtils::FindGameObjectByNameInAllChildren(loadingRoot, "Camera");
    return cam != nullptr ? cam->AddComponent<LoadingCameraFade>() : nullptr;
}

void LoadingCameraFade::Awake() {
    mMat = engine::Material::Create("CustomShader/Color");
    // White with alpha 0: no cover until the first FadeIn.
    if (mMat) mMat->SetColor(engine::Color(1, 1, 1, 0));
}

void LoadingCameraFade::FadeIn(float duration, Callback callback) {
    // A duration of 0.5 fades in over 1 s, while FadeOut with the same 0.5 takes 0.5 s.
    To(1, duration * 2, std::move(callback));
}

void LoadingCameraFade::FadeOut(float duration, Callback callback) {
    To(0, duration, std::move(callback));
}

void LoadingCameraFade::To(float alpha, float seconds, Callback callback) {
    if (!mMat) return;
    engine::Tweens::Kill(this);
    // The getter and setter share ownership of the material, so it stays alive for as long as the
    // tween holds them, even if this component goes first.
    const std::shared_ptr<engine::Material> mat = mMat;
    auto tween = engine::Tweens::To<engine::Color>([mat] { return mat->Color(); },
                                                   [mat](engine::Color c) { mat->SetColor(c); },
                                                   engine::Color(1, 1, 1, alpha), seconds)
                     .SetTarget(this);
    if (callback) tween.OnComplete(std::move(callback));
}

/*
 * Carries the game from one page to the next as a chain of timed steps. GotoScene checks the
 * request, records target and origin in statics and adds the overlay scene, whose LoadingScene
 * component then drives itself: fade in, blank scene, background load polled by CheckLoadProgress,
 * minimum wait, fade out, release. PBase::IsLoading is the lock for the whole run: it is set once
 * the request is accepted and cleared when the overlay goes. A failed load re-enters the polling
 * step with a fallback page instead of ending the chain.
 */
#include "framework/app/LoadingScene.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Shader.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIPanel.h"
#include "framework/app/ApplicationScene.h"
#include "framework/app/PBase.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/AniTags.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(LoadingScene)
ENGINE_REGISTER(LoadingBlankScene)

namespace {

// Scene names come from tables and callers; only a plain name may become a file name.
bool IsPlainSceneName(std::string_view name) {
    // An empty name would pass the loop below, so GotoScene tests for that first. "Page_2" passes,
    // while "a/b" and "a.b" fail on the slash and the dot.
    if (name.size() > 128) return false;
    for (const char ch : name) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ';
        if (!ok) return false;
    }
    return true;
}

// The widgets sit below the page switch, so the switch plugs itself into their services
// door when this library loads (the corner menu's home button goes through it).
[[maybe_unused]] const bool kSwitchPlugged = [] {
    UiServices::GotoSceneHook = [](const std::string& scene) { LoadingScene::GotoScene(scene); };
    return true;
}();

}  // namespace

// Invoke, InvokeRepeating and CancelInvoke find their methods by these strings, so a renamed
// method needs its new name here and at those calls.
void LoadingScene::Describe(engine::TypeBuilder<LoadingScene>& t) {
    t.Setting("mShader", &LoadingScene::mShader)
        .Method("LoadNextScene", &LoadingScene::LoadNextScene)
        .Method("LoadNextSceneAsync", &LoadingScene::LoadNextSceneAsync)
        .Method("CheckLoadProgress", &LoadingScene::CheckLoadProgress)
        .Method("LoadComplete", &LoadingScene::LoadComplete)
        .Method("ReleaseSelf", &LoadingScene::ReleaseSelf);
}

// All refusals come before the first change of state, which is HideAds, so a false result leaves
// ads, target and lock as they were. Keep new checks above that call.
bool LoadingScene::GotoScene(const std::string& toSceneKey) {
    if (toSceneKey.empty()) {
        engine::Log::Error("LoadingScene.GotoScene: no scene name, the switch is refused.");
        return false;
    }
    if (!IsPlainSceneName(toSceneKey)) {
        engine::Log::Error("LoadingScene.GotoScene(" + toSceneKey +
                           "): not a scene name, the switch is refused.");
        return false;
    }
    // The overlay, the blank scene and the first scene are no pages: going to one would
    // strand the game on a blank scene or stack a second overlay.
    if (toSceneKey == kOverlayScene || toSceneKey == kBlankScene ||
        toSceneKey == ApplicationScene::kLaunchScene) {
        engine::Log::Error("LoadingScene.GotoScene(" + toSceneKey +
                           "): not a page, the switch is refused.");
        return false;
    }
    if (PBase::IsLoading) {
        engine::Log::Warning("LoadingScene.GotoScene(" + toSceneKey +
                             "): a page switch is running, this one is ignored.");
        return false;
    }
    if (!engine::SceneManager::SceneExists(toSceneKey)) {
        engine::Log::Error("LoadingScene.GotoScene(" + toSceneKey +
                           "): there is no such scene, the switch is refused.");
        return false;
    }
    if (!engine::SceneManager::SceneExists(kOverlayScene)) {
        engine::Log::Error("LoadingScene.GotoScene: the overlay scene is missing.");
        return false;
    }
    ToolUtils::HideAds();
    ToNextScene = toSceneKey;
    const engine::Scene* active = engine::SceneManager::GetActiveScene();
    // Noted before the overlay is added, while the active scene is still the page being left;
    // NextFallback offers it first if the target fails.
    sFromScene = active != nullptr ? active->Name() : "";
    // Set before the overlay loads, so that another GotoScene is already refused and the new
    // page's OnIsLoadingCheck holds InitGame back.
    PBase::IsLoading = true;
    engine::SceneManager::LoadScene(kOverlayScene, engine::LoadSceneMode::Additive);
    if (engine::GameObject* qv = engine::GameObject::Find("_QvLibraryVantor_"))
        qv->GetTransform().SetParent(nullptr);
    return true;
}

void LoadingScene::Awake() {
    sCurrent = this;
    mPanel = GetComponent<engine::UIPanel>();
    // Starts transparent, because FadeTo in Start fades from whatever alpha the panel has at that
    // moment.
    if (mPanel) mPanel->SetAlpha(0);
    InitAni();
}

void LoadingScene::OnDestroy() {
    // An overlay torn down by anything but ReleaseSelf must not leave the game locked.
    if (sCurrent.Get() == this) PBase::IsLoading = false;
}

// Puts the selected animal on the overlay and lets it run in a loop. It is decoration only:
// without the "AnimalPos" object or the animal the method returns early and the page switch goes
// on.
void LoadingScene::InitAni() {
    AnimalPos = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "AnimalPos");
    if (!AnimalPos) return;
    const int key = game_model::GameManager::Instance().SelectedAniKey;
    game_model::Animal* ani = game_model::Animal::Replace(key, AnimalPos.Get(), true, 1);
    if (ani == nullptr) return;
    mAnimal = ani;
    // An animal without a tag table still runs, on the clip name "A_run".
    const std::string run = ani->mAniTags ? ani->mAniTags->AniRun : std::string("A_run");
    ani->PlayAnimation(run, engine::WrapMode::Loop, 0.6f, 0.9f);
    if (mShader.empty()) return;
    // A misspelt name keeps the puppy's own look rather than the engine's plain fallback.
    if (auto shader = engine::Shader::FindExact(mShader))
        ToolUtils::SetShader(&ani->GetGameObject(), shader);
    else
        engine::Log::Warning("LoadingScene: no shader " + mShader + ", the puppy keeps its own");
}

game_model::Animal* LoadingScene::RunningPuppy() const {
    return mAnimal.Get();
}

void LoadingScene::Start() {
    // LoadNextScene replaces the loaded scenes with the blank one; the overlay must survive that
    // to carry on with the switch.
    engine::GameObject::DontDestroyOnLoad(&GetGameObject());
    FadeTo(1, &LoadingScene::LoadNextScene);
}

// Moves the panel from its present alpha to the given one in FADE_TIME and then calls the given
// step. The step is reached through a Ref, so it is skipped if the overlay has been destroyed in
// the meantime.
void LoadingScene::FadeTo(float alpha, void (LoadingScene::*then)()) {
    engine::Ref<LoadingScene> self(this);
    auto done = [self, then] {
        if (self) (self.Get()->*then)();
    };
    engine::UIPanel* panel = mPanel.Get();
    if (panel == nullptr) {
        // Nothing to fade: keep the timing all the same.
        engine::Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, FADE_TIME)
            .SetTarget(this)
            .OnComplete(done);
        return;
    }
    engine::Tweens::To<float>([panel] { return panel->Alpha(); },
                              [panel](float a) { panel->SetAlpha(a); }, alpha, FADE_TIME)
        .SetTarget(panel)
        .OnComplete(done);
}

void LoadingScene::LoadNextScene() {
    // LOADING_MIN_TIME counts from here, so the hold on the blank scene is part of the minimum and
    // not added to it.
    m_startLoadingTime = engine::Time::RealtimeSinceStartup();
    engine::SceneManager::LoadScene(kBlankScene);
    Invoke("LoadNextSceneAsync", kBlankHold);
}

void LoadingScene::LoadNextSceneAsync() {
    engine::Log::Info("Start Load Scene Async.");
    if (ToNextScene.empty()) return;
    m_asyncLoading = engine::SceneManager::LoadSceneAsync(ToNextScene);
    // The target counts as tried from the start, so that NextFallback cannot offer it again after
    // it fails.
    mTried = {ToNextScene};
    InvokeRepeating("CheckLoadProgress", kProgressPoll, kProgressPoll);
    ToNextScene.clear();
}

// Runs every kProgressPoll seconds with three outcomes: still loading, so wait for the next poll;
// failed, so start a fallback and keep the same polling going; done, so stop polling and schedule
// LoadComplete.
void LoadingScene::CheckLoadProgress() {
    if (!m_asyncLoading) return;
    if (!m_asyncLoading->IsDone()) {
        engine::Log::Info(fmt::format("Loading Scene Async:{}", m_asyncLoading->Progress()));
        return;
    }
    if (m_asyncLoading->Failed()) {
        const std::string next = NextFallback();
        if (next.empty()) {
            // Taking the overlay down now would show the empty blank scene with no way out;
            // the running puppy at least says the game is alive.
            engine::Log::Error("LoadingScene: no page could be loaded, the overlay stays up.");
            CancelInvoke("CheckLoadProgress");
            m_asyncLoading.reset();
            return;
        }
        engine::Log::Error("LoadingScene: " + mTried.back() + " did not load, going " +
                           (next == sFromScene ? "back to " : "to the title page ") + next);
        // Appended after the log line above, which needs back() to be the page that failed.
        mTried.push_back(next);
        m_asyncLoading = engine::SceneManager::LoadSceneAsync(next);
        return;
    }
    engine::Log::Info("Loading Scene Async Done.");
    CancelInvoke("CheckLoadProgress");
    // With the start at 10.0 and the load done at 10.4, the wait is 10.0 + 0.6 - 10.4 = 0.2 s.
    // Done at 11.0 it would be -0.4, which is raised to 0.
    float wait = m_startLoadingTime + LOADING_MIN_TIME - engine::Time::RealtimeSinceStartup();
    if (wait < 0) wait = 0;
    Invoke("LoadComplete", wait);
}

// Offers the page that was left, then the title page, skipping those already tried. Going from A
// to B, a failed B gives A, a failed A gives the title page, and after that the result is empty.
// If the switch began on the title page, the second candidate is already in mTried, so there is
// only one fallback.
std::string LoadingScene::NextFallback() const {
    for (const std::string& candidate : {sFromScene, std::string(ApplicationScene::kTitleScene)}) {
        if (candidate.empty() || candidate == kBlankScene || candidate == kOverlayScene) continue;
        if (std::find(mTried.begin(), mTried.end(), candidate) != mTried.end()) continue;
        if (engine::SceneManager::SceneExists(candidate)) return candidate;
    }
    return {};
}

void LoadingScene::LoadComplete() {
    FadeTo(0, &LoadingScene::ReleaseSelf);
}

void LoadingScene::ReleaseSelf() {
    // Cleared first so that OnDestroy no longer matches this overlay and leaves the lock to the
    // line below. After DestroyImmediate this component is gone too, so the rest may touch only
    // statics, no members.
    sCurrent = nullptr;
    engine::Object::DestroyImmediate(&GetGameObject());
    PBase::IsLoading = false;
    ToolUtils::ShowBanner();
}

// Starts after the old page has been replaced, when its assets are no longer held by that scene.
// The next load waits kBlankHold seconds, which gives this step its time.
void LoadingBlankScene::Start() {
    engine::Log::Info("Loading Blank Scene: release resources.");
    engine::Resources::UnloadUnusedAssets();
}

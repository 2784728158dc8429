// The faded scene switch: cover, load, uncover. It is built on ScreenFade and the engine's
// scene loads; the page switch of the app layer remains the game's own way to change pages.
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "framework/media/ScreenFade.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

// The callbacks of a running switch hold a plain pointer to this object, so it must not be
// replaced before the cover is gone.
std::unique_ptr<ToolUtils> ToolUtils::s_instance;

namespace {
// Above every page camera, so the cover hides the load.
constexpr float kCoverDepth = 100;
}  // namespace

ToolUtils& ToolUtils::SharedInstance() {
    if (!s_instance) s_instance = std::make_unique<ToolUtils>();
    return *s_instance;
}

ScreenFade* ToolUtils::Fade() const {
    return m_fade.Get();
}

void ToolUtils::ShowScene(const std::string& sceneName, float time, float waitTime,
                          bool releaseScene) {
    SharedInstance()._ShowScene(sceneName, time, waitTime, Color(0, 0, 0, 1), nullptr, 0, false,
                                releaseScene);
}

void ToolUtils::ShowScene(const std::string& sceneName, Color loadingColor, float time,
                          float waitTime, bool releaseScene) {
    SharedInstance()._ShowScene(sceneName, time, waitTime, loadingColor, nullptr, 0, false,
                                releaseScene);
}

void ToolUtils::ShowScene(const std::string& sceneName, std::shared_ptr<Texture> loadingTexture,
                          float time, float waitTime, bool releaseScene) {
    SharedInstance()._ShowScene(sceneName, time, waitTime, Color(1, 1, 1, 1),
                                std::move(loadingTexture), 0, false, releaseScene);
}

void ToolUtils::ShowScene(const std::string& sceneName, const std::string& loadingTexture,
                          float time, float waitTime, bool releaseScene) {
    // Loaded before the check for a running switch, so even a call that is then ignored loads its
    // picture.
    std::shared_ptr<Texture> texture = Resources::Load<Texture>(loadingTexture);
    if (!texture) {
        Log::Warning("ShowScene: no picture at " + loadingTexture + "; " + sceneName +
                     " is not shown");
        return;
    }
    ShowScene(sceneName, std::move(texture), time, waitTime, releaseScene);
}

void ToolUtils::ShowScene(const std::string& sceneName, float time, float waitTime,
                          Color loadingColor, std::shared_ptr<Texture> loadingTexture,
                          float rotationZ, bool additive, bool releaseScene) {
    SharedInstance()._ShowScene(sceneName, time, waitTime, loadingColor, std::move(loadingTexture),
                                rotationZ, additive, releaseScene);
}

// All ShowScene overloads end here. The switch then runs through callbacks: cover closed,
// OnScreenFadeInComplete loads, HideSceneLoading starts the way back, and OnScreenFadeOutComplete
// frees the slot. m_fade is the busy mark from start to end.
void ToolUtils::_ShowScene(const std::string& sceneName, float time, float waitTime,
                           Color loadingColor, std::shared_ptr<Texture> loadingTexture,
                           float rotationZ, bool additive, bool releaseScene) {
    if (m_fade) {
        Log::Info("ShowScene: a switch is running; " + sceneName + " is ignored");
        return;
    }
    // Refused before the cover goes up, so a bad name never leaves the screen covered.
    if (!SceneManager::SceneExists(sceneName)) {
        Log::Error("ShowScene: '" + sceneName + "' is no scene of the game");
        return;
    }
    // Stored before the cover starts, because its completion callback receives only the cover and
    // reads the target and the load mode from these members.
    m_showSceneName = sceneName;
    m_showSceneAdditive = additive;
    m_showSceneReleaseSceneFirst = releaseScene;
    // Half of `time` goes to each direction: 1 gives 0.5 to close and 0.5 to open, since the same
    // cover is reused for the way back.
    ScreenFade* fade = ScreenFade::ShowScreenFade(
        ScreenFade::FadeMode::FadeIn, loadingColor, std::move(loadingTexture), rotationZ,
        time * 0.5f, waitTime, [this](ScreenFade& f) { OnScreenFadeInComplete(f); }, kCoverDepth);
    // Without a cover m_fade stays empty, so the next call is accepted.
    if (!fade) return;
    // A Single load destroys the objects of the old scenes. The cover has to outlive it, both to
    // hide the change and to run the coroutine that asks for the target.
    GameObject::DontDestroyOnLoad(&fade->GetGameObject());
    m_fade = fade;
}

// Picks one of three loads once the screen is covered. Additive is tested first, so releaseScene
// has no effect together with it.
void ToolUtils::OnScreenFadeInComplete(ScreenFade& fade) {
    // The load completes in a later frame, when the cover may be gone. A Ref can be tested then, a
    // plain reference could not.
    Ref<ScreenFade> cover(&fade);
    // Whatever becomes of the load, the cover comes down afterwards.
    auto uncover = [this, cover](AsyncOperation&) { HideSceneLoading(cover.Get()); };
    if (m_showSceneAdditive) {
        SceneManager::LoadSceneAsync(m_showSceneName, LoadSceneMode::Additive)
            ->Completed.Add(uncover);
        return;
    }
    if (!m_showSceneReleaseSceneFirst) {
        SceneManager::LoadSceneAsync(m_showSceneName, LoadSceneMode::Single)
            ->Completed.Add(uncover);
        return;
    }
    // The blank scene replaces the old ones and frees what they left at its start, one
    // frame before the target is asked for.
    SceneManager::LoadSceneAsync(kReleaseScene, LoadSceneMode::Single)
        ->Completed.Add([this, cover, uncover](AsyncOperation&) {
            // The cover hosts the coroutine, so without it the target scene is not asked for.
            if (!cover) return;
            // The pointer and the callback are passed as parameters, not captured: parameters are
            // copied into the coroutine's frame, while captures would die with this temporary
            // lambda before the code after co_await runs.
            cover->StartCoroutine(
                [](ToolUtils* self, std::function<void(AsyncOperation&)> then) -> Coroutine {
                    co_await NextFrame();
                    SceneManager::LoadSceneAsync(self->m_showSceneName, LoadSceneMode::Single)
                        ->Completed.Add(then);
                }(this, uncover));
        });
}

// Reuses the closed cover for the opening half. A null argument falls back to the running switch's
// cover, and with neither there is nothing to take away.
void ToolUtils::HideSceneLoading(ScreenFade* fade) {
    ScreenFade* f = fade ? fade : m_fade.Get();
    if (!f) return;
    f->m_fadeMode = ScreenFade::FadeMode::FadeOut;
    // Must be replaced before DoFade. With the old callback still in place, the end of the opening
    // half would run OnScreenFadeInComplete again and load the scene a second time.
    f->m_onComplete = [this](ScreenFade& done) { OnScreenFadeOutComplete(done); };
    f->DoFade();
}

void ToolUtils::OnScreenFadeOutComplete(ScreenFade& fade) {
    fade.Release();
    // Ends the switch: until this line further ShowScene calls are ignored.
    m_fade = nullptr;
}

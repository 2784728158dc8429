/*
 * Gives the runner's buttons four actions: end the page, reload the active scene, load a named
 * scene or open a link, with both scene loads skipped while a page switch is running.
 */
#include "activities/crossing/TzlLoadLevel.h"

#include "activities/crossing/P002Scene.h"
#include "activities/crossing/trazzle/TzlGameController.h"
#include "engine/scene/SceneModule.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(Trazzle::TzlLoadLevel)

namespace Trazzle {

void TzlLoadLevel::Describe(engine::TypeBuilder<TzlLoadLevel>& t) {
    t.Method("GoMain", &TzlLoadLevel::GoMain)
        .Method("RestartLevel", &TzlLoadLevel::RestartLevel)
        .Method("LoadLevel", &TzlLoadLevel::LoadLevel)
        .Method("LoadURL", &TzlLoadLevel::LoadURL);
}

void TzlLoadLevel::GoMain() {
    // The page is asked to finish before the panel above this object is hidden; either step is
    // skipped if its object isn't found.
    if (auto* page = engine::GameObject::FindObjectOfType<P002Scene>()) page->DelayCompleteGame();
    if (engine::Transform* panel = GetTransform().Parent()) panel->GetGameObject().SetActive(false);
}

void TzlLoadLevel::RestartLevel() {
    if (PageSwitchRunning()) return;
    // Loading the active scene by its own name starts it afresh.
    if (const engine::Scene* s = engine::SceneManager::GetActiveScene())
        engine::SceneManager::LoadScene(s->Name());
}

void TzlLoadLevel::LoadLevel(std::string levelName) {
    if (!PageSwitchRunning()) engine::SceneManager::LoadScene(levelName);
}

void TzlLoadLevel::LoadURL(std::string urlName) {
    ToolUtils::OpenURL(urlName);
}

}  // namespace Trazzle

#pragma once
// Scenes by name from assets/scenes/NAME.json: loaded whole, added on top, or in the
// background. Requests made during a frame happen at the start of the next one, as the
// game's code expects.
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class Template;
namespace scene_detail {
class Builder;
struct SceneState;
}  // namespace scene_detail

enum class LoadSceneMode { Single, Additive };

// A background scene load or unload. Progress runs to 0.9 while the scene is read and
// built; it stays there while AllowSceneActivation is false and becomes 1 once the scene
// is in place, when IsDone turns true and Completed is raised.
class AsyncOperation {
public:
    AsyncOperation();
    ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float Progress() const { return mProgress; }
    bool IsDone() const { return mDone; }
    // Done without a scene: the name was unknown or the file faulty.
    bool Failed() const { return mFailed; }
    bool AllowSceneActivation = true;
    // Entries this load builds per frame; 0 takes SetBackgroundBuildBudget's.
    size_t BuildBudget = 0;
    Event<void(AsyncOperation&)> Completed;

private:
    friend struct scene_detail::SceneState;
    enum class Stage { Reading, Building, Ready, Unloading, Finished };
    std::string mName;
    LoadSceneMode mMode = LoadSceneMode::Single;
    Stage mStage = Stage::Reading;
    std::future<std::shared_ptr<const Template>> mRead;
    std::shared_ptr<const Template> mTemplate;
    std::unique_ptr<scene_detail::Builder> mBuilder;
    Scene* mScene = nullptr;
    float mProgress = 0;
    bool mDone = false;
    bool mFailed = false;
};

class SceneManager {
public:
    // At the start of the next frame. An unknown name logs an error and changes nothing.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Read and parsed on a worker thread, built on the main thread over the next frames.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // At once, for tests and the host; null (and nothing changed) on an unknown or faulty
    // scene.
    static Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

    static Scene* GetActiveScene();
    // False for a scene that is not loaded (or the scene of objects kept across loads).
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    // Loaded scenes, without the one that holds objects kept across loads.
    static int SceneCount();
    static Scene* GetSceneAt(int index);

    // Destroys the scene's objects now; the last loaded scene cannot be unloaded.
    static bool UnloadScene(std::string_view name);
    // At the start of the next frame.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    static bool SceneExists(std::string_view name);
    // After a scene's objects had Awake and OnEnable, before their Start.
    static Event<void(Scene&, LoadSceneMode)>& SceneLoaded();

    // Entries a background load builds per frame.
    static void SetBackgroundBuildBudget(size_t entriesPerFrame);
    // When on, a frame waits for a background read instead of polling it. Fixed-step runs
    // use it: their frames would otherwise outrun the worker by a different count each run.
    static void SetAwaitBackgroundReads(bool await);
};

}  // namespace engine

/*
 * Turns scene names into World scenes: a file is parsed, a Builder creates its objects, and the
 * result is switched in. Load requests go to a per-World SceneState, whose input hook works
 * through its queues in Frame. LoadNow does a load in one go, while Advance moves a background
 * operation through its stages over several frames. Both end in Activate, which fixes the order of
 * unloading, choosing the active scene and raising the event. A scene under construction is marked
 * not loaded, which keeps it out of lookups and counts until then.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Builder.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"

namespace engine {

// Defined here because the header only forward-declares Builder, and destroying the unique_ptr
// member needs the complete type.
AsyncOperation::AsyncOperation() = default;
AsyncOperation::~AsyncOperation() = default;

namespace scene_detail {

namespace {
// Before every other input hook: a load requested last frame happens first.
constexpr int kLoadHookOrder = -1'000'000;
// Step limit for a synchronous load, which has no later frame to continue in.
constexpr size_t kAll = std::numeric_limits<size_t>::max();

// The path rule is tested before the name is joined to the scenes folder. Only existence is
// checked here; a faulty file shows up when it is parsed.
bool CheckName(std::string_view name, bool quiet = false) {
    std::string why;
    if (!Resources::IsSafePath(name, &why)) {
        if (!quiet) Log::ErrorF("Scene '{}' rejected: {}", name, why);
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Assets::Root() / "scenes" / (std::string(name) + ".json"),
                                          ec)) {
        if (!quiet)
            Log::ErrorF("Scene '{}' couldn't be loaded: there is no scenes/{}.json", name, name);
        return false;
    }
    return true;
}

std::filesystem::path SceneFile(std::string_view name) {
    return Assets::Root() / "scenes" / (std::string(name) + ".json");
}
std::string SceneFileName(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

// Returns a copy of the list, so Activate can unload scenes while walking it.
std::vector<Scene*> LoadedScenes(World& w) {
    std::vector<Scene*> out;
    for (Scene* s : w.Scenes())
        if (s != &w.PersistentScene() && s->IsLoaded()) out.push_back(s);
    return out;
}
}  // namespace

// One per World: the frame hook owns it, so it goes when its World goes.
struct SceneState {
    // Synchronous requests, run in order: after Single loads of A and then B in one frame, both
    // are built and B remains.
    std::vector<std::pair<std::string, LoadSceneMode>> pending;
    std::deque<std::shared_ptr<AsyncOperation>> ops;
    Event<void(Scene&, LoadSceneMode)> loaded;
    size_t budget = 256;
    bool awaitReads = false;

    // The map holds weak pointers and the hook's lambda the owning one, so the reference returned
    // here lives as long as the hook. A new World at a destroyed one's address finds an expired
    // entry and gets a fresh state.
    static SceneState& Get() {
        static std::map<World*, std::weak_ptr<SceneState>> byWorld;
        World& w = World::Current();
        std::erase_if(byWorld, [](const auto& e) { return e.second.expired(); });
        if (auto s = byWorld[&w].lock()) return *s;
        auto s = std::make_shared<SceneState>();
        byWorld[&w] = s;
        w.AddHook(
            FramePhase::Input, [s] { s->Frame(); }, kLoadHookOrder);
        return *s;
    }

    void Frame() {
        // Moved out first: a LoadScene call made by code that runs during these loads lands in the
        // emptied list and waits for the next frame.
        auto requests = std::move(pending);
        pending.clear();
        for (const auto& [name, mode] : requests) LoadNow(name, mode);
        // One operation at a time, in order of asking, as the original engine does.
        while (!ops.empty()) {
            // A copy of the pointer, which keeps the operation alive after pop_front while its
            // handlers run.
            auto op = ops.front();
            Advance(*op);
            // An unfinished operation blocks those behind it, unloads included, even when it is
            // merely waiting for AllowSceneActivation.
            if (op->mStage != AsyncOperation::Stage::Finished) break;
            ops.pop_front();
            op->mDone = true;
            op->Completed.Raise(*op);
        }
    }

    // Parsing comes before CreateScene and activation after a successful Finish, so a failure on
    // the way leaves the scenes already loaded in place.
    Scene* LoadNow(std::string_view name, LoadSceneMode mode) {
        if (!CheckName(name)) return nullptr;
        std::shared_ptr<const Template> tmpl;
        try {
            tmpl = Template::ParseFile(SceneFile(name), SceneFileName(name));
        } catch (const LoadError& e) {
            Log::Error(e.what());
            return nullptr;
        }
        World& w = World::Current();
        Scene& scene = w.CreateScene(std::string(name));
        scene.SetLoaded(false);
        Builder b(&scene);
        b.AddFile(tmpl);
        b.Step(kAll);
        if (!b.Finish()) {
            Log::Error(b.Error());
            w.UnloadScene(scene);
            return nullptr;
        }
        Activate(scene, b, mode);
        return &scene;
    }

    void Activate(Scene& scene, Builder& b, LoadSceneMode mode) {
        World& w = World::Current();
        // Runs while the new scene is still marked not loaded; otherwise LoadedScenes would return
        // it and it would be unloaded with the old ones.
        if (mode == LoadSceneMode::Single)
            for (Scene* s : LoadedScenes(w)) w.UnloadScene(*s);
        scene.SetLoaded(true);
        // An additive load takes over as active scene only when there is no loaded active one.
        if (mode == LoadSceneMode::Single || !w.ActiveScene() || !w.ActiveScene()->IsLoaded())
            w.SetActiveScene(&scene);
        b.Activate();
        loaded.Raise(scene, mode);
    }

    // Leaves mDone to Frame, which sets it just before Completed. Progress stays where it was, so
    // a failed load can end below 1.
    static void Fail(AsyncOperation& op) {
        op.mFailed = true;
        op.mStage = AsyncOperation::Stage::Finished;
    }

    // The stages are tested in sequence, not as alternatives, so a load whose read is ready and
    // whose budget suffices can go from Reading to Finished in one call.
    void Advance(AsyncOperation& op) {
        using Stage = AsyncOperation::Stage;
        World& w = World::Current();
        if (op.mStage == Stage::Unloading) {
            if (!SceneManager::UnloadScene(op.mName)) op.mFailed = true;
            op.mProgress = 1;
            op.mStage = Stage::Finished;
            return;
        }
        if (op.mStage == Stage::Reading) {
            // A rejected name never got a future, so this test must come before the wait calls
            // below.
            if (op.mFailed) {
                op.mStage = Stage::Finished;
                return;
            }
            if (awaitReads) op.mRead.wait();
            if (op.mRead.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            try {
                // Rethrows whatever the worker threw. A future can be read once; moving on to
                // Building ensures that.
                op.mTemplate = op.mRead.get();
            } catch (const std::exception& e) {
                Log::Error(e.what());
                Fail(op);
                return;
            }
            op.mScene = &w.CreateScene(op.mName);
            op.mScene->SetLoaded(false);
            op.mBuilder = std::make_unique<Builder>(op.mScene);
            op.mBuilder->AddFile(op.mTemplate);
            op.mStage = Stage::Building;
        }
        if (op.mStage == Stage::Building) {
            const bool built = op.mBuilder->Step(op.BuildBudget > 0 ? op.BuildBudget : budget);
            const size_t done = op.mBuilder->BuiltCount();
            // Example: a file of 100 entries with 50 built and 150 pending gives known = 200, a
            // share of 0.25 and a progress of 0.225. If 0.3 was reported earlier, 0.3 stays.
            const size_t known =
                std::max(op.mTemplate->NodeCount(), done + op.mBuilder->PendingCount());
            const float share =
                static_cast<float>(done) / static_cast<float>(std::max<size_t>(1, known));
            // 0.9 means built; nested templates may grow the estimate, never the value back.
            op.mProgress = std::max(op.mProgress, std::min(0.89f, 0.9f * share));
            if (!built) return;
            if (!op.mBuilder->Finish()) {
                Log::Error(op.mBuilder->Error());
                w.UnloadScene(*op.mScene);
                op.mScene = nullptr;
                Fail(op);
                return;
            }
            op.mProgress = 0.9f;
            op.mStage = Stage::Ready;
        }
        if (op.mStage == Stage::Ready && op.AllowSceneActivation) {
            Activate(*op.mScene, *op.mBuilder, op.mMode);
            // Callers may keep the operation for long; the builder is not needed after activation.
            op.mBuilder.reset();
            op.mProgress = 1;
            op.mStage = Stage::Finished;
        }
    }

    std::shared_ptr<AsyncOperation> StartLoad(std::string_view name, LoadSceneMode mode) {
        auto op = std::make_shared<AsyncOperation>();
        op->mName = std::string(name);
        op->mMode = mode;
        if (!CheckName(name)) {
            op->mFailed = true;
            op->mDone = true;  // Completed is raised at the start of the next frame
        } else {
            // The lambda owns its path and name, since the caller's view may be gone before the
            // worker runs. A future from std::async waits for its task when destroyed, so dropping
            // the operation mid-read blocks until the read ends.
            op->mRead = std::async(std::launch::async,
                                   [file = SceneFile(name), fileName = SceneFileName(name)] {
                                       return Template::ParseFile(file, fileName);
                                   });
        }
        ops.push_back(op);
        return op;
    }

    // The name is not checked until its turn comes, as a load queued earlier may be what brings
    // that scene in.
    std::shared_ptr<AsyncOperation> StartUnload(std::string_view name) {
        auto op = std::make_shared<AsyncOperation>();
        op->mName = std::string(name);
        op->mStage = AsyncOperation::Stage::Unloading;
        ops.push_back(op);
        return op;
    }
};

}  // namespace scene_detail

using scene_detail::SceneState;

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    // Reports a bad name at the call; LoadNow checks again, because the file can vanish before the
    // next frame.
    if (!scene_detail::CheckName(name)) return;
    SceneState::Get().pending.emplace_back(std::string(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    return SceneState::Get().StartLoad(name, mode);
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    return SceneState::Get().LoadNow(name, mode);
}

Scene* SceneManager::GetActiveScene() {
    return World::Current().ActiveScene();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    World& w = World::Current();
    const auto loaded = scene_detail::LoadedScenes(w);
    // The pointer is only compared with the loaded scenes, never dereferenced, before it is
    // accepted.
    if (!scene || std::find(loaded.begin(), loaded.end(), scene) == loaded.end()) {
        Log::Error("SceneManager.SetActiveScene: the scene is not loaded");
        return false;
    }
    w.SetActiveScene(scene);
    return true;
}

// With the same scene loaded twice, the first in the World's order is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* s : scene_detail::LoadedScenes(World::Current()))
        if (s->Name() == name) return s;
    return nullptr;
}

int SceneManager::SceneCount() {
    return static_cast<int>(scene_detail::LoadedScenes(World::Current()).size());
}

Scene* SceneManager::GetSceneAt(int index) {
    const auto loaded = scene_detail::LoadedScenes(World::Current());
    if (index < 0 || index >= static_cast<int>(loaded.size())) return nullptr;
    return loaded[static_cast<size_t>(index)];
}

bool SceneManager::UnloadScene(std::string_view name) {
    World& w = World::Current();
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Log::ErrorF("Scene '{}' cannot be unloaded: it is not loaded", name);
        return false;
    }
    // Scenes still being built don't count, so a background load permits unloading the old scene
    // only once it is activated.
    if (SceneCount() <= 1) {
        Log::ErrorF("Scene '{}' cannot be unloaded: it is the last loaded scene", name);
        return false;
    }
    w.UnloadScene(*scene);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return SceneState::Get().StartUnload(name);
}

bool SceneManager::SceneExists(std::string_view name) {
    return scene_detail::CheckName(name, true);
}

Event<void(Scene&, LoadSceneMode)>& SceneManager::SceneLoaded() {
    return SceneState::Get().loaded;
}

void SceneManager::SetBackgroundBuildBudget(size_t entriesPerFrame) {
    // Zero is raised to 1, so the fallback used by Advance is a positive number.
    SceneState::Get().budget = std::max<size_t>(1, entriesPerFrame);
}

void SceneManager::SetAwaitBackgroundReads(bool await) {
    SceneState::Get().awaitReads = await;
}

}  // namespace engine

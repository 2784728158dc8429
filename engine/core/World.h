#pragma once
// The running engine: scenes, the frame loop, time, delayed calls, coroutines and pending
// destruction. One World is current at a time; tests make their own.
//
// Frame order of Tick: input hooks; fixed steps (FixedUpdate, physics hooks, fixed-step
// routines); Start of new components; Update; delayed calls and routines; animation hooks;
// LateUpdate; render hooks; end-of-frame routines and hooks; pending destroys.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Component;
class GameObject;
class Object;

enum class FramePhase { Input, Physics, Animation, Render, EndOfFrame, COUNT };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    // One frame of `realDelta` unscaled seconds.
    void Tick(float realDelta);

    // Scenes. The persistent scene holds objects kept across loads.
    Scene& CreateScene(std::string name);
    Scene* ActiveScene() const { return mActive; }
    void SetActiveScene(Scene* scene);
    Scene& PersistentScene() { return *mPersistent; }
    std::vector<Scene*> Scenes() const;
    Scene* FindScene(std::string_view name) const;
    // Destroys every object of the scene now, then the scene itself.
    void UnloadScene(Scene& scene);

    // Engine modules hook into the frame; lower order runs first. Returns an id.
    int AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemoveHook(int id);

    // Application notices to every active component.
    void NotifyFocus(bool focused);
    void NotifyPause(bool paused);

    // Time state (read through engine::Time).
    struct TimeState {
        double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
        float delta = 0, unscaledDelta = 0, scale = 1, fixedDelta = 0.02f;
        float maxDelta = 1.0f / 3.0f;
        uint64_t frame = 0;
        int targetFrameRate = -1;
        bool inFixed = false;
    };
    TimeState& GetTime() { return mTime; }

    // Internal, for GameObject and Component.
    void Register(Component* c);
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* object, float delay);
    void DestroyNow(Object* object);
    void Bury(std::unique_ptr<GameObject> object);
    void Bury(std::unique_ptr<Component> component);

    struct Timer {
        uint64_t id;
        Component* owner;
        std::shared_ptr<LifeToken> ownerLife;
        std::string name;
        MethodKey key;
        // Shared, so running a repeating timer copies no closure.
        std::shared_ptr<const std::function<void()>> fn;
        double due;
        float rate;  // < 0: once
        bool cancelled = false;
    };
    void AddTimer(Timer t);
    std::vector<Timer>& Timers() { return mTimers; }
    uint64_t NextId() { return ++mNextId; }

    CoroutineId AddCoroutine(Component* owner, Coroutine routine);
    void StopCoroutine(Component* owner, CoroutineId id);
    void StopCoroutines(Component* owner);

    // Calls into game code go through here: an exception is logged with the object's
    // path and the frame goes on.
    static void Guard(const Component* c, const char* what, const std::function<void()>& fn);

    // Per-World state of an engine module (physics world, tween list, ...): made on first
    // use, destroyed with the World after every object is gone.
    template <typename T>
    T& GetModule() {
        auto& slot = mModules[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    template <typename T>
    T* FindModule() const {
        auto it = mModules.find(std::type_index(typeid(T)));
        return it == mModules.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Counters for tests and benchmarks.
    size_t LiveComponentCount() const { return mComponentCount; }

private:
    void RunList(int slot, void (Component::*hook)(), const char* what);
    void ProcessStarts();
    void RunTimers();
    void StepCoroutines(CoroutinePhase phase);
    void RunHooks(FramePhase phase);
    void ProcessDestroys();
    void Compact();

    struct Hook {
        int id;
        int order;
        std::function<void()> fn;
    };
    struct Routine {
        CoroutineId id;
        Component* owner;
        std::shared_ptr<LifeToken> ownerLife;
        Coroutine routine;
        bool stopped = false;
    };
    struct PendingDestroy {
        std::shared_ptr<LifeToken> life;
        double due;
    };

    TimeState mTime;
    std::vector<std::unique_ptr<Scene>> mScenes;
    Scene* mActive = nullptr;
    Scene* mPersistent = nullptr;
    int mNextSceneHandle = 1;
    std::vector<Component*> mLists[3];
    size_t mHoles[3] = {0, 0, 0};
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> mStartQueue;
    std::vector<Timer> mTimers;
    // RunTimers' buffers, kept between frames.
    std::vector<std::pair<double, uint64_t>> mDueTimers;
    std::string mRunningTimer;
    std::vector<std::unique_ptr<Routine>> mRoutines;
    std::vector<PendingDestroy> mPending;
    std::vector<std::unique_ptr<GameObject>> mGraveObjects;
    std::vector<std::unique_ptr<Component>> mGraveComponents;
    std::vector<std::unique_ptr<Scene>> mDeadScenes;
    double mFixedAccumulator = 0;
    // Shared so that a phase runs over a copy of its list (hooks may add and remove hooks)
    // without copying the callables; the copy's buffer is kept for the next frame.
    std::vector<std::shared_ptr<const Hook>> mHooks[static_cast<int>(FramePhase::COUNT)];
    std::vector<std::shared_ptr<const Hook>> mHookRun;
    bool mRunningHooks = false;
    int mNextHook = 1;
    uint64_t mNextId = 0;
    size_t mComponentCount = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> mModules;
    World* mPrevious = nullptr;
};

}  // namespace engine

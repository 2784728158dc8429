/*
 * Drives the game frame by frame and owns the scenes, component lists, timers and coroutines it
 * runs. Other calls fill queues of starts, timers and destroys, and Tick works through them in a
 * fixed order. Component code may add or destroy things at nearly any point, so lists are walked
 * by index, removed entries become null or are only marked, and destroyed objects wait in a
 * graveyard until the frame ends. Exceptions thrown by component hooks are logged with the
 * component's name and path, and the frame goes on.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Worlds nest: the constructor saves the previous one and the destructor restores it, so they must
// end in reverse order of creation.
World* gCurrent = nullptr;
// Indices into mLists, mHoles and a component's mSlots; the order must match wants in Register.
constexpr int kUpdate = 0, kLate = 1, kFixed = 2;
constexpr int kMaxFixedSteps = 8;

void Report(const Component* c, const char* what, const char* message) {
    Log::ErrorF("Exception in {}.{} on '{}': {}", c ? c->GetType().name : std::string("?"), what,
                c && c->Alive() ? c->GetGameObject().Path() : std::string("(destroyed)"), message);
}
}  // namespace

// The persistent scene is an ordinary entry in mScenes, but it can't be made active, found by name
// or unloaded.
World::World() : mPrevious(gCurrent) {
    gCurrent = this;
    mPersistent = &CreateScene("DontDestroyOnLoad");
}

World::~World() {
    // Destroy everything with its hooks, the persistent scene last.
    std::vector<Scene*> scenes = Scenes();
    std::stable_partition(scenes.begin(), scenes.end(),
                          [this](Scene* s) { return s != mPersistent; });
    for (Scene* s : scenes) {
        for (GameObject* g : s->RootObjects()) DestroyNow(g);
    }
    // Routines go before the buried components their code may refer to, and scenes after the
    // buried objects that point at them. gCurrent is restored last, so hooks run above still reach
    // this world.
    mRoutines.clear();
    mTimers.clear();
    mGraveComponents.clear();
    mGraveObjects.clear();
    mScenes.clear();
    mModules.clear();
    gCurrent = mPrevious;
}

World& World::Current() {
    if (!gCurrent) throw std::logic_error("no engine World is running");
    return *gCurrent;
}

World* World::TryCurrent() {
    return gCurrent;
}

Scene& World::CreateScene(std::string name) {
    mScenes.push_back(std::make_unique<Scene>(std::move(name), mNextSceneHandle++));
    return *mScenes.back();
}

// Null is accepted and leaves no active scene; the persistent scene is ignored.
void World::SetActiveScene(Scene* scene) {
    if (scene != mPersistent) mActive = scene;
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    out.reserve(mScenes.size());
    for (const auto& s : mScenes) out.push_back(s.get());
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    for (const auto& s : mScenes)
        if (s->Name() == name && s.get() != mPersistent) return s.get();
    return nullptr;
}

void World::UnloadScene(Scene& scene) {
    if (&scene == mPersistent) return;
    scene.SetLoaded(false);
    for (GameObject* g : scene.RootObjects()) DestroyNow(g);
    // Searched only after the hooks have run, since they may have created or unloaded scenes and
    // shifted the vector.
    auto it = std::find_if(mScenes.begin(), mScenes.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    if (it == mScenes.end()) return;
    // Buried roots still point at the scene; keep it until the graveyard empties.
    std::unique_ptr<Scene> owned = std::move(*it);
    mScenes.erase(it);
    if (mActive == owned.get()) {
        mActive = nullptr;
        // With no break, the last match stays, so the most recently created remaining scene
        // becomes active, or none if only the persistent one is left.
        for (const auto& s : mScenes)
            if (s.get() != mPersistent) mActive = s.get();
    }
    mDeadScenes.push_back(std::move(owned));
}

int World::AddHook(FramePhase phase, std::function<void()> fn, int order) {
    auto& list = mHooks[static_cast<int>(phase)];
    const int id = mNextHook++;
    list.push_back(std::make_shared<const Hook>(Hook{id, order, std::move(fn)}));
    // The stable sort keeps hooks of equal order in the sequence they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return id;
}

// A hook removed while its phase is running is still called in that run if its turn has not come,
// because RunHooks works from a snapshot that shares ownership.
void World::RemoveHook(int id) {
    for (auto& list : mHooks) std::erase_if(list, [id](const auto& h) { return h->id == id; });
}

void World::RunHooks(FramePhase phase) {
    const auto& live = mHooks[static_cast<int>(phase)];
    // A phase run from inside a hook takes a copy of its own.
    std::vector<std::shared_ptr<const Hook>> nested;
    // The outermost run reuses mHookRun and so keeps its capacity from frame to frame. A nested
    // run must not touch that vector, because the outer loop is still walking it.
    auto& snapshot = mRunningHooks ? nested : mHookRun;
    // Read before the flag is set below; only the outermost run may reset it.
    const bool outer = !mRunningHooks;
    snapshot.assign(live.begin(), live.end());
    mRunningHooks = true;
    for (const auto& h : snapshot) {
        try {
            h->fn();
        } catch (const std::exception& e) {
            Log::ErrorF("Exception in engine hook: {}", e.what());
        }
    }
    if (outer) {
        mRunningHooks = false;
        // Drops the shared ownership, so removed hooks are freed now and not at the next run.
        mHookRun.clear();
    }
}

void World::Guard(const Component* c, const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Report(c, what, e.what());
    } catch (...) {
        Report(c, what, "unknown error");
    }
}

namespace {
// Every active, enabled component at this moment; hooks may destroy others meanwhile.
std::vector<Ref<Component>> ActiveComponents() {
    // Holds references, not raw pointers. The callers test each one again just before its call,
    // since an earlier hook may have destroyed or disabled it.
    std::vector<Ref<Component>> all;
    GameObject::ForEachObject([&](GameObject& g) {
        if (g.ActiveInHierarchy())
            for (const auto& c : g.Components()) all.emplace_back(c.get());
        return true;
    });
    return all;
}
}  // namespace

void World::NotifyFocus(bool focused) {
    for (auto& r : ActiveComponents())
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            Guard(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void World::NotifyPause(bool paused) {
    for (auto& r : ActiveComponents())
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            Guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

// ---- component lists ----

void World::Register(Component* c) {
    // Counts every component, but lists only those whose type has the matching update method.
    ++mComponentCount;
    const TypeInfo& t = c->GetType();
    const bool wants[3] = {t.hasUpdate, t.hasLateUpdate, t.hasFixedUpdate};
    for (int i = 0; i < 3; ++i) {
        if (!wants[i]) continue;
        // The remembered position lets Unregister clear the entry without a search.
        c->mSlots[i] = static_cast<int32_t>(mLists[i].size());
        mLists[i].push_back(c);
    }
}

void World::Unregister(Component* c) {
    --mComponentCount;
    for (int i = 0; i < 3; ++i) {
        if (c->mSlots[i] < 0) continue;
        // Leaves a hole instead of erasing, because RunList may be walking this list and the other
        // components' slots must stay correct.
        mLists[i][static_cast<size_t>(c->mSlots[i])] = nullptr;
        c->mSlots[i] = -1;
        ++mHoles[i];
    }
}

void World::Compact() {
    for (int i = 0; i < 3; ++i) {
        auto& list = mLists[i];
        // Compacts only with at least 64 holes that make up a quarter of the list or more. With
        // 500 entries, 100 holes wait (400 < 500) and 125 trigger it.
        if (mHoles[i] < 64 || mHoles[i] * 4 < list.size()) continue;
        size_t out = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            if (!list[k]) continue;
            // The slot must follow the component to its new place, or a later Unregister would
            // clear someone else's entry.
            list[k]->mSlots[i] = static_cast<int32_t>(out);
            list[out++] = list[k];
        }
        list.resize(out);
        mHoles[i] = 0;
    }
}

void World::RunList(int slot, void (Component::*hook)(), const char* what) {
    auto& list = mLists[slot];
    // The size and the element are read afresh each turn, because a hook may register components
    // and make the vector reallocate.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // The mStarted test keeps updates from reaching a component before its Start; one added
        // during this pass is passed over until ProcessStarts has handled it.
        if (!c || !c->mStarted || !c->mEnabled || !c->mGameObject->mActiveInHierarchy) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            Report(c, what, e.what());
        } catch (...) {
            Report(c, what, "unknown error");
        }
    }
}

void World::QueueStart(Component* c) {
    if (c->mStartQueued || c->mStarted) return;
    c->mStartQueued = true;
    // The life record is stored beside the pointer so that ProcessStarts can tell a dead component
    // without touching it.
    mStartQueue.push_back({c, c->Life()});
}

void World::ProcessStarts() {
    // A Start may queue further components; the growing size lets them start in this same pass.
    for (size_t i = 0; i < mStartQueue.size(); ++i) {
        // Copied, since a push during Start may move the queue's storage.
        auto [c, life] = mStartQueue[i];
        if (!life->object) continue;
        // Cleared before the active test, so a component that is inactive now can be queued again
        // later.
        c->mStartQueued = false;
        if (c->mStarted || !c->IsActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again.
        c->mStarted = true;
        Guard(c, "Start", [c] { c->Start(); });
    }
    mStartQueue.clear();
}

// ---- timers ----

void World::AddTimer(Timer t) {
    mTimers.push_back(std::move(t));
}

// Takes the due timers as a list first, then calls them by due time and, on a tie, by id. A timer
// added by a call therefore waits for the next frame, and a repeating one fires at most once per
// frame: due at 1.0 with rate 0.1 and now 1.35, it fires once and moves to 1.1.
void World::RunTimers() {
    const double now = mTime.time;
    std::vector<std::pair<double, uint64_t>>& due = mDueTimers;
    due.clear();
    for (const auto& t : mTimers)
        if (!t.cancelled && t.ownerLife->object && t.due <= now + 1e-9)
            due.emplace_back(t.due, t.id);
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        // Looked up again by id, because earlier calls may have moved the vector, cancelled this
        // timer or destroyed its owner.
        auto it = std::find_if(mTimers.begin(), mTimers.end(),
                               [id = id](const Timer& t) { return t.id == id; });
        if (it == mTimers.end() || it->cancelled || !it->ownerLife->object) continue;
        Component* owner = it->owner;
        // The call may add timers and move the vector.
        mRunningTimer.assign(it->name);
        // A shared copy keeps the function alive even if the timer's entry moves during its own
        // call.
        const std::shared_ptr<const std::function<void()>> fn = it->fn;
        // A negative rate means a single shot. The entry is updated before the call because the
        // iterator may be invalid after it. A rate of zero still advances by 1e-6, so the due time
        // always moves on.
        if (it->rate < 0)
            it->cancelled = true;
        else
            it->due += std::max(it->rate, 1e-6f);
        Guard(owner, mRunningTimer.empty() ? "Invoke" : mRunningTimer.c_str(), *fn);
    }
    std::erase_if(mTimers, [](const Timer& t) { return t.cancelled || !t.ownerLife->object; });
}

// ---- coroutines ----

CoroutineId World::AddCoroutine(Component* owner, Coroutine routine) {
    const CoroutineId id = NextId();
    bool done = true;
    // The first part runs at once, inside the caller. A routine that finishes there, throws, or
    // whose owner dies in it is never stored, and its id then matches nothing.
    Guard(owner, "coroutine", [&] { done = routine.RunFirst(); });
    if (!done && owner->Alive()) {
        auto r = std::make_unique<Routine>();
        r->id = id;
        r->owner = owner;
        r->ownerLife = owner->Life();
        r->routine = std::move(routine);
        mRoutines.push_back(std::move(r));
    }
    return id;
}

void World::StopCoroutine(Component* owner, CoroutineId id) {
    // Only marks the routine, which may be the very one now running; StepCoroutines erases it
    // after its loop.
    for (auto& r : mRoutines)
        if (r->owner == owner && r->id == id) r->stopped = true;
}

void World::StopCoroutines(Component* owner) {
    for (auto& r : mRoutines)
        if (r->owner == owner) r->stopped = true;
}

void World::StepCoroutines(CoroutinePhase phase) {
    // New routines started by a step join the list and are stepped from the next phase on.
    const size_t count = mRoutines.size();
    for (size_t i = 0; i < count && i < mRoutines.size(); ++i) {
        // Each routine has its own heap allocation, so this reference survives growth of mRoutines
        // during the step.
        Routine& r = *mRoutines[i];
        if (r.stopped) continue;
        // An inactive owner object ends the routine for good; it doesn't resume on reactivation.
        // Disabling just the component does not stop it here.
        if (!r.ownerLife->object || !r.owner->GetGameObject().ActiveInHierarchy()) {
            r.stopped = true;
            continue;
        }
        try {
            if (r.routine.Step(phase)) r.stopped = true;
        } catch (const std::exception& e) {
            Report(r.owner, "coroutine", e.what());
            r.stopped = true;
        } catch (...) {
            Report(r.owner, "coroutine", "unknown error");
            r.stopped = true;
        }
    }
    std::erase_if(mRoutines, [](const auto& r) { return r->stopped; });
}

// ---- destruction ----

void World::QueueDestroy(Object* object, float delay) {
    // The due time is in scaled game time, so a delayed destroy makes no progress while the scale
    // is zero. A negative delay counts as zero.
    mPending.push_back({object->Life(), mTime.time + std::max(0.0f, delay)});
}

namespace {
// Parents come before their children, and the hooks in DestroyNow run in that order.
void CollectTree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (const auto& c : g.Children()) CollectTree(*c, out);
}
}  // namespace

// Runs the hooks and detaches the object immediately, but leaves its memory to the graveyard.
// Null, dead or already dying objects are ignored, which also stops a hook from destroying its own
// object a second time.
void World::DestroyNow(Object* object) {
    if (!object || !object->Alive()) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->mDestroying) return;
        std::vector<GameObject*> tree;
        CollectTree(*g, tree);
        // The whole tree is marked before the first hook runs, so a hook that destroys a child of
        // this tree returns at once.
        for (GameObject* o : tree) o->mDestroying = true;
        // OnDisable over the whole tree, then OnDestroy, then the handles die: a dying
        // object may still reach its siblings from its hooks.
        for (GameObject* o : tree) {
            const bool wasActive = o->mActiveInHierarchy;
            o->mActiveInHierarchy = false;
            // By index, since a hook may add components to this object.
            for (size_t i = 0; i < o->mComponents.size(); ++i) {
                Component* c = o->mComponents[i].get();
                if (c->mEnabledCalled && wasActive) {
                    // Cleared before the call, so OnDisable can't run twice for one enable.
                    c->mEnabledCalled = false;
                    Guard(c, "OnDisable", [c] { c->OnDisable(); });
                }
            }
        }
        for (GameObject* o : tree) {
            for (size_t i = 0; i < o->mComponents.size(); ++i) {
                Component* c = o->mComponents[i].get();
                c->mDestroying = true;
                // A component that never awoke gets no OnDestroy.
                if (c->mAwoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
        for (GameObject* o : tree) {
            for (const auto& c : o->mComponents) {
                StopCoroutines(c.get());
                // The Transform is left out here, so the component count and update lists are
                // adjusted only for the others.
                if (c.get() != o->mTransform) Unregister(c.get());
                c->MarkDead();
            }
            o->MarkDead();
        }
        // Detach the root of the tree; its children go with it.
        std::unique_ptr<GameObject> owned;
        auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
            auto it =
                std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == g; });
            if (it != list.end()) {
                owned = std::move(*it);
                list.erase(it);
            }
        };
        // A child is owned by its parent's list and a root by its scene's list, so the owning
        // pointer is taken from whichever applies.
        if (g->mParent)
            take(g->mParent->mChildren);
        else if (g->mScene)
            take(g->mScene->mRoots);
        if (owned) Bury(std::move(owned));
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->mDestroying) return;
        GameObject* g = c->mGameObject;
        // Tested before mDestroying is set, so the refused Transform stays fully usable.
        if (dynamic_cast<Transform*>(c)) {
            Log::Error(
                "Destroying the Transform component is not permitted; destroy the object instead.");
            return;
        }
        c->mDestroying = true;
        if (c->mEnabledCalled) {
            c->mEnabledCalled = false;
            Guard(c, "OnDisable", [c] { c->OnDisable(); });
        }
        if (c->mAwoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
        StopCoroutines(c);
        Unregister(c);
        c->MarkDead();
        auto& list = g->mComponents;
        // Searched after the hooks, which may have changed the object's component list.
        auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
        if (it != list.end()) {
            auto owned = std::move(*it);
            list.erase(it);
            Bury(std::move(owned));
        }
        return;
    }
    Log::Error("Destroy: unsupported object kind");
}

// Keeps the memory until the end of Tick, so raw pointers held by loops and hooks further up the
// call stack stay valid.
void World::Bury(std::unique_ptr<GameObject> object) {
    mGraveObjects.push_back(std::move(object));
}
void World::Bury(std::unique_ptr<Component> component) {
    mGraveComponents.push_back(std::move(component));
}

void World::ProcessDestroys() {
    // Destroys queued by OnDestroy hooks run in the same pass.
    for (int pass = 0; pass < 4 && !mPending.empty(); ++pass) {
        // Most frames nothing is due: the list stays as it is, with no copy.
        const double now = mTime.time + 1e-9;
        // Entries whose object already died also count here, so that they get cleared out.
        if (std::none_of(mPending.begin(), mPending.end(), [now](const PendingDestroy& p) {
                return !p.life->object || p.due <= now;
            }))
            break;
        std::vector<PendingDestroy> keep;
        // Moved aside because hooks run by DestroyNow may append to mPending during the loop.
        auto pending = std::move(mPending);
        mPending.clear();
        for (auto& p : pending) {
            if (!p.life->object) continue;
            if (p.due <= mTime.time + 1e-9)
                DestroyNow(p.life->object);
            else
                keep.push_back(std::move(p));
        }
        for (auto& k : keep) mPending.push_back(std::move(k));
        // Another pass is needed only if a hook queued something already due. After four passes
        // the rest waits for the next frame.
        if (std::all_of(mPending.begin(), mPending.end(),
                        [this](const PendingDestroy& p) { return p.due > mTime.time + 1e-9; }))
            break;
    }
}

// ---- the frame ----

void World::Tick(float realDelta) {
    TimeState& t = mTime;
    realDelta = std::max(0.0f, realDelta);
    ++t.frame;
    t.unscaledDelta = realDelta;
    // Capped first, then scaled: a 0.5 s hitch with maxDelta 0.1 and scale 2 gives 0.2. The
    // unscaled clocks take the full 0.5.
    t.delta = std::min(realDelta, t.maxDelta) * t.scale;
    t.time += t.delta;
    t.unscaledTime += realDelta;
    t.realtime += realDelta;

    RunHooks(FramePhase::Input);

    mFixedAccumulator += t.delta;
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With fixedDelta 0.02
    // and 0.05 accumulated, two steps run and 0.01 carries over.
    while (mFixedAccumulator + 1e-7 >= t.fixedDelta && steps < kMaxFixedSteps) {
        t.inFixed = true;
        t.fixedTime += t.fixedDelta;
        // Repeated for each step, so components created in the previous one get Start before their
        // first FixedUpdate.
        ProcessStarts();
        RunList(kFixed, &Component::FixedUpdate, "FixedUpdate");
        RunHooks(FramePhase::Physics);
        StepCoroutines(CoroutinePhase::FixedUpdate);
        t.inFixed = false;
        mFixedAccumulator -= t.fixedDelta;
        ++steps;
    }
    // With 0.3 accumulated and steps of 0.02, eight steps use 0.16 and the other 0.14 is
    // discarded.
    if (steps == kMaxFixedSteps) mFixedAccumulator = 0;  // drop a backlog rather than spiral

    // The order below is relied on: Start precedes the first Update, timers see this frame's
    // updates, LateUpdate follows animation and comes before rendering, and destroys wait until
    // all of it is done.
    ProcessStarts();
    RunList(kUpdate, &Component::Update, "Update");
    RunTimers();
    StepCoroutines(CoroutinePhase::Update);
    RunHooks(FramePhase::Animation);
    RunList(kLate, &Component::LateUpdate, "LateUpdate");
    RunHooks(FramePhase::Render);
    StepCoroutines(CoroutinePhase::EndOfFrame);
    RunHooks(FramePhase::EndOfFrame);
    ProcessDestroys();

    // No list or hook of this frame is running any more, so buried memory can go. Scenes are
    // released last because buried roots still point at them.
    mGraveComponents.clear();
    mGraveObjects.clear();
    mDeadScenes.clear();
    // Entries may change place only here, outside every RunList walk.
    Compact();
}

}  // namespace engine

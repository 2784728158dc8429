/*
 * Builds the tree of objects, drives the activation hooks of their components, and finds and
 * messages objects. Parents own their children and scenes own the roots, so the pointers handed
 * out here do not own. Creating an object or switching it on or off ends in
 * UpdateActiveInHierarchy, which raises Awake, OnEnable and OnDisable down the tree and queues
 * Start with the World. Since hooks and messages may change the tree while it is walked, loops go
 * by index or over handles collected beforehand, and state is checked again after hooks. Layer
 * names sit in one table shared by the whole program.
 */
#include "engine/core/GameObject.h"

#include <array>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

// ---- layers ----

namespace {
// One slot for each bit of a 32-bit layer mask. Slots without a name stay empty and can be filled
// by Layers::Define.
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

// Unnamed slots are skipped, so an empty name does not match the first free slot. If two layers
// share a name, the lower index wins.
int Layers::NameToLayer(std::string_view name) {
    const auto& n = LayerNames();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return LayerNames()[layer];
}

void Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return;
    LayerNames()[layer] = std::move(name);
}

// Unknown names are left out without notice. With the initial table, "Water" and "UI" give bits 4
// and 5, that is 16 + 32 = 48.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        const int l = NameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

// ---- objects ----

GameObject::GameObject(CreateKey, std::string name) {
    SetName(std::move(name));
    // The Transform is put in directly, not through AttachComponent, and so is always the first
    // component. It is marked as awoken, so the activation pass does not call Awake on it.
    // mTransform is only a shortcut; mComponents owns it.
    auto t = std::make_unique<Transform>();
    t->mGameObject = this;
    t->mAwoken = true;
    mTransform = t.get();
    mComponents.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of adding.
    mChildren.clear();
    while (!mComponents.empty()) mComponents.pop_back();
}

// The object is linked to its parent or scene before it is activated, so hooks already see its
// place in the tree. A root made while no scene is active brings an "Untitled" scene into being.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& w = World::Current();
    auto owned = std::make_unique<GameObject>(CreateKey{}, std::move(name));
    GameObject* g = owned.get();
    if (parent) {
        GameObject& p = parent->GetGameObject();
        g->mParent = &p;
        g->mLayer = 0;
        p.mChildren.push_back(std::move(owned));
        g->UpdateActiveInHierarchy(p.mActiveInHierarchy);
    } else {
        Scene* scene = w.ActiveScene();
        if (!scene) {
            scene = &w.CreateScene("Untitled");
            w.SetActiveScene(scene);
        }
        g->mScene = scene;
        scene->mRoots.push_back(std::move(owned));
        g->UpdateActiveInHierarchy(true);
    }
    return g;
}

// Only the root's mScene is read; Create does not set it on children, which is why moving a root
// to another scene needs no walk over its subtree.
Scene* GameObject::GetScene() const {
    const GameObject* g = this;
    while (g->mParent) g = g->mParent;
    return g->mScene;
}

std::string GameObject::Path() const {
    std::string path = Name();
    // Names are put in front while climbing, so Hand under Arm under Body gives "Body/Arm/Hand".
    for (const GameObject* p = mParent; p; p = p->mParent) path = p->Name() + "/" + path;
    return path;
}

// Under an inactive parent this only stores the flag; the hooks follow once the parent becomes
// active.
void GameObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    UpdateActiveInHierarchy(mParent ? mParent->mActiveInHierarchy : true);
}

// Each component gets Awake and then OnEnable before the next one gets its Awake, and components
// come before children. The early return on an unchanged state ends the walk at subtrees that are
// already right, such as a child switched off by its own flag.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && mActiveSelf && !mDestroying;
    if (now == mActiveInHierarchy) return;
    mActiveInHierarchy = now;
    World& w = World::Current();
    // Index loops: hooks may add components or children while we walk.
    for (size_t i = 0; i < mComponents.size(); ++i) {
        Component* c = mComponents[i].get();
        if (c->mDestroying) continue;
        if (now) {
            if (!c->mAwoken) {
                // Set before the hook, so a nested activation from inside Awake does not run it
                // twice.
                c->mAwoken = true;
                World::Guard(c, "Awake", [c] { c->Awake(); });
                // Awake may have switched off or destroyed this object; going on would raise
                // OnEnable on an inactive one.
                if (!mActiveInHierarchy || !Alive()) return;
            }
            // mEnabledCalled is checked because a hook that switched the object off and on again
            // has already raised OnEnable for the remaining components.
            if (c->mEnabled && !c->mEnabledCalled && !c->mDestroying) {
                c->mEnabledCalled = true;
                World::Guard(c, "OnEnable", [c] { c->OnEnable(); });
                if (!c->mStarted) w.QueueStart(c);
            }
        } else {
            if (c->mEnabledCalled) {
                c->mEnabledCalled = false;
                World::Guard(c, "OnDisable", [c] { c->OnDisable(); });
            }
            // Done for disabled components too, since they can have routines running while the
            // object is active.
            w.StopCoroutines(c);
        }
        if (mActiveInHierarchy != now)
            return;  // a hook flipped us again; that call finished the job
    }
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (mActiveInHierarchy != now) return;
        mChildren[i]->UpdateActiveInHierarchy(now);
    }
}

// On an inactive object the component is only stored and registered; its Awake waits until
// UpdateActiveInHierarchy turns the object on.
void GameObject::AttachComponent(std::unique_ptr<Component> owned) {
    Component* c = owned.get();
    c->mGameObject = this;
    mComponents.push_back(std::move(owned));
    World& w = World::Current();
    w.Register(c);
    if (!mActiveInHierarchy) return;
    c->mAwoken = true;
    World::Guard(c, "Awake", [c] { c->Awake(); });
    // Awake may have destroyed the component or switched the object off, and then neither OnEnable
    // nor Start may follow.
    if (!c->Alive() || c->mDestroying || !mActiveInHierarchy) return;
    if (c->mEnabled && !c->mEnabledCalled) {
        c->mEnabledCalled = true;
        World::Guard(c, "OnEnable", [c] { c->OnEnable(); });
        if (!c->mStarted && c->Alive()) w.QueueStart(c);
    }
}

// Gives the first match in order of adding, leaving out components that are being destroyed.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : mComponents)
        if (!c->mDestroying && c->GetType().IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    return t ? GetComponent(*t) : nullptr;
}

namespace {
// Calls `method` on every component of `g` describing it; true when one did.
bool Deliver(GameObject& g, std::string_view method, const Value& arg) {
    // Handles taken first, so a receiver destroyed by an earlier one is skipped. An object
    // rarely has more than a few receivers: those sit on the stack, the rest in `more`.
    constexpr size_t kInline = 8;
    // With ten receivers, eight handles go here and two into `more`; order of adding is kept
    // across both.
    std::array<Ref<Component>, kInline> first;
    std::vector<Ref<Component>> more;
    size_t n = 0;
    for (const auto& c : g.Components()) {
        if (!c->GetType().FindMethod(method)) continue;
        if (n < kInline)
            first[n] = c.get();
        else
            more.emplace_back(c.get());
        ++n;
    }
    bool any = false;
    // The call stands left of the ||, so it runs even when an earlier receiver has already set
    // `any`.
    for (size_t i = 0; i < std::min(n, kInline); ++i)
        if (Component* c = first[i].Get()) any = c->CallMethod(method, arg) || any;
    for (auto& r : more)
        if (Component* c = r.Get()) any = c->CallMethod(method, arg) || any;
    return any;
}
void NoReceiver(std::string_view method, const GameObject& g) {
    Log::ErrorF("SendMessage {} has no receiver! (on '{}')", method, g.Path());
}
}  // namespace

// The object's own activity is not checked, so a message sent directly also reaches an inactive
// object.
bool GameObject::SendMessage(std::string_view method, const Value& arg,
                             SendMessageOptions options) {
    const bool any = Deliver(*this, method, arg);
    if (!any && options == SendMessageOptions::RequireReceiver) NoReceiver(method, *this);
    return any;
}

void GameObject::BroadcastMessage(std::string_view method, const Value& arg,
                                  SendMessageOptions options) {
    // Targets are collected before any delivery: objects created by a receiver get no message, and
    // those destroyed by one are skipped through their handles.
    std::vector<Ref<GameObject>> targets;
    Visit([&](GameObject& g) {
        // Returning false leaves out the inactive object with its whole subtree. The starting
        // object is exempt from this test.
        if (!g.ActiveInHierarchy() && &g != this) return false;
        targets.emplace_back(&g);
        return true;
    });
    bool any = false;
    for (auto& t : targets)
        if (GameObject* g = t.Get()) any = Deliver(*g, method, arg) || any;
    if (!any && options == SendMessageOptions::RequireReceiver) NoReceiver(method, *this);
}

// Does not stop at the first receiver: each object up to the root gets the message, active or not.
void GameObject::SendMessageUpwards(std::string_view method, const Value& arg,
                                    SendMessageOptions options) {
    std::vector<Ref<GameObject>> targets;
    for (GameObject* g = this; g; g = g->mParent) targets.emplace_back(g);
    bool any = false;
    for (auto& t : targets)
        if (GameObject* g = t.Get()) any = Deliver(*g, method, arg) || any;
    if (!any && options == SendMessageOptions::RequireReceiver) NoReceiver(method, *this);
}

// A false from `fn` skips only the children of that object; its siblings are still visited. In
// ForEachObject a false ends the whole walk.
void GameObject::Visit(const std::function<bool(GameObject&)>& fn, bool includeInactive) {
    if (mDestroying) return;
    if (!includeInactive && !mActiveInHierarchy) return;
    if (!fn(*this)) return;
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->Visit(fn, includeInactive);
}

void GameObject::ForEachObject(const std::function<bool(GameObject&)>& fn) {
    World* w = World::TryCurrent();
    if (!w) return;
    // A plain recursion, so a look-up by tag or type takes nothing from the heap; false once
    // `fn` asked to stop.
    struct Walker {
        static bool Walk(GameObject& g, const std::function<bool(GameObject&)>& f) {
            // Skips this object and its subtree, but returns true so that the walk goes on with
            // its siblings.
            if (g.mDestroying || g.mHideInHierarchy) return true;
            if (!f(g)) return false;
            for (size_t i = 0; i < g.mChildren.size(); ++i)
                if (!Walk(*g.mChildren[i], f)) return false;
            return true;
        }
    };
    for (Scene* s : w->Scenes())
        for (size_t i = 0; i < s->mRoots.size(); ++i)
            if (!Walker::Walk(*s->mRoots[i], fn)) return;
}

// A name without a slash is searched at every depth. With a slash anywhere, the first part has to
// be a root: "/A/B" and "A/B" both look for "B" below a root "A", and "/A" matches roots only.
// Inactive objects are never returned.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    World* w = World::TryCurrent();
    if (!w || nameOrPath.empty()) return nullptr;
    std::string_view path = nameOrPath;
    const bool rootOnly = path.front() == '/';
    if (rootOnly) path.remove_prefix(1);
    const auto slash = path.find('/');
    if (slash != std::string_view::npos || rootOnly) {
        const std::string_view first = path.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        for (Scene* s : w->Scenes()) {
            for (auto& root : s->mRoots) {
                // Several roots may share a name, so a failed path below one of them moves on to
                // the next.
                if (root->mDestroying || root->Name() != first) continue;
                Transform* t =
                    rest.empty() ? &root->GetTransform() : root->GetTransform().Find(rest);
                if (t && t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
            }
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& g) {
        if (g.ActiveInHierarchy() && g.Name() == path) {
            found = &g;
            return false;
        }
        return true;
    });
    return found;
}

// The first match in walk order wins, a parent before its children; inactive objects do not count.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& g) {
        if (g.ActiveInHierarchy() && g.mTag == tag) {
            found = &g;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& g) {
        if (g.ActiveInHierarchy() && g.mTag == tag) out.push_back(&g);
        // Always true, so the walk covers all scenes and collects every match.
        return true;
    });
    return out;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->Alive()) return;
    if (object->mParent) {
        Log::Warning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    World& w = World::Current();
    Scene* from = object->mScene;
    Scene& to = w.PersistentScene();
    // Nothing to do if the object is in the persistent scene already, so repeated calls are
    // harmless.
    if (from == &to || !from) return;
    auto& roots = from->mRoots;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == object) {
            // Ownership is taken out before the erase, which would otherwise destroy the object.
            // The erase also invalidates the iterator, hence the return right after the move.
            auto owned = std::move(*it);
            roots.erase(it);
            object->mScene = &to;
            to.mRoots.push_back(std::move(owned));
            return;
        }
    }
}

}  // namespace engine

/*
 * Models a node of the scene tree and the typed searches over it. Each node owns its children and
 * components through unique_ptr, while parent, scene and transform are plain pointers. The
 * templates at the end all match by dynamic_cast and pass over components marked as being
 * destroyed: single-object look-ups scan mComponents, downward ones recurse through
 * CollectInChildren, upward ones follow mParent, and scene-wide ones filter what ForEachObject
 * visits.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Named layers: 32 slots, the engine's defaults plus the game's own.
class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);      // "" when unnamed
    static void Define(int layer, std::string name);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

class GameObject final : public Object {
    // The constructor is public, but this key type is private, so outside code cannot name it and
    // has to go through Create.
    struct CreateKey {
        // Explicit matters: without it a caller could pass plain {} as the key and get past the
        // private type.
        explicit CreateKey() = default;
    };

public:
    GameObject(CreateKey, std::string name);
    // Creates an active object under `parent`, or at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    bool ActiveSelf() const { return mActiveSelf; }
    bool ActiveInHierarchy() const { return mActiveInHierarchy; }
    void SetActive(bool active);
    int Layer() const { return mLayer; }
    void SetLayer(int layer) { mLayer = layer; }
    const std::string& Tag() const { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }
    Scene* GetScene() const;
    // Engine-made helpers (the widget kit's draw calls) are left out of state dumps and
    // scene-wide look-ups by name, tag or type.
    bool HideInHierarchy() const { return mHideInHierarchy; }
    void SetHideInHierarchy(bool hide) { mHideInHierarchy = hide; }

    // Dereferences without a check, so mTransform, which starts null, must be set before the first
    // call.
    Transform& GetTransform() const { return *mTransform; }
    GameObject* Parent() const { return mParent; }
    // A reference to the live list: adding, removing or reparenting a child while looping over it
    // can invalidate the iterators.
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return mChildren; }
    // "Root/Child/Name".
    std::string Path() const;

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    // By description (scene data); null for an abstract type.
    Component* AddComponent(const TypeInfo& type) {
        return type.create ? type.create(*this) : nullptr;
    }
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    // Self first, then children depth-first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

    // Messages by name to every component that describes the method.
    bool SendMessage(std::string_view method, const Value& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // This object and its active descendants.
    void BroadcastMessage(std::string_view method, const Value& arg = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // This object and its parents.
    void SendMessageUpwards(std::string_view method, const Value& arg = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // Scene-wide look-ups over loaded scenes. Find takes a name or a path
    // ("UI Root/Screen_Center") and sees active objects only, as the game expects.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Depth-first over every loaded object, inactive ones too; stop by returning false.
    static void ForEachObject(const std::function<bool(GameObject&)>& fn);

    // Keeps a root object (and its children) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    void Visit(const std::function<bool(GameObject&)>& fn, bool includeInactive = true);

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    void AttachComponent(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);
    // Shared walk behind both InChildren look-ups; firstOnly ends it at the first match.
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Transform* mTransform = nullptr;
    GameObject* mParent = nullptr;
    Scene* mScene = nullptr;
    // Owning list: a child has one owner at a time, and freeing this object frees whatever the
    // list still holds.
    std::vector<std::unique_ptr<GameObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
    std::string mTag = "Untagged";
    int mLayer = 0;
    bool mActiveSelf = true;
    // Starts false although mActiveSelf starts true, so active-only searches pass over an object
    // until this has been raised.
    bool mActiveInHierarchy = false;
    // CollectInChildren skips a child with this set, together with everything below it.
    bool mDestroying = false;
    bool mHideInHierarchy = false;
};

// ---- templates ----

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive engine::Component");
    (void)TypeOf<T>();
    // The component is built first and attached second, so T's constructor runs before the object
    // holds it.
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which leaves c null.
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

// Returns the first match in stored order. The dynamic_cast lets T be a base class or an
// interface, so with two components deriving from T the earlier one wins. The scan is linear, so
// keep the result when it is needed often.
template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : mComponents) {
        if (c->mDestroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents)
        if (!c->mDestroying)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
    // Leaves the whole subtree, not just this object, which holds because an object under an
    // inactive parent is not active in the hierarchy either.
    if (!includeInactive && !mActiveInHierarchy) return;
    for (const auto& c : mComponents) {
        if (c->mDestroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (const auto& child : mChildren) {
        // Only children are tested for this; the object the search started from is not.
        if (child->mDestroying) continue;
        child->CollectInChildren(out, includeInactive, firstOnly);
        // Tells a match from a miss by out being non-empty, so a firstOnly caller must pass an
        // empty vector. With children B and C and the match on C, B leaves out empty, the loop
        // goes on, and C ends it.
        if (firstOnly && !out.empty()) return;
    }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

// Starts at this object, so its own component wins over a parent's. Active state is not looked at.
template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->mParent)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject([&](GameObject& g) {
        // ForEachObject also visits inactive objects, so the filter has to be here; returning true
        // moves on to the next object.
        if (!includeInactive && !g.ActiveInHierarchy()) return true;
        if (auto* t = g.GetComponent<T>()) {
            found = t;
            // Returning false stops the walk, so the result is the first match in depth-first
            // order.
            return false;
        }
        return true;
    });
    return found;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObject([&](GameObject& g) {
        // Unlike FindObjectOfType, takes every match on an object, so one object can add several
        // entries.
        if (includeInactive || g.ActiveInHierarchy())
            for (T* t : g.GetComponents<T>()) out.push_back(t);
        return true;
    });
    return out;
}

// Defined here because the body needs the complete GameObject type.
template <typename T>
T* Component::GetComponent() const {
    return mGameObject->GetComponent<T>();
}

}  // namespace engine

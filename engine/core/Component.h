#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Base of every behaviour attached to a GameObject. The engine calls the virtual hooks in
// the frame order documented in docs/ARCHITECTURE.md; each call is guarded.
class Component : public Object {
public:
    using Base = void;
    static constexpr const char* kTypeName = "Component";

    Component();
    ~Component() override;

    virtual const TypeInfo& GetType() const;

    GameObject& GetGameObject() const { return *mGameObject; }
    Transform& GetTransform() const;

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return mStarted; }

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Physics notices (engine/physics raises them on every component of both objects).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnParticleCollision(GameObject& /*other*/) {}
    // Renderer visibility (engine/render).
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Touch notices of the widget kit (engine/ui), delivered to the hit object.
    virtual void OnPress(bool /*down*/) {}
    virtual void OnClick() {}
    virtual void OnDoubleClick() {}
    virtual void OnDragStart() {}
    virtual void OnDrag(Vec2 /*delta*/) {}
    virtual void OnDragEnd() {}
    virtual void OnHover(bool /*over*/) {}

    // Delayed and repeated calls, by name (from data) or by member pointer (type-checked).
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;
    template <typename C>
    void Invoke(void (C::*method)(), float delay) {
        ScheduleByKey(MethodKey::Of(method), BindSelf(method), delay, -1.0f);
    }
    template <typename C>
    void InvokeRepeating(void (C::*method)(), float delay, float rate) {
        ScheduleByKey(MethodKey::Of(method), BindSelf(method), delay, rate);
    }
    template <typename C>
    void CancelInvoke(void (C::*method)()) {
        CancelByKey(MethodKey::Of(method));
    }
    template <typename C>
    bool IsInvoking(void (C::*method)()) const {
        return IsInvokingKey(MethodKey::Of(method));
    }

    // Coroutines run for this component; they stop with it or when its object goes inactive.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Calls a described method by name on this component; false when it has none that fits.
    bool CallMethod(std::string_view method, const Value& arg = {});

    // Shorthands over the owning object.
    template <typename T>
    T* GetComponent() const;

    std::string Path() const;

private:
    friend class GameObject;
    friend class World;

    template <typename C>
    std::function<void()> BindSelf(void (C::*method)()) {
        static_assert(std::is_base_of_v<Component, C>);
        C* self = dynamic_cast<C*>(this);
        return [self, method] { (self->*method)(); };
    }
    void ScheduleByKey(const MethodKey& key, std::function<void()> fn, float delay, float rate);
    void CancelByKey(const MethodKey& key);
    bool IsInvokingKey(const MethodKey& key) const;

    GameObject* mGameObject = nullptr;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mStarted = false;
    bool mEnabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool mStartQueued = false;
    bool mDestroying = false;
    int32_t mSlots[3] = {-1, -1, -1};  // update, late update, fixed update lists
};

template <>
const TypeInfo& TypeOf<Component>();

}  // namespace engine

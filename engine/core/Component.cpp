/*
 * Gives a component its enable switching, delayed calls, coroutines and calls by method name.
 * Delayed calls become timers in the current World's shared list, tagged with owner, name and key;
 * cancelling and querying scan that list for this component's entries. Methods given by name are
 * resolved through the TypeInfo from GetType, so only described ones can be reached. The hooks
 * raised here and CallMethod run through World::Guard, while coroutines are handed to the World
 * and stopped through it.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

namespace engine {

template <>
const TypeInfo& TypeOf<Component>() {
    static const TypeInfo info = [] {
        TypeInfo ti;
        ti.name = "Component";
        return ti;
    }();
    // The comma expression makes Add run once, while this static is initialised; later calls only
    // return info.
    static const bool registered = (TypeRegistry::Add(info), true);
    (void)registered;
    return info;
}

Component::Component() = default;
Component::~Component() = default;

const TypeInfo& Component::GetType() const {
    return TypeOf<Component>();
}

Transform& Component::GetTransform() const {
    return mGameObject->GetTransform();
}

// Activity of the object already includes its parents. A component that is being destroyed counts
// as inactive even if its flag is still set.
bool Component::IsActiveAndEnabled() const {
    return mEnabled && mGameObject && mGameObject->ActiveInHierarchy() && !mDestroying;
}

void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    // The flag is kept even when no hook may run yet: on an inactive object, the later activation
    // pass in GameObject reads mEnabled and raises OnEnable itself.
    if (!mGameObject || !mGameObject->ActiveInHierarchy() || mDestroying || !mAwoken) return;
    if (enabled) {
        if (!mEnabledCalled) {
            // Set before the hook, so that a SetEnabled(false) from inside OnEnable finds the pair
            // open and raises the matching OnDisable.
            mEnabledCalled = true;
            World::Guard(this, "OnEnable", [this] { OnEnable(); });
        }
        if (!mStarted) World::Current().QueueStart(this);
    } else if (mEnabledCalled) {
        mEnabledCalled = false;
        World::Guard(this, "OnDisable", [this] { OnDisable(); });
    }
}

std::string Component::Path() const {
    return (mGameObject ? mGameObject->Path() : std::string("?")) + " (" + GetType().name + ")";
}

// A method that is not described gets an empty timer name: it can still be cancelled by key, but
// not by its name. A negative delay counts as zero, so at time 10 a delay of -2 is due at 10.
void Component::ScheduleByKey(const MethodKey& key, std::function<void()> fn, float delay,
                              float rate) {
    World& w = World::Current();
    const MethodInfo* m = GetType().FindMethod(key);
    w.AddTimer({w.NextId(), this, Life(), m ? m->name : std::string(), key,
                std::make_shared<const std::function<void()>>(std::move(fn)),
                w.GetTime().time + std::max(0.0f, delay), rate});
}

namespace {
// Invokes by name reach only described methods without parameters.
std::function<void()> BindByName(Component* self, std::string_view method) {
    const MethodInfo* m = self->GetType().FindMethod(method);
    if (!m || m->arity != 0) {
        Log::ErrorF("Trying to Invoke method: {}.{} couldn't be called.", self->GetType().name,
                    method);
        return nullptr;
    }
    // The method takes no parameters, so an empty Value stands in for the argument that call
    // expects.
    return [self, m] { m->call(*self, Value{}); };
}
}  // namespace

void Component::Invoke(std::string_view method, float delay) {
    auto fn = BindByName(this, method);
    if (!fn) return;
    World& w = World::Current();
    // The lookup cannot give null here, as BindByName has just found the method. Storing its key
    // lets a timer made by name also be cancelled by member pointer. The rate of -1 is what both
    // one-shot forms of Invoke pass.
    w.AddTimer({w.NextId(), this, Life(), std::string(method), GetType().FindMethod(method)->key,
                std::make_shared<const std::function<void()>>(std::move(fn)),
                w.GetTime().time + std::max(0.0f, delay), -1.0f});
}

// Differs from Invoke only in the rate, which is passed on as given; the first call still waits
// for the delay.
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    auto fn = BindByName(this, method);
    if (!fn) return;
    World& w = World::Current();
    w.AddTimer({w.NextId(), this, Life(), std::string(method), GetType().FindMethod(method)->key,
                std::make_shared<const std::function<void()>>(std::move(fn)),
                w.GetTime().time + std::max(0.0f, delay), rate});
}

// Timers are flagged, not erased, so the list keeps its size during the scan and IsInvoking has to
// skip flagged entries.
void Component::CancelInvoke() {
    for (auto& t : World::Current().Timers())
        if (t.owner == this) t.cancelled = true;
}

// Also reaches timers made by member pointer, provided the method is described, since
// ScheduleByKey stores its name.
void Component::CancelInvoke(std::string_view method) {
    for (auto& t : World::Current().Timers())
        if (t.owner == this && t.name == method) t.cancelled = true;
}

void Component::CancelByKey(const MethodKey& key) {
    for (auto& t : World::Current().Timers())
        if (t.owner == this && t.key == key) t.cancelled = true;
}

bool Component::IsInvoking() const {
    for (const auto& t : World::Current().Timers())
        if (t.owner == this && !t.cancelled) return true;
    return false;
}

bool Component::IsInvoking(std::string_view method) const {
    for (const auto& t : World::Current().Timers())
        if (t.owner == this && !t.cancelled && t.name == method) return true;
    return false;
}

bool Component::IsInvokingKey(const MethodKey& key) const {
    for (const auto& t : World::Current().Timers())
        if (t.owner == this && !t.cancelled && t.key == key) return true;
    return false;
}

CoroutineId Component::StartCoroutine(Coroutine routine) {
    // Only the object's activity counts; a disabled component may start a routine. On refusal the
    // routine is destroyed without having run a line, because it is created suspended, and the id
    // returned is 0.
    if (!mGameObject || !mGameObject->ActiveInHierarchy()) {
        Log::ErrorF("Coroutine couldn't be started because the game object '{}' is inactive!",
                    mGameObject ? mGameObject->Name() : std::string("?"));
        return 0;
    }
    return World::Current().AddCoroutine(this, std::move(routine));
}

void Component::StopCoroutine(CoroutineId id) {
    World::Current().StopCoroutine(this, id);
}

void Component::StopAllCoroutines() {
    World::Current().StopCoroutines(this);
}

bool Component::CallMethod(std::string_view method, const Value& arg) {
    const MethodInfo* m = GetType().FindMethod(method);
    if (!m) return false;
    // Returns true although nothing was called: the method exists, so a message sender must not
    // report a missing receiver on top of this error.
    if (m->arity == 1 && std::holds_alternative<std::monostate>(arg)) {
        Log::ErrorF("Failed to call function {} of class {}: it needs one argument", method,
                    GetType().name);
        return true;
    }
    // One captured pointer keeps the guarded call inside std::function's own storage: a
    // message sent every hop takes nothing from the heap.
    struct Call {
        const MethodInfo* method;
        Component* self;
        const Value* arg;
    } call{m, this, &arg};
    World::Guard(this, m->name.c_str(), [&call] { call.method->call(*call.self, *call.arg); });
    return true;
}

}  // namespace engine

#pragma once
// Weak handles to engine objects. A handle reads as null once its object is destroyed;
// using a dead handle (-> or *) throws DeadHandleError, which the engine's guards catch.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is destroyed.
struct LifeToken {
    Object* object = nullptr;
};

class DeadHandleError : public std::runtime_error {
public:
    explicit DeadHandleError(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void ThrowDeadHandle(const char* typeName);

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* object);         // NOLINT(google-explicit-constructor)
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(
        const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : mLife(other.Life()), mPtr(other.Raw()) {}

    // The object, or nullptr when none or destroyed.
    T* Get() const { return mLife && mLife->object ? mPtr : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    T* operator->() const {
        T* p = Get();
        if (!p) ThrowDeadHandle(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return Get(); }  // NOLINT(google-explicit-constructor)

    // A dead handle equals null, as the game's code expects.
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.Alive(); }
    template <typename U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }
    void Reset() {
        mLife.reset();
        mPtr = nullptr;
    }

    const std::shared_ptr<LifeToken>& Life() const { return mLife; }
    T* Raw() const { return mPtr; }

private:
    std::shared_ptr<LifeToken> mLife;
    T* mPtr = nullptr;
};

}  // namespace engine

#pragma once
// The two ways the game keeps one object of a kind: MySingleton for plain classes (made on
// first use, kept for the process) and VantorSingleton for components placed in a scene
// (the component registers itself when it wakes).
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"

namespace VantorHelper {

// T needs a parameterless constructor. The first read of Instance() creates T under a lock
// and later reads take none; two threads racing on the first read still get one T. When T's
// constructor throws, the exception reaches the caller and the next read tries again.
template <class T>
class MySingleton {
public:
    static T& Instance() {
        if (T* ready = sInstance.load(std::memory_order_acquire)) return *ready;
        const std::lock_guard lock(sLockHelper);
        T* made = sInstance.load(std::memory_order_relaxed);
        if (made == nullptr) {
            sOwner = std::make_unique<T>();
            made = sOwner.get();
            sInstance.store(made, std::memory_order_release);
        }
        return *made;
    }

protected:
    MySingleton() = default;
    ~MySingleton() = default;

private:
    static inline std::mutex sLockHelper;
    static inline std::unique_ptr<T> sOwner;
    static inline std::atomic<T*> sInstance{nullptr};
};

namespace detail {

// "VantorSingleton<Gold>": each base gets a name of its own in the component registry.
template <class T>
struct VantorSingletonName {
    static constexpr std::string_view kPrefix = "VantorSingleton<";
    static constexpr std::string_view kName = T::kTypeName;
    static constexpr auto kText = [] {
        std::array<char, kPrefix.size() + kName.size() + 2> text{};
        auto at = std::copy(kPrefix.begin(), kPrefix.end(), text.begin());
        at = std::copy(kName.begin(), kName.end(), at);
        *at = '>';
        return text;
    }();
};

}  // namespace detail

// Base of a component that is the one of its kind: T derives VantorSingleton<T> and does
// its own set-up in OnAwake, clearing InitSucceed to report a failure. The last one to wake
// wins. Instance() never creates a component and reads null once the registered one is gone.
template <class T>
class VantorSingleton : public engine::Component {
public:
    using Base = engine::Component;
    static constexpr const char* kTypeName = detail::VantorSingletonName<T>::kText.data();

    bool InitSucceed = false;

    static T* Instance() { return sInstance.Get(); }

    // Final so a derived class cannot skip the registration; its set-up goes in OnAwake.
    void Awake() final {
        T* self = GetGameObject().template GetComponent<T>();
        sInstance = self;
        if (self == nullptr) {
            engine::Log::Error("instance is null");
            InitSucceed = false;
            return;
        }
        InitSucceed = true;
        OnAwake();
        const std::string& name = self->GetType().name;
        if (InitSucceed) {
            engine::Log::Info(name + " Init Succeed.");
        } else {
            engine::Log::Error(name + " Init Failed!");
        }
    }

    const engine::TypeInfo& GetType() const override {
        return engine::TypeOf<VantorSingleton<T>>();
    }

protected:
    virtual void OnAwake() {}

private:
    static inline engine::Ref<T> sInstance;
};

}  // namespace VantorHelper

#pragma once
// Component descriptions: each component type describes itself once, in a static Describe
// function, with its settings (read from scene data) and the methods that may be called by
// name (delayed and repeated calls, messages, click lists, clip events). Code calls methods
// type-checked through member pointers; data names them by text; both resolve here.
//
//   class Spinner : public engine::Component {
//       ENGINE_COMPONENT(Spinner, engine::Component)
//   public:
//       float Speed = 90;
//       void Flip();
//       static void Describe(engine::TypeBuilder<Spinner>& t) {
//           t.Setting("Speed", &Spinner::Speed).Method("Flip", &Spinner::Flip);
//       }
//   };
//   ENGINE_REGISTER(Spinner)   // in the .cpp: makes "Spinner" known to scene data
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Value.h"

namespace engine {

class Component;
class GameObject;

// A fault in scene data; the loader adds the file and object path.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

// What a setting needs from the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object of the same file by path from the file's roots ("UI Root/Panel/Btn").
    virtual GameObject* ResolvePath(std::string_view path) = 0;
    // Runs once the whole file is built, so references can see every object.
    virtual void Defer(std::function<void()> fixup) = 0;
};

struct SettingInfo {
    std::string name;
    std::string kind;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> apply;
};

// A member pointer as bytes, so code's type-checked calls find the name data uses.
struct MethodKey {
    const std::type_info* cls = nullptr;
    std::string bytes;
    bool operator==(const MethodKey& o) const {
        return cls && o.cls && *cls == *o.cls && bytes == o.bytes;
    }
    bool Empty() const { return cls == nullptr; }
    template <typename C, typename M>
    static MethodKey Of(M C::*m) {
        MethodKey k;
        k.cls = &typeid(C);
        k.bytes.resize(sizeof(m));
        std::memcpy(k.bytes.data(), &m, sizeof(m));
        return k;
    }
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    MethodKey key;
    // Throws LoadError-free std::invalid_argument when the argument does not fit.
    std::function<void(Component&, const Value&)> call;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    // Adds a component of this type to an object, or null for abstract types.
    std::function<Component*(GameObject&)> create;
    std::vector<SettingInfo> settings;
    std::vector<MethodInfo> methods;
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    bool hasFixedUpdate = false;

    // These search the base types too.
    const MethodInfo* FindMethod(std::string_view method) const;
    const MethodInfo* FindMethod(const MethodKey& key) const;
    const SettingInfo* FindSetting(std::string_view setting) const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static void Add(const TypeInfo& info);
    static std::vector<const TypeInfo*> All();
};

// Reads one setting's JSON into a member; specialised per member type in Settings.h.
template <typename M, typename = void>
struct SettingTraits;

template <typename T>
class TypeBuilder;

template <typename T>
const TypeInfo& TypeOf();

}  // namespace engine

// Inside a component class body: the type's name and base, and its runtime description.
#define ENGINE_COMPONENT(T_, BaseType)                   \
public:                                                  \
    using Base = BaseType;                               \
    static constexpr const char* kTypeName = #T_;        \
    const ::engine::TypeInfo& GetType() const override { \
        return ::engine::TypeOf<T_>();                   \
    }                                                    \
                                                         \
private:

// In the component's .cpp: registers the type under its name for scene data.
#define ENGINE_REGISTER_CAT2(a, b) a##b
#define ENGINE_REGISTER_CAT(a, b) ENGINE_REGISTER_CAT2(a, b)
#define ENGINE_REGISTER(T_)                                                                     \
    namespace {                                                                                 \
    [[maybe_unused]] const bool ENGINE_REGISTER_CAT(kEngineRegistered_,                         \
                                                    __LINE__) = (::engine::TypeOf<T_>(), true); \
    }

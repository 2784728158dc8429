/*
 * Turns JSON scene data into typed component settings and builds the TypeInfo record of a
 * component type. TypeOf builds the record on first use: it links the base's record, notes which
 * frame hooks are overridden, lets the type's own Describe add entries through TypeBuilder, then
 * registers the result. A setting entry hides its member type behind a function taking a Component
 * and JSON, which for plain settings forwards to the matching SettingTraits. Readers throw when
 * the JSON has the wrong shape, while object references may be filled in after the read has
 * returned.
 */
#pragma once
// How settings of each member type are read from scene data, and TypeBuilder, which a
// component's Describe function fills. Included by components that describe themselves.
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// A resource path kept as text ("Audio/Bark"); its loader resolves it when used.
struct AssetPath {
    std::string path;
    bool Empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

// Does not return, so a reader can convert the value straight after its check without an else
// branch.
[[noreturn]] void ThrowSettingType(const char* expected, const nlohmann::json& got);

template <>
struct SettingTraits<bool> {
    static constexpr const char* kKind = "bool";
    static void Read(bool& out, const nlohmann::json& j, LoadContext&) {
        if (!j.is_boolean()) ThrowSettingType(kKind, j);
        out = j.get<bool>();
    }
};

template <typename N>
struct SettingTraits<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
    static constexpr const char* kKind = std::is_integral_v<N> ? "int" : "float";
    static void Read(N& out, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number()) ThrowSettingType(kKind, j);
        if constexpr (std::is_integral_v<N>) {
            // A float setting accepts 2 as well as 2.5, but an integer setting refuses 2.5 and
            // also 2.0, which the parser stores as a floating-point number.
            if (!j.is_number_integer()) ThrowSettingType(kKind, j);
        }
        out = j.get<N>();
    }
};

template <>
struct SettingTraits<std::string> {
    static constexpr const char* kKind = "string";
    static void Read(std::string& out, const nlohmann::json& j, LoadContext&) {
        if (!j.is_string()) ThrowSettingType(kKind, j);
        out = j.get<std::string>();
    }
};

template <>
struct SettingTraits<AssetPath> {
    static constexpr const char* kKind = "asset";
    static void Read(AssetPath& out, const nlohmann::json& j, LoadContext&) {
        // Null is a valid way to write "no asset" and leaves the path empty, unlike a plain string
        // setting, where null throws.
        if (j.is_null()) {
            out.path.clear();
            return;
        }
        if (!j.is_string()) ThrowSettingType(kKind, j);
        out.path = j.get<std::string>();
    }
};

// Vectors are arrays of numbers of their length.
template <int N>
void ReadFloats(float* out, const nlohmann::json& j, const char* kind) {
    // The length must match exactly, so a vec3 given two or four numbers throws. Errors carry the
    // whole array rather than the bad element, and elements before a bad one have already been
    // written to out.
    if (!j.is_array() || static_cast<int>(j.size()) != N) ThrowSettingType(kind, j);
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) ThrowSettingType(kind, j);
        out[i] = j[i].get<float>();
    }
}

template <>
struct SettingTraits<Vec2> {
    static constexpr const char* kKind = "vec2";
    static void Read(Vec2& o, const nlohmann::json& j, LoadContext&) {
        // Writes through the address of x, which relies on the components lying next to each other
        // as floats; the larger vectors below do the same.
        ReadFloats<2>(&o.x, j, kKind);
    }
};
template <>
struct SettingTraits<Vec3> {
    static constexpr const char* kKind = "vec3";
    static void Read(Vec3& o, const nlohmann::json& j, LoadContext&) {
        ReadFloats<3>(&o.x, j, kKind);
    }
};
template <>
struct SettingTraits<Vec4> {
    static constexpr const char* kKind = "vec4";
    static void Read(Vec4& o, const nlohmann::json& j, LoadContext&) {
        ReadFloats<4>(&o.x, j, kKind);
    }
};
// Rotations are written as Euler angles in degrees.
template <>
struct SettingTraits<Quat> {
    static constexpr const char* kKind = "euler";
    static void Read(Quat& o, const nlohmann::json& j, LoadContext&) {
        Vec3 e;
        // The angles go through a temporary, so a malformed array throws before the rotation is
        // touched.
        ReadFloats<3>(&e.x, j, kKind);
        o = math::Euler(e);
    }
};
template <>
struct SettingTraits<Rect> {
    static constexpr const char* kKind = "rect";
    static void Read(Rect& o, const nlohmann::json& j, LoadContext&) {
        // The four numbers land in Rect's first four floats from x onwards, so the order of its
        // members is also the order in the data.
        ReadFloats<4>(&o.x, j, kKind);
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB[AA]".
template <>
struct SettingTraits<Color> {
    static constexpr const char* kKind = "color";
    static void Read(Color& o, const nlohmann::json& j, LoadContext&) {
        if (j.is_string()) {
            if (!Color::FromHex(j.get<std::string>(), o)) ThrowSettingType(kKind, j);
            return;
        }
        if (j.is_array() && j.size() == 3) {
            // Three numbers fill r, g and b and make the colour opaque: [1, 0, 0] becomes (1, 0,
            // 0, 1).
            ReadFloats<3>(&o.r, j, kKind);
            o.a = 1;
            return;
        }
        // Whatever is neither text nor a three-element array must be four numbers; ReadFloats
        // throws for the rest, null included.
        ReadFloats<4>(&o.r, j, kKind);
    }
};

// Object references: a path of the same file, or null.
template <>
struct SettingTraits<Ref<GameObject>> {
    static constexpr const char* kKind = "object";
    static void Read(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx);
};

// Passes the object named by j to assign. The callback takes a GameObject so that this function
// need not be a template; the caller looks up the component type.
void ReadComponentRef(const nlohmann::json& j, LoadContext& ctx,
                      std::function<void(GameObject*)> assign, const char* kind);

// Component references: the path of the object that carries it.
template <typename C>
struct SettingTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr const char* kKind = "component";
    static void Read(Ref<C>& out, const nlohmann::json& j, LoadContext& ctx) {
        // The callback holds out by reference and may run after Read returns, so the setting must
        // stay at the same address until references are resolved. A null object gives an empty
        // reference.
        ReadComponentRef(
            j, ctx, [&out](GameObject* g) { out = g ? Ref<C>(g->GetComponent<C>()) : Ref<C>(); },
            kKind);
    }
};

template <typename E>
struct SettingTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kKind = "enum";
    static void Read(E& out, const nlohmann::json& j, LoadContext&) {
        // Only integers are read here, because the trait has no list of names; TypeBuilder::Enum
        // handles enumerations written as text.
        if (!j.is_number_integer()) ThrowSettingType("enum (integer or name)", j);
        out = static_cast<E>(j.get<int>());
    }
};

template <typename M>
struct SettingTraits<std::vector<M>> {
    static constexpr const char* kKind = "list";
    static void Read(std::vector<M>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ThrowSettingType(kKind, j);
        // References resolve later into the element, so its address must stay put.
        out.clear();
        // Clearing first makes resize build fresh elements, so reading a list again keeps nothing
        // of the earlier contents. An empty array gives an empty list.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) SettingTraits<M>::Read(out[i], j[i], ctx);
    }
};

// Appends entries to a TypeInfo owned by the caller, which must outlive the builder. The adding
// methods return the builder so that Describe can chain them.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

    template <typename M>
    TypeBuilder& Setting(std::string name, M T::*member) {
        // The entry keeps only the member pointer and casts the component back to T. That
        // static_cast is unchecked, so the reader must be run on a T or a type derived from it.
        mInfo.settings.push_back(
            {std::move(name), SettingTraits<M>::kKind,
             [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                 SettingTraits<M>::Read(static_cast<T&>(c).*member, j, ctx);
             }});
        return *this;
    }

    // An enumeration written by name (or by number).
    template <typename E>
    TypeBuilder& Enum(std::string name, E T::*member,
                      std::vector<std::pair<std::string, E>> names) {
        // An integer is cast without consulting the names. With names Low = 0 and High = 1, the
        // text "High" stores 1, while "Mid" throws with "expected one of Low, High" and the value
        // it got.
        mInfo.settings.push_back(
            {std::move(name), "enum",
             [member, names](Component& c, const nlohmann::json& j, LoadContext&) {
                 E& out = static_cast<T&>(c).*member;
                 if (j.is_number_integer()) {
                     out = static_cast<E>(j.get<int>());
                     return;
                 }
                 if (j.is_string()) {
                     for (const auto& [n, v] : names)
                         if (n == j.get<std::string>()) {
                             out = v;
                             return;
                         }
                 }
                 std::string allowed;
                 for (const auto& p : names) allowed += (allowed.empty() ? "" : ", ") + p.first;
                 throw LoadError("expected one of " + allowed + ", got " + j.dump());
             }});
        return *this;
    }

    // A setting read through a setter, for members that need work when set.
    template <typename M>
    TypeBuilder& Property(std::string name, void (T::*setter)(M)) {
        using D = std::decay_t<M>;
        // D drops const and reference from the setter's parameter, so a setter taking const Vec3&
        // is read with the Vec3 trait. The value is read before the setter is called, so malformed
        // data throws without calling it.
        mInfo.settings.push_back(
            {std::move(name), SettingTraits<D>::kKind,
             [setter](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                 D value{};
                 SettingTraits<D>::Read(value, j, ctx);
                 (static_cast<T&>(c).*setter)(value);
             }});
        return *this;
    }

    template <typename C>
    TypeBuilder& Method(std::string name, void (C::*method)()) {
        // C may be T or one of its bases, which lets a type register a method it inherits: the
        // member pointer then names the base class.
        static_assert(std::is_base_of_v<C, T>);
        mInfo.methods.push_back(
            {std::move(name), 0, MethodKey::Of(method),
             [method](Component& c, const Value&) { (dynamic_cast<C&>(c).*method)(); }});
        return *this;
    }

    template <typename C, typename P>
    TypeBuilder& Method(std::string name, void (C::*method)(P)) {
        static_assert(std::is_base_of_v<C, T>);
        // The name is moved into the entry, so the function keeps its own copy for the error text.
        const std::string n = name;
        mInfo.methods.push_back(
            {std::move(name), 1, MethodKey::Of(method), [method, n](Component& c, const Value& v) {
                 // The argument arrives as a generic Value and is converted to the parameter's
                 // plain type. A value that does not convert throws before the method is called.
                 auto arg = ValueAs<std::decay_t<P>>(v);
                 if (!arg)
                     throw std::invalid_argument("argument " + ValueToString(v) + " does not fit " +
                                                 n);
                 (dynamic_cast<C&>(c).*method)(*arg);
             }});
        return *this;
    }

    TypeInfo& Info() { return mInfo; }

private:
    TypeInfo& mInfo;
};

namespace detail {
// TypeBuilder<T> and TypeBuilder of a base are unrelated types, so a Describe inherited from a
// base that takes the base's builder does not satisfy this, and the base's settings are not added
// twice.
template <typename T>
concept HasDescribe = requires(TypeBuilder<T>& b) {
    T::Describe(b);
};
// Whether T (or a base under Component) overrides a per-frame hook: its member pointer
// then no longer names Component's own.
template <typename T>
constexpr bool kHasUpdate = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
template <typename T>
constexpr bool kHasLateUpdate =
    !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
template <typename T>
constexpr bool kHasFixedUpdate =
    !std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>;
}  // namespace detail

namespace detail {
// Fills the record completely before it is returned; registering it is left to TypeOf.
template <typename T>
TypeInfo BuildTypeInfo() {
    TypeInfo ti;
    ti.name = T::kTypeName;
    // Going through TypeOf makes the base's record exist before this one points to it.
    ti.base = &TypeOf<typename T::Base>();
    // Abstract types and those without a default constructor get no create function, since
    // AddComponent<T>() could not build them.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        ti.create = [](GameObject& g) -> Component* { return g.AddComponent<T>(); };
    ti.hasUpdate = kHasUpdate<T>;
    ti.hasLateUpdate = kHasLateUpdate<T>;
    ti.hasFixedUpdate = kHasFixedUpdate<T>;
    // Only a type that declares its own Describe(TypeBuilder<T>&) matches here.
    if constexpr (HasDescribe<T>) {
        TypeBuilder<T> b(ti);
        T::Describe(b);
    }
    return ti;
}
}  // namespace detail

template <typename T>
const TypeInfo& TypeOf() {
    // A function-local static is built once and keeps its address, so derived records can point to
    // it. Describe must not call TypeOf for its own type, as that would re-enter this
    // initialisation.
    static const TypeInfo info = detail::BuildTypeInfo<T>();
    // Initialised after info, so the registry receives a finished record, and receives it once per
    // type.
    static const bool registered = (TypeRegistry::Add(info), true);
    (void)registered;
    return info;
}

}  // namespace engine

/*
 * Carries one loosely typed argument from a caller to a method that is looked up by name. ToValue
 * packs a C++ argument into the variant, and ValueAs unpacks it as the parameter type the method
 * wants. A mismatch at run time gives an empty optional, while a type the variant can't hold fails
 * to compile.
 */
#pragma once
// The one argument of a call by name (messages, delayed calls, click lists, clip events).
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace engine {

class GameObject;

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

std::string ValueToString(const Value& v);

// Conversion to a parameter type; int and float convert into each other, nothing else does.
template <typename P>
std::optional<P> ValueAs(const Value& v) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
    } else if constexpr (std::is_same_v<D, int>) {
        if (auto* i = std::get_if<int>(&v)) return *i;
        // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
    } else if constexpr (std::is_pointer_v<D>) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) {
            // A null reference fits every pointer type and yields a null pointer, which is a
            // value; an object of the wrong class falls through to nullopt instead.
            if (!r->Get()) return D(nullptr);
            if (auto* p = dynamic_cast<D>(r->Get())) return p;
        }
    } else {
        // The condition depends on D, so it fires only when this branch is instantiated.
        static_assert(sizeof(D) == 0, "unsupported parameter type for a call by name");
    }
    return std::nullopt;
}

// Decay turns a literal such as "abc" into const char*, which is stored as a string. That test
// must come before the general pointer test, which would try to cast the text to Object*.
template <typename P>
Value ToValue(P&& p) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
                  std::is_same_v<D, std::string>)
        return Value(std::forward<P>(p));
    else if constexpr (std::is_same_v<D, double>)
        return Value(static_cast<float>(p));
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        return Value(std::string(p));
    else if constexpr (std::is_pointer_v<D>)
        return Value(Ref<Object>(static_cast<Object*>(p)));
    else
        static_assert(sizeof(D) == 0, "unsupported argument type for a call by name");
}

}  // namespace engine

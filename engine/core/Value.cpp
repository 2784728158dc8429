/*
 * Renders a Value as readable text, one visitor overload per alternative; the quotes keep the
 * string "5" apart from the number 5, and an absent argument apart from a null reference.
 */
#include "engine/core/Value.h"

#include <fmt/format.h>

namespace engine {

std::string ValueToString(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // std::to_string would print 0.1f as 0.100000; fmt gives the short 0.1.
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
        std::string operator()(const Ref<Object>& r) const {
            return r ? "'" + r->Name() + "'" : "null";
        }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace engine

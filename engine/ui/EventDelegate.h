#pragma once
// A click-list entry: a method called by name on a component (from scene data), or a plain
// callback added by code. Lists run in order; an entry whose target died is skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {

struct EventDelegate {
    Ref<Component> Target;
    std::string MethodName;
    Value Parameter;  // the one argument, when the method takes one
    std::function<void()> Callback;
    bool OneShot = false;

    EventDelegate() = default;
    EventDelegate(Component* target, std::string method)
        : Target(target), MethodName(std::move(method)) {}
    explicit EventDelegate(std::function<void()> fn) : Callback(std::move(fn)) {}

    bool IsValid() const { return Callback || (Target && !MethodName.empty()); }
    // False when the target is gone or has no such method.
    bool Execute() const;

    // Runs every entry (a snapshot, so entries may change the list); drops one-shot entries.
    static void Execute(std::vector<EventDelegate>& list);
    static void Add(std::vector<EventDelegate>& list, Component* target, std::string method);
    static void Add(std::vector<EventDelegate>& list, std::function<void()> fn,
                    bool oneShot = false);
};

// In data: {"target": "UI Root/Menu", "component": "PopupMenu", "method": "OnClose",
// "arg": 3}; "component" may be left out: the first component that has the method is used.
template <>
struct SettingTraits<EventDelegate> {
    static constexpr const char* kKind = "call";
    static void Read(EventDelegate& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine

/*
 * Runs click-list entries and reads them from scene data. An entry with a callback calls that;
 * otherwise it calls a method by name on its target component. Reading stores the method and
 * argument at once but defers the search for the target, which then fails the load if it finds no
 * match.
 */
#include "engine/ui/EventDelegate.h"

#include <nlohmann/json.hpp>

namespace engine {

bool EventDelegate::Execute() const {
    // A callback wins over a target and method when both are set.
    if (Callback) {
        Callback();
        return true;
    }
    Component* c = Target.Get();
    if (!c || MethodName.empty()) return false;
    bool called = false;
    World::Guard(c, MethodName.c_str(), [&] { called = c->CallMethod(MethodName, Parameter); });
    if (!called) Log::WarningF("Click target {} has no method {}", c->Path(), MethodName);
    return called;
}

void EventDelegate::Execute(std::vector<EventDelegate>& list) {
    // The copy also keeps each callback alive while it runs, even if it clears the list.
    const std::vector<EventDelegate> snapshot = list;
    for (const EventDelegate& d : snapshot) {
        if (!d.IsValid()) continue;
        if (d.Callback) {
            // Guarded here because Execute() guards only method calls and runs a callback bare.
            World::Guard(nullptr, "EventDelegate", [&] { d.Callback(); });
        } else {
            d.Execute();
        }
    }
    std::erase_if(list, [](const EventDelegate& d) { return d.OneShot; });
}

void EventDelegate::Add(std::vector<EventDelegate>& list, Component* target, std::string method) {
    // The parameter is not compared: adding the same target and method again changes nothing.
    for (const auto& d : list)
        if (d.Target.Get() == target && d.MethodName == method) return;
    list.emplace_back(target, std::move(method));
}

// Functions cannot be compared, so a callback added twice runs twice.
void EventDelegate::Add(std::vector<EventDelegate>& list, std::function<void()> fn, bool oneShot) {
    EventDelegate d(std::move(fn));
    d.OneShot = oneShot;
    list.push_back(std::move(d));
}

void SettingTraits<EventDelegate>::Read(EventDelegate& out, const nlohmann::json& j,
                                        LoadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j["target"].is_string() ||
        !j.contains("method") || !j["method"].is_string())
        ThrowSettingType("call {target, method}", j);
    out.MethodName = j["method"].get<std::string>();
    if (j.contains("arg")) {
        const auto& a = j["arg"];
        // Integers are tested before numbers in general, which include them: 3 is stored as int,
        // 3.5 as float.
        if (a.is_boolean())
            out.Parameter = a.get<bool>();
        else if (a.is_number_integer())
            out.Parameter = a.get<int>();
        else if (a.is_number())
            out.Parameter = a.get<float>();
        else if (a.is_string())
            out.Parameter = a.get<std::string>();
        else
            ThrowSettingType("call argument (bool, number or text)", a);
    }
    const std::string comp = j.value("component", std::string());
    const std::string path = j["target"].get<std::string>();
    EventDelegate* slot = &out;
    // The lambda keeps pointers to the entry and the context, so both must stay at their addresses
    // until the deferred work has run.
    ctx.Defer([slot, comp, path, &ctx] {
        GameObject* g = ctx.ResolvePath(path);
        if (!g) throw LoadError("click target not found: " + path);
        Component* c = nullptr;
        if (!comp.empty()) {
            c = g->GetComponent(comp);
        } else {
            for (const auto& cand : g->Components())
                if (cand->GetType().FindMethod(slot->MethodName)) {
                    c = cand.get();
                    break;
                }
        }
        // Also covers a component given by name that lacks the method, so a wrong name shows at
        // load and not at the first click.
        if (!c || !c->GetType().FindMethod(slot->MethodName))
            throw LoadError("no component on " + path + " has the method " + slot->MethodName);
        slot->Target = c;
    });
}

}  // namespace engine

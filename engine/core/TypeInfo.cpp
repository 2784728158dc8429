/*
 * Finds component descriptions and turns object references in scene data into pointers. Methods
 * and settings are searched from a type up its base chain, so the most derived match wins. Types
 * themselves sit by name in one process-wide map behind a mutex. A reference setting has its JSON
 * kind checked when read, but its path is resolved later through LoadContext::Defer.
 */
#include "engine/core/TypeInfo.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    // std::less<> lets Find search with a string_view without building a std::string.
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};
// Built on first use, so a registration during another file's static initialisation still finds a
// constructed map.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

// An empty key matches nothing, because MethodKey equality needs a class on both sides.
const MethodInfo* TypeInfo::FindMethod(const MethodKey& key) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.key == key) return &m;
    return nullptr;
}

const SettingInfo* TypeInfo::FindSetting(std::string_view setting) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& s : t->settings)
            if (s.name == setting) return &s;
    return nullptr;
}

// Compares addresses, so it relies on one TypeInfo object per type; a type counts as its own kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// Stores the pointer, not a copy, so info must outlive its use through the registry. Adding the
// same object twice is silent.
void TypeRegistry::Add(const TypeInfo& info) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.byName.emplace(info.name, &info);
    if (!inserted && it->second != &info)
        Log::ErrorF("Two component types are named '{}'; scene data sees the first", info.name);
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : r.byName) out.push_back(t);
    return out;
}

void ThrowSettingType(const char* expected, const nlohmann::json& got) {
    std::string text = got.dump();
    // Caps the quoted JSON at 60 characters: 57 of the text plus three dots.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    throw LoadError(std::string("expected ") + expected + ", got " + text);
}

// The fixup writes through a reference to out, so the member must stay where it is until deferred
// work runs.
void SettingTraits<Ref<GameObject>>::Read(Ref<GameObject>& out, const nlohmann::json& j,
                                          LoadContext& ctx) {
    ReadComponentRef(
        j, ctx, [&out](GameObject* g) { out = Ref<GameObject>(g); }, kKind);
}

void ReadComponentRef(const nlohmann::json& j, LoadContext& ctx,
                      std::function<void(GameObject*)> assign, const char* kind) {
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    if (!j.is_string()) ThrowSettingType(kind, j);
    // Copied out because the fixup runs later, when j may be gone.
    const std::string path = j.get<std::string>();
    // Check now so the error names the key; assign once every object exists.
    ctx.Defer([&ctx, path, assign = std::move(assign)] {
        GameObject* g = ctx.ResolvePath(path);
        if (!g) throw LoadError("no object at path '" + path + "'");
        assign(g);
    });
}

}  // namespace engine

/*
 * Loads templates and typed assets by resource path and shares one cached copy of what loaded.
 * Both loads look in the cache under the lock, load with it released, then lock again to store.
 * When two threads load the same entry at once, the first result stored wins and both get it.
 * Failures are not cached, so the next call tries again. The cache and the registered loaders sit
 * in one Cache guarded by its mutex.
 */
#include "engine/scene/Resources.h"

#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Builder.h"
#include "engine/scene/Template.h"

namespace engine {

namespace {

struct Cache {
    std::recursive_mutex mutex;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
    // The type is part of the key, so one path can be held as two kinds of asset at once.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
    std::map<std::type_index, Resources::AnyLoader> loaders;
};

// Built on the first call, so a loader registered during static initialisation finds it ready.
Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

bool Resources::IsSafePath(std::string_view path, std::string* why) {
    auto reject = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return reject("empty resource path");
    if (path.find('\0') != std::string_view::npos) return reject("resource path contains NUL");
    if (path.find('\\') != std::string_view::npos) return reject("resource path contains '\\'");
    if (path.front() == '/') return reject("resource path is absolute");
    size_t start = 0;
    // The <= gives a trailing slash one more turn: for "UI/" start reaches 3, equal to the size,
    // and the empty last part is refused. With < it would pass.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return reject("resource path has an empty part");
        // Compared as a whole part, so a name such as a..b is allowed.
        if (part == "..") return reject("resource path leaves its folder");
        start = end + 1;
    }
    return true;
}

std::filesystem::path Resources::PathOf(std::string_view resourcePath, std::string_view ext) {
    std::string why;
    if (!IsSafePath(resourcePath, &why)) {
        Log::ErrorF("Resources: '{}' rejected: {}", resourcePath, why);
        return {};
    }
    // The extension is appended as text because replace_extension would cut a dotted name: v1.2
    // becomes v1.2.json, not v1.json.
    return Assets::Root() / "resources" / (std::string(resourcePath) + std::string(ext));
}

bool Resources::Exists(std::string_view path, std::string_view ext) {
    // Tested here first so that a bad path quietly answers false; PathOf would log an error.
    if (!IsSafePath(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(path, ext), ec);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    Cache& c = TheCache();
    {
        std::lock_guard lock(c.mutex);
        // The lookup may come before the path check, since an entry is stored only after PathOf
        // has accepted its path.
        if (auto it = c.templates.find(path); it != c.templates.end()) return it->second;
    }
    const auto file = PathOf(path, ".json");
    if (file.empty()) return nullptr;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling one counts as present and is left to the
    // reader to refuse.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
        Log::ErrorF("Resources: no template at '{}'", path);
        return nullptr;
    }
    // Anything else there (a FIFO, a folder, a damaged file) is refused by the reader with
    // its reason; nothing is built from it.
    std::shared_ptr<const Template> t;
    try {
        t = Template::ParseFile(file, "resources/" + std::string(path) + ".json");
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return nullptr;
    }
    if (t->Roots().size() != 1) {
        Log::ErrorF("resources/{}.json: a template holds exactly one root object, not {}", path,
                    t->Roots().size());
        return nullptr;
    }
    std::lock_guard lock(c.mutex);
    return c.templates.emplace(std::string(path), t).first->second;
}

void Resources::RegisterAnyLoader(std::type_index type, AnyLoader loader) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    // An empty function means unregister; UnregisterLoader passes nullptr to get here.
    if (loader)
        c.loaders[type] = std::move(loader);
    else
        c.loaders.erase(type);
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, std::string_view path) {
    std::string why;
    if (!IsSafePath(path, &why)) {
        Log::ErrorF("Resources: '{}' rejected: {}", path, why);
        return nullptr;
    }
    Cache& c = TheCache();
    AnyLoader loader;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.assets.find({type, std::string(path)}); it != c.assets.end())
            return it->second;
        auto l = c.loaders.find(type);
        if (l == c.loaders.end()) {
            Log::ErrorF("Resources: no loader for the type of '{}' ({})", path, type.name());
            return nullptr;
        }
        // Copied under the lock, so the function stays whole while it runs even if another thread
        // replaces or erases the registered one.
        loader = l->second;
    }
    // Unlocked: a loader may load what it depends on (an atlas its texture).
    std::shared_ptr<void> result;
    try {
        result = loader(path);
    } catch (const std::exception& e) {
        Log::ErrorF("Resources: loading '{}' failed: {}", path, e.what());
        return nullptr;
    }
    // Storing a null would turn one miss into a lasting one, as later calls would find it in the
    // cache.
    if (!result) return nullptr;
    std::lock_guard lock(c.mutex);
    return c.assets.emplace(std::make_pair(type, std::string(path)), result).first->second;
}

void Resources::UnloadUnusedAssets() {
    // Must come first: the sources of dead objects still hold templates and would keep their
    // counts above 1.
    scene_detail::SweepSources();
    Cache& c = TheCache();
    std::vector<std::shared_ptr<void>> dropped;  // released unlocked
    std::vector<std::shared_ptr<const Template>> droppedTemplates;
    std::lock_guard lock(c.mutex);
    // An entry may be the last holder of another, so repeat until nothing more goes.
    for (bool more = true; more;) {
        more = false;
        for (auto it = c.assets.begin(); it != c.assets.end();) {
            // A count of 1 means the cache is the sole holder, and no other thread can take a new
            // reference from the cache while the mutex is held.
            if (it->second.use_count() == 1) {
                // Moved out before the erase, so the asset's destructor runs at the clear below
                // and not in the middle of this walk over the map.
                dropped.push_back(std::move(it->second));
                it = c.assets.erase(it);
                more = true;
            } else {
                ++it;
            }
        }
        for (auto it = c.templates.begin(); it != c.templates.end();) {
            if (it->second.use_count() == 1) {
                droppedTemplates.push_back(std::move(it->second));
                it = c.templates.erase(it);
                more = true;
            } else {
                ++it;
            }
        }
        // Released inside the loop so the next pass sees the lower counts. If a cached atlas alone
        // holds a cached texture, the first pass drops the atlas, this clear brings the texture
        // down to 1, the second pass drops it and the third finds nothing.
        dropped.clear();
        droppedTemplates.clear();
    }
}

// Loaders stay registered. An entry still held elsewhere lives on, but the next load of its path
// makes a second, separate object.
void Resources::DropAll() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.assets.clear();
    c.templates.clear();
}

size_t Resources::CachedCount() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    return c.assets.size() + c.templates.size();
}

}  // namespace engine

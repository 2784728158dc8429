#pragma once
// Data by resource path ("UI/Base/Prefabs/DialogBox"), relative to assets/resources/.
// Templates are read here; every other asset type comes through the loader its module
// registers. Results are cached per (type, path) until nothing else holds them and
// UnloadUnusedAssets runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Template;

class Resources {
public:
    using AnyLoader = std::function<std::shared_ptr<void>(std::string_view path)>;

    // assets/resources/PATH.json; nullptr (and a logged error) when missing or invalid.
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
    }
    // One loader per type; a later one replaces the earlier. The loader gets a checked
    // resource path and may use PathOf to find its file.
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(std::string_view path)> loader) {
        RegisterAnyLoader(typeid(T), [loader = std::move(loader)](std::string_view p) {
            return std::static_pointer_cast<void>(loader(p));
        });
    }

    // Forgets a type's loader (a module shutting down); cached results stay.
    template <class T>
    static void UnregisterLoader() {
        RegisterAnyLoader(typeid(T), nullptr);
    }

    static bool Exists(std::string_view path, std::string_view ext = ".json");
    // Drops cached entries nothing else references (and what they alone kept alive).
    static void UnloadUnusedAssets();
    // Drops every cached entry; holders keep theirs.
    static void DropAll();
    // The file of a resource; empty (and a logged error) for a path that is not allowed.
    static std::filesystem::path PathOf(std::string_view resourcePath, std::string_view ext);

    // Resource paths are relative and stay inside their folder: no "..", no absolute
    // path, no NUL, no empty part. `why` receives the reason when given.
    static bool IsSafePath(std::string_view path, std::string* why = nullptr);

    // Cached entries, for tests and the state dump.
    static size_t CachedCount();

private:
    static std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path);
    static void RegisterAnyLoader(std::type_index type, AnyLoader loader);
};

}  // namespace engine

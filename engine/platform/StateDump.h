#pragma once
// A JSON picture of the running game: every loaded scene's object tree and every saved
// value. Scripts and end-to-end tests read it; a run can write it at exit.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Component;
class GameObject;

class StateDump {
public:
    // Modules that show text (labels, text meshes) say how to read it. Readers are asked in
    // the order they were added; the first that answers wins.
    using TextReader = std::function<std::optional<std::string>(const Component&)>;
    static int AddTextReader(TextReader reader);
    static void RemoveTextReader(int id);

    // The text a reader finds on one of the object's components, if any.
    static std::optional<std::string> ReadText(const GameObject& object);

    // {"frame", "time", "activeScene", "screen", "scenes": [{"name", "objects": [...]}],
    //  "prefs": {"key": {"kind", "value"}}}. Each object: name, activeSelf,
    // activeInHierarchy, layer, layerName, tag, components (type names), text when a
    // reader gives one, children.
    static nlohmann::json Capture();
    static nlohmann::json CaptureObject(const GameObject& object);
    // Writes Capture() as indented JSON, creating the folder; false (and logged) on failure.
    static bool Write(const std::filesystem::path& file);
};

// Objects by scene path from the root of any loaded scene ("UI Root/Screen_Center/Btn"),
// inactive ones included; "//NAME" is the first object of that name anywhere, depth-first.
GameObject* FindObjectByPath(std::string_view path);

}  // namespace engine

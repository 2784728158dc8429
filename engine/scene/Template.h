#pragma once
// A parsed object tree from a scene or template file. Immutable and shared: every object
// built from it remembers its node, so a live clone can be rebuilt from data.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct TemplateComponent {
    std::string type;
    const TypeInfo* info = nullptr;
    bool enabled = true;
    // In file order; each value was checked against its setting's kind.
    std::vector<std::pair<const SettingInfo*, nlohmann::json>> settings;
};

// One object entry. Unset fields keep the new object's defaults (or, for an entry that
// nests another template, that template's values).
struct TemplateNode {
    std::string name = "GameObject";
    std::string path;          // from the file's roots, "UI Root/Panel"
    std::string templatePath;  // set: this entry nests the template at that resource path
    std::optional<bool> active;
    std::optional<int> layer;
    std::optional<std::string> tag;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

class Template : public std::enable_shared_from_this<Template> {
    struct Key {
        explicit Key() = default;
    };

public:
    explicit Template(Key) {}

    // Past what any art of the game needs: a bigger file is refused, not built.
    static constexpr size_t kMaxEntries = 10000;
    static constexpr int kMaxDepth = 100;  // object levels from a root

    // Checks structure, component types, setting names and value kinds; throws LoadError
    // naming the file, the object path and the key. References that reach into nested
    // templates, and enum names, are checked when the tree is built.
    static std::shared_ptr<const Template> Parse(const nlohmann::json& data, std::string fileName);
    // Reads and parses a file; a file that is unreadable, no regular file, too big,
    // malformed, too deep or holds a number out of range is a LoadError too.
    static std::shared_ptr<const Template> ParseFile(const std::filesystem::path& file,
                                                     std::string fileName);

    const std::string& FileName() const { return mFileName; }
    const std::vector<TemplateNode>& Roots() const { return mRoots; }
    // The single root of a stored template.
    const TemplateNode& Root() const { return mRoots.front(); }
    // Entries in the file (a nested template counts once), for load progress.
    size_t NodeCount() const { return mNodeCount; }

private:
    std::string mFileName;
    std::vector<TemplateNode> mRoots;
    size_t mNodeCount = 0;
};

// "file: object 'A/B', key 'k': message", the form of every data error.
std::string DataErrorText(std::string_view file, std::string_view objectPath, std::string_view key,
                          std::string_view message);

}  // namespace engine

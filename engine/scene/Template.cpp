/*
 * Turns the JSON of a scene or template file into a tree of TemplateNode entries, refusing it at
 * the first error. Template::Parse checks the outer object and hands each root to a Parser, which
 * descends through children, transforms and components while counting entries. References between
 * objects are collected on the way and checked after the last root, when the tree of names is
 * complete. Errors leave through Parser::Fail as a LoadError, so a caller gets a whole template or
 * none. Background scene loads run this on a worker thread, so code called from here must be able
 * to run there.
 */
#include "engine/scene/Template.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/DataFile.h"
#include "engine/scene/Resources.h"

namespace engine {

std::string DataErrorText(std::string_view file, std::string_view objectPath, std::string_view key,
                          std::string_view message) {
    return fmt::format("{}: object '{}', key '{}': {}", file, objectPath, key, message);
}

namespace {

using json = nlohmann::json;

// Keeps values in error messages to 60 bytes: a longer dump is cut to 57 plus three dots.
std::string Short(const json& j) {
    std::string text = j.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Integers and fractions both pass, but the count must match exactly.
bool IsNumbers(const json& j, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (const auto& e : j)
        if (!e.is_number()) return false;
    return true;
}

// The shape a setting's kind allows; empty when the value fits. Kinds this file does not
// know (custom setting types) are left to the setting itself when the tree is built.
std::string KindMismatch(std::string_view kind, const json& j) {
    // Stays true for an unknown kind. The number kinds differ in one direction: 3 fits a float,
    // while 3.0 is no int, because the JSON library keeps it as floating point. Null is accepted
    // for assets and references only, where it stands for none.
    bool ok = true;
    if (kind == "bool")
        ok = j.is_boolean();
    else if (kind == "int")
        ok = j.is_number_integer();
    else if (kind == "float")
        ok = j.is_number();
    else if (kind == "string")
        ok = j.is_string();
    else if (kind == "asset" || kind == "object" || kind == "component")
        ok = j.is_string() || j.is_null();
    else if (kind == "vec2")
        ok = IsNumbers(j, 2);
    else if (kind == "vec3" || kind == "euler")
        ok = IsNumbers(j, 3);
    else if (kind == "vec4" || kind == "rect")
        ok = IsNumbers(j, 4);
    else if (kind == "color")
        ok = j.is_string() || IsNumbers(j, 3) || IsNumbers(j, 4);
    else if (kind == "enum")
        ok = j.is_string() || j.is_number_integer();
    else if (kind == "list")
        ok = j.is_array();
    if (ok) return {};
    return fmt::format("expected {}, got {}", kind, Short(j));
}

// Indexes without checking; callers must have passed the value through IsNumbers(j, 3) first.
Vec3 ReadVec3(const json& j) {
    return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Serves a single Parse call: it gathers references from all roots, and those point into the JSON
// being parsed, which must therefore outlive CheckReferences.
class Parser {
public:
    explicit Parser(std::string file) : mFile(std::move(file)) {}

    // Never returns, which is why the checks below go on without an else or a return.
    [[noreturn]] void Fail(std::string_view path, std::string_view key,
                           std::string_view message) const {
        throw LoadError(DataErrorText(mFile, path, key, message));
    }

    // Fills `out` and then its children, depth first. `count` is shared by the whole file, while
    // `depth` starts at 1 for a root.
    void ParseNode(const json& j, const std::string& parentPath, TemplateNode& out, size_t& count,
                   int depth) {
        // Stands in for the path until the name is known: an unnamed fault below "A/B" is reported
        // at "A/B/?".
        const std::string where = parentPath.empty() ? "(root)" : parentPath + "/?";
        // Counts this entry before comparing, so entry 10000 passes and entry 10001 is refused.
        if (++count > Template::kMaxEntries)
            Fail(where, "objects",
                 fmt::format("more than {} object entries in one file", Template::kMaxEntries));
        if (depth > Template::kMaxDepth)
            Fail(parentPath, "children",
                 fmt::format("objects nest deeper than {} levels", Template::kMaxDepth));
        if (!j.is_object()) Fail(where, "", "an object entry must be a JSON object");
        // Name and template are read ahead of the loop because the JSON library iterates keys in
        // sorted order: "children" would come before "name", and the children need this entry's
        // path.
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) Fail(where, "name", "expected string, got " + Short(*it));
            out.name = it->get<std::string>();
        }
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) Fail(where, "template", "expected string, got " + Short(*it));
            out.templatePath = it->get<std::string>();
            // A nested entry without a name takes its template's.
            if (!j.contains("name"))
                out.name = out.templatePath.substr(out.templatePath.rfind('/') + 1);
        }
        out.path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        if (std::string why;
            !out.templatePath.empty() && !Resources::IsSafePath(out.templatePath, &why))
            Fail(out.path, "template", why);
        const std::string& path = out.path;

        // Keys not listed here are errors, so a misspelt key can't be silently ignored.
        for (const auto& [key, value] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "active") {
                if (!value.is_boolean()) Fail(path, key, "expected bool, got " + Short(value));
                out.active = value.get<bool>();
            } else if (key == "layer") {
                out.layer = ParseLayer(path, value);
            } else if (key == "tag") {
                if (!value.is_string()) Fail(path, key, "expected string, got " + Short(value));
                out.tag = value.get<std::string>();
            } else if (key == "transform") {
                ParseTransform(path, value, out);
            } else if (key == "components") {
                if (!value.is_array()) Fail(path, key, "expected list, got " + Short(value));
                for (size_t i = 0; i < value.size(); ++i)
                    out.components.push_back(ParseComponent(path, value[i], i));
            } else if (key == "children") {
                if (!value.is_array()) Fail(path, key, "expected list, got " + Short(value));
                // Tested before the resize, so an oversized list allocates no nodes. `count`
                // already includes this entry: at 9990, ten children pass and eleven fail.
                if (count + value.size() > Template::kMaxEntries)
                    Fail(path, key,
                         fmt::format("more than {} object entries in one file",
                                     Template::kMaxEntries));
                // Sized once, before the recursion, because each call holds references into its
                // element that a growing vector would invalidate.
                out.children.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i)
                    ParseNode(value[i], path, out.children[i], count, depth + 1);
            } else {
                Fail(path, key, "unknown key");
            }
        }
    }

    // Accepts a number from 0 to 31 or a name; a negative result from the lookup means the name is
    // unknown.
    int ParseLayer(const std::string& path, const json& v) const {
        if (v.is_number_integer()) {
            const int layer = v.get<int>();
            if (layer < 0 || layer > 31) Fail(path, "layer", "layer number out of 0..31");
            return layer;
        }
        if (!v.is_string()) Fail(path, "layer", "expected layer name or number, got " + Short(v));
        const int layer = Layers::NameToLayer(v.get<std::string>());
        if (layer < 0) Fail(path, "layer", "unknown layer '" + v.get<std::string>() + "'");
        return layer;
    }

    // Keys that are absent leave their optional unset, which differs from writing a zero or
    // identity value: the build can then keep what the object already has.
    void ParseTransform(const std::string& path, const json& v, TemplateNode& out) const {
        if (!v.is_object()) Fail(path, "transform", "expected object, got " + Short(v));
        for (const auto& [key, value] : v.items()) {
            const std::string full = "transform." + key;
            if (key != "position" && key != "rotation" && key != "scale")
                Fail(path, full, "unknown key");
            if (!IsNumbers(value, 3)) Fail(path, full, "expected vec3, got " + Short(value));
            const Vec3 vec = ReadVec3(value);
            if (key == "position")
                out.position = vec;
            else if (key == "rotation")
                out.rotation = math::Euler(vec);
            else
                out.scale = vec;
        }
    }

    TemplateComponent ParseComponent(const std::string& path, const json& v, size_t index) {
        // Used in messages until the type is known, for example "components[2].type"; most later
        // errors name the type instead.
        const std::string slot = fmt::format("components[{}]", index);
        if (!v.is_object()) Fail(path, slot, "a component entry must be a JSON object");
        TemplateComponent c;
        auto type = v.find("type");
        if (type == v.end() || !type->is_string()) Fail(path, slot + ".type", "missing type name");
        c.type = type->get<std::string>();
        c.info = TypeRegistry::Find(c.type);
        if (!c.info) Fail(path, c.type, "unknown component type '" + c.type + "'");
        // Compares the type record itself, so the test doesn't depend on how the name is spelled.
        if (c.info == &TypeOf<Transform>())
            Fail(path, c.type, "the transform is set through the object's 'transform' key");
        // A type without a create function can't be instantiated, so it is refused here and not
        // halfway through a build.
        if (!c.info->create) Fail(path, c.type, "component type '" + c.type + "' is abstract");
        for (const auto& [key, value] : v.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    Fail(path, c.type + ".enabled", "expected bool, got " + Short(value));
                c.enabled = value.get<bool>();
            } else if (key == "settings") {
                if (!value.is_object())
                    Fail(path, c.type + ".settings", "expected object, got " + Short(value));
                for (const auto& [name, setting] : value.items()) {
                    const std::string full = c.type + "." + name;
                    const SettingInfo* info = c.info->FindSetting(name);
                    if (!info) Fail(path, full, "unknown setting");
                    if (auto why = KindMismatch(info->kind, setting); !why.empty())
                        Fail(path, full, why);
                    // Only noted for now, since the target may stand later in the file. The
                    // pointer goes to the source JSON and not to the copy in `c.settings`, which
                    // moves when the component is returned and stored.
                    if (info->kind == "object" || info->kind == "component")
                        mRefs.push_back({path, full, &setting});
                    c.settings.emplace_back(info, setting);
                }
            } else {
                Fail(path, slot + "." + key, "unknown key");
            }
        }
        return c;
    }

    // References are paths from the file's roots. Those that enter a nested template are
    // left to the build, which sees that template's objects.
    void CheckReferences(const std::vector<TemplateNode>& roots) const {
        for (const auto& ref : mRefs) {
            // KindMismatch let through strings and null; null refers to nothing and needs no
            // target.
            if (!ref.value->is_string()) continue;
            const std::string target = ref.value->get<std::string>();
            if (!PathExists(roots, target))
                Fail(ref.path, ref.key, "no object at path '" + target + "'");
        }
    }

    // Goes down one level per path segment: "UI/Panel/Icon" looks for "UI" among the roots,
    // "Panel" in its children and "Icon" in theirs.
    static bool PathExists(const std::vector<TemplateNode>& roots, std::string_view path) {
        const std::vector<TemplateNode>* level = &roots;
        while (true) {
            const auto slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            const TemplateNode* found = nullptr;
            // The first sibling with the name wins, so a path can't reach the children of a later
            // one with the same name.
            for (const auto& n : *level)
                if (n.name == name) {
                    found = &n;
                    break;
                }
            if (!found) return false;
            if (slash == std::string_view::npos) return true;
            // Segments remain but lie inside the nested template, whose objects are not in this
            // tree, so the path is accepted unverified.
            if (!found->templatePath.empty()) return true;
            path.remove_prefix(slash + 1);
            level = &found->children;
        }
    }

private:
    struct PendingRef {
        std::string path;
        std::string key;
        const json* value;
    };
    std::string mFile;
    std::vector<PendingRef> mRefs;
};

}  // namespace

std::shared_ptr<const Template> Template::Parse(const nlohmann::json& data, std::string fileName) {
    // Takes a copy of the name, as the original is moved into the template further down.
    Parser parser(fileName);
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array())
        parser.Fail("", "objects", "the file must be an object with an 'objects' list");
    for (const auto& [key, value] : data.items())
        if (key != "objects") parser.Fail("", key, "unknown key");
    // Key is private to Template, so make_shared can use the public constructor while outside code
    // can't name the argument it needs.
    auto t = std::make_shared<Template>(Key{});
    t->mFileName = std::move(fileName);
    const json& objects = data["objects"];
    // Refused before anything is made for them.
    if (objects.size() > kMaxEntries)
        parser.Fail("", "objects",
                    fmt::format("{} root objects; a file holds at most {} object entries",
                                objects.size(), kMaxEntries));
    // An empty list is accepted and gives no roots, whereas Root() requires at least one.
    t->mRoots.resize(objects.size());
    // mNodeCount itself is the running counter, so it holds the file's total when the loop ends.
    for (size_t i = 0; i < objects.size(); ++i)
        parser.ParseNode(objects[i], "", t->mRoots[i], t->mNodeCount, 1);
    parser.CheckReferences(t->mRoots);
    return t;
}

// `file` is what gets opened and `fileName` is what errors show. The local JSON lives until Parse
// returns, as the collected references require; the template keeps its own copies of the setting
// values.
std::shared_ptr<const Template> Template::ParseFile(const std::filesystem::path& file,
                                                    std::string fileName) {
    const json data = DataFile::ReadJson(file, fileName);
    return Parse(data, std::move(fileName));
}

}  // namespace engine

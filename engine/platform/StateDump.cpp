/*
 * Builds a JSON snapshot of the current world, screen, time and saved values, and resolves path
 * strings to live objects. Capture walks each scene's roots and hands them to CaptureObject, which
 * recurses through the children and asks the registered text readers about each object's
 * components. Write serialises that result to a file. The reader list is shared state behind a
 * mutex, and both the dump and the path search pass over dying objects.
 */
#include "engine/platform/StateDump.h"

#include <fstream>
#include <mutex>
#include <vector>

#include "engine/core/Core.h"
#include "engine/store/PrefStore.h"

namespace engine {

namespace {

// Ids start at 1 and are never reused, so an old id can't remove a later reader. The list keeps
// the order of registration, which is the order of asking.
struct Readers {
    std::mutex mutex;
    std::vector<std::pair<int, StateDump::TextReader>> list;
    int next = 1;
};

// Built on first use, so code running during static initialisation can already register a reader.
Readers& R() {
    static Readers r;
    return r;
}

// Copies the list under the lock so that the readers themselves run without it. A reader may
// therefore add or remove readers without deadlocking; the change shows from the next snapshot on.
std::vector<std::pair<int, StateDump::TextReader>> SnapshotReaders() {
    std::lock_guard lock(R().mutex);
    return R().list;
}

bool IsDying(const GameObject& g) {
    return !g.Life() || !g.Life()->object;
}

// Takes one name off the path per level: "A/B/C" splits into "A" and "B/C". An empty rest means
// the path is used up and from is the answer, so a trailing slash makes no difference. If one
// matching child leads nowhere, the null result sends the loop on to the next child of that name.
GameObject* FindBelow(GameObject& from, std::string_view rest) {
    if (rest.empty()) return &from;
    const auto slash = rest.find('/');
    const std::string_view head = rest.substr(0, slash);
    const std::string_view tail =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Names repeat among siblings: try each branch that matches.
    for (const auto& child : from.Children()) {
        if (child->Name() != head || IsDying(*child)) continue;
        if (GameObject* g = FindBelow(*child, tail)) return g;
    }
    return nullptr;
}

}  // namespace

int StateDump::AddTextReader(TextReader reader) {
    std::lock_guard lock(R().mutex);
    const int id = R().next++;
    R().list.emplace_back(id, std::move(reader));
    return id;
}

void StateDump::RemoveTextReader(int id) {
    std::lock_guard lock(R().mutex);
    std::erase_if(R().list, [id](const auto& p) { return p.first == id; });
}

// Components form the outer loop, so the first component that any reader understands decides the
// text, even if an earlier reader would have answered for a later component.
std::optional<std::string> StateDump::ReadText(const GameObject& object) {
    const auto readers = SnapshotReaders();
    if (readers.empty()) return std::nullopt;
    for (const auto& c : object.Components())
        for (const auto& [id, reader] : readers)
            if (auto text = reader(*c)) return text;
    return std::nullopt;
}

nlohmann::json StateDump::CaptureObject(const GameObject& object) {
    nlohmann::json o;
    o["name"] = object.Name();
    o["activeSelf"] = object.ActiveSelf();
    o["activeInHierarchy"] = object.ActiveInHierarchy();
    o["layer"] = object.Layer();
    o["layerName"] = Layers::LayerToName(object.Layer());
    o["tag"] = object.Tag();
    auto& components = o["components"] = nlohmann::json::array();
    for (const auto& c : object.Components()) components.push_back(c->GetType().name);
    if (auto text = ReadText(object)) o["text"] = *text;
    auto& children = o["children"] = nlohmann::json::array();
    // Skipping a child drops its whole subtree from the dump.
    for (const auto& child : object.Children())
        if (!IsDying(*child) && !child->HideInHierarchy())
            children.push_back(CaptureObject(*child));
    return o;
}

nlohmann::json StateDump::Capture() {
    nlohmann::json d;
    d["frame"] = Time::FrameCount();
    d["time"] = Time::TimeSinceStart();
    d["screen"] = {{"width", Screen::Width()}, {"height", Screen::Height()}};
    // Without a world the dump is still valid: activeScene is null and scenes is empty, while
    // time, screen and prefs are filled in.
    World* w = World::TryCurrent();
    d["activeScene"] = w && w->ActiveScene() ? nlohmann::json(w->ActiveScene()->Name()) : nullptr;
    auto& scenes = d["scenes"] = nlohmann::json::array();
    if (w) {
        for (Scene* s : w->Scenes()) {
            nlohmann::json sj;
            sj["name"] = s->Name();
            auto& objects = sj["objects"] = nlohmann::json::array();
            for (GameObject* g : s->RootObjects())
                if (!IsDying(*g) && !g->HideInHierarchy()) objects.push_back(CaptureObject(*g));
            scenes.push_back(std::move(sj));
        }
    }
    auto& prefs = d["prefs"] = nlohmann::json::object();
    for (const PrefEntry& e : PrefStore::Default().Entries()) {
        nlohmann::json value;
        // Assigns whichever alternative the variant holds, so the JSON value keeps its own type
        // instead of becoming text.
        std::visit([&](const auto& v) { value = v; }, e.value);
        prefs[e.key] = {{"kind", PrefKindName(e.Kind())}, {"value", value}};
    }
    return d;
}

bool StateDump::Write(const std::filesystem::path& file) {
    std::error_code ec;
    // A failure here is not reported through ec; it surfaces when the file below can't be opened.
    // A bare file name has no parent, so there is no folder to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::ErrorF("State dump: cannot write '{}'", file.string());
        return false;
    }
    // A label holding bad UTF-8 must not throw here: it is written with replacements.
    out << Capture().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Closing flushes the buffer, so the check after it also catches late errors such as a full
    // disk.
    out.close();
    if (!out) {
        Log::ErrorF("State dump: writing '{}' failed", file.string());
        return false;
    }
    return true;
}

// Gives null without a world, for an empty path or when nothing matches. One leading slash is
// optional: "/UI/Btn" and "UI/Btn" find the same object.
GameObject* FindObjectByPath(std::string_view path) {
    World* w = World::TryCurrent();
    if (!w || path.empty()) return nullptr;
    if (path.starts_with("//")) {
        const std::string_view name = path.substr(2);
        GameObject* found = nullptr;
        GameObject::ForEachObject([&](GameObject& g) {
            // Returning true moves on to the next object; false ends the walk at the first match.
            if (g.Name() != name || IsDying(g)) return true;
            found = &g;
            return false;
        });
        return found;
    }
    if (path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view tail =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Scene* s : w->Scenes())
        for (GameObject* root : s->RootObjects()) {
            // A root whose subtree lacks the rest of the path doesn't end the search; later roots
            // and scenes of the same name are tried too.
            if (root->Name() != head || IsDying(*root)) continue;
            if (GameObject* g = FindBelow(*root, tail)) return g;
        }
    return nullptr;
}

}  // namespace engine

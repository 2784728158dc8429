/*
 * Turns templates into live game objects in slices, so a big load can be spread over several
 * calls. AddFile, AddNode and AddClone queue tasks, Step builds one object per task and queues its
 * children, Finish runs the deferred fixups, and Activate runs the build hooks and then gives the
 * top objects their stored active flags. That order matters, because a reference may point at an
 * object built later and nothing should wake before it is linked. A failure destroys what was
 * built and keeps an error text. A separate table remembers which template entry each object came
 * from.
 */
#include "engine/scene/Builder.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"

namespace engine::scene_detail {

namespace {

// Keyed by address; an entry counts only while its life token is the object's own, so a
// new object at a reused address never inherits a dead one's source.
struct SourceTable {
    std::unordered_map<const GameObject*, Source> map;
    size_t sweepAt = 1024;
};
SourceTable& Sources() {
    static SourceTable t;
    return t;
}

void RecordSource(GameObject& obj, const std::shared_ptr<const Template>& tmpl,
                  const TemplateNode& node) {
    SourceTable& t = Sources();
    t.map[&obj] = Source{obj.Life(), tmpl, &node};
    // Doubling the surviving count keeps sweeps rare as the table grows: 900 survivors move the
    // limit to 1800, while 100 leave it at 1024.
    if (t.map.size() >= t.sweepAt) {
        SweepSources();
        t.sweepAt = std::max<size_t>(1024, t.map.size() * 2);
    }
}

// Stops a template that contains itself, which would otherwise queue work without end.
constexpr int kMaxNesting = 16;

// A local static exists from its first use, so a hook can be added during another file's static
// initialisation.
std::vector<BuildHook>& Hooks() {
    static std::vector<BuildHook> hooks;
    return hooks;
}

}  // namespace

// The result points into the table, so it is good only until its entry is swept or overwritten.
const Source* FindSource(const GameObject& object) {
    const SourceTable& t = Sources();
    auto it = t.map.find(&object);
    if (it == t.map.end() || it->second.life.lock() != object.Life()) return nullptr;
    return &it->second;
}

void SweepSources() {
    std::erase_if(Sources().map, [](const auto& e) {
        auto life = e.second.life.lock();
        // Something else may still hold the token after the object is gone, so a token with a null
        // object counts as dead too.
        return !life || !life->object;
    });
}

// One file's view while building: its roots by the names the file uses.
struct Builder::Context : LoadContext {
    Builder* builder = nullptr;
    std::shared_ptr<const Template> tmpl;
    std::vector<std::pair<std::string, GameObject*>> roots;
    // Cloning a node below the file's roots: paths under `prefix` land in the clone,
    // others in the live file the original belongs to.
    std::string prefix;
    GameObject* cloneRoot = nullptr;
    const GameObject* outside = nullptr;
    bool clone = false;
    // Where the setting being applied sits, for the errors of its deferred part.
    std::string path, key;

    static GameObject* Below(GameObject* g, std::string_view rest) {
        if (!g || rest.empty()) return g;
        Transform* t = g->GetTransform().Find(rest);
        return t ? &t->GetGameObject() : nullptr;
    }
    // "A/B/C" gives "A" and "B/C"; a path without a slash gives an empty rest, which Below takes
    // as the object itself.
    static std::pair<std::string_view, std::string_view> Split(std::string_view p) {
        const auto slash = p.find('/');
        if (slash == std::string_view::npos) return {p, {}};
        return {p.substr(0, slash), p.substr(slash + 1)};
    }

    GameObject* ResolvePath(std::string_view p) override {
        if (clone) {
            if (p == prefix) return cloneRoot;
            // With prefix "Ship/Gun", "Ship/Gun/Barrel" is looked up as "Barrel" below the clone,
            // while "Ship/Gunner" fails the slash test and is searched for outside.
            if (p.size() > prefix.size() && p.starts_with(prefix) && p[prefix.size()] == '/')
                return Below(cloneRoot, p.substr(prefix.size() + 1));
            if (!outside || !outside->Alive()) return nullptr;
            auto [first, rest] = Split(p);
            if (outside->Name() == first) return Below(const_cast<GameObject*>(outside), rest);
            // Other roots are searched by name only when `outside` is itself a root of its scene.
            if (Scene* scene = outside->GetScene(); scene && !outside->Parent())
                for (GameObject* g : scene->RootObjects())
                    if (g->Name() == first) return Below(g, rest);
            return nullptr;
        }
        auto [first, rest] = Split(p);
        // The list fills as roots are built, so a reference to a later root resolves only after
        // the tasks are done. The first match wins when names repeat.
        for (const auto& [name, g] : roots)
            if (name == first) return Below(g, rest);
        return nullptr;
    }
    void Defer(std::function<void()> fixup) override;
};

struct Builder::Task {
    Context* ctx;
    const TemplateNode* node;
    GameObject* parent;    // null for a top object
    Transform* topParent;  // where a top object goes (null: the target scene's root)
    bool fileRoot;         // one of the file's roots, found by name in references
    int nesting;
};

struct Builder::Fixup {
    std::function<void()> fn;
    Context* ctx;
    std::string path, key;
};

// Carries nothing, because Fail stores the message before throwing it; Step catches it.
struct Builder::Fault {};

void Builder::Context::Defer(std::function<void()> fixup) {
    builder->mFixups.push_back({std::move(fixup), this, path, key});
}

Builder::Builder(Scene* target) : mTarget(target) {}
Builder::~Builder() = default;

size_t Builder::PendingCount() const {
    return mTasks.size();
}

// Each context is its own heap object, so the pointers held by tasks and fixups stay valid while
// mContexts grows. It also shares ownership of the template, which the node pointers point into.
Builder::Context& Builder::NewContext(std::shared_ptr<const Template> tmpl) {
    auto ctx = std::make_unique<Context>();
    ctx->builder = this;
    ctx->tmpl = std::move(tmpl);
    mContexts.push_back(std::move(ctx));
    return *mContexts.back();
}

void Builder::AddFile(std::shared_ptr<const Template> tmpl) {
    Context& ctx = NewContext(tmpl);
    const auto& roots = ctx.tmpl->Roots();
    // Tasks are taken from the back, so pushing in reverse builds the roots in file order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        mTasks.push_back({&ctx, &*it, nullptr, nullptr, true, 0});
}

void Builder::AddNode(std::shared_ptr<const Template> tmpl, const TemplateNode& node,
                      Transform* parent) {
    Context& ctx = NewContext(std::move(tmpl));
    mTasks.push_back({&ctx, &node, nullptr, parent, true, 0});
}

// The node's path in its file becomes the prefix that ResolvePath maps into the clone. It is not
// queued as a file root, since references reach it through cloneRoot.
void Builder::AddClone(std::shared_ptr<const Template> tmpl, const TemplateNode& node,
                       Transform* parent, const GameObject* outside) {
    Context& ctx = NewContext(std::move(tmpl));
    ctx.clone = true;
    ctx.prefix = node.path;
    ctx.outside = outside;
    mTasks.push_back({&ctx, &node, nullptr, parent, false, 0});
}

// Does not return, so callers go on without checking again.
void Builder::Fail(const Context& ctx, const std::string& path, const std::string& key,
                   const std::string& message) {
    mFailed = true;
    mError = DataErrorText(ctx.tmpl->FileName(), path, key, message);
    throw Fault{};
}

// Builds at most `budget` objects and returns true when there is nothing left to do, which
// includes failure; Finish tells the two apart. For a root with three childless children, a budget
// of 2 builds the root and its first child and returns false.
bool Builder::Step(size_t budget) {
    size_t done = 0;
    while (!mFailed && !mTasks.empty() && done < budget) {
        // Copied before the pop, because Process pushes children and may move the stack's storage.
        const Task task = mTasks.back();
        mTasks.pop_back();
        try {
            Process(task);
        } catch (const Fault&) {
            Abort();
            return true;
        }
        ++done;
    }
    return mTasks.empty() || mFailed;
}

GameObject* Builder::CreateObject(const std::string& name, const Task& task) {
    if (task.parent) return GameObject::Create(name, &task.parent->GetTransform());
    GameObject* g = nullptr;
    if (task.topParent || !mTarget) {
        g = GameObject::Create(name, task.topParent);
    } else {
        // Roots land in the active scene, so the target is made active for the moment.
        World& w = World::Current();
        Scene* previous = w.ActiveScene();
        w.SetActiveScene(mTarget);
        g = GameObject::Create(name, nullptr);
        w.SetActiveScene(previous);
    }
    // Inactive until the whole build is done; Activate gives the stored flag.
    g->SetActive(false);
    // Stored as active unless an entry says otherwise through SetStoredActive.
    mTop.emplace_back(g, true);
    return g;
}

// Touches only the fields the entry sets, so a second call lays one entry over another. A top
// object's active flag is only stored, as applying it here would wake the object half built.
void Builder::ApplyFields(const TemplateNode& node, GameObject& obj, bool top) {
    if (node.active) {
        if (top)
            SetStoredActive(&obj, *node.active);
        else
            obj.SetActive(*node.active);
    }
    if (node.layer) obj.SetLayer(*node.layer);
    if (node.tag) obj.SetTag(*node.tag);
    Transform& t = obj.GetTransform();
    if (node.position) t.SetLocalPosition(*node.position);
    if (node.rotation) t.SetLocalRotation(*node.rotation);
    if (node.scale) t.SetLocalScale(*node.scale);
}

void Builder::AddComponents(const TemplateNode& node, GameObject& obj, Context& ctx) {
    for (const auto& comp : node.components) {
        Component* c = obj.AddComponent(*comp.info);
        if (!c) Fail(ctx, node.path, comp.type, "the component could not be added");
        if (!comp.enabled) c->SetEnabled(false);
        mMade.push_back({c, &comp});
        for (const auto& [setting, value] : comp.settings) {
            // Left in the context for Defer, which `apply` may call and which labels the fixup
            // with them.
            ctx.path = node.path;
            ctx.key = comp.type + "." + setting->name;
            try {
                setting->apply(*c, value, ctx);
            } catch (const std::exception& e) {
                Fail(ctx, node.path, ctx.key, e.what());
            }
        }
    }
}

void Builder::Process(const Task& task) {
    const TemplateNode& node = *task.node;
    Context& ctx = *task.ctx;
    const bool top = task.parent == nullptr;
    GameObject* obj = nullptr;
    if (!node.templatePath.empty()) {
        if (task.nesting >= kMaxNesting)
            Fail(ctx, node.path, "template", "templates nest too deep (a template holds itself?)");
        auto nested = Resources::LoadTemplate(node.templatePath);
        if (!nested)
            Fail(ctx, node.path, "template", "cannot load template '" + node.templatePath + "'");
        Context& inner = NewContext(nested);
        const TemplateNode& root = nested->Root();
        obj = CreateObject(node.name, task);
        ++mBuilt;
        // References inside the template use its root's own name, whatever the entry calls the
        // object: root "Enemy" placed as "Boss" is still found as "Enemy" there.
        inner.roots.emplace_back(root.name, obj);
        ApplyFields(root, *obj, top);
        AddComponents(root, *obj, inner);
        // The entry's fields go on after the template's and so win: layer 3 in the template and 5
        // in the entry ends as 5.
        ApplyFields(node, *obj, top);
        AddComponents(node, *obj, ctx);
        // The entry itself is the source, so a clone gets the entry's overrides too.
        RecordSource(*obj, ctx.tmpl, node);
        // Pushed before the template's children and therefore built after them. Only the
        // template's children count as one nesting level deeper.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            mTasks.push_back({&ctx, &*it, obj, nullptr, false, task.nesting});
        for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
            mTasks.push_back({&inner, &*it, obj, nullptr, false, task.nesting + 1});
    } else {
        obj = CreateObject(node.name, task);
        ++mBuilt;
        ApplyFields(node, *obj, top);
        AddComponents(node, *obj, ctx);
        RecordSource(*obj, ctx.tmpl, node);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            mTasks.push_back({&ctx, &*it, obj, nullptr, false, task.nesting});
    }
    if (task.fileRoot) ctx.roots.emplace_back(node.name, obj);
    if (ctx.clone && top) ctx.cloneRoot = obj;
}

// Call it once Step has returned true: fixups look objects up by path, so all of them must exist.
bool Builder::Finish() {
    if (mFailed) return false;
    // Fixups may add more (a reference inside a list resolving others); walk by index.
    for (size_t i = 0; i < mFixups.size(); ++i) {
        const Fixup f = mFixups[i];  // a copy: the call may grow the list
        try {
            f.fn();
        } catch (const std::exception& e) {
            if (f.ctx->clone) {
                // The original's surroundings may be gone; the clone keeps a null.
                Log::WarningF("Instantiate: {}",
                              DataErrorText(f.ctx->tmpl->FileName(), f.path, f.key, e.what()));
                continue;
            }
            mFailed = true;
            mError = DataErrorText(f.ctx->tmpl->FileName(), f.path, f.key, e.what());
            Abort();
            return false;
        }
    }
    mFixups.clear();
    return true;
}

// Top objects destroyed in the meantime are left out.
std::vector<GameObject*> Builder::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& [g, active] : mTop)
        if (GameObject* p = g.Get()) out.push_back(p);
    return out;
}

// Has no effect on an object that is not one of the top objects.
void Builder::SetStoredActive(GameObject* root, bool active) {
    for (auto& [g, stored] : mTop)
        if (g.Get() == root) stored = active;
}

void Builder::Activate() {
    for (const BuildHook& hook : Hooks()) hook(mMade);
    mMade.clear();
    // Waking objects can run other code, so the loop walks a copy that such code cannot change. An
    // object destroyed by an earlier one is skipped through its null reference.
    const auto top = mTop;
    for (const auto& [g, active] : top)
        if (GameObject* p = g.Get()) p->SetActive(active);
}

void Builder::Abort() {
    mTasks.clear();
    mMade.clear();
    mFixups.clear();
    // Everything else was created below a top object, so only those are destroyed here, the latest
    // first.
    for (auto it = mTop.rbegin(); it != mTop.rend(); ++it)
        if (GameObject* g = it->first.Get()) Object::DestroyImmediate(g);
    mTop.clear();
}

}  // namespace engine::scene_detail

namespace engine {

// Hooks are never removed, so whatever one captures has to stay valid for as long as builds can
// run.
void AddBuildHook(BuildHook hook) {
    scene_detail::Hooks().push_back(std::move(hook));
}

}  // namespace engine

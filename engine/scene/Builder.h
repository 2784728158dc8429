#pragma once
// Builds objects from template nodes. Internal to engine/scene: Instantiate and the scene
// loader share it. Everything is built under inactive roots, every setting applied and
// every reference resolved before Activate gives the roots their stored active flags, so
// Awake sees a finished tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/BuildHooks.h"
#include "engine/scene/Template.h"

namespace engine::scene_detail {

// The data node an object was built from.
struct Source {
    std::weak_ptr<LifeToken> life;
    std::shared_ptr<const Template> tmpl;
    const TemplateNode* node = nullptr;
};
const Source* FindSource(const GameObject& object);
// Forgets dead objects, releasing the templates they held.
void SweepSources();

class Builder {
public:
    // Roots without a parent go to `target` (the active scene when null).
    explicit Builder(Scene* target = nullptr);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Every root of a file, at the target's root.
    void AddFile(std::shared_ptr<const Template> tmpl);
    // A template's root under `parent`.
    void AddNode(std::shared_ptr<const Template> tmpl, const TemplateNode& node, Transform* parent);
    // Any node, rebuilt as a clone of a live object. `outside` is the live object that stands
    // for the node's file root: references leaving the node resolve there or among the roots
    // of its scene, and to null (with a warning) when that object is gone.
    void AddClone(std::shared_ptr<const Template> tmpl, const TemplateNode& node, Transform* parent,
                  const GameObject* outside);

    // Builds up to `budget` entries; true when nothing is left to build.
    bool Step(size_t budget);
    // Resolves references once everything is built; on any fault destroys what was built.
    bool Finish();
    bool Failed() const { return mFailed; }
    const std::string& Error() const { return mError; }
    size_t BuiltCount() const { return mBuilt; }
    // Entries known and not yet built (nested templates reveal more as they load).
    size_t PendingCount() const;

    // Objects at the top of this build, inactive until Activate.
    std::vector<GameObject*> Roots() const;
    void SetStoredActive(GameObject* root, bool active);
    // Runs the build hooks, then gives each root its stored active flag: Awake and OnEnable
    // run from here.
    void Activate();
    // Destroys everything built (no Awake has run, so no game code sees it).
    void Abort();

private:
    struct Context;
    struct Task;
    struct Fixup;
    struct Fault;
    void Process(const Task& task);
    GameObject* CreateObject(const std::string& name, const Task& task);
    void ApplyFields(const TemplateNode& node, GameObject& obj, bool top);
    void AddComponents(const TemplateNode& node, GameObject& obj, Context& ctx);
    [[noreturn]] void Fail(const Context& ctx, const std::string& path, const std::string& key,
                           const std::string& message);
    Context& NewContext(std::shared_ptr<const Template> tmpl);

    Scene* mTarget;
    std::vector<std::unique_ptr<Context>> mContexts;
    std::vector<Task> mTasks;  // a stack: depth first, children in order
    std::vector<Fixup> mFixups;
    std::vector<std::pair<Ref<GameObject>, bool>> mTop;
    std::vector<BuiltComponent> mMade;
    size_t mBuilt = 0;
    bool mFailed = false;
    std::string mError;
};

}  // namespace engine::scene_detail

/*
 * Makes live objects in two ways that share Builder. A template is queued, built in one Step,
 * finished, adjusted and only then activated, so Awake sees the final name, pose and layer. A live
 * object goes through CloneTree: with a data source it is rebuilt from its node and then given the
 * live names, flags and poses, otherwise it is copied by hand and its children recurse. The top of
 * a clone stays inactive until Instantiate has named and placed it.
 */
#include "engine/scene/Instantiate.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Builder.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

using scene_detail::Builder;
using scene_detail::FindSource;

// No build reaches this budget, so a single Step leaves nothing pending for Finish.
constexpr size_t kAll = std::numeric_limits<size_t>::max();

void SetLayerDeep(GameObject& g, int layer) {
    g.Visit([layer](GameObject& o) {
        o.SetLayer(layer);
        return true;
    });
}

GameObject* BuildTemplate(const Template& tmpl, Transform* parent, bool asChild,
                          bool takeParentLayer) {
    if (tmpl.Roots().empty()) {
        Log::ErrorF("{}: the template has no root object", tmpl.FileName());
        return nullptr;
    }
    Builder b;
    // shared_from_this needs a template already owned by a shared_ptr; one on the stack would
    // throw here.
    b.AddNode(tmpl.shared_from_this(), tmpl.Root(), parent);
    b.Step(kAll);
    if (!b.Finish()) {
        Log::Error(b.Error());
        return nullptr;
    }
    GameObject* g = b.Roots().front();
    g->SetName(g->Name() + "(Clone)");
    if (asChild) {
        Transform& t = g->GetTransform();
        t.SetLocalPosition(Vec3(0.0f));
        t.SetLocalRotation(Quat(1, 0, 0, 0));
        t.SetLocalScale(Vec3(1.0f));
        if (takeParentLayer && parent) SetLayerDeep(*g, parent->GetGameObject().Layer());
    }
    b.Activate();
    return g;
}

// The pose copied is the local one, so under another parent the clone keeps its offset, not its
// place in the world. Without withActive the flag is left to the caller, who decides when the
// object may wake.
void CopyState(const GameObject& from, GameObject& to, bool withActive) {
    to.SetName(from.Name());
    to.SetLayer(from.Layer());
    to.SetTag(from.Tag());
    const Transform& a = from.GetTransform();
    Transform& b = to.GetTransform();
    b.SetLocalPosition(a.LocalPosition());
    b.SetLocalRotation(a.LocalRotation());
    b.SetLocalScale(a.LocalScale());
    if (withActive) to.SetActive(from.ActiveSelf());
}

// Below a rebuilt root, objects that still match their data node take the live names,
// flags and poses; a subtree whose shape changed at run time keeps what the data says.
void CopyLiveBelow(const GameObject& from, GameObject& to) {
    const auto& a = from.Children();
    const auto& b = to.Children();
    // Children are paired by index, so an added or removed child leaves this whole level, and
    // everything below it, as the data has it.
    if (a.size() != b.size()) return;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto* sa = FindSource(*a[i]);
        const auto* sb = FindSource(*b[i]);
        // Nodes are compared by address, which works because the clone is built from the same
        // Template object as its source. Two live children that swapped places fail at both
        // positions and keep their data state.
        if (!sa || !sb || sa->node != sb->node) continue;
        CopyState(*a[i], *b[i], true);
        CopyLiveBelow(*a[i], *b[i]);
    }
}

// The live object that stands for the file root of a node at `nodePath`.
const GameObject* FileRootOf(const GameObject& g, std::string_view nodePath) {
    const GameObject* p = &g;
    // Each '/' is one step up: for a node at A/B/C the walk takes two parents. It gives null when
    // the live object now has too few of them.
    for (char ch : nodePath)
        if (ch == '/') {
            p = p->Parent();
            if (!p) return nullptr;
        }
    return p;
}

// Builds the clone of `original` under `parent`, inactive at the top until the caller
// activates it; `warned` keeps the default-settings warning to one per clone.
GameObject* CloneTree(const GameObject& original, Transform* parent, bool top, bool& warned) {
    if (const auto* src = FindSource(original)) {
        Builder b;
        b.AddClone(src->tmpl, *src->node, parent, FileRootOf(original, src->node->path));
        b.Step(kAll);
        if (!b.Finish()) {
            Log::Error(b.Error());
            return nullptr;
        }
        GameObject* g = b.Roots().front();
        CopyState(original, *g, false);
        CopyLiveBelow(original, *g);
        // The top is held inactive whatever the original's flag says, since Instantiate still has
        // to name and place it. A deeper object takes its real flag and sleeps under the inactive
        // top.
        b.SetStoredActive(g, top ? false : original.ActiveSelf());
        b.Activate();
        return g;
    }
    if (!warned) {
        Log::WarningF(
            "Instantiate: '{}' was not built from data; its components are cloned with default "
            "settings",
            original.Path());
        warned = true;
    }
    GameObject* g = GameObject::Create(original.Name(), parent);
    // Switched off before components are added, so none wakes on a half-copied object. Children
    // need no such step, being made under this inactive top.
    if (top) g->SetActive(false);
    CopyState(original, *g, !top);
    for (const auto& c : original.Components()) {
        // The new object already has its own Transform, filled in by CopyState.
        if (c.get() == &original.GetTransform() || !c->Alive()) continue;
        if (Component* copy = g->AddComponent(c->GetType()))
            copy->SetEnabled(c->Enabled());
        else
            Log::WarningF("Instantiate: '{}' has a {} that cannot be made by type", original.Path(),
                          c->GetType().name);
    }
    // A child with a data source goes through Builder again, so one clone may mix both ways. A
    // child that fails to build is logged and left out.
    for (const auto& child : original.Children())
        if (child->Alive()) CloneTree(*child, &g->GetTransform(), false, warned);
    return g;
}

}  // namespace

GameObject* Instantiate(const Template& tmpl, Transform* parent) {
    return BuildTemplate(tmpl, parent, false, false);
}

GameObject* Instantiate(std::string_view templatePath, Transform* parent) {
    // t keeps the template alive during the build; a failed load has already been logged.
    auto t = Resources::LoadTemplate(templatePath);
    return t ? BuildTemplate(*t, parent, false, false) : nullptr;
}

GameObject* InstantiateChild(const Template& tmpl, Transform* parent, bool takeParentLayer) {
    return BuildTemplate(tmpl, parent, true, takeParentLayer);
}

GameObject* InstantiateChild(std::string_view templatePath, Transform* parent,
                             bool takeParentLayer) {
    auto t = Resources::LoadTemplate(templatePath);
    return t ? BuildTemplate(*t, parent, true, takeParentLayer) : nullptr;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    if (!original.Alive()) {
        Log::Error("Instantiate: the original object is destroyed");
        return nullptr;
    }
    bool warned = false;
    GameObject* g = CloneTree(original, parent, true, warned);
    if (!g) return nullptr;
    g->SetName(original.Name() + "(Clone)");
    if (!parent) {
        // At the root the clone stands where the original stands in the world.
        Transform& t = g->GetTransform();
        // CopyState gave only the local pose. An original at local (1,0,0) under an unrotated,
        // unscaled parent at (10,0,0) left the clone at (1,0,0); this moves it to (11,0,0).
        t.SetPosition(original.GetTransform().Position());
        t.SetRotation(original.GetTransform().Rotation());
    }
    // Comes last because an active original makes the clone wake here, when its name and pose are
    // final.
    g->SetActive(original.ActiveSelf());
    return g;
}

}  // namespace engine

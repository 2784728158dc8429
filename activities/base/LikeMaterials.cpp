/*
 * Walks the renderers under a root and swaps equal materials for one common instance. Plain
 * filters out objects whose other components might alter a material, Same compares the contents,
 * and Like looks up or adds the instance to hand out. The list of handed materials outlives a
 * call, so shapes under different roots can share as long as somebody still holds the material.
 */
#include "activities/base/LikeMaterials.h"

#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace {

using engine::Material;

bool SameTextures(const Material& a, const Material& b) {
    const auto& x = a.Textures();
    const auto& y = b.Textures();
    // Equal sizes let the loop below move both iterators while testing only the first.
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || i->second.texture != j->second.texture ||
            i->second.offset != j->second.offset || i->second.scale != j->second.scale)
            return false;
    return true;
}

// Values are compared exactly, with no tolerance, so the slightest difference in a colour keeps
// two materials apart. The render queue counts too, since sharing across queues would change the
// drawing order.
bool Same(const Material& a, const Material& b) {
    return a.Shader() == b.Shader() && a.RenderQueue() == b.RenderQueue() &&
           a.Vectors() == b.Vectors() && a.Floats() == b.Floats() && SameTextures(a, b);
}

// Only what draws or collides: a component of any other kind may tint its material.
bool Plain(const engine::GameObject& go) {
    for (const auto& c : go.Components()) {
        const engine::Component* p = c.get();
        if (dynamic_cast<const engine::Transform*>(p) ||
            dynamic_cast<const engine::MeshFilter*>(p) ||
            dynamic_cast<const engine::MeshRenderer*>(p) ||
            dynamic_cast<const engine::Collider*>(p))
            continue;
        return false;
    }
    return true;
}

// Held weakly: a material nobody draws with any more drops out.
std::vector<std::weak_ptr<Material>>& Handed() {
    static std::vector<std::weak_ptr<Material>> handed;
    return handed;
}

// Returns m itself when nothing matches, which makes it the instance that later equal materials
// are swapped for. Expired entries are dropped first to keep the search short.
std::shared_ptr<Material> Like(const std::shared_ptr<Material>& m) {
    auto& handed = Handed();
    std::erase_if(handed, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    for (const auto& w : handed)
        if (auto known = w.lock(); known && Same(*known, *m)) return known;
    handed.push_back(m);
    return m;
}

}  // namespace

int ShareLikeMaterials(engine::GameObject& root) {
    int shared = 0;
    for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const auto& mats = r->SharedMaterials();
        if (mats.size() != 1 || !mats.front() || !Plain(r->GetGameObject())) continue;
        auto like = Like(mats.front());
        // Counts only renderers whose material was replaced. Three equal posts with no earlier
        // match give 2, because the first keeps its own.
        shared += like != mats.front();
        // The first holder too, so that its GetMaterial copies rather than tints them all.
        r->SetSharedMaterial(std::move(like));
    }
    return shared;
}

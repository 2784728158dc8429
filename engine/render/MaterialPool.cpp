/*
 * Replaces equal materials with one shared instance as objects are built from data. The build hook
 * picks out renderers with a single material on plain objects and passes that material to the
 * current world's pool. The pool finds a bucket by hash, then compares every setting, since
 * different materials may share a hash. It holds weak references, so the renderers keep the
 * materials alive, and dead entries are cleared on lookup and in occasional sweeps.
 */
#include "engine/render/MaterialPool.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderers.h"
#include "engine/scene/BuildHooks.h"

namespace engine {

namespace {

void Mix(size_t& seed, size_t v) {
    seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

void MixFloat(size_t& seed, float f) {
    Mix(seed, std::hash<float>{}(f));  // -0 and +0 alike, as == has them
}

// Textures match by pointer, not by content. The maps are sorted by name, so equal sets line up
// entry by entry once the sizes agree.
bool SameTextures(const Material& a, const Material& b) {
    const auto& x = a.Textures();
    const auto& y = b.Textures();
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || i->second.texture != j->second.texture ||
            i->second.offset != j->second.offset || i->second.scale != j->second.scale)
            return false;
    return true;
}

// Only what draws or collides: a component of any other kind may tint the material in place.
bool Plain(const GameObject& go) {
    // Looked up by name once and kept; when the type isn't found, the collider test is skipped.
    static const TypeInfo* const collider = TypeRegistry::Find("Collider");
    for (const auto& c : go.Components()) {
        const TypeInfo& t = c->GetType();
        if (t.IsA(TypeOf<Transform>()) || t.IsA(TypeOf<MeshFilter>()) ||
            t.IsA(TypeOf<MeshRenderer>()) || (collider && t.IsA(*collider)))
            continue;
        return false;
    }
    return true;
}

void ShareBuiltMaterials(std::span<const BuiltComponent> built) {
    MaterialPool* pool = nullptr;
    for (const BuiltComponent& b : built) {
        auto* r = dynamic_cast<MeshRenderer*>(b.component.Get());
        if (!r) continue;
        const auto& mats = r->SharedMaterials();
        // Only renderers with exactly one material, and not a null one, take part.
        if (mats.size() != 1 || !mats.front() || !Plain(r->GetGameObject())) continue;
        // Fetched at the first candidate, so a build with nothing to share doesn't ask for the
        // pool.
        if (!pool) pool = &World::Current().GetModule<MaterialPool>();
        // The first holder too, so that its GetMaterial copies rather than tints them all.
        r->SetSharedMaterial(pool->Like(mats.front()));
    }
}

[[maybe_unused]] const bool kHooked = (AddBuildHook(&ShareBuiltMaterials), true);

}  // namespace

// Must cover nothing that Same ignores, or equal materials would land in different buckets. Both
// use the resolved queue, so an explicit 2000 equals a shader's own 2000, and both leave out the
// name and version.
size_t MaterialPool::Hash(const Material& m) {
    size_t h = std::hash<const void*>{}(m.Shader().get());
    Mix(h, std::hash<int>{}(m.RenderQueue()));
    for (const auto& [name, v] : m.Vectors()) {
        Mix(h, std::hash<std::string>{}(name));
        for (int i = 0; i < 4; ++i) MixFloat(h, v[i]);
    }
    for (const auto& [name, f] : m.Floats()) {
        Mix(h, std::hash<std::string>{}(name));
        MixFloat(h, f);
    }
    for (const auto& [name, slot] : m.Textures()) {
        Mix(h, std::hash<std::string>{}(name));
        Mix(h, std::hash<const void*>{}(slot.texture.get()));
        for (const float f : {slot.offset.x, slot.offset.y, slot.scale.x, slot.scale.y})
            MixFloat(h, f);
    }
    return h;
}

bool MaterialPool::Same(const Material& a, const Material& b) {
    return a.Shader() == b.Shader() && a.RenderQueue() == b.RenderQueue() &&
           a.Vectors() == b.Vectors() && a.Floats() == b.Floats() && SameTextures(a, b);
}

std::shared_ptr<Material> MaterialPool::Like(const std::shared_ptr<Material>& m) {
    if (!m) return m;
    auto& bucket = mByHash[mHash(*m)];
    std::erase_if(bucket, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    // Same reads the current settings, so a pooled material edited since it was filed can't be
    // returned for its old values.
    for (const auto& w : bucket)
        if (auto known = w.lock(); known && Same(*known, *m)) return known;
    bucket.push_back(m);
    // This counts buckets, not materials. The sweep may erase buckets, but the one just filled
    // holds a live material and stays.
    if (mByHash.size() >= mSweepAt) {
        Sweep();
        // Doubling keeps sweeps rare as the pool grows: 300 buckets left puts the next one at 600,
        // while 100 left puts it at 256.
        mSweepAt = std::max<size_t>(256, mByHash.size() * 2);
    }
    return m;
}

void MaterialPool::Sweep() {
    for (auto it = mByHash.begin(); it != mByHash.end();) {
        std::erase_if(it->second, [](const std::weak_ptr<Material>& w) { return w.expired(); });
        // Erasing returns the next iterator, so the loop advances either way.
        it = it->second.empty() ? mByHash.erase(it) : std::next(it);
    }
}

}  // namespace engine

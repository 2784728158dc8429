/*
 * Creates and destroys a scene and lists those of its roots that are still alive.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name, int handle) : mName(std::move(name)), mHandle(handle) {}
// Destroying mRoots needs the complete GameObject type included here.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(mRoots.size());
    for (const auto& r : mRoots)
        if (r->Alive()) out.push_back(r.get());
    return out;
}

}  // namespace engine

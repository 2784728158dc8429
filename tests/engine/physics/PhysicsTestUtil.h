/*
 * Helpers for the physics tests that build a named box collider object and step a World in fixed
 * ticks of 0.02 s.
 */
#pragma once
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace physics_test {

inline engine::GameObject* Box(const std::string& name, engine::Vec3 pos,
                               engine::Vec3 size = engine::Vec3(1), int layer = 0) {
    auto* g = engine::GameObject::Create(name);
    g->GetTransform().SetPosition(pos);
    g->SetLayer(layer);
    g->AddComponent<engine::BoxCollider>()->Size = size;
    return g;
}

// Rounds to whole ticks: 0.06 s gives 3.
inline void RunFor(engine::World& w, float seconds) {
    const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) w.Tick(0.02f);
}

}  // namespace physics_test

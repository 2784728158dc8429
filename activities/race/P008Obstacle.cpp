/*
 * Builds obstacles from table rows and takes them out of play when hit. The object's name carries
 * the key from creation to Awake(), which turns it back into a number and finds the row.
 * OnLeaveMap() then removes what a runner could touch and leaves the model standing.
 */
#include "activities/race/P008Obstacle.h"

#include <charconv>

#include "engine/physics/Physics.h"
#include "framework/media/Common.h"
#include "game_model/Entity.h"

ENGINE_REGISTER(P008Obstacle)
ENGINE_REGISTER(P008FenceObs)
ENGINE_REGISTER(P008ParticleObs)
ENGINE_REGISTER(P008CloudObs)

using engine::GameObject;
using game_model::P008ObstacleTemplate;

void P008Obstacle::Describe(engine::TypeBuilder<P008Obstacle>& t) {
    t.Method("HitMe", &P008Obstacle::HitMe);
}

// Accepts a whole decimal number and nothing around it: "12" gives 12, while "12a", " 5", "+5", an
// empty name or an overflowing one fail and leave key unchanged.
bool P008Obstacle::ParseKey(const std::string& name, int& key) {
    const char* end = name.data() + name.size();
    int value = 0;
    const auto [ptr, ec] = std::from_chars(name.data(), end, value);
    if (name.empty() || ec != std::errc() || ptr != end) return false;
    key = value;
    return true;
}

GameObject* P008Obstacle::CloneModel(const std::string& obsKey, GameObject* parent) {
    const P008ObstacleTemplate* row = P008ObstacleTemplate::Tem(obsKey);
    if (row == nullptr) {
        engine::Log::Warning("P008Obstacle: no obstacle row " + obsKey);
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(row->PrefabPath, parent, true);
    if (go != nullptr) {
        // Must precede AddComponent in Create(), because Awake() parses this name.
        go->SetName(obsKey);
    }
    return go;
}

// Copies local values, which match the old place only under the same parent; Replace() sees to
// that.
void P008Obstacle::CopyPlace(const GameObject& from, GameObject& to) {
    const engine::Transform& f = from.GetTransform();
    engine::Transform& t = to.GetTransform();
    t.SetLocalPosition(f.LocalPosition());
    t.SetLocalScale(f.LocalScale());
    t.SetLocalRotation(f.LocalRotation());
}

void P008Obstacle::Awake() {
    GameObject& go = GetGameObject();
    // A name that is no key leaves the obstacle without a row: runners pass it unharmed.
    if (ParseKey(go.Name(), Key))
        Template = P008ObstacleTemplate::Tem(std::to_string(Key));
    else
        engine::Log::Warning("P008Obstacle: '" + go.Name() + "' is not an obstacle key");
    go.SetLayer(engine::Layers::NameToLayer(kLayer));
    // Comes last so that overrides find Key, Template and the layer already set.
    SuperAwake();
}

void P008Obstacle::OnLeaveMap() {
    GameObject& go = GetGameObject();
    // Destroyed immediately, so no further contact can come from this collider in the same step.
    if (auto* c = go.GetComponent<engine::Collider>()) engine::Object::DestroyImmediate(c);
    if (GameObject* pickup = ToolUtils::FindGameObjectByNameInAllChildren(&go, kPickupName))
        engine::Object::Destroy(pickup);
}

void P008FenceObs::SuperStart() {
    mEntity = GetGameObject().AddComponent<game_model::Entity>();
}

void P008CloudObs::OnLeaveMap() {
    P008Obstacle::OnLeaveMap();
    Common::ShowParticles(kSnowEffect, &GetGameObject(), 0);
}

/*
 * Steers a computer racer through the stage callbacks it overrides. While it rushes, its place
 * relative to Player sets both its pace and its odds of jumping the next obstacle. Without a
 * Player it neither jumps nor changes pace here.
 */
#include "activities/race/P008AI.h"

#include <cmath>

#include "activities/race/P008Obstacle.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

ENGINE_REGISTER(P008AI)

using engine::WrapMode;

void P008AI::Describe(engine::TypeBuilder<P008AI>& t) {
    t.Setting("SafeDistance", &P008AI::SafeDistance)
        .Setting("JumpMaxDistance", &P008AI::JumpMaxDistance);
}

bool P008AI::CanSpeedUp() {
    return engine::Random::Value() < 0.35f;
}

void P008AI::OnRushUpdate(Tarvex::Stage& s) {
    P008Ani::OnRushUpdate(s);
    if (!Player) return;
    const float own = GetTransform().Position().x;
    const float other = Player->GetTransform().Position().x;
    if (std::fabs(other - own) < SafeDistance) {
        Jump(0.8f);
    } else if (other > own) {
        Jump(1);
        // Runs again on each rush update and so restarts its one second; with a default of 2 the
        // target is 2.2 behind the player and 1.8 ahead.
        SpeedFor(kPickupFactor * DefaultSpeed, 1);
    } else {
        Jump(0.5f);
        SpeedFor(0.9f * DefaultSpeed, 1);
    }
}

void P008AI::Jump(float probability) {
    const engine::Ray ray{GetTransform().Position(), engine::Vec3(1, 0, 0)};
    const int layer = engine::Layers::NameToLayer(P008Obstacle::kLayer);
    if (layer < 0) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, JumpMaxDistance, 1u << layer)) return;
    // A failed draw moves the obstacle to layer 0, outside the ray's mask, so the next update
    // cannot draw for it again.
    if (probability >= engine::Random::Value())
        SetStage(PonyStage::Jump, false);
    else if (hit.collider != nullptr)
        hit.collider->GetGameObject().SetLayer(0);
}

void P008AI::OnRankingEnter(Tarvex::Stage& s) {
    P008Ani::OnRankingEnter(s);
    PlayAnimation("idle", WrapMode::Loop, 0, 0.9f);
}

/*
 * Chains the start of a race: the Ready clip plays once, and its completion moves the racer to
 * Rush at a speed within 0.5 of DefaultSpeed.
 */
#include "activities/race/P008Player.h"

#include "engine/core/Random.h"

ENGINE_REGISTER(P008Player)

using engine::WrapMode;

void P008Player::OnReadyEnter(Tarvex::Stage&) {
    PlayAnimation("A_play", WrapMode::Once, 0, 0.9f);
    OnceCompleted([this] {
        SetStage(PonyStage::Rush, false);
        SpeedFor(DefaultSpeed + engine::Random::Range(-0.5f, 0.5f), 3);
    });
}

void P008Player::OnReadyExit(Tarvex::Stage&) {
    // Drops the pending callback, so that leaving Ready early can't start the rush later.
    RemoveCompleted();
}

void P008Player::OnRankingEnter(Tarvex::Stage& s) {
    P008Ani::OnRankingEnter(s);
    PlayAnimation("A_play", WrapMode::Loop, 0, 0.9f);
    OnceCompleted([this] { PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f); });
}

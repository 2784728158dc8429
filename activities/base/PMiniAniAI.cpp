/*
 * Runs a small animation loop for a puppy that takes no part in the game. Waking starts the idle
 * animation and a repeating call to WaitForSitDown, which either begins the sitting chain or
 * restarts the idle. The chain goes from sitting down through "AtoB" back to idle, each step
 * hooking the next onto the completion event.
 */
#include "activities/base/PMiniAniAI.h"

#include <memory>

#include "engine/core/Random.h"

ENGINE_REGISTER(PMiniAniAI)

void PMiniAniAI::Describe(engine::TypeBuilder<PMiniAniAI>& t) {
    t.Method("WaitForSitDown", &PMiniAniAI::WaitForSitDown);
}

// The handler needs its own token to remove itself, but Add returns that only after the lambda is
// built, so both share a holder on the heap. Without the removal, every later completion would run
// the handler again.
void PMiniAniAI::OnceCompleted(void (PMiniAniAI::*handler)()) {
    auto token = std::make_shared<engine::Event<void()>::Token>();
    *token = OnAnimationCompleted.Add(
        [this, token, handler] {
            OnAnimationCompleted.Remove(*token);
            (this->*handler)();
        },
        this);
}

void PMiniAniAI::SuperAwake() {
    Animal::SuperAwake();
    StartPlayAnimation();
}

void PMiniAniAI::StartPlayAnimation() {
    PlayAnimation("B_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
    // Drawn separately for each puppy, so that neighbours do not all move in step.
    mFirstDelay = engine::Random::Range(6, 12);
    mPeriod = engine::Random::Range(6, 10);
    InvokeRepeating("WaitForSitDown", float(mFirstDelay), float(mPeriod));
}

void PMiniAniAI::WaitForSitDown() {
    if (engine::Random::Range(1, 3) == 1) {
        PlayAnimation("B_sit_high", engine::WrapMode::Once, 0.3f, 0.6f);
        OnceCompleted(&PMiniAniAI::OnAniSitDownCompleted);
    } else {
        PlayAnimation("B_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
        OnceCompleted(&PMiniAniAI::OnAniBarkCompleted);
    }
}

void PMiniAniAI::OnAniSitDownCompleted() {
    PlayAnimation("AtoB", engine::WrapMode::Once, 0.35f, 0.6f);
    OnceCompleted(&PMiniAniAI::OnAniAtoBCompleted);
}

void PMiniAniAI::OnAniAtoBCompleted() {
    PlayAnimation("B_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
}

void PMiniAniAI::OnAniBarkCompleted() {
    PlayAnimation("B_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
}

/*
 * Starts the puppy on its idle clip and lets a clip played once fall back to it.
 */
#include "activities/frisbee/P005AniAI.h"

#include <memory>

#include "activities/frisbee/P005Scene.h"

ENGINE_REGISTER(P005AniAI)

void P005AniAI::SuperAwake() {
    Animal::SuperAwake();
    PlayAnimation("C_idle", 0.3f, 0.6f);
}

void P005AniAI::PlayThenIdle(const std::string& clip) {
    PlayAnimation(clip, 0.3f, 0.6f);
    // Add returns the token after the lambda is built, so both share it and the handler can remove
    // itself after one run.
    auto token = std::make_shared<AnimationCompleted::Token>();
    *token = OnAnimationCompleted.Add(
        [this, token] {
            OnAnimationCompleted.Remove(*token);
            PlayAnimation("C_idle", 0.3f, 0.6f);
        },
        this);
}

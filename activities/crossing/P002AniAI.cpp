/*
 * Starts the puppy's looping idle clip after the base has woken.
 */
#include "activities/crossing/P002AniAI.h"

ENGINE_REGISTER(P002AniAI)

void P002AniAI::SuperAwake() {
    Animal::SuperAwake();
    PlayAnimation("A_idle", engine::WrapMode::Loop, 0.1f, 0.9f);
}

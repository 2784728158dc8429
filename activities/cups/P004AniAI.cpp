/*
 * Starts the puppy's idle loop once the base class has awoken.
 */
#include "activities/cups/P004AniAI.h"

#include "activities/cups/P004Scene.h"

ENGINE_REGISTER(P004AniAI)

void P004AniAI::SuperAwake() {
    Animal::SuperAwake();
    PlayAnimation("C_idle", engine::WrapMode::Loop, 0.1f, 0.9f);
}

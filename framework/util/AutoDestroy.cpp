/*
 * Schedules its object's destruction in two steps, so Delay is read when the short timer fires,
 * not in Start.
 */
#include "framework/util/AutoDestroy.h"

using namespace engine;

ENGINE_REGISTER(AutoDestroy)

void AutoDestroy::Start() {
    Invoke(&AutoDestroy::DoDestroySelf, 0.01f);
}

void AutoDestroy::DoDestroySelf() {
    Object::Destroy(&GetGameObject(), Delay);
}

void AutoDestroy::Describe(TypeBuilder<AutoDestroy>& t) {
    t.Setting("Delay", &AutoDestroy::Delay).Method("DoDestroySelf", &AutoDestroy::DoDestroySelf);
}

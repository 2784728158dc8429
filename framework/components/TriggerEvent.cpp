/*
 * Raises two events for one trigger entry, the plain one first.
 */
#include "framework/components/TriggerEvent.h"

void TriggerEvent::OnTriggerEnter(engine::Collider& other) {
    OnEventTriggerEnter.Raise(other);
    OnEventTriggerEnterOther.Raise(GetGameObject(), other);
}

ENGINE_REGISTER(TriggerEvent)

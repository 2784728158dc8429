#pragma once
// Relays its object's trigger and collision notices as events, so a page can react to a
// zone or a hit without a component class of its own.
#include "engine/core/Core.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

class TriggerEvent : public engine::Component {
    ENGINE_COMPONENT(TriggerEvent, engine::Component)
public:
    using ColEvent = engine::Event<void(engine::Collider&)>;
    using ColEventOther = engine::Event<void(engine::GameObject&, engine::Collider&)>;
    using CollisionEvent = engine::Event<void(const engine::Collision&)>;

    ColEvent OnEventTriggerEnter;
    ColEvent OnEventTriggerStay;
    ColEvent OnEventTriggerExit;
    // Right after OnEventTriggerEnter, with this relaying object first.
    ColEventOther OnEventTriggerEnterOther;
    CollisionEvent OnEventCollisionEnter;
    CollisionEvent OnEventCollisionStay;
    CollisionEvent OnEventCollisionExit;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override { OnEventTriggerStay.Raise(other); }
    void OnTriggerExit(engine::Collider& other) override { OnEventTriggerExit.Raise(other); }
    void OnCollisionEnter(const engine::Collision& c) override { OnEventCollisionEnter.Raise(c); }
    void OnCollisionStay(const engine::Collision& c) override { OnEventCollisionStay.Raise(c); }
    void OnCollisionExit(const engine::Collision& c) override { OnEventCollisionExit.Raise(c); }

    static void Describe(engine::TypeBuilder<TriggerEvent>&) {}
};

#pragma once
// Particle hits relayed as an event, and an effect that waits, emits for a set time, stops
// and removes itself.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class ParticleSystem;
}

// One particle hit: the emitting system's object and the object it ran into.
struct ParticleCollisionEvent {
    engine::Ref<engine::GameObject> emitter;
    engine::Ref<engine::GameObject> colliderComponent;
};

class ParticleCollision : public engine::Component {
    ENGINE_COMPONENT(ParticleCollision, engine::Component)
public:
    using EventOnParticleCollision = engine::Event<void(const ParticleCollisionEvent&)>;
    EventOnParticleCollision OnCollision;
    // Reused for every notice.
    std::vector<ParticleCollisionEvent> collisionEvents;

    void OnParticleCollision(engine::GameObject& other) override;
    static void Describe(engine::TypeBuilder<ParticleCollision>&) {}
};

class ParticleController : public engine::Component {
    ENGINE_COMPONENT(ParticleController, engine::Component)
public:
    enum class ParticleState { ParticleStateStart, ParticleStateEmitting, ParticleStateFinish };

    float StartDelayTime = 0;
    // Below 0.01 the effect emits until stopped.
    float EmitTime = 0;
    float DestoryDelay = 2;
    bool IsAutoDestroy = true;

    // "Particles/NAME/NAME" as a child of parent at `offset`, on the parent's layer.
    static ParticleController* Generate(engine::GameObject* parent, engine::Vec3 offset,
                                        const std::string& particleName);
    void Emit(float duration);
    void Emit(float delay, float duration);
    void Stop();

    ParticleState State() const { return mState; }
    engine::ParticleSystem* Emitter() const { return mEmiter.Get(); }

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<ParticleController>& t);

private:
    float mCurrentDelayTime = 0;
    float mCurrentEmitTime = 0;
    engine::Ref<engine::ParticleSystem> mEmiter;
    ParticleState mState = ParticleState::ParticleStateStart;
};

#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"
#include "engine/fx/ParticleTypes.h"

namespace engine {

// What a particle's step ran into: filled by the physics side (see SetRaycaster).
struct ParticleRayHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    GameObject* object = nullptr;
};

// Live particles, one entry per index. Positions and velocities are in the simulation space:
// the emitter's local space (Local) or the world (World).
struct ParticleArrays {
    std::vector<Vec3> position, velocity;
    std::vector<float> age, lifetime, startSize, size;
    std::vector<Color> startColor, color;
    size_t Count() const { return position.size(); }
    size_t Capacity() const { return position.capacity(); }
    void Remove(size_t i);  // swaps the last one in
    void Clear();
    void Reserve(size_t n);
};

// A particle emitter simulated on the CPU in LateUpdate, after game code has moved things.
// Drawing is the renderer's business: it reads Particles() each frame.
class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)
public:
    enum class Space { Local, World };
    enum class ShapeType { None, Cone, Sphere, Box };

    // Main module.
    float Duration = 5.0f;
    bool Looping = true;
    bool PlayOnAwake = true;
    float StartDelay = 0.0f;
    ParticleRange StartLifetime{5.0f};
    ParticleRange StartSpeed{5.0f};
    ParticleRange StartSize{1.0f};
    Color StartColor = Color::White();
    float GravityModifier = 0.0f;
    int MaxParticles = 1000;
    Space SimulationSpace = Space::Local;
    int RandomSeed = 0;  // 0: drawn from engine::Random at each Play
    // Emission.
    float RateOverTime = 10.0f;
    std::vector<ParticleBurst> Bursts;
    // Shape: cones and boxes emit along +Z, spheres outwards.
    ShapeType Shape = ShapeType::Cone;
    float ShapeAngle = 25.0f;  // degrees
    float ShapeRadius = 1.0f;
    Vec3 ShapeBox{1, 1, 1};
    // Over the particle's life (empty: unchanged).
    ParticleCurve SizeOverLifetime;
    ParticleGradient ColorOverLifetime;
    // Collision with the physics world.
    bool Collision = false;
    int CollisionLayers = -1;
    float Bounce = 0.0f;        // share of speed kept along the normal
    float Dampen = 0.0f;        // share of speed lost on every hit
    float LifetimeLoss = 0.0f;  // share of the lifetime lost on every hit (1: dies)
    bool SendCollisionMessages = true;

    void Play(bool withChildren = true);
    // Stops emitting; live particles run out unless cleared too.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, whether playing or not; the particles then live out their time.
    void Emit(int count);
    // Runs t seconds at once (from the start when restart), then stays paused.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool IsPlaying() const { return mPlaying && !mPaused; }
    bool IsPaused() const { return mPaused; }
    bool IsEmitting() const { return mEmitting; }
    // Emitting or holding particles, this system or (withChildren) any below it.
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(mParticles.Count()); }
    float Time() const { return mTime; }
    const ParticleArrays& Particles() const { return mParticles; }
    // World position of particle i.
    Vec3 WorldPosition(size_t i) const;

    // The physics side casts each colliding particle's step; without one, Collision does
    // nothing. Returns a hit within maxDistance along the ray.
    using Raycaster =
        std::function<bool(const Ray&, float maxDistance, uint32_t layers, ParticleRayHit&)>;
    static void SetRaycaster(Raycaster caster);
    static bool HasRaycaster();

    // One step of dt seconds (LateUpdate calls it with the frame time).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(TypeBuilder<ParticleSystem>& t);

private:
    void PlayByName() { Play(); }
    void StopByName() { Stop(); }
    void ClearByName() { Clear(); }
    template <typename Fn>
    void ForTree(bool withChildren, Fn fn);
    void PlayOne();
    void EmitOne(float age);
    // The most particles this emitter can have alive at once, for reserving room.
    size_t PeakCount() const;
    void Advance(float dt);
    void Collide(size_t i, float dt, std::vector<GameObject*>& hitObjects);
    void EmissionStep(float t0, float t1);

    ParticleArrays mParticles;
    std::mt19937 mRng{1};
    float mTime = 0;
    float mDelayLeft = 0;
    float mRateCarry = 0;
    bool mPlaying = false;
    bool mPaused = false;
    bool mEmitting = false;
    bool mPlayedOnEnable = false;
};

}  // namespace engine

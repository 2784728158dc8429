/*
 * Simulates particles on the CPU: emits them from a rate and bursts, ages and moves them, bounces
 * them off what a ray caster hits and reports the hits. LateUpdate and Simulate both drive Step,
 * which advances the living particles, then runs down the start delay and emits. mEmitting means
 * new particles may still come, mPlaying that Step has work, and mPaused that Step does nothing; a
 * stopped system keeps playing until its last particle is gone. Positions and velocities are
 * stored in the space SimulationSpace names.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER(ParticleSystem)

namespace {

constexpr float kGravity = 9.81f;
// Keeps EmissionStep finite: a looping run subtracts the duration on each pass, and a zero
// duration would never use up the step.
constexpr float kMinDuration = 0.05f;
constexpr float kSimulateStep = 1.0f / 30.0f;

// Built on first use, so another library can install its caster during static initialisation,
// whatever the order.
ParticleSystem::Raycaster& Caster() {
    static ParticleSystem::Raycaster caster;
    return caster;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// The last particle fills the gap, so removal is cheap but order is lost: removing index 0 from A,
// B, C leaves C, B. All eight arrays must drop the same index, or one particle would get another's
// fields. The index must be valid.
void ParticleArrays::Remove(size_t i) {
    auto drop = [i](auto& v) {
        v[i] = v.back();
        v.pop_back();
    };
    drop(position);
    drop(velocity);
    drop(age);
    drop(lifetime);
    drop(startSize);
    drop(size);
    drop(startColor);
    drop(color);
}

void ParticleArrays::Clear() {
    position.clear();
    velocity.clear();
    age.clear();
    lifetime.clear();
    startSize.clear();
    size.clear();
    startColor.clear();
    color.clear();
}

void ParticleArrays::Reserve(size_t n) {
    position.reserve(n);
    velocity.reserve(n);
    age.reserve(n);
    lifetime.reserve(n);
    startSize.reserve(n);
    size.reserve(n);
    startColor.reserve(n);
    color.reserve(n);
}

// Play, Stop and Clear are bound to their ByName functions, while Emit is bound directly.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Setting("Duration", &ParticleSystem::Duration)
        .Setting("Looping", &ParticleSystem::Looping)
        .Setting("PlayOnAwake", &ParticleSystem::PlayOnAwake)
        .Setting("StartDelay", &ParticleSystem::StartDelay)
        .Setting("StartLifetime", &ParticleSystem::StartLifetime)
        .Setting("StartSpeed", &ParticleSystem::StartSpeed)
        .Setting("StartSize", &ParticleSystem::StartSize)
        .Setting("StartColor", &ParticleSystem::StartColor)
        .Setting("GravityModifier", &ParticleSystem::GravityModifier)
        .Setting("MaxParticles", &ParticleSystem::MaxParticles)
        .Enum("SimulationSpace", &ParticleSystem::SimulationSpace,
              {{"Local", Space::Local}, {"World", Space::World}})
        .Setting("RandomSeed", &ParticleSystem::RandomSeed)
        .Setting("RateOverTime", &ParticleSystem::RateOverTime)
        .Setting("Bursts", &ParticleSystem::Bursts)
        .Enum("Shape", &ParticleSystem::Shape,
              {{"None", ShapeType::None},
               {"Cone", ShapeType::Cone},
               {"Sphere", ShapeType::Sphere},
               {"Box", ShapeType::Box}})
        .Setting("ShapeAngle", &ParticleSystem::ShapeAngle)
        .Setting("ShapeRadius", &ParticleSystem::ShapeRadius)
        .Setting("ShapeBox", &ParticleSystem::ShapeBox)
        .Setting("SizeOverLifetime", &ParticleSystem::SizeOverLifetime)
        .Setting("ColorOverLifetime", &ParticleSystem::ColorOverLifetime)
        .Setting("Collision", &ParticleSystem::Collision)
        .Setting("CollisionLayers", &ParticleSystem::CollisionLayers)
        .Setting("Bounce", &ParticleSystem::Bounce)
        .Setting("Dampen", &ParticleSystem::Dampen)
        .Setting("LifetimeLoss", &ParticleSystem::LifetimeLoss)
        .Setting("SendCollisionMessages", &ParticleSystem::SendCollisionMessages)
        .Method("Play", &ParticleSystem::PlayByName)
        .Method("Stop", &ParticleSystem::StopByName)
        .Method("Clear", &ParticleSystem::ClearByName)
        .Method("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::SetRaycaster(Raycaster caster) {
    Caster() = std::move(caster);
}

bool ParticleSystem::HasRaycaster() {
    return static_cast<bool>(Caster());
}

// This system comes first and is skipped in the child list, so fn runs on it once.
template <typename Fn>
void ParticleSystem::ForTree(bool withChildren, Fn fn) {
    fn(*this);
    if (!withChildren) return;
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        if (p != this) fn(*p);
}

// On a system that is still emitting this only lifts the pause and keeps the clock. Otherwise a
// new run starts, and particles left from the last one live on beside it.
void ParticleSystem::PlayOne() {
    mPaused = false;
    if (mEmitting) return;
    // A fresh run: its own random sequence, drawn from the engine's seeded one.
    mRng.seed(RandomSeed != 0 ? static_cast<uint32_t>(RandomSeed)
                              : static_cast<uint32_t>(Random::Engine()()));
    mTime = 0;
    mDelayLeft = std::max(StartDelay, 0.0f);
    mRateCarry = 0;
    mPlaying = true;
    mEmitting = true;
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& p) {
        // Living particles are left to run out unless clear is set, and the pause is lifted
        // because a paused Step would never age them.
        p.mEmitting = false;
        p.mPaused = false;
        if (clear) p.mParticles.Clear();
        if (p.mParticles.Count() == 0) p.mPlaying = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.mPaused = true; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.mParticles.Clear(); });
}

// Works without Play: mPlaying alone makes Step move the particles until they die, with no further
// emission. An idle system is reseeded first, so a fixed RandomSeed repeats the same burst.
void ParticleSystem::Emit(int count) {
    if (!mPlaying && !mEmitting)
        mRng.seed(RandomSeed != 0 ? static_cast<uint32_t>(RandomSeed)
                                  : static_cast<uint32_t>(Random::Engine()()));
    for (int i = 0; i < count; ++i) EmitOne(0);
    if (mParticles.Count() > 0) mPlaying = true;
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForTree(withChildren, [t, restart](ParticleSystem& p) {
        if (restart) {
            p.mParticles.Clear();
            p.mEmitting = false;
            p.mPlaying = false;
        }
        p.PlayOne();
        // Cut into short steps so that a long time does not become one coarse move: 0.05 seconds
        // run as 0.0333 and then 0.0167. The system is left paused; Play carries on from there.
        for (float left = t; left > 0; left -= kSimulateStep) p.Step(std::min(left, kSimulateStep));
        p.mPaused = true;
    });
}

// A system waiting out its start delay counts as alive, since mEmitting is already set.
bool ParticleSystem::IsAlive(bool withChildren) const {
    if (mEmitting || mParticles.Count() > 0) return true;
    if (!withChildren) return false;
    for (const ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        if (p != this && (p->mEmitting || p->mParticles.Count() > 0)) return true;
    return false;
}

// The index is not checked; it must be below the particle count.
Vec3 ParticleSystem::WorldPosition(size_t i) const {
    const Vec3 p = mParticles.position[i];
    return SimulationSpace == Space::Local ? GetTransform().TransformPoint(p) : p;
}

void ParticleSystem::OnEnable() {
    if (PlayOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
    mParticles.Clear();
    mPlaying = mEmitting = mPaused = false;
}

// A delta of zero changes nothing, because Step returns at once.
void ParticleSystem::LateUpdate() {
    Step(engine::Time::DeltaTime());
}

size_t ParticleSystem::PeakCount() const {
    // The rate over the longest life, plus every burst of as many cycles as one life spans.
    const float life = std::max(StartLifetime.max, StartLifetime.min);
    const float duration = std::max(Duration, kMinDuration);
    double bursts = 0;
    for (const ParticleBurst& b : Bursts) bursts += std::max(b.count, 0);
    // With a life of 2, a duration of 1, a rate of 10 and one burst of 5, a looping system gets 3
    // cycles and a peak of 20 + 1 + 15 = 36. The result is an estimate for reserving memory;
    // EmitOne enforces the real limit.
    const double cycles = Looping ? std::ceil(life / duration) + 1 : 1;
    const double peak = std::ceil(std::max(RateOverTime, 0.0f) * life) + 1 + bursts * cycles;
    return static_cast<size_t>(std::clamp(peak, 1.0, double(std::max(MaxParticles, 1))));
}

// The age is the time from emission to the end of the current step. Nothing is added when the
// system is full, or when the particle would already be dead by then.
void ParticleSystem::EmitOne(float age) {
    if (static_cast<int>(mParticles.Count()) >= MaxParticles) return;
    const float lifetime = StartLifetime.Pick(mRng);
    if (lifetime <= 0 || age >= lifetime) return;
    // Room for the whole swarm at the first particle, so the arrays do not grow bit by bit.
    if (mParticles.Count() == mParticles.Capacity())
        mParticles.Reserve(std::max(PeakCount(), mParticles.Capacity() * 2));
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Points are drawn in the enclosing cube until one falls inside the sphere, which keeps them
    // uniform. The number of random draws therefore varies; the disc below works the same way.
    auto inUnitSphere = [&] {
        for (;;) {
            const Vec3 v(u(mRng), u(mRng), u(mRng));
            if (glm::dot(v, v) <= 1.0f) return v;
        }
    };
    auto inUnitDisc = [&] {
        for (;;) {
            const Vec2 v(u(mRng), u(mRng));
            if (glm::dot(v, v) <= 1.0f) return v;
        }
    };
    Vec3 pos(0), dir(0, 0, 1);
    switch (Shape) {
        case ShapeType::None:
            break;
        case ShapeType::Cone: {
            // Spread grows from the axis to the rim, so the cone keeps its angle at any radius.
            const Vec2 d = inUnitDisc();
            pos = Vec3(d.x, d.y, 0) * ShapeRadius;
            // At 45 degrees spread is 1, so a rim sample (1, 0) leaves along (1, 0, 1) normalized
            // and the centre goes straight ahead. The clamp stays short of 90, where the tangent
            // has no finite value.
            const float spread = std::tan(std::clamp(ShapeAngle, 0.0f, 89.0f) * kDeg2Rad);
            dir = glm::normalize(Vec3(d.x * spread, d.y * spread, 1.0f));
            break;
        }
        case ShapeType::Sphere: {
            const Vec3 v = inUnitSphere();
            pos = v * ShapeRadius;
            const float len = glm::length(v);
            // A sample almost at the centre has no usable direction, and dividing by its length
            // could give NaN.
            dir = len > 1e-5f ? v / len : Vec3(0, 0, 1);
            break;
        }
        case ShapeType::Box:
            pos = Vec3(u(mRng), u(mRng), u(mRng)) * ShapeBox * 0.5f;
            break;
    }
    const Transform& t = GetTransform();
    Vec3 gravity(0, -kGravity * GravityModifier, 0);
    // Position, direction and gravity must end up in one space before they are combined below.
    if (SimulationSpace == Space::World) {
        pos = t.TransformPoint(pos);
        dir = t.TransformDirection(dir);
    } else {
        gravity = t.InverseTransformDirection(gravity);
    }
    Vec3 vel = dir * StartSpeed.Pick(mRng);
    // Emitted part-way through the step: already as old as the rest of it.
    pos += vel * age + 0.5f * gravity * age * age;
    // Added after the move, which needs the launch velocity.
    vel += gravity * age;
    const float size = StartSize.Pick(mRng);
    const float life = age / lifetime;
    mParticles.position.push_back(pos);
    mParticles.velocity.push_back(vel);
    mParticles.age.push_back(age);
    mParticles.lifetime.push_back(lifetime);
    mParticles.startSize.push_back(size);
    mParticles.size.push_back(size * SizeOverLifetime.Evaluate(life));
    mParticles.startColor.push_back(StartColor);
    mParticles.color.push_back(Multiply(StartColor, ColorOverLifetime.Evaluate(life)));
}

// Emits for the stretch from t0 to t1 of the cycle's clock, split where a cycle ends. With a
// duration of 1, the stretch 0.9 to 1.2 runs as 0.9 to 1.0 and then, shifted back by 1, as 0 to
// 0.2, leaving mTime at 0.2.
void ParticleSystem::EmissionStep(float t0, float t1) {
    const float duration = std::max(Duration, kMinDuration);
    float t = t0, end = t1;
    while (mEmitting && t < end) {
        const float segEnd = std::min(end, duration);
        // The interval excludes its start and includes its end, so a burst on a step boundary
        // fires once; time 0 has no earlier step and is let in separately.
        for (const ParticleBurst& b : Bursts)
            if ((b.time > t || (t == 0 && b.time == 0)) && b.time <= segEnd)
                for (int k = 0; k < b.count; ++k) EmitOne(end - b.time);
        if (RateOverTime > 0) {
            // The carry keeps fractions of a particle between steps. A rate of 10 over 0 to 0.25
            // makes 2.5: two particles, emitted at 0.1 and 0.2, and 0.5 carried on.
            mRateCarry += RateOverTime * (segEnd - t);
            const int n = static_cast<int>(std::floor(mRateCarry));
            mRateCarry -= static_cast<float>(n);
            // Spread over the segment at the rate's own spacing, the newest last.
            for (int k = 0; k < n; ++k) {
                const float emittedAt =
                    segEnd - (mRateCarry + static_cast<float>(n - 1 - k)) / RateOverTime;
                EmitOne(std::max(end - emittedAt, 0.0f));
            }
        }
        t = segEnd;
        if (t >= duration) {
            if (Looping) {
                // Both ends shift together, so the time left and the ages taken from end stay
                // right.
                t -= duration;
                end -= duration;
            } else {
                mEmitting = false;
            }
        }
    }
    mTime = std::min(t, duration);
}

// Moves one particle by dt, or to the surface it hits. The ray is cast in world space, so local
// particles are converted there and back. The caller must have checked that a caster is installed.
void ParticleSystem::Collide(size_t i, float dt, std::vector<GameObject*>& hitObjects) {
    const bool local = SimulationSpace == Space::Local;
    const Transform& t = GetTransform();
    Vec3& pos = mParticles.position[i];
    Vec3& vel = mParticles.velocity[i];
    const Vec3 from = local ? t.TransformPoint(pos) : pos;
    const Vec3 step = (local ? t.TransformVector(vel) : vel) * dt;
    const float len = glm::length(step);
    ParticleRayHit hit;
    // The length test also guards the division by len for a particle at rest.
    if (len < 1e-6f ||
        !Caster()(Ray{from, step / len}, len, static_cast<uint32_t>(CollisionLayers), hit)) {
        pos += vel * dt;
        return;
    }
    // An object is listed once per step, however many particles hit it.
    if (hit.object &&
        std::find(hitObjects.begin(), hitObjects.end(), hit.object) == hitObjects.end())
        hitObjects.push_back(hit.object);
    // A lifetime of 4 with a loss of 0.25 becomes 3. Advance checks the age again afterwards, so a
    // full loss kills the particle in this step.
    mParticles.lifetime[i] -= mParticles.lifetime[i] * std::clamp(LifetimeLoss, 0.0f, 1.0f);
    const Vec3 v = local ? t.TransformVector(vel) : vel;
    // A hit without a normal is treated as facing straight back along the path.
    const Vec3 normal = glm::length(hit.normal) > 0 ? glm::normalize(hit.normal) : -step / len;
    const Vec3 along = glm::dot(v, normal) * normal;
    // Bounce scales only the part along the normal, Dampen the whole. Velocity (3, -4, 0) on a
    // floor with Bounce 0.5 and Dampen 0.5 becomes (3, 2, 0), then (1.5, 1, 0).
    const Vec3 bounced = (v - along - along * Bounce) * (1.0f - std::clamp(Dampen, 0.0f, 1.0f));
    // Lifted slightly off the surface so that the next ray does not start on it. The rest of the
    // step's movement is dropped.
    const Vec3 at = hit.point + normal * 1e-3f;
    pos = local ? t.InverseTransformPoint(at) : at;
    vel = local ? t.InverseTransformVector(bounced) : bounced;
}

void ParticleSystem::Advance(float dt) {
    const Transform& t = GetTransform();
    Vec3 gravity(0, -kGravity * GravityModifier, 0);
    if (SimulationSpace == Space::Local) gravity = t.InverseTransformDirection(gravity);
    const bool collide = Collision && Caster();
    // Kept between frames; taken out while in use, so a system stepped from a collision
    // handler gets a buffer of its own.
    thread_local std::vector<GameObject*> spareHits;
    std::vector<GameObject*> hitObjects = std::move(spareHits);
    hitObjects.clear();
    ParticleArrays& p = mParticles;
    // Going backwards makes Remove safe here: the particle moved into slot i comes from the end
    // and has already been advanced.
    for (size_t i = p.Count(); i-- > 0;) {
        p.age[i] += dt;
        if (p.age[i] >= p.lifetime[i]) {
            p.Remove(i);
            continue;
        }
        p.velocity[i] += gravity * dt;
        if (collide) {
            Collide(i, dt, hitObjects);
            if (p.age[i] >= p.lifetime[i]) {
                p.Remove(i);
                continue;
            }
        } else {
            p.position[i] += p.velocity[i] * dt;
        }
        const float life = p.age[i] / p.lifetime[i];
        p.size[i] = p.startSize[i] * SizeOverLifetime.Evaluate(life);
        p.color[i] = Multiply(p.startColor[i], ColorOverLifetime.Evaluate(life));
    }
    if (hitObjects.empty() || !SendCollisionMessages) {
        spareHits = std::move(hitObjects);
        return;
    }
    // Both sides hear of it, as the original engine does: the hit object's components with
    // this system's object, and this object's components with the hit object.
    const Ref<GameObject> self(&GetGameObject());
    // Messages wait until the particle loop is done, because a handler may emit into, clear or
    // stop this very system and so change the arrays.
    for (GameObject* raw : hitObjects) {
        const Ref<GameObject> other(raw);
        auto tell = [](const Ref<GameObject>& receiver, const Ref<GameObject>& about) {
            if (!receiver) return;
            thread_local std::vector<Ref<Component>> spareComps;
            std::vector<Ref<Component>> comps = std::move(spareComps);
            comps.clear();
            // Handlers may add or destroy components, so the loop runs over a copy of references
            // and tests them again before use.
            for (const auto& c : receiver->Components()) comps.emplace_back(c.get());
            for (const Ref<Component>& c : comps) {
                if (!c || !about) continue;
                World::Guard(c.Get(), "OnParticleCollision",
                             [&] { c->OnParticleCollision(*about.Get()); });
            }
            comps.clear();
            spareComps = std::move(comps);
        };
        tell(other, self);
        // A system whose particles hit its own object tells it only once.
        if (other.Get() != self.Get()) tell(self, other);
    }
    spareHits = std::move(hitObjects);
}

void ParticleSystem::Step(float dt) {
    if (!mPlaying || mPaused || dt <= 0) return;
    // Runs before emission, because new particles already carry their age within this step and
    // would otherwise be moved twice. mEmitting is read afterwards, as a collision handler may
    // have called Stop.
    Advance(dt);
    if (mEmitting) {
        float emitDt = dt;
        if (mDelayLeft > 0) {
            // Only the time left after the delay emits: with 0.1 of delay left and a dt of 0.25,
            // emission gets 0.15.
            const float used = std::min(mDelayLeft, emitDt);
            mDelayLeft -= used;
            emitDt -= used;
        }
        if (emitDt > 0) EmissionStep(mTime, mTime + emitDt);
    }
    // Nothing is left to move or emit, so later steps return at once until Play or Emit.
    if (!mEmitting && mParticles.Count() == 0) mPlaying = false;
}

}  // namespace engine

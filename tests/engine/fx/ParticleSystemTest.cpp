// Particle emission, lifetime, hierarchy, simulation space and collision notices.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/fx/Billboards.h"
#include "engine/fx/Fx.h"
#include "engine/scene/SceneModule.h"

namespace engine::test {
namespace {

// Frames of 1/64 s keep the emission arithmetic exact.
constexpr float kDt = 1.0f / 64.0f;

// Gives each test its own world and the same random seed, so random lifetimes and shapes come out
// alike on each run.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = std::make_unique<World>();
        Random::Seed(1234);
    }
    void TearDown() override {
        // The raycaster is static and may hold a pointer to an object of this world, so it is
        // dropped before the world is destroyed.
        ParticleSystem::SetRaycaster(nullptr);
        mWorld.reset();
    }
    // Returns a system that is neutral until a test changes it: no emission, no speed, and a 100 s
    // lifetime that outlasts the runs here. A test then sets what it measures and calls Play or
    // Emit itself.
    static ParticleSystem* System(const char* name = "Fx", Transform* parent = nullptr) {
        // Set up while inactive, as scene data is, so PlayOnAwake sees the final settings.
        GameObject* g = GameObject::Create(name, parent);
        g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->PlayOnAwake = false;
        g->SetActive(true);
        // These settings can follow activation because PlayOnAwake is already off, so nothing has
        // started yet.
        ps->Shape = ParticleSystem::ShapeType::None;
        ps->StartSpeed = 0;
        ps->StartLifetime = 100;
        ps->RateOverTime = 0;
        return ps;
    }
    void Run(float seconds) {
        // Rounding to the nearest frame keeps a tiny float error from losing one: 0.5 s gives 32
        // ticks and 1 s gives 64.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i)
            mWorld->Tick(kDt);
    }
    std::unique_ptr<World> mWorld;
};

// The 100 s lifetime means nothing dies during a run, so the particle count equals the number
// emitted, up to the cap.
TEST_F(ParticleTest, EmissionByRateAndBursts) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleBurst> bursts;
        float duration;
        bool looping;
        int maxParticles;
        float run;
        int expected;
    };
    // With a 1 s loop, a run of 2.5 s passes loop starts at 0, 1 and 2, so a burst of 4 gives 12.
    // A rate of 16 with a burst of 10 gives 26 after one second. The one-shot emits for its first
    // second and stays at 16.
    const Case cases[] = {
        {"rate", 16, {}, 5, true, 1000, 1.0f, 16},
        {"rate, half a second", 16, {}, 5, true, 1000, 0.5f, 8},
        {"bursts", 0, {{0, 5}, {0.5f, 3}}, 5, true, 1000, 1.0f, 8},
        {"burst not yet due", 0, {{0.75f, 3}}, 5, true, 1000, 0.5f, 0},
        {"bursts repeat each loop", 0, {{0, 4}}, 1, true, 1000, 2.5f, 12},
        {"one-shot stops after its duration", 16, {}, 1, false, 1000, 3.0f, 16},
        {"rate and burst", 16, {{0.25f, 10}}, 5, true, 1000, 1.0f, 26},
        {"capped", 64, {{0, 20}}, 5, true, 5, 1.0f, 5},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = System(c.what);
        ps->RateOverTime = c.rate;
        ps->Bursts = c.bursts;
        ps->Duration = c.duration;
        ps->Looping = c.looping;
        ps->MaxParticles = c.maxParticles;
        ps->Play();
        Run(c.run);
        EXPECT_EQ(ps->ParticleCount(), c.expected) << c.what;
        // Removed at once, so that the next case does not tick this system as well.
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

// Room for the whole swarm comes with the first particle: the arrays never grow again while
// the emitter runs, and a cap bounds the room as it bounds the count.
TEST_F(ParticleTest, ArraysTakeTheSwarmInOneStep) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleBurst> bursts;
        float lifetime;
        int maxParticles;
    };
    // In the overlapping case a 2.5 s lifetime spans several 1 s loops. Between 2 s and 2.5 s
    // three bursts of 4 and two bursts of 2 are alive together, 16 particles, so room for one
    // loop's 6 would be too little.
    const Case cases[] = {
        {"rate", 16, {}, 2, 1000},
        {"bursts over overlapping loops", 0, {{0, 4}, {0.5f, 2}}, 2.5f, 1000},
        {"rate and burst", 30, {{0.25f, 10}}, 1.5f, 1000},
        {"capped", 64, {{0, 20}}, 2, 5},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = System(c.what);
        ps->RateOverTime = c.rate;
        ps->Bursts = c.bursts;
        ps->Duration = 1;
        ps->StartLifetime = c.lifetime;
        ps->MaxParticles = c.maxParticles;
        ps->Play();
        // A quarter of a second is enough for the first particles to exist in each case, and so
        // for the arrays to have taken their room.
        Run(0.25f);
        ASSERT_GT(ps->ParticleCount(), 0) << c.what;
        const size_t room = ps->Particles().Capacity();
        EXPECT_LE(room, size_t(c.maxParticles)) << c.what;
        int most = 0;
        // Three lifetimes take the system past the point where deaths balance births, so the peak
        // falls inside the watched frames. A lifetime of 2 s means 384 frames.
        for (int i = 0; i < int(3 * c.lifetime / kDt); ++i) {
            Run(kDt);
            most = std::max(most, ps->ParticleCount());
            // A fatal check, since after one growth the remaining frames would report the same
            // failure again.
            ASSERT_EQ(ps->Particles().Capacity(), room) << c.what << " grew at frame " << i;
        }
        EXPECT_GE(room, size_t(most)) << c.what;
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

TEST_F(ParticleTest, StartDelayHoldsEmissionBack) {
    ParticleSystem* ps = System();
    ps->RateOverTime = 16;
    ps->StartDelay = 0.5f;
    ps->Play();
    // The delay is over exactly here, with nothing emitted though the system already counts as
    // playing. The next half second yields 16 x 0.5 = 8, so the delayed time is not made up for.
    Run(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 8);
}

TEST_F(ParticleTest, ParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = System();
    ps->StartLifetime = 0.5f;
    ps->Bursts = {{0, 10}};
    // Emission ends at 0.25 s while the particles live to 0.5 s. At the first check the system is
    // therefore alive through its particles alone, and at the second both they and the playing
    // state are gone.
    ps->Duration = 0.25f;
    ps->Looping = false;
    ps->Play();
    Run(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 10);
    EXPECT_TRUE(ps->IsAlive());
    Run(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->IsPlaying());

    // Random lifetimes stay within their range and age from the moment of emission.
    ps->StartLifetime = ParticleRange(0.25f, 0.75f);
    // The system is still a one-shot, and having run out it is started again by Play, which fires
    // the burst at time 0 anew.
    ps->Bursts = {{0, 200}};
    ps->Play();
    // One frame short of the shortest lifetime, so none of the 200 may have died yet.
    Run(0.25f - kDt);
    EXPECT_EQ(ps->ParticleCount(), 200);
    // The age is now one frame under 0.5 s, the middle of the range, where about 100 should
    // remain. The bounds of 50 and 150 leave ample room for chance.
    Run(0.25f);
    EXPECT_GT(ps->ParticleCount(), 50);
    EXPECT_LT(ps->ParticleCount(), 150);
    // This brings the total to 0.75 s, the longest lifetime, by which the last particle must be
    // gone.
    Run(0.25f + kDt);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleTest, LoopingStaysAliveOneShotEnds) {
    for (const bool looping : {true, false}) {
        ParticleSystem* ps = System();
        ps->Looping = looping;
        ps->Duration = 1;
        ps->RateOverTime = 16;
        ps->StartLifetime = 0.5f;
        ps->Play();
        // The one-shot emits until 1 s and its last particles die by about 1.5 s, so at 3 s it has
        // long ended, while the looping system is in its third cycle or just past it.
        Run(3.0f);
        EXPECT_EQ(ps->IsAlive(), looping) << looping;
        EXPECT_EQ(ps->IsPlaying(), looping) << looping;
        EXPECT_EQ(ps->ParticleCount() > 0, looping) << looping;
        // Stopping lets the live ones run out; then nothing is left.
        ps->Stop();
        EXPECT_FALSE(ps->IsEmitting());
        // As long as the particle lifetime, so even one born just before Stop has expired.
        Run(0.5f);
        EXPECT_FALSE(ps->IsAlive());
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

TEST_F(ParticleTest, ChildSystemsFollowTheParent) {
    ParticleSystem* parent = System("Parent");
    ParticleSystem* child = System("Child", &parent->GetTransform());
    ParticleSystem* grandchild = System("Grandchild", &child->GetTransform());
    for (ParticleSystem* p : {parent, child, grandchild}) p->RateOverTime = 16;

    // Passing false leaves the children out; the calls without it reach down to the grandchild.
    parent->Play(false);
    EXPECT_TRUE(parent->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    parent->Stop(false, true);

    parent->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    Run(0.5f);
    EXPECT_EQ(grandchild->ParticleCount(), 8);

    parent->Pause();
    // Time spent paused emits nothing and is not owed later. After Play, 0.25 s adds 16 x 0.25 = 4
    // to the 8 already there, which also shows that Play resumes and does not start over.
    Run(0.5f);
    EXPECT_TRUE(grandchild->IsPaused());
    EXPECT_EQ(grandchild->ParticleCount(), 8);
    parent->Play();
    Run(0.25f);
    EXPECT_EQ(grandchild->ParticleCount(), 12);

    // Clear empties the whole branch but leaves it emitting; ending emission takes a separate
    // Stop.
    parent->Clear();
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_EQ(grandchild->ParticleCount(), 0);
    EXPECT_TRUE(child->IsEmitting());

    parent->Stop();
    EXPECT_FALSE(grandchild->IsEmitting());
    // A child still holding particles keeps the parent alive.
    grandchild->Emit(1);
    // The parent itself is stopped and was cleared, so asked alone it is dead. Asked with its
    // children it finds the particle just emitted into the stopped grandchild.
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive());
}

TEST_F(ParticleTest, PlayOnAwakeAndDeactivation) {
    GameObject* g = GameObject::Create("Sparkle");
    g->SetActive(false);
    // PlayOnAwake is left at its default here, and the start comes from activating the object, not
    // from adding the component.
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->RateOverTime = 16;
    ps->Shape = ParticleSystem::ShapeType::None;
    EXPECT_FALSE(ps->IsPlaying());
    g->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 8);
    // Deactivation drops the live particles at once; unlike Stop, it does not let them run out.
    g->SetActive(false);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, SimulationSpaceWhenTheEmitterMoves) {
    // In world space the particle ignores the emitter and ends 1 m along the old +Z, at (0, 0, 1).
    // In local space it sits at (0, 0, 1) relative to the emitter; the quarter turn carries +Z
    // onto +X, and the offset of 5 makes it (6, 0, 0).
    struct Case {
        ParticleSystem::Space space;
        Vec3 expected;
    };
    // Emitted at the origin heading along the emitter's +Z at 1 m/s; then the emitter moves
    // by (5, 0, 0) and turns a quarter to the right.
    const Case cases[] = {
        {ParticleSystem::Space::World, {0, 0, 1}},
        {ParticleSystem::Space::Local, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = System();
        ps->SimulationSpace = c.space;
        ps->StartSpeed = 1;
        // Emission has to come before the move, because the particle takes its starting position
        // and heading from the emitter's pose at this moment.
        ps->Emit(1);
        Transform& t = ps->GetTransform();
        t.SetPosition(Vec3(5, 0, 0));
        t.SetEulerAngles(Vec3(0, 90, 0));
        Run(1.0f);
        ASSERT_EQ(ps->ParticleCount(), 1);
        const Vec3 p = ps->WorldPosition(0);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3) << static_cast<int>(c.space);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3) << static_cast<int>(c.space);
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

TEST_F(ParticleTest, ShapesEmitWhereAndWhitherTheySay) {
    struct Case {
        ParticleSystem::ShapeType shape;
        float maxFromAxis;  // of the heading, as sin
        float maxRadius;
    };
    // The cone's limit is the sine of a 25 degree half angle, about 0.42. Box particles all head
    // along +Z, so their sine is 0, and the farthest corner of a unit box lies sqrt(3 x 0.25),
    // about 0.87, from the centre. A limit of 1 for the sphere allows any heading.
    const Case cases[] = {
        {ParticleSystem::ShapeType::Cone, std::sin(25 * kDeg2Rad) + 1e-4f, 1.0f},
        {ParticleSystem::ShapeType::Sphere, 1.0f, 1.0f},
        {ParticleSystem::ShapeType::Box, 0.0f, std::sqrt(0.75f) + 1e-4f},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = System();
        ps->Shape = c.shape;
        ps->StartSpeed = 1;
        ps->Emit(300);
        // Read before any tick, so the positions are still the points of emission.
        const auto& p = ps->Particles();
        float widest = 0;
        for (size_t i = 0; i < p.Count(); ++i) {
            EXPECT_LE(glm::length(p.position[i]), c.maxRadius);
            const Vec3 d = p.velocity[i];
            EXPECT_NEAR(glm::length(d), 1, 1e-4);
            // The velocity has length 1, so the length of its x and y part is the sine of its
            // angle to the +Z axis.
            EXPECT_LE(glm::length(Vec2(d.x, d.y)), c.maxFromAxis);
            if (c.shape == ParticleSystem::ShapeType::Sphere) {
                // A dot product of 1 between two unit vectors means they agree: sphere particles
                // fly straight out from the centre.
                EXPECT_NEAR(glm::dot(glm::normalize(p.position[i]), d), 1, 1e-3);
            }
            widest = std::max(widest, glm::length(Vec2(d.x, d.y)));
        }
        if (c.shape == ParticleSystem::ShapeType::Cone) {
            // The upper limit alone would also pass if each particle went straight ahead. This
            // asks for a real spread, out of a possible 0.42.
            EXPECT_GT(widest, 0.3f);
        }
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

TEST_F(ParticleTest, OverLifetimeCurvesAndGravity) {
    ParticleSystem* ps = System();
    ps->StartLifetime = 1;
    ps->StartSize = 2;
    ps->StartColor = Color(1, 0.5f, 1, 1);
    ps->SizeOverLifetime.keys = {{0, 1}, {1, 0}};
    ps->ColorOverLifetime.keys = {{0, Color::White()}, {1, Color(1, 1, 1, 0)}};
    ps->GravityModifier = 1;
    ps->Emit(1);
    // Half the 1 s lifetime, in 32 steps. Velocity is updated before position, so the fall is 9.81
    // x (32 x 33 / 2) / 4096, about 1.265, against 1.226 by the exact formula; the tolerance of
    // 0.05 covers that gap.
    Run(0.5f);
    ASSERT_EQ(ps->ParticleCount(), 1);
    const auto& p = ps->Particles();
    // Curves scale the starting values and do not replace them. The size is 2 x 0.5 = 1, alpha is
    // 1 x 0.5, and green keeps its starting 0.5 because the curve stays at 1 there.
    EXPECT_NEAR(p.size[0], 1.0f, 1e-3);
    EXPECT_NEAR(p.color[0].a, 0.5f, 1e-3);
    EXPECT_NEAR(p.color[0].g, 0.5f, 1e-3);
    // Fallen about g t^2 / 2 (the step is semi-implicit, so a little more).
    EXPECT_NEAR(p.position[0].y, -0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_NEAR(p.velocity[0].y, -9.81f * 0.5f, 1e-3);
}

TEST_F(ParticleTest, SeededRunsRepeatAndSimulateJumpsAhead) {
    // Seeds before creating the system, so that whatever it draws comes from the same point of the
    // sequence for equal seeds.
    auto run = [this](uint64_t seed) {
        Random::Seed(seed);
        ParticleSystem* ps = System();
        ps->Shape = ParticleSystem::ShapeType::Sphere;
        ps->StartSpeed = ParticleRange(1, 3);
        ps->RateOverTime = 16;
        // Advances the system by a second without a world tick and leaves it paused, with the 16
        // particles a normal second would emit.
        ps->Simulate(1.0f);
        // A copy, because the system is destroyed before the positions are compared.
        std::vector<Vec3> out = ps->Particles().position;
        EXPECT_TRUE(ps->IsPaused());
        EXPECT_EQ(ps->ParticleCount(), 16);
        Object::DestroyImmediate(&ps->GetGameObject());
        return out;
    };
    const auto a = run(9), b = run(9), c = run(10);
    EXPECT_EQ(a, b);
    // Without this check, a system that ignored the random source would pass as repeatable.
    EXPECT_NE(a, c);
}

// A stand-in for the physics side: the ground plane y = 0, as one object.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder, Component)
public:
    // Names are stored, not pointers, so an entry stays readable after the object it names is
    // destroyed.
    std::vector<std::string> heard;
    void OnParticleCollision(GameObject& other) override { heard.push_back(other.Name()); }
};

TEST_F(ParticleTest, CollisionNotifiesBothSidesAndResponds) {
    GameObject* ground = GameObject::Create("Ground");
    auto* groundEar = ground->AddComponent<Recorder>();
    ParticleSystem::SetRaycaster(
        [ground](const Ray& ray, float maxDistance, uint32_t layers, ParticleRayHit& hit) {
            // The plane is on layer bit 0 and is hit from above by falling rays. Turning down
            // level and rising rays keeps the division below from meeting zero, and lets a bounced
            // particle leave without hitting again.
            if (!(layers & 1) || ray.direction.y >= 0 || ray.origin.y < 0) return false;
            // Height divided by the rate of descent gives the distance along the ray: from y = 1
            // straight down it is 1 / 1 = 1.
            const float d = ray.origin.y / -ray.direction.y;
            if (d > maxDistance) return false;
            hit = {ray.GetPoint(d), Vec3(0, 1, 0), d, ground};
            return true;
        });
    struct Case {
        const char* what;
        float bounce, lifetimeLoss;
        int layers;
        bool hits;
        bool survives;
    };
    // A mask of -1 has all bits set, while ~1 has all but bit 0, so the raycaster reports no hit
    // and the particles fall through.
    const Case cases[] = {
        {"dies on impact", 0, 1, -1, true, false},
        {"bounces", 1, 0, -1, true, true},
        {"other layers", 0, 1, ~1, false, true},
    };
    for (const Case& c : cases) {
        // The ground is shared by the cases, so notices from the previous one must be cleared.
        groundEar->heard.clear();
        ParticleSystem* ps = System("Sprinkler");
        auto* selfEar = ps->GetGameObject().AddComponent<Recorder>();
        ps->GetTransform().SetPosition(Vec3(0, 1, 0));
        ps->SimulationSpace = ParticleSystem::Space::World;
        ps->StartSpeed = 4;
        ps->GetTransform().SetEulerAngles(Vec3(90, 0, 0));  // +Z turned to face down
        ps->Collision = true;
        ps->CollisionLayers = c.layers;
        ps->Bounce = c.bounce;
        ps->LifetimeLoss = c.lifetimeLoss;
        ps->Emit(3);
        // At 4 m/s the 1 m drop takes about 0.25 s, half the run. The rest is enough for a bounced
        // particle to rise again and for one that misses to get well below -0.5.
        Run(0.5f);
        EXPECT_EQ(ps->ParticleCount(), c.survives ? 3 : 0) << c.what;
        if (c.hits) {
            // One notice per step with hits, not one per particle.
            ASSERT_EQ(groundEar->heard.size(), 1u) << c.what;
            EXPECT_EQ(groundEar->heard[0], "Sprinkler") << c.what;
            ASSERT_EQ(selfEar->heard.size(), 1u) << c.what;
            EXPECT_EQ(selfEar->heard[0], "Ground") << c.what;
        } else {
            EXPECT_TRUE(groundEar->heard.empty()) << c.what;
        }
        if (c.survives && c.hits) {
            EXPECT_GE(ps->WorldPosition(0).y, 0.0f) << c.what;
            // An upward velocity shows the particle was reflected and not merely held at the
            // ground.
            EXPECT_GT(ps->Particles().velocity[0].y, 0.0f) << c.what;
        }
        if (!c.hits) {
            EXPECT_LT(ps->WorldPosition(0).y, -0.5f) << c.what;
        }
        Object::DestroyImmediate(&ps->GetGameObject());
    }
}

TEST(ParticleEffectPaths, OnlyPlainNames) {
    EXPECT_EQ(ParticleEffects::PathOf("SelectDog"), "Particles/SelectDog/SelectDog");
    // The name becomes both folder and file, so an empty name, a parent reference or a separator
    // of either kind yields no path.
    for (const char* bad : {"", "..", "a/b", "..\\x", "/abs"})
        EXPECT_FALSE(ParticleEffects::PathOf(bad).has_value()) << bad;
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(Billboards, QuadPerParticleFacingTheCamera) {
    ParticleArrays p;
    p.position = {{0, 0, 0}, {5, 1, 0}};
    p.size = {2, 0.5f};
    p.color = {Color::Red(), Color(1, 1, 1, 0.5f)};
    // The arrays run in parallel, one entry per particle, so even those the quads do not show are
    // sized to two before Remove takes an entry out.
    for (auto* v : {&p.age, &p.lifetime, &p.startSize}) v->resize(2);
    p.velocity.resize(2);
    p.startColor.resize(2);
    BillboardMesh m;
    BuildBillboards(p, Vec3(1, 0, 0), Vec3(0, 0, 1), m);
    ASSERT_EQ(m.vertices.size(), 8u);
    ASSERT_EQ(m.triangles.size(), 12u);
    // The first corner is the centre less half the size along both given axes. With size 2 that is
    // (-1, 0, -1); for the second particle, half of 0.5 takes (5, 1, 0) to (4.75, 1, -0.25).
    EXPECT_EQ(m.vertices[0], Vec3(-1, 0, -1));
    EXPECT_EQ(m.vertices[2], Vec3(1, 0, 1));
    EXPECT_EQ(m.vertices[4], Vec3(4.75f, 1, -0.25f));
    EXPECT_EQ(m.colors[3], Color::Red());
    EXPECT_EQ(m.colors[7].a, 0.5f);
    // Indices count through the shared vertex array, so the second quad starts at vertex 4.
    EXPECT_EQ(m.triangles[6], 4u);
    EXPECT_EQ(m.uv[2], Vec2(1, 1));
    // Fewer particles next frame: the arrays shrink with them.
    p.Remove(0);
    BuildBillboards(p, Vec3(1, 0, 0), Vec3(0, 1, 0), m);
    EXPECT_EQ(m.vertices.size(), 4u);
    // The second axis is now +Y, so the quarter unit comes off y, 1 - 0.25 = 0.75, and z stays 0.
    EXPECT_EQ(m.vertices[0], Vec3(4.75f, 0.75f, 0));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(ParticleData, SettingsReadFromData) {
    World w;
    const auto data = nlohmann::json::parse(R"({"objects": [{"name": "Confetti",
      "components": [{"type": "ParticleSystem", "settings": {
        "Duration": 2, "Looping": false, "PlayOnAwake": false, "StartLifetime": [1, 2],
        "StartSpeed": 3, "StartColor": "#ff8000", "SimulationSpace": "World",
        "RateOverTime": 0, "Bursts": [[0, 10], [1.5, 4]], "Shape": "Sphere",
        "ShapeRadius": 0.5, "SizeOverLifetime": [[1, 0], [0, 1]],
        "ColorOverLifetime": [[0, [1, 1, 1, 1]], [1, "#ffffff00"]], "CollisionLayers": -1}}]}]})");
    GameObject* g = Instantiate(*Template::Parse(data, "confetti.json"));
    ASSERT_NE(g, nullptr);
    auto* ps = g->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->StartLifetime, ParticleRange(1, 2));
    // A single number in the data reads as a range of one value, a pair as its two ends.
    EXPECT_EQ(ps->StartSpeed, ParticleRange(3));
    EXPECT_EQ(ps->SimulationSpace, ParticleSystem::Space::World);
    EXPECT_EQ(ps->Shape, ParticleSystem::ShapeType::Sphere);
    EXPECT_EQ(ps->Bursts, (std::vector<ParticleBurst>{{0, 10}, {1.5f, 4}}));
    // Keys come in any order and are sorted by time.
    EXPECT_FLOAT_EQ(ps->SizeOverLifetime.Evaluate(0.25f), 0.75f);
    // One key gives its colour as an array and the other as hex text; halfway, alpha lies between
    // 1 and 0.
    EXPECT_FLOAT_EQ(ps->ColorOverLifetime.Evaluate(0.5f).a, 0.5f);
    EXPECT_EQ(ps->CollisionLayers, -1);
    EXPECT_FALSE(ps->IsPlaying());

    // A wrong shape of value is a data error naming the setting.
    struct Bad {
        const char* settings;
        const char* key;
    };
    // Each entry breaks one rule: a range with three numbers, a burst with a fractional count,
    // curve keys that are not pairs, and an unknown shape name.
    const Bad cases[] = {
        {R"({"StartSpeed": [1, 2, 3]})", "ParticleSystem.StartSpeed"},
        {R"({"Bursts": [[0.5, 1.5]]})", "ParticleSystem.Bursts"},
        {R"({"SizeOverLifetime": [0, 1]})", "ParticleSystem.SizeOverLifetime"},
        {R"({"Shape": "Donut"})", "ParticleSystem.Shape"},
    };
    // The errors below are expected, so they are kept off the console until the loop is done.
    Log::SetConsole(false);
    for (const Bad& c : cases) {
        // A fresh copy per case, so that one bad setting does not carry over into the next.
        auto broken = data;
        broken["objects"][0]["components"][0]["settings"] = nlohmann::json::parse(c.settings);
        LogCapture log;
        GameObject* made = nullptr;
        std::string error;
        try {
            made = Instantiate(*Template::Parse(broken, "broken.json"));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(made, nullptr) << c.settings;
        // The error may arrive as an exception or as a log line. Either will do if it names the
        // setting, but no object may result.
        EXPECT_TRUE(error.find(c.key) != std::string::npos || log.Contains(c.key)) << c.settings;
    }
    Log::SetConsole(true);
}

}  // namespace
}  // namespace engine::test

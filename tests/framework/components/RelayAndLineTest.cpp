// The trigger relay through real physics, the particle controller's life, and named lines.
#include "engine/fx/FxPhysics.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "framework/components/ParticleComponents.h"
#include "framework/components/SimpleDrawLine.h"
#include "framework/components/TriggerEvent.h"
#include "tests/framework/components/ComponentsFixture.h"

using namespace engine;

namespace comptest {
namespace {

using TriggerEventTest = ComponentsTest;

TEST_F(TriggerEventTest, ForwardsEnterStayAndExit) {
    GameObject* zone = GameObject::Create("Zone");
    // The zone stays at the origin and the pup starts 5 units away, so the two boxes are apart
    // until the test moves one.
    zone->AddComponent<BoxCollider>()->IsTrigger = true;
    auto* relay = zone->AddComponent<TriggerEvent>();
    GameObject* pup = GameObject::Create("Pup");
    pup->GetTransform().SetPosition(Vec3(5, 0, 0));
    pup->AddComponent<BoxCollider>();
    auto* body = pup->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the pup moves only when the test sets its position.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);

    std::vector<std::string> seen;
    relay->OnEventTriggerEnter.Add(
        [&](Collider& c) { seen.push_back("enter " + c.GetGameObject().Name()); });
    // This variant also passes the relay's own object, which lets one handler serve several zones.
    relay->OnEventTriggerEnterOther.Add([&](GameObject& self, Collider& c) {
        seen.push_back("enterOther " + self.Name() + " " + c.GetGameObject().Name());
    });
    // Stays are counted apart from the list, since their number depends on how many physics steps
    // fit into the frames.
    int stays = 0;
    relay->OnEventTriggerStay.Add([&](Collider&) { ++stays; });
    relay->OnEventTriggerExit.Add(
        [&](Collider& c) { seen.push_back("exit " + c.GetGameObject().Name()); });

    Frames(3);
    EXPECT_TRUE(seen.empty());
    // Jumps straight into the zone; the overlap is found by the physics steps of the frames that
    // follow.
    pup->GetTransform().SetPosition(Vec3(0, 0, 0));
    Frames(10);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "enter Pup");
    EXPECT_EQ(seen[1], "enterOther Zone Pup");
    EXPECT_GT(stays, 0);
    pup->GetTransform().SetPosition(Vec3(5, 0, 0));
    Frames(10);
    // Three entries in all: the enter pair was not repeated while the pup stayed inside, and
    // leaving added one exit.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], "exit Pup");
}

// Both sides of a hit relay it the same way round: the emitter, then what it ran into.
TEST_F(TriggerEventTest, ParticleHitsAreRelayedFromEitherSide) {
    // Comes before the emitter is made and fired, so that its particles can hit the box collider.
    InstallParticlePhysics();
    GameObject* wall = GameObject::Create("Wall");
    wall->GetTransform().SetPosition(Vec3(0, 0, 3));
    wall->AddComponent<BoxCollider>()->Size = Vec3(4, 4, 0.5f);
    auto* wallRelay = wall->AddComponent<ParticleCollision>();

    GameObject* hose = GameObject::Create("Hose");
    // Held inactive during setup so that PlayOnAwake = false and the other settings are in place
    // before the system wakes.
    hose->SetActive(false);
    auto* ps = hose->AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    // With no shape and a rate of 0, the only particles are the two from Emit below, and both take
    // the same path.
    ps->Shape = ParticleSystem::ShapeType::None;
    ps->SimulationSpace = ParticleSystem::Space::World;
    ps->StartSpeed = 6;
    ps->StartLifetime = 5;
    ps->RateOverTime = 0;
    ps->Collision = true;
    // A hit costs the whole lifetime, so a particle ends at the wall and cannot bounce back for a
    // second event.
    ps->LifetimeLoss = 1;
    auto* hoseRelay = hose->AddComponent<ParticleCollision>();
    hose->SetActive(true);

    std::vector<std::pair<std::string, std::string>> atWall, atHose;
    wallRelay->OnCollision.Add([&](const ParticleCollisionEvent& e) {
        atWall.emplace_back(e.emitter->Name(), e.colliderComponent->Name());
    });
    hoseRelay->OnCollision.Add([&](const ParticleCollisionEvent& e) {
        atHose.emplace_back(e.emitter->Name(), e.colliderComponent->Name());
    });
    ps->Emit(2);
    // The wall's near face is at 3 - 0.25 = 2.75. At speed 6 the particles need about 0.46 s to
    // reach it, and 30 frames give 0.5 s. The lifetime of 5 s is no limit here.
    Frames(30);
    using Pair = std::pair<std::string, std::string>;
    // Two particles striking together make one event for each relay, not one for each particle.
    ASSERT_EQ(atWall.size(), 1u);
    EXPECT_EQ(atWall[0], Pair("Hose", "Wall"));
    ASSERT_EQ(atHose.size(), 1u);
    EXPECT_EQ(atHose[0], Pair("Hose", "Wall"));
    EXPECT_EQ(wallRelay->collisionEvents.size(), 1u);
}

class ParticleControllerTest : public ComponentsTest {
protected:
    // The particle system is added before the controller, which hands it out as Emitter().
    ParticleController* Make() {
        GameObject* go = GameObject::Create("Fx");
        go->AddComponent<ParticleSystem>();
        return go->AddComponent<ParticleController>();
    }
};

TEST_F(ParticleControllerTest, DefaultsEmitFromTheFirstFrameUntilStopped) {
    ParticleController* c = Make();
    // Nothing plays before the first frame, even though the particle system is already on the
    // object.
    EXPECT_FALSE(c->Emitter()->IsPlaying());
    Frames(1);
    EXPECT_EQ(c->State(), ParticleController::ParticleState::ParticleStateEmitting);
    EXPECT_TRUE(c->Emitter()->IsPlaying());
    Seconds(5);
    EXPECT_TRUE(c->Emitter()->IsPlaying());

    const Ref<GameObject> obj(&c->GetGameObject());
    // Keeps the object after Stop; with automatic removal on, it would go about 2 s after the
    // emission ends, well inside the 3 s waited below.
    c->IsAutoDestroy = false;
    c->Stop();
    EXPECT_FALSE(c->Emitter()->IsEmitting());
    Seconds(3);
    EXPECT_TRUE(obj);
}

TEST_F(ParticleControllerTest, TimedEmissionAfterADelayThenRemoval) {
    ParticleController* c = Make();
    // Half a second of delay, then one second of emission. At 0.1 s per tick the checks fall at
    // 0.4 s (waiting), 0.6 s (emitting), 1.5 s (still emitting), 1.6 s (finished), 3.5 s (object
    // still there) and 3.7 s (gone), which puts the removal about 2 s after the finish.
    c->Emit(0.5f, 1.0f);
    const Ref<GameObject> obj(&c->GetGameObject());
    Seconds(0.4f, 0.1f);
    EXPECT_EQ(c->State(), ParticleController::ParticleState::ParticleStateStart);
    EXPECT_FALSE(c->Emitter()->IsPlaying());
    Seconds(0.2f, 0.1f);
    EXPECT_EQ(c->State(), ParticleController::ParticleState::ParticleStateEmitting);
    EXPECT_TRUE(c->Emitter()->IsPlaying());
    Seconds(0.9f, 0.1f);
    EXPECT_EQ(c->State(), ParticleController::ParticleState::ParticleStateEmitting);
    Seconds(0.1f, 0.1f);
    EXPECT_EQ(c->State(), ParticleController::ParticleState::ParticleStateFinish);
    Seconds(1.9f, 0.1f);
    EXPECT_TRUE(obj);
    Seconds(0.2f, 0.1f);
    EXPECT_FALSE(obj);
}

// Lines live in static storage and outlast a World, so they are cleared on both sides of each
// test. TearDown clears them before the base class drops the World.
class SimpleDrawLineTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        SimpleDrawLine::Clear();
    }
    void TearDown() override {
        SimpleDrawLine::Clear();
        ComponentsTest::TearDown();
    }
    // The name must be registered, as the result of Find is dereferenced unchecked. The reference
    // is no longer valid after Clear.
    static VectorLine& Line(const std::string& name) { return *SimpleDrawLine::Find(name)->Line; }
};

TEST_F(SimpleDrawLineTest, NewLineIsNearlyInvisibleAndFlows) {
    SimpleDrawLine::Create("throw");
    ASSERT_NE(GameObject::Find("_SimpleDrawLine_"), nullptr);
    VectorLine& l = Line("throw");
    EXPECT_EQ(VectorLine::Find("throw").get(), &l);
    EXPECT_FLOAT_EQ(l.Width(), 3.0f);
    EXPECT_EQ(l.Texture(), "Effect/Line/Line");
    EXPECT_TRUE(l.Points().empty());
    const Color c = l.GetColor();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1 / 255.0f);
    Seconds(1.0f);
    // A new line already flows, at 1 unit per second.
    EXPECT_NEAR(l.TextureOffset, 1.0f, 1e-3f);
    SimpleDrawLine::PlayTexFlow("throw", -3);
    Seconds(1.0f);
    // The new speed carries on from the present offset: 1 - 3 * 1 s = -2.
    EXPECT_NEAR(l.TextureOffset, -2.0f, 1e-3f);
    SimpleDrawLine::StopTexFlow("throw");
    Seconds(0.5f);
    EXPECT_NEAR(l.TextureOffset, -2.0f, 1e-3f);
}

TEST_F(SimpleDrawLineTest, FadesRunWithTheFramesAndEndOnTheColour) {
    SimpleDrawLine::Create("throw");
    VectorLine& l = Line("throw");
    SimpleDrawLine::Show("throw", 0.3f);
    // Half of the 0.3 s fade, so alpha is near 0.5; the next 0.16 s take it just past the end.
    Seconds(0.15f);
    EXPECT_GT(l.GetColor().a, 0.4f);
    EXPECT_LT(l.GetColor().a, 0.6f);
    Seconds(0.16f);
    EXPECT_FLOAT_EQ(l.GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(l.GetColor().g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(l.GetColor().b, 1.0f);

    // Hide at once stops a running fade.
    SimpleDrawLine::Show("throw", 0);
    SimpleDrawLine::Hide("throw", 0.3f);
    Seconds(0.1f);
    // The 0.3 s fade has about 0.2 s left at this point. Were it still running, the frames below
    // would overwrite the alpha of 0.
    SimpleDrawLine::Hide("throw", 0);
    EXPECT_FLOAT_EQ(l.GetColor().a, 0.0f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(l.GetColor().a, 0.0f);

    // Scaled time: nothing moves while the game is paused.
    SimpleDrawLine::Show("throw", 0.3f);
    // Seconds still ticks the World at scale 0, because it adds up the dt it passes in rather than
    // game time. The scale is global, so it is put back before the test ends.
    Time::SetTimeScale(0);
    Seconds(0.5f);
    Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(l.GetColor().a, 0.0f);
}

TEST_F(SimpleDrawLineTest, DrawReplacesThePointsAndRedraws) {
    SimpleDrawLine::Create("throw");
    VectorLine& l = Line("throw");
    SimpleDrawLine::Draw("throw", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    EXPECT_EQ(l.Points().size(), 3u);
    // Three points are joined by two segments.
    EXPECT_EQ(l.Mesh().SegmentCount(), 2);
    const uint64_t v = l.Version();
    // Two points afterwards, not five: Draw replaces the list. The version has to rise as well, as
    // the sign that the line was rebuilt.
    SimpleDrawLine::Draw("throw", {{5, 5, 5}, {6, 5, 5}});
    ASSERT_EQ(l.Points().size(), 2u);
    EXPECT_EQ(l.Points()[0], Vec3(5, 5, 5));
    EXPECT_GT(l.Version(), v);
    // An empty list is valid input and empties the line.
    SimpleDrawLine::Draw("throw", {});
    EXPECT_TRUE(l.Points().empty());
    SimpleDrawLine::SetWidth("throw", 7);
    EXPECT_FLOAT_EQ(l.Width(), 7.0f);
    SimpleDrawLine::OpenLineCap("throw");
    EXPECT_EQ(l.EndCapName(), "SimpleDrawLineEndCap");
    SimpleDrawLine::CloseLineCap("throw");
    EXPECT_EQ(l.EndCapName(), "");
}

// What the renderer draws is the line's mesh: fades, flows, widths and caps must reach it,
// not only the stored settings.
TEST_F(SimpleDrawLineTest, ShowHideFlowAndWidthReachTheDrawnMesh) {
    SimpleDrawLine::Create("aim");
    VectorLine& l = Line("aim");
    SimpleDrawLine::Draw("aim", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}});
    ASSERT_FALSE(l.Mesh().colors.empty());
    const auto meshAlpha = [&l] {
        // Both start outside the range of an alpha, so the first vertex replaces them. Lowest and
        // highest must agree, as a fade has to colour all vertices alike.
        float lo = 2, hi = -1;
        for (const Color& c : l.Mesh().colors) {
            lo = std::min(lo, c.a);
            hi = std::max(hi, c.a);
        }
        EXPECT_FLOAT_EQ(lo, hi) << "one colour over the whole line";
        return lo;
    };
    // Reads the first texture coordinate, which moves with the flow; at() throws if the mesh is
    // empty.
    const auto firstU = [&l] { return l.Mesh().uv.at(0).x; };
    // The first two vertices lie across the line, so their distance grows in step with its width.
    const auto spread = [&l] {
        return glm::length(l.Mesh().vertices.at(1) - l.Mesh().vertices.at(0));
    };
    EXPECT_NEAR(meshAlpha(), 1 / 255.0f, 1e-6f);

    // Stops the default flow first, so the texture coordinates hold still until the flow check
    // further down.
    SimpleDrawLine::StopTexFlow("aim");
    SimpleDrawLine::Show("aim", 0.3f);
    Seconds(0.15f);
    EXPECT_GT(meshAlpha(), 0.4f);
    EXPECT_LT(meshAlpha(), 0.6f);
    Seconds(0.16f);
    EXPECT_FLOAT_EQ(meshAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(l.Mesh().colors[0].g, 128 / 255.0f);

    SimpleDrawLine::Hide("aim", 0);
    EXPECT_FLOAT_EQ(meshAlpha(), 0.0f) << "hidden at once, before any frame";
    SimpleDrawLine::Show("aim", 0);
    EXPECT_FLOAT_EQ(meshAlpha(), 1.0f);

    const float u0 = firstU();
    SimpleDrawLine::PlayTexFlow("aim", -3);
    Seconds(0.5f);
    // A speed of -3 for 0.5 s shifts the coordinate by -1.5.
    EXPECT_NEAR(firstU() - u0, -1.5f, 1e-3f);
    SimpleDrawLine::StopTexFlow("aim");
    const float stopped = firstU();
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(firstU(), stopped);

    const float thin = spread();
    SimpleDrawLine::SetWidth("aim", 6);
    // From the default width of 3 to 6 is twice the spread.
    EXPECT_NEAR(spread(), 2 * thin, 1e-4f);
}

TEST_F(SimpleDrawLineTest, NamesDuplicatesAndClear) {
    SimpleDrawLine::Create("a");
    SimpleDrawLine::Create("b");
    // Marks the first line: a duplicate Create that replaced it would bring the width back to 3.
    SimpleDrawLine::SetWidth("a", 9);
    {
        // Scoped to this block, so the message can only come from the second Create.
        LogCapture cap;
        SimpleDrawLine::Create("a");
        EXPECT_TRUE(cap.Contains("已经存在了名字为：a 的线！"));
    }
    EXPECT_FLOAT_EQ(Line("a").Width(), 9.0f);
    EXPECT_EQ(SimpleDrawLine::Names(), (std::vector<std::string>{"a", "b"}));

    SimpleDrawLine::Clear();
    EXPECT_TRUE(SimpleDrawLine::Names().empty());
    EXPECT_EQ(VectorLine::Find("a"), nullptr);
    // Clear drops the lines but leaves the object that drives them, and a name can be used again,
    // starting from the defaults.
    EXPECT_NE(GameObject::Find("_SimpleDrawLine_"), nullptr);
    SimpleDrawLine::Create("a");
    EXPECT_FLOAT_EQ(Line("a").Width(), 3.0f);
}

TEST_F(SimpleDrawLineTest, UnregisteredNamesAreRefusedWithTheErrorLine) {
    const std::string err = "ghost 未被创建，请先使用 Create 方法创建！！";
    // One entry for each operation that takes the name of an existing line. A new operation of
    // this kind should be added here.
    const std::vector<std::function<void()>> ops = {
        [] {
            SimpleDrawLine::Draw("ghost", {{0, 0, 0}});
        },
        [] { SimpleDrawLine::Show("ghost", 0.3f); },
        [] { SimpleDrawLine::Hide("ghost", 0.3f); },
        [] { SimpleDrawLine::SetColor("ghost", Color::White(), 0); },
        [] { SimpleDrawLine::SetWidth("ghost", 2); },
        [] { SimpleDrawLine::PlayTexFlow("ghost", 1); },
        [] { SimpleDrawLine::StopTexFlow("ghost"); },
        [] { SimpleDrawLine::OpenLineCap("ghost"); },
        [] { SimpleDrawLine::CloseLineCap("ghost"); },
    };
    for (size_t i = 0; i < ops.size(); ++i) {
        // A new capture on each pass, so the error of one operation cannot satisfy the check of
        // the next.
        LogCapture cap;
        ops[i]();
        EXPECT_TRUE(cap.Contains(LogLevel::Error, err)) << "operation " << i;
    }
    // A refused call must not register the name as a side effect.
    EXPECT_TRUE(SimpleDrawLine::Names().empty());
    EXPECT_EQ(VectorLine::Find("ghost"), nullptr);
}

TEST_F(SimpleDrawLineTest, LinesOutliveTheSceneButNotTheirDriver) {
    SimpleDrawLine::Create("keep");
    // Reset first: assigning directly would build the new World while the old one still existed.
    mWorld.reset();
    mWorld = std::make_unique<World>();
    ASSERT_NE(SimpleDrawLine::Find("keep"), nullptr);
    const float offset = Line("keep").TextureOffset;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Line("keep").TextureOffset, offset);  // no driver in this scene
    // Creating any line makes a new driver in this scene, and that driver moves the older lines
    // too: "keep" gains 0.5 s * 1 = 0.5.
    SimpleDrawLine::Create("other");
    Seconds(0.5f);
    EXPECT_NEAR(Line("keep").TextureOffset, offset + 0.5f, 1e-3f);
}

}  // namespace
}  // namespace comptest

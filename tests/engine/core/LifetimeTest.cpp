/*
 * Drives a World by hand with Tick and checks when game objects and components die and in what
 * order their hooks run. Recorder components write their hook calls to one shared journal, and Ref
 * handles show whether an object is still alive, so a test sets up objects, ticks, then compares
 * both. Later tests use the same journal to pin the order of frame phases and the number of fixed
 * steps, and the last one ties the life of a module to its world.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;

namespace {

class Lifetime : public ::testing::Test {
protected:
    // The journal is a static that outlives a single test, so entries left by an earlier one would
    // spoil the exact comparisons here.
    void SetUp() override { Journal().clear(); }
    World world;
};

TEST_F(Lifetime, HandlesReadNullAfterDestroyAtEndOfFrame) {
    GameObject* g = GameObject::Create("G");
    Ref<GameObject> ref(g);
    Ref<Recorder> comp(g->AddComponent<Recorder>());
    Object::Destroy(g);
    EXPECT_TRUE(ref) << "Destroy waits for the end of the frame";
    world.Tick(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(comp);
    EXPECT_THROW(comp->Hit(), DeadHandleError);
    EXPECT_THROW((void)ref->Name(), DeadHandleError);
}

TEST_F(Lifetime, DestroyAfterDelayUsesGameTime) {
    GameObject* g = GameObject::Create("G");
    Ref<GameObject> ref(g);
    Object::Destroy(g, 0.5f);
    // Four ticks reach 0.4 s, short of the 0.5 s delay. Two more reach 0.6 s, clearly past it, so
    // rounding in the sum of tenths can't decide the result.
    for (int i = 0; i < 4; ++i) world.Tick(0.1f);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 2; ++i) world.Tick(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifetime, DestroyImmediateRunsHooksAndKillsChildren) {
    GameObject* p = GameObject::Create("P");
    p->AddComponent<Recorder>()->Tag = "P";
    GameObject* c = GameObject::Create("C", &p->GetTransform());
    auto* cr = c->AddComponent<Recorder>();
    cr->Tag = "C";
    Ref<GameObject> child(c);
    // Drops the entries written while the objects were set up, leaving just the teardown hooks to
    // compare.
    Journal().clear();
    Object::DestroyImmediate(p);
    EXPECT_FALSE(child);
    // The whole subtree is disabled, parent first, before the first OnDestroy runs, so an
    // OnDestroy hook finds the others already disabled.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "P.OnDestroy",
                                                   "C.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("P"), nullptr);
    EXPECT_EQ(world.LiveComponentCount(), 0u);
}

// Destroying from inside a hook must be safe for the caller further up the stack.
class SelfDestroyer : public Component {
    ENGINE_COMPONENT(SelfDestroyer, Component)
public:
    int updates = 0;
    void Update() override {
        ++updates;
        Object::DestroyImmediate(&GetGameObject());
        (void)GetGameObject().Name();  // memory still valid this frame
    }
};

TEST_F(Lifetime, DestroyImmediateFromOwnUpdate) {
    GameObject* g = GameObject::Create("G");
    auto* s = g->AddComponent<SelfDestroyer>();
    Ref<SelfDestroyer> ref(s);
    world.Tick(0.016f);
    EXPECT_FALSE(ref);
    // Nothing is asserted after this tick. It runs a frame after the object's death, which would
    // fail if an update list still held the component.
    world.Tick(0.016f);
}

TEST_F(Lifetime, DestroyComponentOnly) {
    GameObject* g = GameObject::Create("G");
    auto* r = g->AddComponent<Recorder>();
    Object::Destroy(r);
    world.Tick(0.016f);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(g->Alive());
    LogCapture log;
    // A Transform can't be removed on its own: the call logs an error and leaves the object alive.
    Object::DestroyImmediate(&g->GetTransform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Transform"));
    EXPECT_TRUE(g->Alive());
}

TEST_F(Lifetime, ExceptionInHookIsLoggedWithPathAndFrameGoesOn) {
    LogCapture log;
    GameObject* root = GameObject::Create("Yard");
    GameObject* pup = GameObject::Create("Pup", &root->GetTransform());
    auto* bad = pup->AddComponent<Recorder>();
    bad->Tag = "Bad";
    bad->ThrowInUpdate = true;
    GameObject::Create("Other")->AddComponent<Recorder>()->Tag = "Good";
    world.Tick(0.016f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Recorder.Update on 'Yard/Pup': boom"));
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Good.Update"), Journal().end());
}

TEST_F(Lifetime, PersistentObjectsSurviveSceneUnload) {
    Scene& s = world.CreateScene("Level");
    world.SetActiveScene(&s);
    GameObject* keep = GameObject::Create("Keep");
    GameObject::DontDestroyOnLoad(keep);
    // Both objects are made while Level is the active scene, so the DontDestroyOnLoad call is what
    // sets them apart at unload.
    Ref<GameObject> gone(GameObject::Create("Gone"));
    world.UnloadScene(s);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(keep->Alive());
    EXPECT_EQ(GameObject::Find("Keep"), keep);
}

TEST_F(Lifetime, FrameOrder) {
    GameObject* g = GameObject::Create("G");
    g->AddComponent<Recorder>();
    // Registered in another order than the phases run, so the expected journal shows that the
    // phase decides and not the order of adding.
    world.AddHook(FramePhase::Animation, [] { Journal().push_back("anim"); });
    world.AddHook(FramePhase::Render, [] { Journal().push_back("render"); });
    world.AddHook(FramePhase::Physics, [] { Journal().push_back("physics"); });
    Journal().clear();
    // 0.02 s is exactly one fixed step, hence a single FixedUpdate in the list.
    world.Tick(0.02f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.Start", "R.FixedUpdate", "physics",
                                                   "R.Update", "anim", "R.LateUpdate", "render"}));
}

TEST_F(Lifetime, FixedStepsFollowScaledTime) {
    GameObject::Create("G")->AddComponent<Recorder>();
    Journal().clear();
    world.Tick(0.05f);  // two steps of 0.02, 0.01 left over
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "R.FixedUpdate"), 2);
    // The 0.01 s carried over plus this 0.01 s makes one more step, so the count goes from 2 to 3.
    world.Tick(0.01f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "R.FixedUpdate"), 3);
    Time::SetTimeScale(0);
    Journal().clear();
    world.Tick(0.1f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "R.FixedUpdate"), 0);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
}

TEST_F(Lifetime, ComponentsWithoutFrameHooksCostNothingPerFrame) {
    EXPECT_FALSE(TypeOf<coretest::Quiet>().hasUpdate);
    EXPECT_TRUE(TypeOf<Recorder>().hasUpdate);
    EXPECT_TRUE(TypeOf<SelfDestroyer>().hasUpdate);
    EXPECT_FALSE(TypeOf<SelfDestroyer>().hasLateUpdate);
}

}  // namespace

namespace {
struct ModuleState {
    static inline int alive = 0;
    ModuleState() { ++alive; }
    ~ModuleState() { --alive; }
    int value = 0;
};
}  // namespace

TEST(WorldModules, MadeOnFirstUseAndGoneWithTheWorld) {
    {
        World w;
        EXPECT_EQ(w.FindModule<ModuleState>(), nullptr);
        w.GetModule<ModuleState>().value = 4;
        // Reading back the 4 shows that the second call returned the same instance instead of
        // making a new one.
        EXPECT_EQ(w.GetModule<ModuleState>().value, 4);
        EXPECT_EQ(ModuleState::alive, 1);
    }
    EXPECT_EQ(ModuleState::alive, 0);
}

/*
 * Loads scenes from the test data through SceneManager and checks the resulting objects, the
 * lifecycle events and the state of the manager. Immediate loads are checked right after the call,
 * while deferred, async and unload requests need world.Tick to move on. Most tests first load
 * Tree, so that a later load has something to replace, add to or leave alone when it fails. Probe
 * components supply the event list that shows what had woken, started or been destroyed at a given
 * moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/engine/scene/SceneFixture.h"

using namespace engine;
using scenetest::Marker;
using scenetest::Mood;
using scenetest::Probe;

namespace {

using SceneLoad = SceneFixture;

// Compares by component with a tolerance, since angles that pass through a rotation and back pick
// up rounding errors.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneLoad, BuildsTheTreeAsWritten) {
    Scene* scene = SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene(), scene);
    const auto roots = scene->RootObjects();
    // ASSERT stops the test here, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(roots.size(), 2u);
    GameObject* root = roots[0];
    EXPECT_EQ(root->Name(), "Root");
    EXPECT_EQ(roots[1]->Name(), "Second");
    EXPECT_FALSE(roots[1]->ActiveSelf());

    ASSERT_EQ(root->GetTransform().ChildCount(), 3);
    std::vector<std::string> order;
    for (const auto& c : root->Children()) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(Child(root, "A")->ActiveSelf());
    EXPECT_TRUE(Child(root, "B")->ActiveInHierarchy());

    EXPECT_EQ(root->Layer(), Layers::NameToLayer("UI"));
    EXPECT_EQ(Child(root, "A")->Layer(), 4);
    EXPECT_EQ(Child(root, "B")->Layer(), 0);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(Child(root, "B")->Tag(), "Untagged");

    const Transform& t = root->GetTransform();
    ExpectNear(t.LocalPosition(), Vec3(1, 2, 3));
    ExpectNear(t.LocalEulerAngles(), Vec3(0, 90, 0));
    ExpectNear(t.LocalScale(), Vec3(2, 2, 2));
    // Children without a transform sit at their parent's origin.
    ExpectNear(Child(root, "C")->GetTransform().Position(), Vec3(1, 2, 3));
}

TEST_F(SceneLoad, AppliesSettingsOfEveryKind) {
    ASSERT_NE(SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single), nullptr);
    GameObject* b = GameObject::Find("Root/B");
    ASSERT_NE(b, nullptr);
    Probe* p = b->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Flag);
    EXPECT_EQ(p->Count, 7);
    EXPECT_FLOAT_EQ(p->Speed, 2.5f);
    EXPECT_EQ(p->Label, "woof");
    EXPECT_EQ(p->Offset, Vec2(1, 2));
    EXPECT_EQ(p->Point, Vec3(1, 2, 3));
    EXPECT_EQ(p->Extra, Vec4(1, 2, 3, 4));
    // The setting is stored as a rotation, so it is turned back into Euler angles before the
    // comparison.
    ExpectNear(math::ToEuler(p->Turn), Vec3(0, 0, 90));
    EXPECT_EQ(p->Area, (Rect{0, 0, 10, 20}));
    EXPECT_FLOAT_EQ(p->Tint.r, 1.0f);
    EXPECT_FLOAT_EQ(p->Tint.g, 0.0f);
    // An alpha of 128 out of 255 is about 0.502, which has no exact float value, hence the
    // tolerance.
    EXPECT_NEAR(p->Tint.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p->Shade.g, 1.0f);
    EXPECT_FLOAT_EQ(p->Shade.a, 1.0f);
    EXPECT_EQ(p->MoodValue, Mood::Sleepy);
    EXPECT_EQ(p->Sound.path, "Audio/Bark");
    EXPECT_EQ(p->Numbers, (std::vector<int>{3, 1, 2}));

    // References by path, inactive objects included.
    Transform* deep = b->GetTransform().Parent()->Find("C/Deep");
    EXPECT_EQ(p->Target.Get(), &deep->GetGameObject());
    GameObject* second = SceneManager::GetActiveScene()->RootObjects()[1];
    EXPECT_EQ(p->Peer.Get(), second->GetComponent<Probe>());
    ASSERT_EQ(p->Targets.size(), 2u);
    // The list keeps the order of its entries: A first, then the second root.
    EXPECT_EQ(p->Targets[0].Get(), Child(GameObject::Find("Root"), "A"));
    EXPECT_EQ(p->Targets[1].Get(), second);

    Marker* m = b->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Enabled());
    EXPECT_EQ(m->Value, 5);
}

TEST_F(SceneLoad, ReferencesAreInPlaceBeforeAnyAwake) {
    ASSERT_NE(SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single), nullptr);
    // Awake copies the name of its target at that moment. A reference filled in later would have
    // left "(null)" here, and a probe that never woke would still say "(none)".
    EXPECT_EQ(GameObject::Find("Root/B")->GetComponent<Probe>()->targetAtAwake, "Deep");
    // The inactive root's component has not woken at all.
    EXPECT_FALSE(Happened("Awake Second"));
    EXPECT_TRUE(Happened("Awake Root/B"));
}

TEST_F(SceneLoad, SingleReplacesAndAdditiveAdds) {
    Scene* tree = SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    ASSERT_NE(tree, nullptr);
    Scene* other = SceneManager::LoadSceneNow("Other", LoadSceneMode::Additive);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene(), tree);  // adding leaves the active scene
    EXPECT_NE(GameObject::Find("Root"), nullptr);
    EXPECT_NE(GameObject::Find("OtherRoot"), nullptr);

    // Other is already loaded additively at this point, and the single load replaces that copy
    // along with Tree, so the count drops from 2 to 1.
    Scene* again = SceneManager::LoadSceneNow("Other", LoadSceneMode::Single);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), again);
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_TRUE(Happened("OnDestroy Root/B"));
    EXPECT_EQ(SceneManager::GetSceneByName("Tree"), nullptr);
}

TEST_F(SceneLoad, ObjectsKeptAcrossLoadsSurviveASingleLoad) {
    ASSERT_NE(SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single), nullptr);
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Probe>();
    GameObject::DontDestroyOnLoad(keeper);
    // The Ref can be asked whether its object is still alive, which a raw pointer to a destroyed
    // object cannot answer.
    Ref<GameObject> kept(keeper);
    ASSERT_NE(SceneManager::LoadSceneNow("Other", LoadSceneMode::Single), nullptr);
    // A frame passes before the checks, so a destruction put off to the next tick would show up
    // too.
    world.Tick(0.02f);
    EXPECT_TRUE(kept.Alive());
    EXPECT_FALSE(Happened("OnDestroy Keeper"));
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
}

TEST_F(SceneLoad, LoadSceneHappensAtTheStartOfTheNextFrame) {
    SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    std::vector<std::string> seen;
    // The handler is added after Tree has loaded, so the list records just the load that follows.
    // The checks inside it run during the tick, at the moment the event is raised.
    SceneManager::SceneLoaded().Add([&](Scene& s, LoadSceneMode mode) {
        seen.push_back(s.Name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        // Raised after Awake and OnEnable, before Start.
        EXPECT_TRUE(Happened("OnEnable OtherRoot"));
        EXPECT_FALSE(Happened("Start OtherRoot"));
    });
    SceneManager::LoadScene("Other");
    // The call has only queued the request: the old scene is still whole and the new one has not
    // been built.
    EXPECT_EQ(GameObject::Find("OtherRoot"), nullptr);
    EXPECT_NE(GameObject::Find("Root"), nullptr);
    world.Tick(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"Other single"}));
    EXPECT_NE(GameObject::Find("OtherRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_TRUE(Happened("Start OtherRoot"));  // same frame, as for any new object
}

TEST_F(SceneLoad, MissingSceneChangesNothing) {
    Scene* tree = SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    // One name has no file and two try to leave the scenes folder. Each goes through both the
    // immediate and the deferred route, and neither may disturb the scene that is loaded, although
    // Single would replace it on success.
    for (const char* name : {"NoSuchScene", "../scenes/Tree", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        // Errors logged for the previous name must not count for this one.
        log.Clear();
        EXPECT_FALSE(SceneManager::SceneExists(name));
        EXPECT_EQ(SceneManager::LoadSceneNow(name, LoadSceneMode::Single), nullptr);
        SceneManager::LoadScene(name);
        // The deferred request is carried out, and fails, in this tick.
        world.Tick(0.02f);
        EXPECT_TRUE(log.Contains(LogLevel::Error, name));
        EXPECT_EQ(SceneManager::GetActiveScene(), tree);
        EXPECT_EQ(SceneManager::SceneCount(), 1);
    }
    EXPECT_TRUE(SceneManager::SceneExists("Tree"));
}

// Ticks until `op` is done, within a bound so a hang fails instead of stalling.
void RunUntilDone(World& w, AsyncOperation& op, int maxFrames = 500) {
    for (int i = 0; i < maxFrames && !op.IsDone(); ++i) {
        w.Tick(0.02f);
        // Ticks alone could use up all the frames before a background thread has read the file, so
        // each frame also gives it a millisecond of real time. With 500 frames the wait is at
        // least half a second before the caller's checks fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(SceneLoad, AsyncLoadProgressesAndWaitsForActivation) {
    Scene* tree = SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    // The smallest budget stretches the build over many frames, so that there is progress in
    // between to observe.
    SceneManager::SetBackgroundBuildBudget(1);
    auto op = SceneManager::LoadSceneAsync("Nested", LoadSceneMode::Single);
    // This has to be set before the first tick, or the load could activate as soon as it is built.
    op->AllowSceneActivation = false;
    int completed = 0;
    op->Completed.Add([&](AsyncOperation& o) {
        ++completed;
        EXPECT_TRUE(o.IsDone());
    });
    std::vector<float> progress;
    // The loop stops at 0.9, where a load that may not activate comes to rest. The frame bound
    // turns a hang into a failure of the assertion below.
    for (int i = 0; i < 500 && op->Progress() < 0.9f; ++i) {
        world.Tick(0.02f);
        progress.push_back(op->Progress());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FLOAT_EQ(op->Progress(), 0.9f);
    // Built over several frames, never going back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // At least two samples must lie strictly between 0 and 0.9. A load that jumped from 0 to 0.9
    // in one frame would still count as sorted, so the check above would not notice it.
    EXPECT_GT(
        std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 0.9f; }),
        1);
    // Further frames must not push a held load over the line: the old scene stays active and
    // nothing in the new one wakes.
    for (int i = 0; i < 5; ++i) world.Tick(0.02f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneManager::GetActiveScene(), tree);
    EXPECT_NE(GameObject::Find("Root"), nullptr);
    EXPECT_FALSE(Happened("Awake Yard"));

    op->AllowSceneActivation = true;
    // Everything is already built, so one tick is enough to activate the scene, replace the old
    // one and raise Completed.
    world.Tick(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Nested");
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_TRUE(Happened("Awake Yard"));
    // One more frame shows that Completed is not raised a second time.
    world.Tick(0.02f);
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneLoad, AwaitedReadsFinishInTheSameFrameCountEveryTime) {
    SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    // With this on, a tick waits for the background read, so the number of frames no longer
    // depends on how fast the disk or the thread is. That is why the loop needs no sleep.
    SceneManager::SetAwaitBackgroundReads(true);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Runs 0 and 2 load Nested and run 1 loads Tree, so each run replaces a different scene
        // from the one it loads.
        auto op = SceneManager::LoadSceneAsync(run % 2 ? "Tree" : "Nested", LoadSceneMode::Single);
        // The first frame waits for the worker and builds within the default budget.
        world.Tick(0.02f);
        EXPECT_TRUE(op->IsDone());
        EXPECT_FALSE(op->Failed());
    }
    // The switch belongs to the manager and not to one load, so it is put back for later tests.
    // The checks above are EXPECTs, which do not leave the function, so this line is reached even
    // when they fail.
    SceneManager::SetAwaitBackgroundReads(false);
}

// A load's own budget spreads only that load; the next one builds at the manager's again.
TEST_F(SceneLoad, AnOperationsBuildBudgetSpreadsThatLoadAlone) {
    SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    SceneManager::SetAwaitBackgroundReads(true);
    auto slow = SceneManager::LoadSceneAsync("Nested", LoadSceneMode::Single);
    // The operation has not been ticked yet, so this budget governs its build from the first
    // frame.
    slow->BuildBudget = 1;
    int frames = 0;
    // The counter goes up after each tick, so it ends as the number of frames the load took, or
    // 100 if it never finished.
    for (; frames < 100 && !slow->IsDone(); ++frames) world.Tick(0.02f);
    EXPECT_TRUE(slow->IsDone());
    EXPECT_FALSE(slow->Failed());
    EXPECT_GT(frames, 2) << "one entry a frame";
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Nested");

    // No budget is set on this operation, so finishing in a single tick shows that the 1 above did
    // not carry over.
    auto next = SceneManager::LoadSceneAsync("Tree", LoadSceneMode::Single);
    world.Tick(0.02f);
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Tree");
    SceneManager::SetAwaitBackgroundReads(false);
}

TEST_F(SceneLoad, AsyncFailuresCompleteInsteadOfHanging) {
    Scene* tree = SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    // The three fail at different stages: no file to read, text that is not JSON, and a valid file
    // whose enum value is refused during the build.
    for (const char* name : {"NoSuchScene", "Malformed", "BadEnum"}) {
        SCOPED_TRACE(name);
        auto op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Single);
        int completed = 0;
        // The handler refers to a counter local to this pass of the loop, so the operation has to
        // finish within the pass.
        op->Completed.Add([&](AsyncOperation&) { ++completed; });
        RunUntilDone(world, *op);
        // An extra frame after the end would expose a second Completed call.
        world.Tick(0.02f);
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->Failed());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(SceneManager::GetActiveScene(), tree);
        EXPECT_EQ(SceneManager::SceneCount(), 1);
    }
}

TEST_F(SceneLoad, UnloadKeepsTheLastScene) {
    SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single);
    SceneManager::LoadSceneNow("Other", LoadSceneMode::Additive);
    auto op = SceneManager::UnloadSceneAsync("Other");
    // The unload waits for a tick, so the objects are still there right after the request.
    EXPECT_NE(GameObject::Find("OtherRoot"), nullptr);
    RunUntilDone(world, *op);
    EXPECT_FALSE(op->Failed());
    EXPECT_EQ(GameObject::Find("OtherRoot"), nullptr);
    // Tree is refused because it is the last scene, and Other because it is no longer loaded.
    // Neither call changes the count.
    EXPECT_FALSE(SceneManager::UnloadScene("Tree"));
    EXPECT_FALSE(SceneManager::UnloadScene("Other"));
    EXPECT_EQ(SceneManager::SceneCount(), 1);
}

TEST_F(SceneLoad, NestedTemplatesTakeTheEntrysOverrides) {
    ASSERT_NE(SceneManager::LoadSceneNow("Nested", LoadSceneMode::Single), nullptr);
    GameObject* yard = GameObject::Find("Yard");
    ASSERT_NE(yard, nullptr);
    std::vector<std::string> names;
    for (const auto& c : yard->Children()) names.push_back(c->Name());
    // The order matters as well as the names: instances of templates keep the place their entry
    // has among the children.
    EXPECT_EQ(names, (std::vector<std::string>{"Box1", "Box", "Holder"}));

    GameObject* box1 = Child(yard, "Box1");
    ExpectNear(box1->GetTransform().LocalPosition(), Vec3(5, 0, 0));  // the entry's
    ExpectNear(box1->GetTransform().LocalScale(), Vec3(3, 3, 3));     // the template's
    EXPECT_EQ(box1->Layer(), Layers::NameToLayer("Water"));
    // The template's own reference resolves inside that instance.
    EXPECT_EQ(box1->GetComponent<Probe>()->Target.Get(), Child(box1, "Lid"));

    // Added children follow the template's; added components follow its own.
    GameObject* box = Child(yard, "Box");
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_EQ(box->Tag(), "Crate");
    names.clear();
    for (const auto& c : box->Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Lid", "Body", "Sticker"}));
    ASSERT_NE(box->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(box->GetComponent<Marker>()->Value, 9);
    // This instance points at its own Lid, not at the one in Box1, although both follow the same
    // reference in the template.
    EXPECT_EQ(box->GetComponent<Probe>()->Target.Get(), Child(box, "Lid"));

    // Templates within templates, and references from the scene into instances.
    GameObject* inner = Child(yard, "Holder/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetComponent<Probe>()->Target.Get(), Child(inner, "Lid"));
    Probe* yardProbe = yard->GetComponent<Probe>();
    // A path written in the scene can go through an instance to an object inside it. Peer goes one
    // step further and picks the Probe on the object it reaches, two templates deep.
    EXPECT_EQ(yardProbe->Target.Get(), Child(box1, "Lid"));
    EXPECT_EQ(yardProbe->Peer.Get(), inner->GetComponent<Probe>());
}

}  // namespace

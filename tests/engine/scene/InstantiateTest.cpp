/*
 * Checks what a new object takes from its source when it is instantiated from a template, as a
 * child, or from a live object. Templates give their stored pose and settings. Clones mix two
 * sources: names, poses, layers and active flags come from the live object, while component
 * settings come from the data it was loaded from, or are defaults if it was built in code. The
 * tests also follow object references, which must point into the new copy or stay on the outside
 * object, and be in place before Awake.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/SceneFixture.h"

using namespace engine;
using scenetest::Marker;
using scenetest::Probe;

namespace {

using Instantiation = SceneFixture;

// Compares with a tolerance, since positions and angles that pass through parent transforms pick
// up float rounding.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Keeps the order of the children, so comparing the result checks sibling order as well as names.
std::vector<std::string> ChildNames(const GameObject& g) {
    std::vector<std::string> out;
    for (const auto& c : g.Children()) out.push_back(c->Name());
    return out;
}

// The parent is moved to x = 10 so that local and world positions differ: the stored (0, 1, 0)
// must stay local and give (10, 1, 0) in the world. Loading by path and passing a loaded template
// must give the same result.
TEST_F(Instantiation, TemplateKeepsItsStoredPose) {
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform().SetLocalPosition(Vec3(10, 0, 0));
    auto tmpl = Resources::LoadTemplate("Props/Box");
    ASSERT_NE(tmpl, nullptr);
    for (GameObject* g : {Instantiate(*tmpl, &parent->GetTransform()),
                          Instantiate("Props/Box", &parent->GetTransform())}) {
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Name(), "Box(Clone)");
        EXPECT_EQ(g->Parent(), parent);
        ExpectNear(g->GetTransform().LocalPosition(), Vec3(0, 1, 0));
        ExpectNear(g->GetTransform().Position(), Vec3(10, 1, 0));
        ExpectNear(g->GetTransform().LocalScale(), Vec3(3, 3, 3));
        EXPECT_EQ(g->Layer(), Layers::NameToLayer("Water"));
        EXPECT_EQ(ChildNames(*g), (std::vector<std::string>{"Lid", "Body"}));
        // The name was recorded during Awake, so this fails if references are resolved only
        // afterwards.
        EXPECT_EQ(g->GetComponent<Probe>()->targetAtAwake, "Lid");
        EXPECT_EQ(g->GetComponent<Probe>()->Target.Get(), Child(g, "Lid"));
    }
    GameObject* atRoot = Instantiate("Props/Box");
    ASSERT_NE(atRoot, nullptr);
    EXPECT_EQ(atRoot->Parent(), nullptr);
    // With no parent given, the object becomes a root of the active scene.
    EXPECT_EQ(atRoot->GetScene(), SceneManager::GetActiveScene());

    // An unknown path returns null and logs an error with the path in it, so callers have to check
    // the result.
    EXPECT_EQ(Instantiate("Props/Missing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Props/Missing"));
}

TEST_F(Instantiation, ChildGetsIdentityPoseAndOptionallyTheParentsLayer) {
    GameObject* parent = GameObject::Create("Panel");
    parent->SetLayer(Layers::NameToLayer("UI"));
    // The scale of 2 shows that the child's local scale is set to 1 as it stands, with no
    // correction for the parent.
    parent->GetTransform().SetLocalScale(Vec3(2, 2, 2));
    const int ui = Layers::NameToLayer("UI");
    const int water = Layers::NameToLayer("Water");
    struct Case {
        bool takeLayer;
        int rootLayer;
        int childLayer;
    };
    // Taking the layer reaches the whole subtree, so Lid turns to UI too. Otherwise the stored
    // layers stay: Water on the root and 0 on Lid.
    for (const Case c : {Case{true, ui, ui}, Case{false, water, 0}}) {
        SCOPED_TRACE(c.takeLayer);
        GameObject* g = InstantiateChild("Props/Box", &parent->GetTransform(), c.takeLayer);
        ASSERT_NE(g, nullptr);
        const Transform& t = g->GetTransform();
        ExpectNear(t.LocalPosition(), Vec3(0.0f));
        ExpectNear(t.LocalEulerAngles(), Vec3(0.0f));
        ExpectNear(t.LocalScale(), Vec3(1.0f));
        // Only the root's pose is reset; its children keep theirs.
        ExpectNear(Child(g, "Lid")->GetTransform().LocalPosition(), Vec3(0, 0.5f, 0));
        EXPECT_EQ(g->Layer(), c.rootLayer);
        EXPECT_EQ(Child(g, "Lid")->Layer(), c.childLayer);
    }
}

// Changes one thing of each sort on the original before cloning, to tell what is read live from
// what is rebuilt from data. The label falls back to its stored value, while the position, active
// flag and new name carry over.
TEST_F(Instantiation, CloneRebuildsFromDataWithLiveFlagsAndPoses) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* original = Instantiate("Props/Box", &parent->GetTransform());
    ASSERT_NE(original, nullptr);
    original->GetComponent<Probe>()->Label = "changed at run time";
    original->GetTransform().SetLocalPosition(Vec3(4, 5, 6));
    Child(original, "Body")->SetActive(false);
    // Target refers to this child, so renaming it shows that the clone's reference still finds its
    // counterpart when the live name no longer matches the data.
    Child(original, "Lid")->SetName("Cap");

    GameObject* other = GameObject::Create("Other");
    GameObject* clone = Instantiate(*original, &other->GetTransform());
    ASSERT_NE(clone, nullptr);
    // The suffix is added to the live name, so cloning a clone adds a second one.
    EXPECT_EQ(clone->Name(), "Box(Clone)(Clone)");
    EXPECT_EQ(clone->Parent(), other);
    ExpectNear(clone->GetTransform().LocalPosition(), Vec3(4, 5, 6));
    EXPECT_EQ(ChildNames(*clone), (std::vector<std::string>{"Cap", "Body"}));
    EXPECT_FALSE(Child(clone, "Body")->ActiveSelf());
    Probe* p = clone->GetComponent<Probe>();
    EXPECT_EQ(p->Label, "box");  // settings come from the data
    // A reference within the clone points into the clone, before its Awake.
    EXPECT_EQ(p->Target.Get(), Child(clone, "Cap"));
    EXPECT_EQ(p->targetAtAwake, "Cap");  // live names are in place before Awake

    GameObject* atRoot = Instantiate(*original);
    ASSERT_NE(atRoot, nullptr);
    EXPECT_EQ(atRoot->Parent(), nullptr);
    ExpectNear(atRoot->GetTransform().Position(), original->GetTransform().Position());
}

// B refers to objects outside its own subtree. Those have no counterpart in the clone, so it must
// share the very same objects as the original.
TEST_F(Instantiation, CloneOfASceneObjectKeepsReferencesLeavingIt) {
    ASSERT_NE(SceneManager::LoadSceneNow("Tree", LoadSceneMode::Single), nullptr);
    GameObject* b = GameObject::Find("Root/B");
    GameObject* root = GameObject::Find("Root");
    GameObject* clone = Instantiate(*b, &root->GetTransform());
    ASSERT_NE(clone, nullptr);
    Probe* p = clone->GetComponent<Probe>();
    Probe* o = b->GetComponent<Probe>();
    EXPECT_EQ(p->Target.Get(), o->Target.Get());
    EXPECT_EQ(p->Peer.Get(), o->Peer.Get());
    ASSERT_EQ(p->Targets.size(), 2u);
    EXPECT_EQ(p->Targets[1].Get(), o->Targets[1].Get());
    // The count and the disabled Marker come from the scene's data, so cloning a scene object
    // restores component settings just as cloning a template instance does.
    EXPECT_EQ(p->Count, 7);
    EXPECT_FALSE(clone->GetComponent<Marker>()->Enabled());

    // When the surroundings are gone the clone gets nulls and a warning, not a failure.
    Object::DestroyImmediate(Child(root, "C"));
    log.Clear();
    GameObject* late = Instantiate(*b, &root->GetTransform());
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetComponent<Probe>()->Target.Get(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Root/C/Deep"));
}

// An object built in code has no data to rebuild from. The clone repeats its children, component
// types, names, tags, layers, poses and active and enabled flags, but component fields such as
// Label return to their defaults.
TEST_F(Instantiation, CloneOfACodeBuiltObjectCopiesStructureWithDefaults) {
    GameObject* original = GameObject::Create("Made");
    original->SetTag("Player");
    original->GetTransform().SetLocalPosition(Vec3(1, 2, 3));
    original->AddComponent<Probe>()->Label = "set in code";
    GameObject* kid = GameObject::Create("Kid", &original->GetTransform());
    kid->SetLayer(5);
    kid->SetActive(false);
    kid->AddComponent<Marker>()->SetEnabled(false);
    // Brings the tree to three components on three objects, which gives the warning count below
    // its meaning.
    GameObject::Create("Second", &original->GetTransform())->AddComponent<Marker>();

    GameObject* clone = Instantiate(*original);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Name(), "Made(Clone)");
    EXPECT_EQ(clone->Tag(), "Player");
    ExpectNear(clone->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(ChildNames(*clone), (std::vector<std::string>{"Kid", "Second"}));
    ASSERT_NE(clone->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(clone->GetComponent<Probe>()->Label, "");
    GameObject* kidClone = Child(clone, "Kid");
    EXPECT_FALSE(kidClone->ActiveSelf());
    EXPECT_EQ(kidClone->Layer(), 5);
    ASSERT_NE(kidClone->GetComponent<Marker>(), nullptr);
    EXPECT_FALSE(kidClone->GetComponent<Marker>()->Enabled());

    // One Instantiate call must warn once about lost settings, however many components it covers:
    // three here, yet a single line.
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Warning &&
            line.text.find("default settings") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace

/*
 * Checks the object model from the outside: hierarchy order, lookups, activation, transforms,
 * layers, random numbers and the clock. Tests build small trees with GameObject::Create, passing a
 * parent transform where one is needed, and compare what the lookups return with the pointers they
 * kept. Where hooks matter, Recorder components write to the shared journal, which the fixture
 * clears first. Refused operations are checked twice, by the unchanged state and by the logged
 * error.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;

namespace {

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    World world;
};

TEST_F(ObjectModel, HierarchyOrderAndActiveInHierarchy) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->GetTransform());
    GameObject* b = GameObject::Create("B", &root->GetTransform());
    GameObject* c = GameObject::Create("C", &a->GetTransform());
    EXPECT_EQ(c->Path(), "Root/A/C");
    EXPECT_EQ(root->GetTransform().GetChild(1), &b->GetTransform());
    // Taken just before the move and compared with greater-than, so the test doesn't depend on how
    // many changes the setup made.
    const uint64_t changes = Transform::HierarchyChangeCount();
    // B moves from index 1 to 0, which pushes A from 0 to 1.
    b->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(b->GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(a->GetTransform().GetSiblingIndex(), 1);
    EXPECT_GT(Transform::HierarchyChangeCount(), changes) << "caches of the order must see it";

    root->SetActive(false);
    // C keeps its own flag when an ancestor is switched off; the hierarchy flag combines it with
    // those of its ancestors. That is why C comes back with the root without being touched.
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_FALSE(c->ActiveInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(ObjectModel, LookupsByNamePathTagAndType) {
    GameObject* ui = GameObject::Create("UI Root");
    GameObject* center = GameObject::Create("Screen_Center", &ui->GetTransform());
    GameObject* btn = GameObject::Create("BtnPlay", &center->GetTransform());
    btn->SetTag("Player");
    btn->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("Hidden", &center->GetTransform());
    hidden->AddComponent<Recorder>();
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("UI Root/Screen_Center/BtnPlay"), btn);
    EXPECT_EQ(GameObject::Find("BtnPlay"), btn);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "Find sees active objects only";
    // A path must match to its last part: finding "UI Root" alone is not enough.
    EXPECT_EQ(GameObject::Find("UI Root/Nope"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), btn);
    EXPECT_EQ(center->GetTransform().Find("Hidden"), &hidden->GetTransform())
        << "child search includes inactive objects";
    EXPECT_EQ(ui->GetTransform().FindDeep("Hidden"), &hidden->GetTransform());
    EXPECT_EQ(ui->GetComponentInChildren<Recorder>(), btn->GetComponent<Recorder>());
    // Inactive objects are left out by default, giving 1; passing true adds the one on Hidden,
    // giving 2.
    EXPECT_EQ(ui->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(ui->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The upward search starts at the object itself, so it returns the button's own Transform and
    // not its parent's.
    EXPECT_EQ(btn->GetComponentInParent<Transform>(), &btn->GetTransform());
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), btn->GetComponent<Recorder>());
    EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 2u);
}

TEST_F(ObjectModel, AwakeWaitsForFirstActivation) {
    GameObject* g = GameObject::Create("G");
    // Must come before AddComponent, since a component added to an active object is awakened at
    // once.
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    EXPECT_TRUE(Journal().empty());
    g->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    g->SetActive(false);
    // A second activation repeats OnEnable but not Awake, which runs once in a component's life.
    g->SetActive(true);
    EXPECT_EQ(Journal().back(), "R.OnEnable");
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "R.Awake"), 1);
    r->SetEnabled(false);
    EXPECT_EQ(Journal().back(), "R.OnDisable");
}

TEST_F(ObjectModel, TransformWorldAndLocal) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", &p->GetTransform());
    Transform& pt = p->GetTransform();
    Transform& ct = c->GetTransform();
    pt.SetPosition({10, 0, 0});
    pt.SetEulerAngles({0, 90, 0});
    pt.SetLocalScale({2, 2, 2});
    ct.SetLocalPosition({0, 0, 1});
    // +Z of a parent turned 90 degrees about Y points along +X; scaled by 2.
    EXPECT_NEAR(ct.Position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(ct.Position().z, 0.0f, 1e-4f);
    // The inverse has to undo position, rotation and scale together to get back to the local (0,
    // 0, 1).
    EXPECT_NEAR(glm::length(pt.InverseTransformPoint(ct.Position()) - Vec3(0, 0, 1)), 0, 1e-4f);
    // A direction is rotated but keeps its length, giving (1, 0, 0), while a vector also takes the
    // parent's scale and gives (2, 0, 0).
    EXPECT_NEAR(glm::length(pt.TransformDirection({0, 0, 1}) - Vec3(1, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(pt.TransformVector({0, 0, 1}) - Vec3(2, 0, 0)), 0, 1e-4f);

    // Re-parent keeping the world pose, then without.
    const Vec3 before = ct.Position();
    // With true the world position stays at (12, 0, 0), and without a parent that is also the
    // local position.
    ct.SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(ct.Position() - before), 0, 1e-4f);
    // With false the local values are kept instead: local (12, 0, 0) now means world (10, 0, -24),
    // after scaling by 2, turning +X to -Z and adding the parent's position.
    ct.SetParent(&pt, false);
    EXPECT_NEAR(glm::length(ct.LocalPosition() - before), 0, 1e-4f);
}

TEST_F(ObjectModel, EulerRoundTripAndLookAt) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {0, 180, 0}, {10, 270, 350}, {89, 0, 0}};
    for (const Vec3& e : cases) {
        const Quat q = math::Euler(e);
        // Different angle triples can describe the same rotation, so the test compares the two
        // rotations and not the angles.
        EXPECT_LT(math::Angle(q, math::Euler(math::ToEuler(q))), 0.05f) << e.x << "," << e.y;
    }
    GameObject* g = GameObject::Create("Eye");
    // From the origin, facing -Z is a half turn about Y, hence 180.
    g->GetTransform().LookAt(Vec3(0, 0, -5));
    EXPECT_NEAR(g->GetTransform().EulerAngles().y, 180.0f, 1e-3f);
    g->GetTransform().Rotate({0, 90, 0});
    EXPECT_NEAR(g->GetTransform().EulerAngles().y, 270.0f, 1e-3f);
    // The step is taken along the object's own axes: at 270 degrees its +Z points along -X, so x
    // becomes -1.
    g->GetTransform().Translate({0, 0, 1});
    EXPECT_NEAR(g->GetTransform().Position().x, -1.0f, 1e-4f);
}

TEST_F(ObjectModel, CannotParentUnderOwnDescendant) {
    LogCapture log;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", &a->GetTransform());
    // This would close a loop, A under B under A. The call is refused, and both parent links stay
    // as they were.
    a->GetTransform().SetParent(&b->GetTransform());
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "descendant"));
}

TEST_F(ObjectModel, LayersByName) {
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    Layers::Define(8, "Puppy");
    EXPECT_EQ(Layers::NameToLayer("Puppy"), 8);
    EXPECT_EQ(Layers::GetMask({"UI", "Puppy"}), (1u << 5) | (1u << 8));
    // An unknown name gives -1, which is not a valid shift count, so callers building a mask by
    // hand must check for it.
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
}

TEST(Random, RangesAndSeeding) {
    Random::Seed(7);
    std::vector<int> first;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6) << "integer ranges exclude the upper bound";
        first.push_back(v);
    }
    // The largest value allowed must turn up as well, or a range that stopped at 4 would pass the
    // checks above.
    EXPECT_NE(std::find(first.begin(), first.end(), 5), first.end());
    Random::Seed(7);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::Range(3, 6), first[static_cast<size_t>(i)]);
    // An empty range returns its bound instead of failing.
    EXPECT_EQ(Random::Range(4, 4), 4);
    float hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float f = Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        hi = std::max(hi, f);
    }
    // Shows that the float draws come close to the upper bound, which they may also equal.
    EXPECT_GT(hi, 0.999f);
}

TEST(Clock, ParseAndAdvance) {
    std::tm tm{};
    EXPECT_TRUE(Clock::Parse("2026-12-27 08:30:00", tm));
    // In turn: a month out of range, no date at all, missing seconds, and a stray character after
    // a valid time.
    for (const char* bad :
         {"2026-13-01 00:00:00", "yesterday", "2026-12-27 08:30", "2026-12-27 08:30:00x"})
        EXPECT_FALSE(Clock::Parse(bad, tm)) << bad;
    World w;
    // Parsed again because the failed calls above were handed the same tm.
    ASSERT_TRUE(Clock::Parse("2026-12-27 08:30:00", tm));
    Clock::Set(tm);
    // 120 ticks of 0.5 s are 60 s, taking 08:30:00 to 08:31:00; 0.5 is exact in binary, so the sum
    // has no rounding error.
    for (int i = 0; i < 120; ++i) w.Tick(0.5f);
    const std::tm now = Clock::LocalNow();
    EXPECT_EQ(now.tm_hour, 8);
    EXPECT_EQ(now.tm_min, 31);
    // The clock is set through static calls and not through this World, so the test resets it
    // before it ends.
    Clock::Reset();
}

}  // namespace

// The object stays active throughout, so the hide flag alone keeps it out of the searches, and
// clearing the flag brings it back.
TEST(ObjectModelHidden, HiddenHelpersStayOutOfSceneWideLookups) {
    World w;
    GameObject* helper = GameObject::Create("_Helper");
    helper->AddComponent<Recorder>();
    helper->SetHideInHierarchy(true);
    EXPECT_EQ(GameObject::Find("_Helper"), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), nullptr);
    helper->SetHideInHierarchy(false);
    EXPECT_EQ(GameObject::Find("_Helper"), helper);
}

TEST(ObjectModelSearch, FindInAllChildrenPrefersTheNearestLevelOfTheFirstBranch) {
    World w;
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->GetTransform());
    GameObject* deep =
        GameObject::Create("X", &GameObject::Create("A1", &a->GetTransform())->GetTransform());
    GameObject* b = GameObject::Create("B", &root->GetTransform());
    // B's X is made before A's own X, so a search that went by age and not by sibling order would
    // return the wrong one.
    GameObject* nearB = GameObject::Create("X", &b->GetTransform());
    GameObject* nearA = GameObject::Create("X", &a->GetTransform());
    // The expected match is inactive, so the search below must not skip inactive objects.
    nearA->SetActive(false);
    // Depth-first finds the deep one under A first; this search takes A's own child.
    EXPECT_EQ(root->GetTransform().FindDeep("X"), &deep->GetTransform());
    EXPECT_EQ(root->GetTransform().FindInAllChildren("X"), &nearA->GetTransform());
    EXPECT_EQ(b->GetTransform().FindInAllChildren("X"), &nearB->GetTransform());
    EXPECT_EQ(root->GetTransform().FindInAllChildren("Nope"), nullptr);
}

// Shapes built from data with equal materials share one, so scenery made of many of them
// batches; a shape that changes its own material changes it alone.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/render/MaterialPool.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"

namespace engine {
namespace {

nlohmann::json Shape(const char* name, const char* colour, const char* shader = "Diffuse",
                     nlohmann::json extra = nlohmann::json::array()) {
    nlohmann::json comps = {
        {{"type", "MeshFilter"}, {"settings", {{"Mesh", "Primitive/Sphere"}}}},
        {{"type", "MeshRenderer"}, {"settings", {{"Shader", shader}, {"Color", colour}}}}};
    for (auto& c : extra) comps.push_back(c);
    return {{"name", name}, {"components", comps}};
}

struct SharedMaterials : testing::Test {
    World w;

    static std::shared_ptr<const Template> Yard() {
        const nlohmann::json box = {{"type", "BoxCollider"}};
        const nlohmann::json clip = {{"type", "Animation"}};
        return Template::Parse(
            {{"objects",
              {{{"name", "Yard"},
                {"children",
                 {Shape("A", "#ffffff"),
                  Shape("B", "#ffffff"),
                  Shape("Fenced", "#ffffff", "Diffuse", {box}),
                  Shape("Pink", "#ffccdd"),
                  Shape("Unlit", "#ffffff", "Unlit/Color"),
                  Shape("Animated", "#ffffff", "Diffuse", {clip}),
                  {{"name", "Sky"}, {"children", {Shape("Cloud", "#ffffff")}}}}}}}}},
            "yard");
    }
    static const Material* Of(const GameObject& root, const char* path) {
        const Transform* t = root.GetTransform().Find(path);
        return t ? t->GetGameObject().GetComponent<MeshRenderer>()->SharedMaterial().get()
                 : nullptr;
    }
};

TEST_F(SharedMaterials, LikeShapesOfABuildShareOneAndLaterBuildsJoinIt) {
    const auto yard = Yard();
    GameObject* first = Instantiate(*yard);
    ASSERT_TRUE(first);
    const Material* white = Of(*first, "A");
    ASSERT_TRUE(white);
    // a collider does not touch the look, and depth in the tree does not matter
    for (const char* same : {"B", "Fenced", "Sky/Cloud"})
        EXPECT_EQ(Of(*first, same), white) << same;
    // another colour or shader is another material; a clip player may tint its own in place
    for (const char* other : {"Pink", "Unlit", "Animated"})
        EXPECT_NE(Of(*first, other), white) << other;
    EXPECT_EQ(Of(*first, "Pink")->Color(), Color(1, 0.8f, 0xdd / 255.0f, 1));

    // A second build of the template, and a clone of a live shape, join the first's.
    GameObject* second = Instantiate(*yard);
    ASSERT_TRUE(second);
    EXPECT_EQ(Of(*second, "A"), white);
    EXPECT_EQ(Of(*second, "Pink"), Of(*first, "Pink"));
    EXPECT_NE(Of(*second, "Animated"), Of(*first, "Animated"));
    GameObject* cloud = Instantiate(first->GetTransform().Find("Sky/Cloud")->GetGameObject());
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->GetComponent<MeshRenderer>()->SharedMaterial().get(), white);
}

TEST_F(SharedMaterials, ChangingOnesOwnMaterialLeavesTheOthers) {
    const auto yard = Yard();
    GameObject* g = Instantiate(*yard);
    ASSERT_TRUE(g);
    const Color red(1, 0, 0, 1);
    auto* a = g->GetTransform().Find("A")->GetGameObject().GetComponent<MeshRenderer>();
    // The first holder too asks for a copy of its own.
    a->GetMaterial()->SetColor(red);
    EXPECT_EQ(a->SharedMaterial()->Color(), red);
    const Material* white = Of(*g, "B");
    EXPECT_EQ(Of(*g, "Sky/Cloud"), white);
    EXPECT_EQ(white->Color(), Color::White());
    // A later build still finds the white one.
    GameObject* again = Instantiate(*yard);
    ASSERT_TRUE(again);
    EXPECT_EQ(Of(*again, "A"), white);
}

TEST(MaterialPoolTest, OnlyMaterialsEqualInEverySettingMerge) {
    World w;
    const auto base = [] {
        auto m = Material::Create("Diffuse");
        m->SetColor(Color::White());
        return m;
    };
    const auto texture = Texture::Create(2, 2);
    const std::initializer_list<std::pair<const char*, std::function<void(Material&)>>> changes = {
        {"colour", [](Material& m) { m.SetColor(Color(1, 1, 0.99f, 1)); }},
        {"shader", [](Material& m) { m.SetShader(Shader::Find("Unlit/Color")); }},
        {"queue", [](Material& m) { m.SetRenderQueue(3000); }},
        {"float", [](Material& m) { m.SetFloat("_Glossiness", 0.5f); }},
        {"texture", [&](Material& m) { m.SetMainTexture(texture); }},
        {"tiling",
         [&](Material& m) {
             m.SetMainTexture(texture);
             m.SetMainTextureScale({2, 2});
         }},
    };
    // With the real hash, and with one under which every material collides.
    for (const MaterialPool::Hasher hash :
         {MaterialPool::Hasher(&MaterialPool::Hash),
          MaterialPool::Hasher([](const Material&) -> size_t { return 7; })}) {
        MaterialPool pool(hash);
        const auto kept = base();
        ASSERT_EQ(pool.Like(kept), kept);
        EXPECT_EQ(pool.Like(base()), kept);
        for (const auto& [what, change] : changes) {
            auto other = base();
            change(*other);
            EXPECT_EQ(pool.Like(other), other) << what;
            auto twin = base();
            change(*twin);
            EXPECT_EQ(pool.Like(twin), other) << what << ": its equal joins it";
        }
        EXPECT_EQ(pool.Like(base()), kept);
    }
}

TEST(MaterialPoolTest, AMaterialNobodyHoldsDropsOut) {
    World w;
    MaterialPool pool;
    auto first = Material::Create("Diffuse");
    pool.Like(first);
    first.reset();
    // Held strongly, the pool would hand back the first, kept alive by the pool alone.
    auto next = Material::Create("Diffuse");
    EXPECT_EQ(pool.Like(next), next);
}

}  // namespace
}  // namespace engine

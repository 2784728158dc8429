// The puppies the game loads are the skinned models: their parts sit where the dresses and
// pages expect them (left at -X, as everywhere in the game), their skins hold together at
// rest and follow the right bones, and their clips keep their wrap modes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Instantiate.h"
#include "game_model/Animal.h"

namespace game_model {
namespace {

class PuppyModel : public ::testing::Test {
protected:
    void SetUp() override { engine::Assets::SetRoot(PUPPY_ASSET_DIR); }
    engine::GameObject* Load(const std::string& prefab) {
        engine::GameObject* go = engine::Instantiate(std::string(Animal::kPrefabFolder) + prefab);
        EXPECT_NE(go, nullptr) << prefab;
        return go;
    }
    engine::World w;
};

const std::string kHead = "cu_puppy_spine/cu_puppy_neck/cu_puppy_head/";

// World positions the dresses, shadows and effects were placed against: a long-legged
// beagle and a short pug, with parts on both sides.
TEST_F(PuppyModel, NamedPartsSitWhereThePagesExpectThem) {
    const struct {
        const char* prefab;
        std::string part;
        engine::Vec3 at;
    } cases[] = {
        {"CH_01", "location_select", {0, 0.005f, 0}},
        {"CH_01", "cu_puppy_spine", {0, 0.1614f, 0}},
        {"CH_01", kHead + "location_Hat", {0, 0.4496f, 0.0828f}},
        {"CH_01", kHead + "location_Hat/_07", {0.06f, 0.4596f, 0.1028f}},
        {"CH_01", kHead + "location_Glass", {0, 0.3508f, 0.1972f}},
        {"CH_01", "cu_puppy_spine/location_Collar", {0, 0.2228f, 0.0741f}},
        {"CH_01", "cu_puppy_spine/effect", {0, 0.2214f, 0.05f}},
        {"CH_01", kHead + "cu_puppy_L_eye", {-0.0442f, 0.3508f, 0.192f}},
        {"CH_01", kHead + "cu_puppy_R_ear", {0.117f, 0.3872f, 0.0776f}},
        {"CH_01", "cu_puppy_spine/cu_puppy_FR_leg/cu_puppy_R_hand", {0.0532f, 0.02f, 0.0822f}},
        {"CH_01", "cu_puppy_spine/cu_puppy_BL_leg/cu_puppy_L_foot", {-0.0532f, 0.02f, -0.066f}},
        {"CH_01", "Epos11", {0, 0.1614f, -0.156f}},
        {"CH_03", "cu_puppy_spine", {0, 0.1514f, 0}},
        {"CH_03", kHead + "location_Hat", {0, 0.4482f, 0.0766f}},
        {"CH_03", kHead + "cu_puppy_L_eye", {-0.0459f, 0.3456f, 0.19f}},
        {"CH_03", "cu_puppy_spine/cu_puppy_tail", {0, 0.1888f, -0.1104f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " " + c.part);
        engine::GameObject* go = Load(c.prefab);
        ASSERT_NE(go, nullptr);
        const engine::Transform* t = go->GetTransform().Find(c.part);
        ASSERT_NE(t, nullptr);
        const engine::Vec3 p = t->Position();
        EXPECT_NEAR(p.x, c.at.x, 0.002f);
        EXPECT_NEAR(p.y, c.at.y, 0.002f);
        EXPECT_NEAR(p.z, c.at.z, 0.002f);
        engine::Object::DestroyImmediate(go);
    }
}

// Both skins drawn at rest are their bind shapes (bones and bind poses agree), and the
// vertices a side's ear or eye moves lie on that side.
TEST_F(PuppyModel, SkinsHoldTogetherAtRestAndFollowTheirSide) {
    for (const char* prefab : {"CH_01", "CH_02", "CH_014"}) {
        engine::GameObject* go = Load(prefab);
        ASSERT_NE(go, nullptr);
        for (const char* name : {"cu_puppy_mesh", "CH_Hair"}) {
            SCOPED_TRACE(std::string(prefab) + " " + name);
            const engine::Transform* t = go->GetTransform().Find(name);
            ASSERT_NE(t, nullptr);
            auto* skin = t->GetGameObject().GetComponent<engine::SkinnedMeshRenderer>();
            ASSERT_NE(skin, nullptr);
            const engine::Mesh& bind = *skin->SharedMesh();
            ASSERT_TRUE(bind.HasSkin());
            engine::Mesh posed;
            skin->BakeMesh(posed);
            ASSERT_EQ(posed.vertices.size(), bind.vertices.size());
            float worst = 0;
            for (size_t i = 0; i < bind.vertices.size(); ++i)
                worst = std::max(worst, glm::length(posed.vertices[i] - bind.vertices[i]));
            EXPECT_LT(worst, 1e-4f);

            int sided = 0;
            for (size_t i = 0; i < bind.vertices.size(); ++i) {
                const glm::u8vec4 bone = bind.boneIndices[i];
                const engine::Vec4 weight = bind.boneWeights[i];
                const int top = int(std::max_element(&weight[0], &weight[0] + 4) - &weight[0]);
                const engine::Transform* b = skin->Bones()[bone[top]].Get();
                ASSERT_NE(b, nullptr);
                const std::string& bn = b->GetGameObject().Name();
                const bool left = bn == "cu_puppy_L_ear" || bn == "cu_puppy_L_eye";
                const bool right = bn == "cu_puppy_R_ear" || bn == "cu_puppy_R_eye";
                if (!left && !right) continue;
                ++sided;
                const float x = t->TransformPoint(bind.vertices[i]).x;
                EXPECT_TRUE(left ? x < 0 : x > 0) << bn << " moves a vertex at x " << x;
                if (::testing::Test::HasFailure()) break;
            }
            if (std::string(name) == "CH_Hair") {
                EXPECT_GT(sided, 0) << "the ears are hair";
            }
        }
        engine::Object::DestroyImmediate(go);
    }
}

// The clip player keeps each clip's own wrap mode from the model.
TEST_F(PuppyModel, ClipsKeepTheirWrapModes) {
    engine::GameObject* go = Load("CH_05");
    ASSERT_NE(go, nullptr);
    auto* player = go->GetComponent<engine::Animation>();
    ASSERT_NE(player, nullptr);
    const struct {
        const char* clip;
        engine::WrapMode mode;
    } cases[] = {{"A_idle", engine::WrapMode::Loop},    {"A_walk", engine::WrapMode::Loop},
                 {"A_sleep", engine::WrapMode::Loop},   {"Bark_01", engine::WrapMode::Once},
                 {"A_eat", engine::WrapMode::Once},     {"AtoB", engine::WrapMode::Once},
                 {"A_tosleep", engine::WrapMode::Once}, {"C_idle", engine::WrapMode::Loop}};
    for (const auto& c : cases) {
        engine::AnimationState* s = player->GetState(c.clip);
        ASSERT_NE(s, nullptr) << c.clip;
        EXPECT_EQ(s->Clip()->GetWrapMode(), c.mode) << c.clip;
    }
    // A clip played once comes to rest at its end with its time back at 0; a loop runs on.
    ASSERT_TRUE(player->Play("Bark_01"));
    for (int i = 0; i < 30; ++i) player->Step(0.05f);
    EXPECT_FALSE(player->IsPlaying("Bark_01"));
    EXPECT_FLOAT_EQ(player->GetState("Bark_01")->Time(), 0.0f);
    ASSERT_TRUE(player->Play("A_walk"));
    for (int i = 0; i < 30; ++i) player->Step(0.05f);
    EXPECT_TRUE(player->IsPlaying("A_walk"));
    EXPECT_GT(player->GetState("A_walk")->Time(), player->GetState("A_walk")->Length());
}

}  // namespace
}  // namespace game_model

/*
 * Plays a clip whose curves drive one colour channel, one vector component and one float of a
 * material, and checks that the renderer's own copy changes while the shared material it was given
 * does not.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// Clips reach a renderer's own material through "material." properties.
TEST(MaterialCurves, ClipDrivesColourChannelsVectorsAndFloats) {
    World world;
    GameObject* g = GameObject::Create("Pup");
    g->AddComponent<MeshFilter>();
    auto* renderer = g->AddComponent<MeshRenderer>();
    auto shared = Material::Create("Custom/HueShift");
    renderer->SetSharedMaterial(shared);
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
        "wrapMode": "ClampForever",
        "curves": [
          { "property": "material._Color.a", "keys": [[0, 1], [1, 0]] },
          { "property": "material._MainTex_ST.z", "keys": [[0, 0], [1, 2]] },
          { "property": "material._HueFactor", "keys": [[0, -0.1], [1, 1]] }
        ]})"),
                                        "fade");
    auto* player = g->AddComponent<Animation>();
    player->AddClip(clip, "fade");
    player->Play("fade");
    // Thirty frames of 1/60 make half a second, the middle of each curve: alpha falls from 1 to
    // 0.5, z rises to 1, and the factor reaches (-0.1 + 1) / 2 = 0.45.
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);

    Material* m = renderer->GetMaterial();
    EXPECT_NEAR(m->GetColor("_Color").a, 0.5f, 0.05f);
    EXPECT_NEAR(m->GetVector("_MainTex_ST").z, 1.0f, 0.1f);
    EXPECT_NEAR(m->GetFloat("_HueFactor"), 0.45f, 0.06f);
    EXPECT_NE(shared.get(), m);
    EXPECT_FLOAT_EQ(shared->GetColor("_Color").a, 1.0f) << "the shared material stays untouched";
}

}  // namespace

/*
 * Checks that a component on a character writes shadow settings into the materials of the skinned
 * renderers below it. The light and the materials are picked up when the component comes up in an
 * active tree; each tick then reads the character's position and the light's direction afresh and
 * writes them to those materials. Hence the order in the tests: light and renderers first, then
 * the feeder, then a tick, then reading the vectors back.
 */
#include <gtest/gtest.h>

#include "effects/components/UpdateShadow.h"
#include "engine/render/Render.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;
using effects::UpdateShadow;

TEST(UpdateShadow, FeedsGroundPositionAndLightDirectionEveryFrame) {
    World w;
    auto* sun = GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles(Vec3(90, 0, 0));
    sun->AddComponent<Light>();
    auto* puppy = GameObject::Create("Puppy");
    puppy->GetTransform().SetPosition(Vec3(2, 1.5f, -3));
    auto* body = GameObject::Create("Body", &puppy->GetTransform());
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    // The sun and the body have to exist by now, since the checks right below expect the light and
    // one material without any tick.
    auto* feeder = puppy->AddComponent<UpdateShadow>();
    EXPECT_EQ(feeder->mLight.Get(), sun->GetComponent<Light>());
    ASSERT_EQ(feeder->FedMaterials(), 1u);
    // Added afterwards: not fed.
    auto* later =
        GameObject::Create("Hat", &puppy->GetTransform())->AddComponent<SkinnedMeshRenderer>();
    w.Tick(0.02f);
    Material* m = skin->GetMaterial();
    // The height is dropped: a puppy at (2, 1.5, -3) gives (2, 0, -3, 0).
    EXPECT_EQ(m->GetVector("_WorldPos"), Vec4(2, 0, -3, 0));
    const Vec4 down = m->GetVector("_ShadowProjDir");
    EXPECT_NEAR(down.y, -1, 1e-5f);
    EXPECT_EQ(down.w, 0);
    EXPECT_EQ(m->GetVector("_ShadowPlane"), Vec4(0, 0.5f, 0, 0.1f));
    EXPECT_EQ(m->GetVector("_ShadowFadeParams"), Vec4(0, 1.5f, 0.7f, 0));
    EXPECT_FLOAT_EQ(m->GetFloat("_ShadowFalloff"), 1.35f);
    EXPECT_FALSE(later->GetMaterial()->Vectors().count("_WorldPos"));
    // The character walks and the light turns: both show on the next frame.
    puppy->GetTransform().SetPosition(Vec3(-1, 4, 5));
    sun->GetTransform().SetEulerAngles(Vec3(45, 90, 0));
    w.Tick(0.02f);
    EXPECT_EQ(m->GetVector("_WorldPos"), Vec4(-1, 0, 5, 0));
    // Turned 90 degrees about y and tipped down by 45, the light points along (0.707, -0.707, 0).
    EXPECT_NEAR(m->GetVector("_ShadowProjDir").x, std::sqrt(0.5f), 1e-4f);
    // A renderer destroyed since is skipped.
    Object::DestroyImmediate(body);
    w.Tick(0.02f);
}

// As a scene builds it: the whole tree made switched off, then switched on from its root,
// with a model of several parts below and one part switched off.
TEST(UpdateShadow, FeedsEveryMaterialOfTheActivePartsOfAModelSwitchedOnWhole) {
    World w;
    GameObject::Create("Sun")->AddComponent<Light>();
    auto* puppy = GameObject::Create("Puppy");
    puppy->SetActive(false);
    auto* body = GameObject::Create("Body", &puppy->GetTransform());
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMaterials(
        {Material::Create("Character/PlanarShadow"), Material::Create("Character/PlanarShadow")});
    auto* hidden = GameObject::Create("Hidden", &puppy->GetTransform());
    hidden->SetActive(false);
    auto* off = hidden->AddComponent<SkinnedMeshRenderer>();
    auto* feeder = puppy->AddComponent<UpdateShadow>();
    puppy->SetActive(true);
    // The count is per material, not per renderer: Body's single renderer gives two, and Hidden
    // gives none because its own object is still off.
    EXPECT_EQ(feeder->FedMaterials(), 2u);
    w.Tick(0.02f);
    for (Material* m : skin->GetMaterials())
        EXPECT_EQ(m->GetVector("_ShadowFadeParams"), Vec4(0, 1.5f, 0.7f, 0));
    EXPECT_FALSE(off->GetMaterial()->Vectors().count("_WorldPos"));
}

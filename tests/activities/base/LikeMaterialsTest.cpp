// Like shapes handed one material again, so that scenery made of many of them batches.
#include <gtest/gtest.h>

#include "activities/base/LikeMaterials.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

struct LikeMaterials : testing::Test {
    World w;
    GameObject* root = GameObject::Create("Art");

    MeshRenderer* Shape(const char* name, const Color& c, std::string_view shader = "Diffuse") {
        GameObject* go = GameObject::Create(name, &root->GetTransform());
        go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Sphere));
        auto* r = go->AddComponent<MeshRenderer>();
        r->GetMaterial()->SetShader(Shader::Find(std::string(shader)));
        r->GetMaterial()->SetColor(c);
        return r;
    }
    static const Material* Of(const MeshRenderer* r) { return r->SharedMaterial().get(); }
};

TEST_F(LikeMaterials, OnlyShapesAlikeInEveryPropertyShareOne) {
    const Color white(1, 1, 1, 1), pink(1, 0.8f, 0.9f, 1);
    MeshRenderer* a = Shape("A", white);
    MeshRenderer* b = Shape("B", white);
    b->GetGameObject().AddComponent<BoxCollider>();  // a collider does not touch the look
    MeshRenderer* other = Shape("Pink", pink);
    MeshRenderer* unlit = Shape("Unlit", white, "Unlit/Color");
    MeshRenderer* queued = Shape("Queued", white);
    queued->GetMaterial()->SetRenderQueue(3000);
    MeshRenderer* textured = Shape("Textured", white);
    textured->GetMaterial()->SetMainTexture(Texture::Create(2, 2));
    // Something else on the object may tint its material in place: it keeps its own.
    MeshRenderer* animated = Shape("Animated", white);
    animated->GetGameObject().AddComponent<Animation>();
    const Material* animatedOwn = Of(animated);

    EXPECT_EQ(ShareLikeMaterials(*root), 1);
    EXPECT_EQ(Of(a), Of(b));
    for (const MeshRenderer* r : {other, unlit, queued, textured, animated})
        EXPECT_NE(Of(r), Of(a));
    EXPECT_EQ(Of(animated), animatedOwn);
    EXPECT_EQ(Of(other)->Color(), pink);
}

TEST_F(LikeMaterials, LaterClonesJoinAndChangingOneLeavesTheOthers) {
    const Color sky(0.5f, 0.8f, 1, 1), red(1, 0, 0, 1);
    MeshRenderer* first = Shape("First", sky);
    MeshRenderer* second = Shape("Second", sky);
    ShareLikeMaterials(*root);
    // A lane made later, in another call.
    MeshRenderer* later = Shape("Later", sky);
    EXPECT_EQ(ShareLikeMaterials(later->GetGameObject()), 1);
    ASSERT_EQ(Of(first), Of(later));
    // Tinting one, the first holder included, tints that one alone.
    first->GetMaterial()->SetColor(red);
    EXPECT_EQ(Of(second), Of(later));
    EXPECT_EQ(Of(second)->Color(), sky);
    later->GetMaterial()->SetColor(red);
    EXPECT_EQ(Of(second)->Color(), sky);
    EXPECT_EQ(Of(first)->Color(), red);
    EXPECT_EQ(Of(later)->Color(), red);
}

}  // namespace

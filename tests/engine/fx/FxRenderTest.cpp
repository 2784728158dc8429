// Lines and particles reaching the renderer's meshes (no display needed).
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/fx/Fx.h"
#include "engine/fx/FxRender.h"

namespace engine::test {
namespace {

// The line's mesh lives on a scene object named "VectorLine " plus the line's name, so the test
// reaches it by that name. The test follows the object through creation, a redraw and removal.
TEST(FxRender, LineDrawsIntoAHiddenMeshObjectAndGoesWithTheLine) {
    World w;
    InstallVectorLineDrawing();
    VectorLine::SetEndCap("Arrow", EndCap::Back, "");
    auto line = VectorLine::Create("Path", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}, 10);
    line->SetEndCapName("Arrow");
    line->Draw();
    GameObject* g = GameObject::Find("VectorLine Path");
    ASSERT_NE(g, nullptr);
    auto* filter = g->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    const Mesh& m = *filter->Mesh();
    EXPECT_EQ(m.vertices.size(), line->Mesh().vertices.size());
    ASSERT_EQ(m.SubMeshCount(), 3);
    // Three points make two segments, and a segment is two triangles: 2 x 6 = 12 indices. The cap
    // is registered for the back end, so submesh 1 stays empty and submesh 2 holds one quad of 6.
    EXPECT_EQ(m.GetSubMesh(0).count, 12u);
    EXPECT_EQ(m.GetSubMesh(1).count, 0u);
    EXPECT_EQ(m.GetSubMesh(2).count, 6u);
    EXPECT_EQ(g->GetComponent<MeshRenderer>()->SharedMaterials().size(), 3u);

    // Redrawing reuses the object.
    const uint64_t version = m.Version();
    // Two points leave one segment, so the first submesh falls from 12 indices to 6.
    line->SetPoints({{0, 0, 0}, {3, 0, 0}});
    line->Draw();
    EXPECT_EQ(GameObject::Find("VectorLine Path"), g);
    EXPECT_GT(filter->Mesh()->Version(), version);
    EXPECT_EQ(filter->Mesh()->GetSubMesh(0).count, 6u);

    VectorLine::Destroy(line);
    w.Tick(0.02f);
    EXPECT_EQ(GameObject::Find("VectorLine Path"), nullptr);
    // The cap was registered by a static call and outlives the line, so it has to be removed
    // separately.
    VectorLine::RemoveEndCap("Arrow");
}

TEST(FxRender, ParticleRendererMeshFollowsTheParticles) {
    World w;
    GameObject* g = GameObject::Create("Sparks");
    g->SetActive(false);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->Shape = ParticleSystem::ShapeType::None;
    ps->StartSpeed = 0;
    auto* r = g->AddComponent<ParticleSystemRenderer>();
    g->SetActive(true);
    ASSERT_NE(r->SharedMaterial(), nullptr);
    EXPECT_EQ(r->SharedMaterial()->Shader()->Name(), "Particles/Additive");
    // With no live particles there is no mesh at all, so callers must check for null. Three
    // particles then give 3 x 4 = 12 vertices.
    EXPECT_EQ(r->DrawMesh(), nullptr);
    ps->Emit(3);
    Mesh* m = r->DrawMesh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices.size(), 12u);

    // World-space particles are drawn as they are; local ones through the emitter.
    g->GetTransform().SetPosition(Vec3(4, 0, 0));
    EXPECT_EQ(r->DrawMatrix(), g->GetTransform().LocalToWorldMatrix());
    ps->SimulationSpace = ParticleSystem::Space::World;
    EXPECT_EQ(r->DrawMatrix(), Mat4(1.0f));
}

}  // namespace
}  // namespace engine::test

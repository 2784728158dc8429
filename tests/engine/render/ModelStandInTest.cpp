// Coarser stand-ins of loaded models: what they keep of the full mesh, how a skinned one is
// posed, and when they are retired.
#include <limits>

#include "ModelFixture.h"
#include "RenderFixture.h"
#include "engine/anim/Anim.h"

namespace engine::test {
namespace {

std::shared_ptr<Model> LoadFile(const std::string& file) {
    return Model::ParseFile(file, file.substr(file.find_last_of('/') + 1), "");
}

std::string Asset(const std::string& path) {
    return std::string(PUPPY_ASSET_DIR) + "/resources/" + path;
}

float NearestDistance(const Vec3& p, const std::vector<Vec3>& to) {
    float best = std::numeric_limits<float>::max();
    for (const Vec3& q : to) best = std::min(best, glm::length(p - q));
    return best;
}

struct ModelCase {
    const char* name;
    std::string file;
    bool skinned;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelStandIns : public ::testing::TestWithParam<ModelCase> {};

// Each stand-in has fewer triangles than the one before, good only at fewer pixels, made
// of the full mesh's own vertices with their attributes, so it never leaves the full box.
TEST_P(ModelStandIns, AreCoarserSubsetsOfTheFullMesh) {
    World w;
    const auto model = LoadFile(GetParam().file);
    bool anyLods = false;
    for (const Model::MeshEntry& e : model->Meshes()) {
        const Mesh& full = *e.mesh;
        SCOPED_TRACE(full.Name);
        EXPECT_EQ(full.HasSkin(), GetParam().skinned);
        size_t lastTris = full.triangles.size();
        float lastLimit = std::numeric_limits<float>::infinity();
        const Bounds box = full.Bounds();
        for (const Mesh::Lod& l : full.Lods()) {
            anyLods = true;
            const Mesh& m = *l.mesh;
            EXPECT_LT(m.triangles.size(), lastTris);
            EXPECT_GT(l.maxPixelsPerUnit, 0);
            EXPECT_LE(l.maxPixelsPerUnit, lastLimit);
            EXPECT_EQ(m.SubMeshCount(), full.SubMeshCount());
            EXPECT_EQ(m.HasSkin(), full.HasSkin());
            for (int s = 0; s < full.SubMeshCount(); ++s)
                EXPECT_GT(m.GetSubMesh(s).count, 0u) << "sub-mesh " << s << " vanished";
            for (uint32_t i : m.triangles) ASSERT_LT(i, m.vertices.size());
            for (size_t v = 0; v < m.vertices.size(); ++v) {
                // Some vertex of the full mesh with the same place, texture spot and bones.
                bool found = false;
                for (size_t f = 0; f < full.vertices.size() && !found; ++f)
                    found = full.vertices[f] == m.vertices[v] && full.uv[f] == m.uv[v] &&
                            (!full.HasSkin() || (full.boneWeights[f] == m.boneWeights[v] &&
                                                 full.boneIndices[f] == m.boneIndices[v]));
                ASSERT_TRUE(found) << "vertex " << v;
            }
            const Vec3 lo = box.center - box.extents - 1e-5f, hi = box.center + box.extents + 1e-5f;
            const Bounds b = m.Bounds();
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.center - b.extents, lo)) &&
                        glm::all(glm::lessThanEqual(b.center + b.extents, hi)));
            lastTris = m.triangles.size();
            lastLimit = l.maxPixelsPerUnit;
        }
        // Close up the full mesh; far away the coarsest stand-in.
        EXPECT_EQ(&full.ForPixelsPerUnit(1e6f), &full);
        if (!full.Lods().empty()) {
            EXPECT_EQ(&full.ForPixelsPerUnit(1e-3f), full.Lods().back().mesh.get());
        }
    }
    EXPECT_TRUE(anyLods);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelStandIns,
    ::testing::Values(ModelCase{"TestPuppy", ModelDataDir() + "/TestPuppy.glb", true},
                      ModelCase{"Puppy", Asset("Entities/Characters/Models/CH_02.glb"), true},
                      ModelCase{"Hut", Asset("Entities/Build/Models/Hut_01.glb"), false}),
    [](const ::testing::TestParamInfo<ModelCase>& c) { return std::string(c.param.name); });

// A stand-in drawn in place of a walking puppy takes the same pose: posed on the CPU with
// the palette its renderer gave it, every vertex lies on the posed full mesh.
TEST(ModelStandIn, SkinnedStandInsArePosedLikeTheFullMesh) {
    World w;
    const auto model = LoadFile(Asset("Entities/Characters/Models/CH_02.glb"));
    GameObject* puppy = model->Instantiate();
    auto* anim = puppy->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    anim->Play("A_walk");
    anim->GetState("A_walk")->SetTime(0.3f);
    anim->Sample();
    bool checked = false;
    for (SkinnedMeshRenderer* r : puppy->GetComponentsInChildren<SkinnedMeshRenderer>()) {
        SCOPED_TRACE(r->GetGameObject().Name());
        Mesh* drawn = r->DrawMesh();
        ASSERT_NE(drawn, nullptr);
        Mesh posedFull;
        r->BakeMesh(posedFull);
        // The renderer's box is the full mesh's, whichever stand-in draws.
        const Bounds box = drawn->Bounds();
        for (const Vec3& v : posedFull.vertices)
            ASSERT_TRUE(
                glm::all(glm::lessThanEqual(glm::abs(v - box.center), box.extents + 1e-4f)));
        ASSERT_EQ(drawn->Lods().size(), r->SharedMesh()->Lods().size());
        for (const Mesh::Lod& l : drawn->Lods()) {
            // A copy of its own: another puppy's pose cannot leak into this one's.
            EXPECT_NE(l.mesh, r->SharedMesh()->Lods()[&l - drawn->Lods().data()].mesh);
            ASSERT_EQ(l.mesh->skinMatrices.size(), drawn->skinMatrices.size());
            Mesh posed;
            SkinnedMeshRenderer::Skin(*l.mesh, l.mesh->skinMatrices, posed);
            for (const Vec3& v : posed.vertices)
                ASSERT_LT(NearestDistance(v, posedFull.vertices), 1e-4f);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
}

// Stand-ins of a loaded mesh are retired by an edit, so the edited shape is what draws.
TEST(ModelStandIn, AnEditRetiresThem) {
    World w;
    const auto model = LoadFile(Asset("Entities/Build/Models/Hut_01.glb"));
    const auto mesh = model->Meshes().front().mesh;
    ASSERT_FALSE(mesh->Lods().empty());
    mesh->vertices[0] += Vec3(0, 1, 0);
    mesh->MarkChanged();
    EXPECT_TRUE(mesh->Lods().empty());
    EXPECT_EQ(&mesh->ForPixelsPerUnit(1e-3f), mesh.get());
}

}  // namespace
}  // namespace engine::test

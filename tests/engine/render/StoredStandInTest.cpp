// Stand-ins stored in a model file by the art tools: the loader takes them as stored, they
// are the ones it would make itself, and one that does not fit its mesh is refused (made
// again at load) while a damaged model is still refused as a whole.
#include <algorithm>
#include <array>

#include "ModelFixture.h"
#include "RenderFixture.h"

namespace engine::test {
namespace {

std::string Asset(const std::string& path) {
    return std::string(PUPPY_ASSET_DIR) + "/resources/" + path;
}

std::vector<uint8_t> PuppyBytes() {
    return ReadBytes(ModelDataDir() + "/TestPuppy.glb");
}

nlohmann::json& Record(nlohmann::json& j, size_t mesh = 0) {
    return j["meshes"][mesh]["extras"]["standIns"];
}

// The same file with its stored stand-ins taken out, so the loader makes them.
std::vector<uint8_t> WithoutStored(const std::vector<uint8_t>& bytes) {
    GlbParts p = GlbParts::Split(bytes);
    for (auto& mesh : p.json["meshes"]) mesh.erase("extras");
    return p.Pack();
}

// Each sub-mesh's triangles, whatever their order, each turned to start at its lowest
// corner.
std::vector<std::vector<std::array<uint32_t, 3>>> TriangleSets(const Mesh& m) {
    std::vector<std::vector<std::array<uint32_t, 3>>> out;
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const Mesh::SubMesh r = m.GetSubMesh(s);
        auto& set = out.emplace_back();
        for (uint32_t i = r.start; i + 2 < r.start + r.count; i += 3) {
            std::array<uint32_t, 3> t{m.triangles[i], m.triangles[i + 1], m.triangles[i + 2]};
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            set.push_back(t);
        }
        std::sort(set.begin(), set.end());
    }
    return out;
}

void ExpectSameMesh(const Mesh& a, const Mesh& b, bool sameOrder = true) {
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.uv, b.uv);
    EXPECT_EQ(a.boneWeights, b.boneWeights);
    EXPECT_EQ(a.boneIndices, b.boneIndices);
    EXPECT_EQ(a.bindPoses, b.bindPoses);
    if (sameOrder)
        EXPECT_EQ(a.triangles, b.triangles);
    else
        EXPECT_EQ(TriangleSets(a), TriangleSets(b));
    ASSERT_EQ(a.SubMeshCount(), b.SubMeshCount());
    for (int s = 0; s < a.SubMeshCount(); ++s) {
        EXPECT_EQ(a.GetSubMesh(s).start, b.GetSubMesh(s).start);
        EXPECT_EQ(a.GetSubMesh(s).count, b.GetSubMesh(s).count);
    }
}

// Full meshes and stand-ins of two loads agree: exactly, but for the order of the full
// mesh's triangles (ordering again for the vertex cache may reorder what was ordered).
void ExpectSameModel(const Model& a, const Model& b) {
    ASSERT_EQ(a.Meshes().size(), b.Meshes().size());
    for (size_t m = 0; m < a.Meshes().size(); ++m) {
        const Mesh& x = *a.Meshes()[m].mesh;
        const Mesh& y = *b.Meshes()[m].mesh;
        SCOPED_TRACE(x.Name);
        ExpectSameMesh(x, y, false);
        ASSERT_EQ(x.Lods().size(), y.Lods().size());
        for (size_t l = 0; l < x.Lods().size(); ++l) {
            SCOPED_TRACE("stand-in " + std::to_string(l));
            EXPECT_EQ(x.Lods()[l].maxPixelsPerUnit, y.Lods()[l].maxPixelsPerUnit);
            ExpectSameMesh(*x.Lods()[l].mesh, *y.Lods()[l].mesh);
        }
    }
}

// The committed models' stored stand-ins are exactly those the loader would make from the
// same full meshes: they are not stale against the simplifier or the art.
TEST(StoredStandIns, AreThoseTheLoaderWouldMake) {
    World w;
    for (const std::string& file :
         {ModelDataDir() + "/TestPuppy.glb", Asset("Entities/Characters/Models/CH_01.glb"),
          Asset("Entities/Characters/Models/CH_012.glb"),
          Asset("Entities/Build/Models/Restaurant_01.glb")}) {
        SCOPED_TRACE(file);
        const auto bytes = ReadBytes(file);
        GlbParts p = GlbParts::Split(bytes);
        ASSERT_TRUE(Record(p.json).contains("levels")) << "the file has no stored stand-ins";
        LogCapture log;
        const auto stored = Model::Parse(bytes, "stored.glb");
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "stand-ins")) << "they were refused";
        const auto made = Model::Parse(WithoutStored(bytes), "made.glb");
        ExpectSameModel(*stored, *made);
        bool any = false;
        for (const auto& e : stored->Meshes()) any |= !e.mesh->Lods().empty();
        EXPECT_TRUE(any);
    }
}

// What the file says is what draws: a changed limit is taken as stored, not made again.
TEST(StoredStandIns, AreTakenAsStored) {
    World w;
    GlbParts p = GlbParts::Split(PuppyBytes());
    auto& levels = Record(p.json)["levels"];
    ASSERT_GE(levels.size(), 2u);
    levels.back()["maxPixelsPerUnit"] = 12.5;
    const auto model = Model::Parse(p.Pack(), "TestPuppy.glb");
    const Mesh& mesh = *model->Meshes().front().mesh;
    ASSERT_EQ(mesh.Lods().size(), levels.size());
    EXPECT_EQ(mesh.Lods().back().maxPixelsPerUnit, 12.5f);
    EXPECT_EQ(&mesh.ForPixelsPerUnit(10), mesh.Lods().back().mesh.get());
    EXPECT_EQ(&mesh.ForPixelsPerUnit(20), mesh.Lods()[mesh.Lods().size() - 2].mesh.get());
}

// A stored record without levels says the mesh has none worth having: none are made.
TEST(StoredStandIns, NoneStoredMeansNone) {
    World w;
    GlbParts p = GlbParts::Split(PuppyBytes());
    Record(p.json).erase("levels");
    LogCapture log;
    const auto model = Model::Parse(p.Pack(), "TestPuppy.glb");
    EXPECT_TRUE(model->Meshes().front().mesh->Lods().empty());
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "stand-ins"));
}

// Sets the first value of a stored accessor.
void SetFirst(nlohmann::json& j, std::vector<uint8_t>& bin, const char* which, uint16_t value) {
    const auto& a = j["accessors"][Record(j)["levels"][0][which].get<int>()];
    ASSERT_EQ(a["componentType"], 5123);
    const size_t at = j["bufferViews"][a["bufferView"].get<int>()]["byteOffset"];
    std::memcpy(bin.data() + at, &value, 2);
}

struct Misfit {
    const char* name;
    std::function<void(nlohmann::json&, std::vector<uint8_t>&)> damage;
    const char* reason;
};

void PrintTo(const Misfit& m, std::ostream* os) {
    *os << m.name;
}

class MisfitStandIns : public ::testing::TestWithParam<Misfit> {};

// A stored stand-in that does not fit its mesh is never drawn: the loader says so, naming
// the file, and makes the stand-ins itself, so the model loads as if none were stored.
TEST_P(MisfitStandIns, AreRefusedAndMadeAgain) {
    World w;
    GlbParts p = GlbParts::Split(PuppyBytes());
    GetParam().damage(p.json, p.bin);
    LogCapture log;
    const auto model = Model::Parse(p.Pack(), "resources/Misfit.glb");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "resources/Misfit.glb"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, GetParam().reason));
    const auto made = Model::Parse(WithoutStored(PuppyBytes()), "made.glb");
    ExpectSameModel(*model, *made);
}

INSTANTIATE_TEST_SUITE_P(Cases, MisfitStandIns,
                         ::testing::Values(Misfit{"OtherVertexCount",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j)["vertexCount"] =
                                                          Record(j)["vertexCount"].get<int>() + 1;
                                                  },
                                                  "another vertex count"},
                                           Misfit{"NoVertexCount",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j).erase("vertexCount");
                                                  },
                                                  "lack 'vertexCount'"},
                                           Misfit{"NoTriangles",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j)["levels"][0].erase("triangles");
                                                  },
                                                  "lack 'triangles'"},
                                           Misfit{"VerticesOfTheWrongKind",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j)["levels"][0]["vertices"] =
                                                          j["meshes"][0]["primitives"][0]
                                                           ["attributes"]["POSITION"];
                                                  },
                                                  "wrong element type"},
                                           Misfit{"MissingAccessor",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j)["levels"][0]["vertices"] = 9999;
                                                  },
                                                  "does not exist"},
                                           Misfit{"VertexPastTheMesh",
                                                  [](nlohmann::json& j, std::vector<uint8_t>& bin) {
                                                      SetFirst(j, bin, "vertices", 0xffff);
                                                  },
                                                  "a vertex the mesh does not have"},
                                           Misfit{"IndexPastItsVertices",
                                                  [](nlohmann::json& j, std::vector<uint8_t>& bin) {
                                                      SetFirst(j, bin, "triangles", 0xffff);
                                                  },
                                                  "past their vertices"},
                                           Misfit{"CountsMissTriangles",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      auto& c = Record(j)["levels"][0]["counts"][0];
                                                      c = c.get<int>() - 3;
                                                  },
                                                  "miss triangles"},
                                           Misfit{"CountPerPrimitiveMissing",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j)["levels"][0]["counts"].push_back(0);
                                                  },
                                                  "one count per primitive"},
                                           Misfit{"LimitThatRises",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      auto& levels = Record(j)["levels"];
                                                      levels.push_back(levels[0]);
                                                  },
                                                  "do not fall"},
                                           Misfit{"NotAnObject",
                                                  [](nlohmann::json& j, std::vector<uint8_t>&) {
                                                      Record(j) = 7;
                                                  },
                                                  "not an object"}),
                         [](const ::testing::TestParamInfo<Misfit>& c) {
                             return std::string(c.param.name);
                         });

// A model with stored stand-ins is still checked as a whole: damage to the model itself
// fails the load, naming the file.
TEST(StoredStandIns, DoNotSaveADamagedModel) {
    World w;
    GlbParts p = GlbParts::Split(PuppyBytes());
    auto& a = p.json["accessors"][p.json["meshes"][0]["primitives"][0]["indices"].get<int>()];
    a["count"] = 4000000000u;
    try {
        Model::Parse(p.Pack(), "resources/Broken.glb");
        FAIL() << "accepted";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("resources/Broken.glb"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine::test

// Reading glTF models: the object tree they build, and the files they refuse.
#include <filesystem>
#include <functional>

#include "ModelFixture.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/scene/SceneModule.h"

namespace engine::test {
namespace {

// Parses the fixture from memory and checks one instance of it: node paths, bones, mesh sizes,
// colours, texture settings and clips. The expected numbers belong to SkinnedStick.glb, so a
// change to that model means changing them here.
TEST(GltfModel, BuildsNamedTreeWithPosesRenderersAndMaterials) {
    World w;
    const auto model = Model::Parse(StickBytes(), "SkinnedStick.glb");
    EXPECT_EQ(model->Name(), "SkinnedStick");
    GameObject* root = model->Instantiate();
    root->SetLayer(0);
    Transform& t = root->GetTransform();
    ASSERT_NE(t.Find("Rig/Lower/Upper"), nullptr);
    // Mirrored into our left-handed space: glTF's +X is our -X.
    Transform* hat = t.Find("Hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_NEAR(hat->LocalPosition().x, -3, 1e-6);
    EXPECT_NEAR(t.Find("Rig/Lower/Upper")->LocalPosition().y, 1, 1e-6);

    auto* body = t.Find("Body")->GetGameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->Bones().size(), 2u);
    EXPECT_EQ(body->Bones()[1].Get(), t.Find("Rig/Lower/Upper"));
    EXPECT_EQ(body->SharedMesh()->vertices.size(), 20u);
    // The list holds vertex indices, three to a triangle, so 96 entries are 32 triangles.
    EXPECT_EQ(body->SharedMesh()->triangles.size(), 96u);
    // The base colour is linear in the file, sRGB here.
    const Color orange = body->SharedMaterial()->Color();
    EXPECT_NEAR(orange.r, 1, 0.01);
    // Green is the channel that proves the conversion: sRGB 0.5 is about 0.21 linear, while 1 and
    // 0 are the same in both spaces.
    EXPECT_NEAR(orange.g, 0.5, 0.01);
    EXPECT_NEAR(orange.b, 0, 0.01);

    auto* hatRenderer = hat->GetGameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(hatRenderer, nullptr);
    const auto tex = hatRenderer->SharedMaterial()->MainTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->WrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(tex->Filter, FilterMode::Point);

    auto* anim = root->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    for (const char* clip : {"Bend", "Slide", "Hop", "Straight"})
        EXPECT_NE(anim->GetClip(clip), nullptr) << clip;
    EXPECT_EQ(anim->GetClip("Slide")->GetWrapMode(), WrapMode::Loop);
    EXPECT_FLOAT_EQ(anim->GetClip("Slide")->Length(), 2);
}

// A scratch resources folder for the tests that load by path.
class ModelFiles : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's files. Tests
    // within one process reuse the path, which TearDown removes.
    void SetUp() override {
        mOldRoot = Assets::Root();
        mDir =
            std::filesystem::temp_directory_path() / ("puppy-models-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir / "resources/Models");
        std::filesystem::create_directories(mDir / "scenes");
        Assets::SetRoot(mDir);
    }
    // Runs after a failed ASSERT too, so the next test starts with the former root and without
    // leftover files. The world is a member and outlives this call.
    void TearDown() override {
        Assets::SetRoot(mOldRoot);
        std::filesystem::remove_all(mDir);
    }
    // Writes to a path under resources. The folder must exist already, since a stream creates
    // none. The temporary stream closes at the end of the statement, so the file is complete when
    // this returns.
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::ofstream(mDir / "resources" / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Replaces an earlier file of that name, which the clip test uses to give each case its own
    // template.
    void WriteText(const std::string& rel, const std::string& text) {
        std::ofstream(mDir / "resources" / rel) << text;
    }
    std::filesystem::path mDir, mOldRoot;
    World w;
};

TEST_F(ModelFiles, LoadsByPathAndThroughTemplateData) {
    Write("Models/Stick.glb", StickBytes());
    const auto model = Resources::Load<Model>("Models/Stick");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Resources::Load<Model>("Models/Stick"), model) << "cached";

    // A template wraps the model and adds its own child, which may sit beside its nodes.
    WriteText("Models/StickPrefab.json", R"({"objects": [{"name": "StickPrefab", "layer": 5,
        "components": [{"type": "ModelInstance", "settings": {"Model": "Models/Stick"}}],
        "children": [{"name": "effect"}]}]})");
    GameObject* g = Instantiate("Models/StickPrefab");
    ASSERT_NE(g, nullptr);
    Transform& t = g->GetTransform();
    ASSERT_NE(t.Find("Rig/Lower/Upper"), nullptr);
    ASSERT_NE(t.Find("effect"), nullptr);
    EXPECT_EQ(t.Find("Body")->GetGameObject().Layer(), 5) << "the model takes its object's layer";
    auto* anim = g->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->Play("Bend"));

    // A clone rebuilds the model from the data, with its own bones.
    GameObject* copy = Instantiate(*g);
    auto* a = t.Find("Body")->GetGameObject().GetComponent<SkinnedMeshRenderer>();
    auto* b =
        copy->GetTransform().Find("Body")->GetGameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(b, nullptr);
    // Both counts include the "effect" child. Copying the live nodes and then building the model
    // again would give the copy a second Rig, Body and Hat.
    EXPECT_EQ(copy->GetTransform().ChildCount(), t.ChildCount()) << "built once, not copied too";
    EXPECT_EQ(b->Bones()[1].Get(), copy->GetTransform().Find("Rig/Lower/Upper"));
    EXPECT_NE(a->Bones()[1].Get(), b->Bones()[1].Get());
}

// Each Attach entry reads "child:node". The three here cover a child that moves, a child that does
// not exist and a node that does not exist. Only the first changes the tree; the other two leave a
// warning without failing the build.
TEST_F(ModelFiles, AttachedChildrenFollowTheirNodeAndSurviveAClone) {
    Write("Models/Stick.glb", StickBytes());
    WriteText("Models/Zoned.json", R"({"objects": [{"name": "Zoned",
        "components": [{"type": "ModelInstance", "settings": {"Model": "Models/Stick",
            "Attach": ["Zone:Upper", "Nowhere:Upper", "Zone2:NoSuchNode"]}}],
        "children": [{"name": "Zone", "transform": {"position": [0, 1, 0]}}, {"name": "Zone2"}]}]})");
    LogCapture log;
    GameObject* g = Instantiate("Models/Zoned");
    ASSERT_NE(g, nullptr);
    Transform& t = g->GetTransform();
    Transform* zone = t.Find("Rig/Lower/Upper/Zone");
    ASSERT_NE(zone, nullptr) << "moved onto its node";
    // This is the world position. The move keeps it at y 1 by giving the zone a new local
    // position; keeping the old local one would add the node's own offset.
    EXPECT_NEAR(zone->Position().y, 1, 1e-5) << "where it was";
    EXPECT_NE(t.Find("Zone2"), nullptr) << "left in place when the node is missing";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot attach 'Nowhere'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot attach 'Zone2'"));
    // The node moves: the zone goes with it.
    Transform* upper = t.Find("Rig/Lower/Upper");
    const Vec3 before = zone->Position();
    upper->SetLocalPosition(upper->LocalPosition() + Vec3(0.5f, 0, 0));
    // A local step of 0.5 equals a world step of 0.5 only while nothing above Upper turns or
    // scales the x axis.
    EXPECT_NEAR(zone->Position().x, before.x + 0.5f, 1e-5);
    // A clone has its own zone on its own node.
    GameObject* copy = Instantiate(*g);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetTransform().Find("Rig/Lower/Upper/Zone"), nullptr);
    EXPECT_EQ(copy->GetTransform().ChildCount(), t.ChildCount());
    EXPECT_EQ(copy->GetTransform().Find("Rig/Lower/Upper")->ChildCount(), upper->ChildCount());
}

// A default clip is written as "model path#clip name", or as a plain path for a clip with a file
// of its own. Each case writes a template, builds it, runs one frame and checks the player, its
// clip count and the log.
TEST_F(ModelFiles, AModelsClipIsNamedAsTheDefaultClip) {
    Write("Models/Stick.glb", StickBytes());
    const struct {
        const char* name;
        const char* clip;
        bool withModel;
        const char* playing;  // the clip playing after the first frame, or null
        const char* error;    // the logged error, or null
    } cases[] = {
        {"model's own clip", "Models/Stick#Slide", true, "Slide", nullptr},
        {"a plain clip beside the model", "Clips/Wave", true, "Wave", nullptr},
        // Another model's clip on an object without the model: the same clip object.
        {"without the model", "Models/Stick#Hop", false, "Hop", nullptr},
        {"no such clip", "Models/Stick#Nope", true, nullptr, "no clip 'Nope' in 'Models/Stick'"},
        {"no such model", "Models/Gone#Slide", true, nullptr, "no clip 'Slide' in 'Models/Gone'"},
        {"no clip name", "Models/Stick#", true, nullptr, "no clip '' in 'Models/Stick'"},
    };
    std::filesystem::create_directories(mDir / "resources/Clips");
    WriteText("Clips/Wave.json", R"({"wrapMode": "Loop",
        "curves": [{"path": "Rig/Lower", "property": "localPosition.z", "keys": [[0, 0], [1, 1]]}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins with a comma because it follows the Animation entry in the array, so the player
        // stands before the model in the data.
        const std::string modelEntry =
            c.withModel ? R"(, {"type": "ModelInstance", "settings": {"Model": "Models/Stick"}})"
                        : "";
        WriteText("Models/Idler.json", std::string(R"({"objects": [{"name": "Idler",
            "components": [{"type": "Animation", "settings": {"Clip": ")") +
                                           c.clip + R"("}})" + modelEntry + "]}]}");
        // The path stays the same while the file changes, so a template cached from the previous
        // case could be built again without this.
        Resources::DropAll();
        LogCapture log;
        GameObject* g = Instantiate("Models/Idler");
        ASSERT_NE(g, nullptr) << "a missing default clip fails nothing else";
        auto* anim = g->GetComponent<Animation>();
        w.Tick(0.25f);
        if (c.playing) {
            EXPECT_TRUE(anim->IsPlaying(c.playing)) << "played when it starts";
            ASSERT_NE(anim->Clip(), nullptr);
            EXPECT_EQ(anim->Clip()->Name(), c.playing);
            EXPECT_EQ(anim->Clip(), anim->GetClip(c.playing)) << "one state for the clip";
        } else {
            EXPECT_EQ(anim->Clip(), nullptr);
            EXPECT_FALSE(anim->IsPlaying());
        }
        if (c.withModel) {
            // The model brings four clips: Bend, Slide, Hop and Straight. Wave comes on top and
            // makes five. "Models/Stick#Slide" names one of the four, so the count stays at four,
            // as it does for the references that fail.
            EXPECT_EQ(anim->ClipCount(), std::string(c.clip).starts_with("Clips/") ? 5 : 4)
                << "the model's clips once, each under its own name";
            EXPECT_EQ(g->GetComponents<Animation>().size(), 1u)
                << "the model fills the data's player";
        }
        if (c.error)
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        else
            EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "no error";
        Object::DestroyImmediate(g);
    }
    // The model's clip plays on its bones: a looping slide, a quarter second in.
    WriteText("Models/Idler.json", R"({"objects": [{"name": "Idler", "components": [
        {"type": "Animation", "settings": {"Clip": "Models/Stick#Slide"}},
        {"type": "ModelInstance", "settings": {"Model": "Models/Stick"}}]}]})");
    Resources::DropAll();
    GameObject* g = Instantiate("Models/Idler");
    Transform* lower = g->GetTransform().Find("Rig/Lower");
    const Vec3 rest = lower->LocalPosition();
    // Five steps of 0.1 make half a second, a quarter of the clip's 2 seconds, so the loop has not
    // come round to its start.
    for (int i = 0; i < 5; ++i) w.Tick(0.1f);
    EXPECT_NE(lower->LocalPosition().x, rest.x);
    EXPECT_TRUE(g->GetComponent<Animation>()->IsPlaying("Slide"));
}

// Parse reports a fault by throwing ModelError, whereas loading by path logs it and returns null.
// A template that needs the model then builds nothing at all, not an object lacking its model.
TEST_F(ModelFiles, AFaultyModelLoadsNothingAndNamesTheFile) {
    auto bytes = StickBytes();
    bytes.resize(bytes.size() / 2);
    Write("Models/Broken.glb", bytes);
    WriteText("Models/BrokenPrefab.json", R"({"objects": [{"name": "BrokenPrefab",
        "components": [{"type": "ModelInstance", "settings": {"Model": "Models/Broken"}}]}]})");
    LogCapture log;
    EXPECT_EQ(Resources::Load<Model>("Models/Broken"), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "resources/Models/Broken.glb: the file is truncated"));
    EXPECT_EQ(Instantiate("Models/BrokenPrefab"), nullptr);
    EXPECT_EQ(GameObject::Find("BrokenPrefab(Clone)"), nullptr) << "nothing was built";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot load model 'Models/Broken'"));
}

// The third argument of Parse is the folder, under resources, where outside files are looked up;
// an empty one allows none. A good file is read first, then the same file with addresses that lead
// elsewhere.
TEST_F(ModelFiles, OutsideFilesOnlyFromBesideTheModel) {
    // The same model with its binary data in a file of its own.
    GlbParts p = GlbParts::Split(StickBytes());
    Write("Models/stick.bin", p.bin);
    p.json["buffers"][0]["uri"] = "stick.bin";
    nlohmann::json glb = p.json;
    GlbParts external{glb, {}};
    auto pack = [&] {
        // No binary chunk at all: a JSON-only container.
        std::vector<uint8_t> out = external.Pack();
        // Pack writes a binary chunk header even when there is no binary data, and those 8 bytes
        // are the last ones.
        out.resize(out.size() - 8);
        // The total length in the file header still counts the removed bytes. With 400 bytes of
        // JSON, Pack writes 428 and 420 remain. The field sits at byte 8, behind two 4-byte
        // values.
        const uint32_t len = uint32_t(out.size());
        std::memcpy(out.data() + 8, &len, 4);
        return out;
    };
    const auto good = pack();
    // Shows that the repacked container can be read, so the refusals below come from the address
    // alone.
    EXPECT_NO_THROW(Model::Parse(good, "external.glb", "Models"));
    EXPECT_THROW(Model::Parse(good, "external.glb", ""), ModelError) << "no folder, no files";
    // "../Models/stick.bin" leads to a file that exists, so it must be refused for its form. The
    // rest try an absolute path, percent-encoded dots, a file scheme and backslashes.
    for (const char* uri : {"../Models/stick.bin", "/etc/passwd", "%2e%2e/x.bin",
                            "file:///etc/passwd", "sub\\..\\..\\x"}) {
        external.json["buffers"][0]["uri"] = uri;
        try {
            Model::Parse(pack(), "external.glb", "Models");
            ADD_FAILURE() << uri << " was read";
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find("external.glb"), std::string::npos) << e.what();
        }
    }
}

using Json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

// Damage done to the fixture, and a word the refusal must carry.
struct Damage {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Changes the raw file, container header included. It is called only when parts is empty, so a
    // case must set one of the two.
    std::function<void(std::vector<uint8_t>&)> bytes;  // or
    // Changes the JSON and the binary data, which are then packed again with matching lengths, so
    // that only the intended damage remains.
    std::function<void(nlohmann::json&, std::vector<uint8_t>&)> parts;
    const char* reason;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefusedWithTheFileNamed) {
    const Damage& d = GetParam();
    std::vector<uint8_t> bytes = StickBytes();
    if (d.parts) {
        GlbParts p = GlbParts::Split(bytes);
        d.parts(p.json, p.bin);
        bytes = p.Pack();
    } else {
        d.bytes(bytes);
    }
    World w;
    try {
        Model::Parse(bytes, "resources/Broken.glb");
        FAIL() << "accepted";
    } catch (const ModelError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("resources/Broken.glb"), std::string::npos) << what;
        EXPECT_NE(what.find(d.reason), std::string::npos) << what;
    }
}

// Follows the index stored under the attribute in the first primitive of the first mesh. The
// result refers into j, so callers edit the model itself. The attribute must exist, as a missing
// one makes get throw.
nlohmann::json& Accessor(nlohmann::json& j, const char* attribute) {
    return j["accessors"][j["meshes"][0]["primitives"][0]["attributes"][attribute].get<int>()];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModel,
    ::testing::Values(
        Damage{"Truncated", [](Bytes& b) { b.resize(b.size() - 100); }, nullptr, "truncated"},
        Damage{"HeaderOnly", [](Bytes& b) { b.resize(12); }, nullptr, "truncated"},
        Damage{"NotGltf", [](Bytes& b) { b[0] ^= 0xff; }, nullptr, "not a binary glTF"},
        Damage{"ChunkPastTheEnd",
               [](Bytes& b) {
                   // Overwrites the JSON chunk's length at byte 12. The value is just below 2^31,
                   // so adding the 20 bytes in front of the chunk would overflow a signed 32-bit
                   // sum.
                   const uint32_t huge = 0x7ffffff0;
                   std::memcpy(b.data() + 12, &huge, 4);
               },
               nullptr, "truncated"},
        Damage{"FlippedJsonBytes",
               [](Bytes& b) {
                   // The JSON starts at byte 20, so bytes 30 to 59 lie inside its text while the
                   // lengths ahead of it stay intact.
                   for (size_t i = 30; i < 60; ++i) b[i] ^= 0x5a;
               },
               nullptr, "its JSON is damaged"},
        Damage{"HugeCount", nullptr,
               [](Json& j, Bytes&) { Accessor(j, "POSITION")["count"] = 4000000000u; },
               "out of range"},
        Damage{"AccessorPastItsView", nullptr,
               [](Json& j, Bytes&) { Accessor(j, "NORMAL")["byteOffset"] = 200; }, "runs past"},
        Damage{"ViewPastTheBuffer", nullptr,
               [](Json& j, Bytes&) { j["bufferViews"][0]["byteLength"] = 1 << 20; }, "runs past"},
        Damage{"ImageViewPastTheBuffer", nullptr,
               [](Json& j, Bytes&) {
                   j["bufferViews"][j["images"][0]["bufferView"].get<int>()]["byteOffset"] = 1
                                                                                             << 20;
               },
               "runs past"},
        Damage{"BufferLongerThanTheData", nullptr,
               [](Json& j, Bytes&) { j["buffers"][0]["byteLength"] = 1 << 20; }, "byteLength"},
        Damage{"IndexPastTheVertices", nullptr,
               [](Json& j, Bytes& bin) {
                   const auto& a =
                       j["accessors"][j["meshes"][0]["primitives"][0]["indices"].get<int>()];
                   // Leads from the primitive's index accessor to where its view begins. The
                   // accessor's own offset is not added, so it has to be zero in the fixture.
                   const size_t at = j["bufferViews"][a["bufferView"].get<int>()]["byteOffset"];
                   // The high byte stays as it is, so the index becomes 200 or more.
                   bin[at] = 200;  // first index, 16-bit little-endian
               },
               "past the vertices"},
        Damage{"BoneTheSkinLacks", nullptr,
               [](Json& j, Bytes&) { j["skins"][0]["joints"] = nlohmann::json::array({0}); },
               "bone its skin does not have"},
        Damage{"NodeLoop", nullptr,
               [](Json& j, Bytes&) {
                   j["nodes"][4]["children"] = Json::array();
                   // Needs node 1 to hang below node 0 already; the new link then closes the ring.
                   j["nodes"][1]["children"] = Json::array({0});
               },
               "loop"},
        Damage{"MissingChild", nullptr,
               [](Json& j, Bytes&) { j["nodes"][1]["children"] = nlohmann::json::array({99}); },
               "missing child"},
        Damage{"TooManyNodes", nullptr,
               [](Json& j, Bytes&) {
                   // Nothing lists these as children, so it is the length of the node array that
                   // must be limited.
                   for (int i = 0; i < 5000; ++i) j["nodes"].push_back({{"name", "n"}});
               },
               "too many nodes"},
        Damage{"HugeEmbeddedData", nullptr,
               [](Json& j, Bytes&) {
                   // 6u << 20 is 6,291,456 base64 characters, which decode to 4,718,592 bytes. 'A'
                   // is a valid digit, so the size is what gets refused.
                   j["images"].push_back(
                       {{"uri", "data:image/png;base64," + std::string(6u << 20, 'A')}});
               },
               "too large"},
        Damage{"KeyTimesGoBack", nullptr,
               [](Json& j, Bytes& bin) {
                   const auto& a =
                       j["accessors"][j["animations"][0]["samplers"][0]["input"].get<int>()];
                   const size_t at = j["bufferViews"][a["bufferView"].get<int>()]["byteOffset"];
                   // Overwrites the first key time. Being later than the key after it, 5 breaks
                   // the rising order.
                   const float late = 5;
                   std::memcpy(bin.data() + at, &late, 4);
               },
               "increase"},
        Damage{"NeedsAnUnknownExtension", nullptr,
               [](Json& j, Bytes&) {
                   // glTF wants a required extension listed as used too, so both lists are filled
                   // and the refusal is about the extension itself.
                   j["extensionsRequired"] = Json::array({"KHR_draco_mesh_compression"});
                   j["extensionsUsed"] = j["extensionsRequired"];
               },
               "KHR_draco_mesh_compression"},
        Damage{"WrongElementType", nullptr,
               [](Json& j, Bytes&) { Accessor(j, "POSITION")["type"] = "VEC2"; },
               "wrong element type"}),
    [](const ::testing::TestParamInfo<Damage>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace engine::test

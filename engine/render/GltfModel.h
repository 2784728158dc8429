#pragma once
// Models from glTF 2.0 binary files. Resources::Load<Model>("Entities/Puppy/Dog") reads
// assets/resources/Entities/Puppy/Dog.glb: its node tree (names and poses), meshes with
// base-colour materials and textures, skins (four bones a vertex, posed on the GPU) and
// animation clips for the clip player. glTF's right-handed space is mirrored along X into
// ours, so a model keeps facing +Z and looks from every side as it does in the file.
//
// Files come from outside, so everything is checked before anything is built: sizes and
// counts are bounded, every accessor lies inside its buffer, indices and bone numbers are
// in range, external files stay beside the model inside the resources folder. A file that
// fails any check loads nothing, with an error naming it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Settings.h"

namespace engine {

class AnimationClip;
class GameObject;
class Material;
class Mesh;
class Transform;

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Model {
public:
    // Limits on what one file may hold.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxDataUriBytes = 4u << 20;
    static constexpr size_t kMaxVertices = 1u << 20;
    static constexpr size_t kMaxNodes = 4096;
    static constexpr int kMaxImageSide = 4096;

    struct Node {
        std::string name;
        std::string path;  // from the model's root object, "Armature/Hips"
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
        int mesh = -1;  // into Meshes()
        int skin = -1;  // into Skins(), for a skinned mesh
        std::vector<int> children;
    };
    struct MeshEntry {
        std::shared_ptr<engine::Mesh> mesh;                // skinned when it has bind poses
        std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
    };
    struct Skin {
        std::vector<int> joints;  // node per bone, in the mesh's bone order
    };

    // Checks and converts a .glb held in memory. `name` names it in errors; external files
    // are looked up under the resource folder `folder` ("" for none allowed). Throws
    // ModelError.
    static std::shared_ptr<Model> Parse(std::span<const uint8_t> bytes, const std::string& name,
                                        const std::string& folder = "");
    // Reads a file and parses it; throws ModelError.
    static std::shared_ptr<Model> ParseFile(const std::filesystem::path& file,
                                            const std::string& name, const std::string& folder);

    const std::string& Name() const { return mName; }
    const std::vector<Node>& Nodes() const { return mNodes; }
    const std::vector<int>& Roots() const { return mRoots; }
    const std::vector<MeshEntry>& Meshes() const { return mMeshes; }
    const std::vector<Skin>& Skins() const { return mSkins; }
    const std::vector<std::shared_ptr<AnimationClip>>& Clips() const { return mClips; }

    // Builds the node tree under `root`, on root's layer: an object per node, mesh
    // renderers and skinned mesh renderers, and, when there are clips, an Animation on
    // root (added if missing) holding them by name.
    void Build(GameObject& root) const;
    // A new object named after the model, built as above.
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    friend struct GltfReader;
    std::string mName;
    std::vector<Node> mNodes;
    std::vector<int> mRoots;
    std::vector<MeshEntry> mMeshes;
    std::vector<Skin> mSkins;
    std::vector<std::shared_ptr<AnimationClip>> mClips;
};

// Scene data's way to a model: a "ModelInstance" component with "Model":
// "Entities/Puppy/Dog" builds the model under its object while the data is built, so a
// JSON template can wrap a .glb and add its own children and components. "Attach":
// ["Touch_Head:cu_puppy_head"] moves the template's child "Touch_Head" under the model's node
// "cu_puppy_head" when it wakes, where it stays, so it follows that bone.
class ModelInstance : public Component {
    ENGINE_COMPONENT(ModelInstance, Component)
public:
    const std::shared_ptr<Model>& GetModel() const { return mModel; }
    void SetModel(std::shared_ptr<Model> model);
    void SetModelPath(AssetPath path);
    static void Describe(TypeBuilder<ModelInstance>& t);

    std::vector<std::string> Attach;

    void Awake() override;

private:
    std::shared_ptr<Model> mModel;
    std::vector<Ref<GameObject>> mBuilt;
};

}  // namespace engine

#pragma once
// Triangle meshes. Vertex data lives on the CPU; the renderer uploads it when it changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Torus, Plane, Quad };

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }
    std::shared_ptr<Mesh> Clone() const;

    // Unit-sized and centred: box and sphere of size 1, capsule 1 wide and 2 tall,
    // cylinder 1 wide and 2 tall, cone 1 wide and 1 tall, torus of outer radius 0.5,
    // plane 10 x 10 in XZ facing +Y, quad 1 x 1 in XY facing -Z (towards a default camera).
    // Curved shapes get `segments` rings and twice as many sides: 12 is smooth at yard scale.
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type, int segments = 12);

    std::string Name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    // Skinning: up to four bones a vertex (weights summing to 1), and for each bone the
    // matrix from mesh space at bind time into that bone's space.
    std::vector<Vec4> boneWeights;
    std::vector<glm::u8vec4> boneIndices;
    std::vector<Mat4> bindPoses;
    bool HasSkin() const { return !bindPoses.empty() && boneWeights.size() == vertices.size(); }
    // The pose a skinned mesh draws with: per bone, bind-time mesh space to mesh space now.
    // Set by its renderer each frame (not part of the data: no re-upload). Empty: bind pose.
    std::vector<Mat4> skinMatrices;
    // Indices of all sub-meshes, back to back; SubMesh ranges split them.
    std::vector<uint32_t> triangles;
    struct SubMesh {
        uint32_t start = 0, count = 0;
    };
    std::vector<SubMesh> subMeshes;  // empty: one sub-mesh of all triangles

    int SubMeshCount() const { return subMeshes.empty() ? 1 : int(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    void SetTriangles(const std::vector<uint32_t>& indices, int subMesh);

    void Clear();
    void RecalculateNormals();
    void RecalculateBounds();
    const engine::Bounds& Bounds() const { return mBounds; }
    void SetBounds(const engine::Bounds& b) { mBounds = b; }
    // Dynamic meshes are streamed each change instead of kept as static buffers.
    void MarkDynamic() { mDynamic = true; }
    bool IsDynamic() const { return mDynamic; }
    // Call after editing the arrays (the renderer re-uploads); also recomputes bounds.
    void MarkChanged();
    // The vertices moved in place and nothing else changed (a pose written on the CPU): the
    // renderer re-uploads, the box and the stand-ins stay.
    void MarkPosed();
    uint64_t Version() const { return mVersion; }

    // Coarser stand-ins for when the mesh covers few pixels, finest first. Each one is good
    // while one local unit of the mesh spans at most `maxPixelsPerUnit` screen pixels. Any
    // later change to this mesh retires them, so an edited mesh never draws stale shapes.
    struct Lod {
        std::shared_ptr<Mesh> mesh;
        float maxPixelsPerUnit = 0;
    };
    void SetLods(std::vector<Lod> lods);
    // Empty once the mesh changed since SetLods.
    const std::vector<Lod>& Lods() const;
    // The coarsest stand-in good at `pixelsPerUnit`, else this mesh; told to the level
    // source, if any, before it is handed out.
    const Mesh& ForPixelsPerUnit(float pixelsPerUnit) const;

    // Fills a level's vertices only once a camera picks it (a skinned renderer posing on the
    // CPU poses just the level that draws). Not copied by Clone.
    class LevelSource {
    public:
        virtual void FillLevel(const Mesh& level) = 0;

    protected:
        ~LevelSource() = default;
    };
    void SetLevelSource(LevelSource* source) { mLevelSource = source; }

    // Renderer side.
    struct Gpu {
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint64_t version = 0, generation = 0;
        size_t vboBytes = 0, iboBytes = 0;
        unsigned skinVbo = 0;
    };
    Gpu& GpuState() const { return mGpu; }

private:
    engine::Bounds mBounds;
    bool mDynamic = false;
    uint64_t mVersion = 1;
    std::vector<Lod> mLods;
    uint64_t mLodVersion = 0;
    LevelSource* mLevelSource = nullptr;
    mutable Gpu mGpu;
};

// Combines every enabled mesh renderer under root, posed as it is now, into one mesh in
// root's local space (vertex colours carry each part's material colour).
std::shared_ptr<Mesh> BakeMesh(GameObject& root);

}  // namespace engine

#pragma once
// A collider of triangles in the object's local space. Non-convex meshes are exact for rays
// and report the texture coordinate of the hit; convex ones collide as their hull.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
    ENGINE_COMPONENT(MeshCollider, Collider)
public:
    MeshCollider();
    ~MeshCollider() override;

    bool Convex() const { return mConvex; }
    void SetConvex(bool convex);

    // Triangles are index triples into vertices; uvs, when given, match vertices one to one.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles,
                 std::vector<Vec2> uvs = {});
    void ClearMesh() { SetMesh({}, {}, {}); }
    const std::vector<Vec3>& Vertices() const { return mVertices; }
    const std::vector<uint32_t>& Triangles() const { return mTriangles; }
    const std::vector<Vec2>& Uvs() const { return mUvs; }

    static void Describe(TypeBuilder<MeshCollider>& t);

protected:
    ::engine::Bounds ComputeBounds(const Mat4& toWorld) const override;
    bool CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                   RaycastHit& hit) const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, Vec3& offset) const override;

private:
    struct Tree;
    void SetVertices(std::vector<Vec3> v);
    void SetTriangles(std::vector<uint32_t> t);
    void SetUvs(std::vector<Vec2> uv);
    void Rebuild();

    std::vector<Vec3> mVertices;
    std::vector<uint32_t> mTriangles;
    std::vector<Vec2> mUvs;
    bool mConvex = false;
    Vec3 mLocalMin{0}, mLocalMax{0};
    std::unique_ptr<Tree> mTree;
};

}  // namespace engine

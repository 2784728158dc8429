/*
 * Collides with an indexed triangle list: rays walk a bounding-volume tree down to exact
 * triangles, while the simulation gets a scaled Bullet mesh or hull. Replacing any of the arrays
 * leads to Rebuild, which checks the indices, remakes the tree and local box, and bumps the shape
 * version. An empty tree marks a mesh that cannot be used, and both CastShape and BuildShape test
 * for it before touching the arrays. Convex changes the built shape and the texture coordinate,
 * but rays still test the triangles.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <btBulletDynamicsCommon.h>

#include <numeric>

#include "engine/core/Core.h"
#include "engine/physics/Geometry.h"

namespace engine {

ENGINE_REGISTER(MeshCollider)

// A bounding-volume tree over the triangles, so rays against a detailed body mesh stay cheap.
struct MeshCollider::Tree {
    // The left child has no field because Split always places it directly after its parent.
    struct Node {
        Vec3 mn, mx;
        uint32_t first, count;  // leaf: range of order; inner: count 0, first = right child
    };
    std::vector<Node> nodes;
    // Sorting these numbers instead of the triangles keeps a hit's triangleIndex valid for the
    // caller's own list.
    std::vector<uint32_t> order;  // triangle numbers

    // Indices are used unchecked here, so Rebuild must have validated them first. With no
    // triangles the node list stays empty.
    void Build(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx) {
        const uint32_t n = static_cast<uint32_t>(idx.size() / 3);
        order.resize(n);
        std::iota(order.begin(), order.end(), 0u);
        std::vector<Vec3> centers(n);
        for (uint32_t i = 0; i < n; ++i)
            centers[i] = (v[idx[i * 3]] + v[idx[i * 3 + 1]] + v[idx[i * 3 + 2]]) / 3.0f;
        nodes.clear();
        if (n) Split(v, idx, centers, 0, n);
    }

    // Adds the node for order[first, first + count) and its subtree, and returns its index. Ten
    // triangles split into 5 and 5, then each into 2 and 3: the root is node 0, its left subtree
    // fills 1 to 3, and its first becomes 4.
    uint32_t Split(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx,
                   const std::vector<Vec3>& centers, uint32_t first, uint32_t count) {
        const uint32_t self = static_cast<uint32_t>(nodes.size());
        nodes.push_back({Vec3(INFINITY), Vec3(-INFINITY), first, count});
        Vec3 mn(INFINITY), mx(-INFINITY), cmn(INFINITY), cmx(-INFINITY);
        for (uint32_t i = first; i < first + count; ++i) {
            const uint32_t t = order[i];
            for (int k = 0; k < 3; ++k) {
                mn = glm::min(mn, v[idx[t * 3 + k]]);
                mx = glm::max(mx, v[idx[t * 3 + k]]);
            }
            cmn = glm::min(cmn, centers[t]);
            cmx = glm::max(cmx, centers[t]);
        }
        // Written by index, since the recursive calls grow the vector and could leave a reference
        // dangling.
        nodes[self].mn = mn;
        nodes[self].mx = mx;
        if (count <= 4) return self;
        // The widest spread of triangle centres picks the axis, because the centres are what the
        // split sorts by.
        const Vec3 ext = cmx - cmn;
        const int axis = ext.x > ext.y ? (ext.x > ext.z ? 0 : 2) : (ext.y > ext.z ? 1 : 2);
        const uint32_t mid = first + count / 2;
        // Only the two halves matter, so a full sort is not needed. Halving by count also ends the
        // recursion when all centres coincide.
        std::nth_element(
            order.begin() + first, order.begin() + mid, order.begin() + first + count,
            [&](uint32_t a, uint32_t b) { return centers[a][axis] < centers[b][axis]; });
        Split(v, idx, centers, first, mid - first);
        const uint32_t right = Split(v, idx, centers, mid, first + count - mid);
        nodes[self].first = right;
        nodes[self].count = 0;
        return self;
    }
};

namespace {

// Bullet keeps pointers into the arrays it is given, so the shape owns its copy.
struct MeshData {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};

// MeshData comes first among the bases, so the arrays exist before the Bullet shape is built over
// them and outlive it on destruction.
class OwnedTriangleMesh : private MeshData, public btBvhTriangleMeshShape {
public:
    static std::unique_ptr<OwnedTriangleMesh> Make(const std::vector<Vec3>& v,
                                                   const std::vector<uint32_t>& t,
                                                   const Vec3& scale) {
        MeshData d;
        // The scale is baked into the copied vertices, so a new scale needs a new shape.
        for (const Vec3& p : v)
            d.vertices.emplace_back(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        d.indices.assign(t.begin(), t.end());
        return std::make_unique<OwnedTriangleMesh>(std::move(d));
    }
    // Wire runs on the moved-in base, so the array whose address Bullet keeps is already in its
    // final place.
    explicit OwnedTriangleMesh(MeshData&& d)
        : MeshData(std::move(d)), btBvhTriangleMeshShape(Wire(*this), true) {}

private:
    static btTriangleIndexVertexArray* Wire(MeshData& d) {
        btIndexedMesh m;
        m.m_numTriangles = static_cast<int>(d.indices.size() / 3);
        m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.indices.data());
        m.m_triangleIndexStride = 3 * sizeof(int);
        m.m_numVertices = static_cast<int>(d.vertices.size());
        m.m_vertexBase = reinterpret_cast<const unsigned char*>(d.vertices.data());
        m.m_vertexStride = sizeof(btVector3);
        m.m_indexType = PHY_INTEGER;
        m.m_vertexType = PHY_FLOAT;
        d.array.addIndexedMesh(m, PHY_INTEGER);
        return &d.array;
    }
};

}  // namespace

MeshCollider::MeshCollider() : mTree(std::make_unique<Tree>()) {
    // There is no byte run to compare; changes are announced through BumpShapeVersion instead.
    SetShapeBytes(nullptr, 0);
}

// Defined here because unique_ptr needs the complete Tree to delete it.
MeshCollider::~MeshCollider() = default;

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Property("Convex", &MeshCollider::SetConvex)
        .Property("Vertices", &MeshCollider::SetVertices)
        .Property("Triangles", &MeshCollider::SetTriangles)
        .Property("Uvs", &MeshCollider::SetUvs);
}

void MeshCollider::SetConvex(bool convex) {
    // The tree holds for both modes, so a real change needs only the version bump.
    if (convex == mConvex) return;
    mConvex = convex;
    BumpShapeVersion();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles,
                           std::vector<Vec2> uvs) {
    // All three arrays are replaced before the single Rebuild, so new triangles are not checked
    // against old vertices.
    mVertices = std::move(vertices);
    mTriangles = std::move(triangles);
    mUvs = std::move(uvs);
    Rebuild();
}

void MeshCollider::SetVertices(std::vector<Vec3> v) {
    mVertices = std::move(v);
    Rebuild();
}
void MeshCollider::SetTriangles(std::vector<uint32_t> t) {
    mTriangles = std::move(t);
    Rebuild();
}
void MeshCollider::SetUvs(std::vector<Vec2> uv) {
    mUvs = std::move(uv);
    Rebuild();
}

void MeshCollider::Rebuild() {
    // A bad index would read outside the vertices; such a mesh is refused whole.
    if (mTriangles.size() % 3 != 0 ||
        std::any_of(mTriangles.begin(), mTriangles.end(),
                    [&](uint32_t i) { return i >= mVertices.size(); })) {
        // Stays quiet while either array is empty, as happens when data sets the properties one
        // after another.
        if (!mVertices.empty() && !mTriangles.empty())
            Log::WarningF("MeshCollider on '{}': triangle indices do not fit {} vertices",
                          GetGameObject().Path(), mVertices.size());
        mTree->nodes.clear();
        mTree->order.clear();
    } else {
        mTree->Build(mVertices, mTriangles);
    }
    // Without a usable tree the local box shrinks to a point at the object's origin.
    mLocalMin = Vec3(0);
    mLocalMax = Vec3(0);
    if (!mTree->nodes.empty()) {
        mLocalMin = mTree->nodes[0].mn;
        mLocalMax = mTree->nodes[0].mx;
    }
    // Also reached for a refused or emptied mesh, since its former shape is gone too.
    BumpShapeVersion();
}

Bounds MeshCollider::ComputeBounds(const Mat4& toWorld) const {
    const Vec3 c = (mLocalMin + mLocalMax) * 0.5f, half = (mLocalMax - mLocalMin) * 0.5f;
    const Vec3 wc = Vec3(toWorld * Vec4(c, 1.0f));
    const glm::mat3 r(toWorld);
    Vec3 e(0);
    for (int i = 0; i < 3; ++i) e += glm::abs(r[i]) * half[i];
    return {wc, e};
}

bool MeshCollider::CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                             RaycastHit& hit) const {
    if (mTree->nodes.empty()) return false;
    const Mat4 inv = glm::inverse(toWorld);
    // The local direction keeps its scaled length, so t, best and maxDistance are all world
    // distances.
    const Vec3 o = Vec3(inv * Vec4(ray.origin, 1.0f));
    const Vec3 d = Vec3(inv * Vec4(ray.direction, 0.0f));
    float best = maxDistance, bu = 0, bv = 0;
    int bestTri = -1;
    // An inner node pops one entry and pushes two, so the stack grows by about one per level.
    // Halving keeps even billions of triangles near 30 levels.
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const Tree::Node& n = mTree->nodes[stack[--top]];
        float tBox;
        int face;
        // Nodes of a flat mesh have no thickness; the padding keeps rounding from missing them.
        const Vec3 pad(detail::kMinHalfExtent);
        // Inside the box is fine here: only the triangles count.
        const bool inside = glm::all(glm::greaterThanEqual(o, n.mn - pad)) &&
                            glm::all(glm::lessThanEqual(o, n.mx + pad));
        // Passing best as the limit skips boxes that begin beyond the nearest hit so far.
        if (!inside && !detail::RaySlab(o, d, n.mn - pad, n.mx + pad, best, tBox, face)) continue;
        if (n.count == 0) {
            if (top + 2 > 64) continue;
            const uint32_t self = static_cast<uint32_t>(&n - mTree->nodes.data());
            stack[top++] = n.first;
            stack[top++] = self + 1;
            continue;
        }
        for (uint32_t i = n.first; i < n.first + n.count; ++i) {
            const uint32_t tri = mTree->order[i];
            float t, u, v;
            // RayTriangle accepts t equal to its limit, so a first hit exactly at maxDistance
            // counts, while a later tie keeps the earlier triangle.
            if (detail::RayTriangle(o, d, mVertices[mTriangles[tri * 3]],
                                    mVertices[mTriangles[tri * 3 + 1]],
                                    mVertices[mTriangles[tri * 3 + 2]], best, t, u, v) &&
                (bestTri < 0 || t < best)) {
                best = t;
                // Weights of the second and third corners; the first gets the rest, so 0.25 and
                // 0.25 leave it 0.5.
                bu = u;
                bv = v;
                bestTri = static_cast<int>(tri);
            }
        }
    }
    if (bestTri < 0) return false;
    const uint32_t* f = &mTriangles[static_cast<size_t>(bestTri) * 3];
    const Vec3 ln =
        glm::cross(mVertices[f[1]] - mVertices[f[0]], mVertices[f[2]] - mVertices[f[0]]);
    Vec3 n = detail::NormalToWorld(toWorld, ln);
    if (glm::dot(n, ray.direction) > 0) n = -n;  // both faces hit; the normal faces the ray
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = n;
    hit.triangleIndex = bestTri;
    // Scene data may set the coordinates before the vertices; only a matching set is read.
    if (!mConvex && !mUvs.empty() && mUvs.size() == mVertices.size())
        hit.textureCoord = mUvs[f[0]] * (1 - bu - bv) + mUvs[f[1]] * bu + mUvs[f[2]] * bv;
    return true;
}

// The vertices already carry position and scale, so the offset is zero. Returns null when there is
// no usable mesh.
std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale, Vec3& offset) const {
    offset = Vec3(0);
    if (mTree->nodes.empty()) return nullptr;
    if (mConvex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the box update, which then runs once after the last point instead
        // of for each one.
        for (const Vec3& p : mVertices)
            hull->addPoint(btVector3(p.x * scale.x, p.y * scale.y, p.z * scale.z), false);
        hull->recalcLocalAabb();
        return hull;
    }
    return OwnedTriangleMesh::Make(mVertices, mTriangles, scale);
}

}  // namespace engine

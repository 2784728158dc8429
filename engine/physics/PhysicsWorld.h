#pragma once
// Inside of the 3D physics: one Bullet world per engine World, the query tree the ray casts
// walk, and the bookkeeping of touching pairs for the notices. Not part of the public face.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet object stands for; its user pointer points here.
struct SimTag {
    Collider* collider = nullptr;  // a collider with its own object
    Rigidbody* body = nullptr;     // a body (its non-trigger colliders are its children)
};

struct ColliderState final : TransformObserver {
    // Its transform moved: the next query or step reads the new pose.
    void OnTransformChanged(Transform&) override;
    ColliderState() = default;
    ColliderState(const ColliderState&) = delete;
    ColliderState& operator=(const ColliderState&) = delete;
    ~ColliderState() { Transform::RemoveObserver(*this); }

    std::shared_ptr<PhysicsWorld> world;  // set while the collider takes part
    bool moved = false;                   // waiting in the world's moved list
    Collider* owner = nullptr;
    Transform* transform = nullptr;

    // Query side: the last seen pose (a copy of the entry's) and the leaf in the query tree.
    Mat4 matrix{0.0f};
    btDbvtNode* leaf = nullptr;

    // Simulation side.
    bool simDirty = true;    // pose or shape changed since the simulation saw it
    bool shapeDirty = true;  // the Bullet shape must be rebuilt
    Rigidbody* attached = nullptr;
    bool placed = false;      // its body was looked for at least once
    bool standalone = false;  // has its own Bullet object (no body, or a trigger)
    bool wasTrigger = false;
    int layer = 0;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 shapeScale{0};
    Vec3 shapeOffset{0};  // in the object's rotated frame, world size
    Mat4 rel{0.0f};       // pose relative to the body's object when it is a body's child
    int childIndex = -1;
    std::unique_ptr<btCollisionObject> object;
    SimTag tag;
    size_t slot = 0;  // index in PhysicsWorld::mColliders
    // Whether a component of its object (or its body's) may hear a notice, and the set of
    // components that was judged on.
    bool listens = true;
    uint64_t listenersSeen = 0;
};

struct BodyState {
    std::shared_ptr<PhysicsWorld> world;
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children;  // compound child index -> collider
    bool compoundDirty = true;
    bool inBullet = false;
    bool comSet = false;
    Vec3 com{0};        // local, as set by code
    Vec3 comOffset{0};  // body origin from the object origin, in the object's rotated frame
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    bool havePose = false;
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    // Motion at the start of the last step, for the notices' relative velocity.
    Vec3 stepVelocity{0}, stepAngularVelocity{0}, stepCenter{0};
    SimTag tag;
    size_t slot = 0;
};

// Ordered pair of pointers, as keys of symmetric relations.
template <typename T>
std::pair<const T*, const T*> Unordered(const T* a, const T* b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

// What every query checks of one collider, packed so a thousand of them scan quickly.
struct QueryEntry {
    static constexpr size_t kMaxShapeWords = 6;
    Mat4 matrix{0.0f};
    uint32_t shape[kMaxShapeWords] = {};
    const Transform* transform = nullptr;
    ColliderState* state = nullptr;
    const uint32_t* shapeBytes = nullptr;
    const uint32_t* versionPtr = nullptr;
    uint32_t shapeWords = 0;
    uint32_t version = ~0u;
};

class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of a World, made and hooked into its frame on first use.
    static std::shared_ptr<PhysicsWorld> For(World& world);
    // The current World's if it has one already; never makes one.
    static std::shared_ptr<PhysicsWorld> Current();
    // For(current World); null without a World.
    static std::shared_ptr<PhysicsWorld> CurrentOrNew();

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // A collider is going away: forget what was said about it.
    void ForgetCollider(const Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void AddJoint(SpringJoint& j);
    void RemoveJoint(SpringJoint& j);
    // A body appeared, vanished or changed kind: colliders look for their body again.
    void MarkAttachmentsDirty() { mAttachDirty = true; }

    // Brings the query tree up to date with the colliders that moved or changed shape; with
    // pollShapes, also with shape settings written in place.
    void SyncQueries(bool pollShapes = false);
    // A collider's transform changed since it was last read.
    void QueueMoved(ColliderState& s);
    // Fills `hits` (cleared first), so a caller's buffer serves every cast.
    void Cast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
              bool nearestOnly, std::vector<RaycastHit>& hits);

    void Step(float dt);

    Vec3 Gravity() const { return mGravity; }
    void SetGravity(const Vec3& g);
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool IsIgnored(const Collider& a, const Collider& b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool IsLayerIgnored(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && ((mLayerMatrix[a] >> b) & 1u) != 0;
    }
    // Whether a broadphase pair of two Bullet objects should exist.
    bool WantsPair(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether a Bullet object carries a collider whose objects may hear a notice.
    bool Listens(const btCollisionObject* o) const;

    // Prepares a body for forces and velocity changes before its first step.
    void SyncBody(Rigidbody& b);

private:
    uint64_t mSyncedShapeEdits = ~0ull;  // gShapeEdits at the last look at all shapes
    uint64_t mSyncedHierarchy = ~0ull;   // Transform::HierarchyChangeCount() likewise
    struct PairKey {
        const Collider* a;
        const Collider* b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairRecord {
        Ref<Collider> a, b;
        bool trigger = false;
        std::vector<ContactPoint> contacts;  // as seen from a
        Vec3 relativeVelocity{0};            // of b relative to a
    };
    enum class Notice { Enter, Stay, Exit };

    void SyncColliderQuery(QueryEntry& e);
    void SyncSimulation(float dt);
    void UpdateAttachment(ColliderState& s, bool findBody);
    void UpdateStandalone(ColliderState& s);
    void UpdateListening(ColliderState& s);
    void RebuildCompound(BodyState& b);
    void PlaceBody(BodyState& b, bool teleport);
    void ApplySprings();
    void WriteBack();
    void CollectPairs(std::map<PairKey, PairRecord>& out);
    void Deliver(const PairRecord& r, Notice n);
    void RefreshPairs(btCollisionObject* o);
    void RefreshAllPairs();
    void AddToBullet(btCollisionObject* o);
    void RemoveFromBullet(btCollisionObject* o);
    bool ChildPairAllowed(const Collider* a, const Collider* b) const;
    void ExitPairsOf(const Collider& c);
    // The colliders a Bullet object stands for, without copying them.
    std::span<Collider* const> SimColliders(const btCollisionObject* o) const;
    const Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    btCollisionObject* SimObjectOf(const Collider& c) const;
    void RemoveChild(ColliderState& s);
    Vec3 VelocityOf(const btCollisionObject* o, const Vec3& point) const;

    World* mEngineWorld;
    std::unique_ptr<btDefaultCollisionConfiguration> mConfig;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btOverlapFilterCallback> mFilter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mDynamics;
    // RebuildCompound's list of a body's shapes, kept between calls.
    struct CompoundChild {
        ColliderState* s;
        Vec3 pos;
        Quat rot;
    };
    std::vector<CompoundChild> mCompoundKids;
    btDbvt mQueryTree;

    std::vector<ColliderState*> mColliders;
    std::vector<QueryEntry> mEntries;  // parallel to mColliders
    std::vector<ColliderState*> mMoved;
    std::vector<BodyState*> mBodies;
    std::vector<SpringJoint*> mJoints;
    std::vector<std::unique_ptr<btCollisionShape>> mRetiredShapes;
    std::set<std::pair<const Collider*, const Collider*>> mIgnored;
    std::set<std::pair<const Rigidbody*, const Rigidbody*>> mJointPairs;
    std::map<PairKey, PairRecord> mPairs;
    // Kept between steps so that a step in a steady scene allocates nothing: map nodes of
    // pairs gone (their contact lists keep their room) and the notice list.
    std::vector<std::map<PairKey, PairRecord>::node_type> mSpareNodes;
    std::vector<std::pair<PairRecord, Notice>> mSpareNotices;
    std::vector<std::unique_ptr<Collision>> mCollisions;
    size_t mDeliverDepth = 0;
    uint32_t mLayerMatrix[32] = {};
    Vec3 mGravity{0, -9.81f, 0};
    bool mAttachDirty = true;
    bool mStepping = false;
};

}  // namespace engine::detail

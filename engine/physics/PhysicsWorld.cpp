/*
 * Runs one Bullet simulation per World, answers ray casts from a separate bounding-volume tree,
 * and tells components about touching colliders. Transform changes queue colliders in mMoved, and
 * SyncQueries turns that queue into current matrices, tree leaves and dirty flags for both casts
 * and steps. A step then settles which body carries which collider, rebuilds shapes and compounds,
 * applies springs, lets Bullet advance, writes poses back and compares the touching pairs with
 * those of the step before. Notices go out last, when the state is consistent again, because
 * handlers may add, remove or destroy objects. Colliders and bodies register and leave at any
 * time, so a new one reaches Bullet at the next SyncSimulation.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/physics/Colliders.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/TriggerDispatch.h"

namespace engine::detail {

namespace {

// Closer than this, two shapes count as touching.
constexpr float kTouchDistance = 0.005f;
// Rays longer than this are cut here for the tree walk.
constexpr float kFarRay = 1e6f;

// Holds weak references, so the registry finds a live physics world without keeping it alive. An
// entry may therefore outlast its world, and callers have to lock it and handle failure.
std::unordered_map<World*, std::weak_ptr<PhysicsWorld>>& Registry() {
    static std::unordered_map<World*, std::weak_ptr<PhysicsWorld>> registry;
    return registry;
}

// Bullet asks this when the bounds of two objects first overlap, and while it is installed
// Bullet's own group and mask test is bypassed. The answer is not asked for again as long as the
// overlap lasts, which is why rule changes go through RefreshPairs.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& w) : mWorld(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return mWorld.WantsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    const PhysicsWorld& mWorld;
};

// The cast relies on each user pointer being either null or a SimTag. A tag names a single
// collider or a body, and the callers tell the two cases apart.
const SimTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const SimTag*>(o->getUserPointer()) : nullptr;
}

bool SamePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
    const Vec3 d = p0 - p1;
    // The first limit is on the squared distance, so it stands for 1e-6 units. The absolute value
    // is needed because q and -q are the same rotation, though their dot product is -1.
    return glm::dot(d, d) < 1e-12f && std::fabs(glm::dot(q0, q1)) > 1.0f - 1e-7f;
}

// Scales read back from a turning object's matrix wobble in the last bits; a shape is only
// built again for a real change.
bool SameScale(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    // The tolerance is relative: a scale of 2 may differ by 2e-5. The floor of 1e-3 keeps it at
    // 1e-8 for a scale of zero, where a purely relative tolerance would vanish.
    const Vec3 tol = 1e-5f * glm::max(glm::abs(b), Vec3(1e-3f));
    return d.x <= tol.x && d.y <= tol.y && d.z <= tol.z;
}

// The engine's own components that ignore every notice; anything else may be listening.
bool DeafToNotices(const Component& c) {
    // By the engine's type records, exact and without comparing names.
    const TypeInfo* t = &c.GetType();
    // The match is on the exact type, so a class derived from one of these is treated as a
    // possible listener.
    return t == &TypeOf<Transform>() || t == &TypeOf<BoxCollider>() ||
           t == &TypeOf<SphereCollider>() || t == &TypeOf<CapsuleCollider>() ||
           t == &TypeOf<MeshCollider>() || t == &TypeOf<Rigidbody>() || t == &TypeOf<SpringJoint>();
}

// Which components an object holds, as one number that changes when they do.
uint64_t ComponentsSeen(const GameObject& g, uint64_t h) {
    // The running value h is passed in, so a second object's components can be folded into the
    // result of the first. Both the addresses and their order count.
    for (const auto& c : g.Components())
        h = (h ^ reinterpret_cast<uintptr_t>(c.get())) * 0x100000001b3ull;
    return h ^ g.Components().size();
}

bool AnyListener(const GameObject& g) {
    for (const auto& c : g.Components())
        if (!DeafToNotices(*c)) return true;
    return false;
}

// This is the volume of the local bounding box, not of the shape itself, and serves only as a
// weight for the centre of mass. The floor keeps a flat shape's weight above zero, so the sum of
// weights can be divided by.
float ShapeVolume(const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = mx - mn;
    return std::max(e.x() * e.y() * e.z(), 1e-9f);
}

}  // namespace

// ---- lifetime ----

PhysicsWorld::PhysicsWorld(World& world)
    : mEngineWorld(&world),
      mConfig(std::make_unique<btDefaultCollisionConfiguration>()),
      mDispatcher(std::make_unique<TriggerAwareDispatcher>(mConfig.get(), kTouchDistance)),
      mBroadphase(std::make_unique<btDbvtBroadphase>()),
      mFilter(std::make_unique<PairFilter>(*this)),
      mSolver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      mDynamics(std::make_unique<btDiscreteDynamicsWorld>(mDispatcher.get(), mBroadphase.get(),
                                                          mSolver.get(), mConfig.get())) {
    mDynamics->setGravity(ToBt(mGravity));
    // Bullet then refreshes the bounds of active objects only, so code that moves a resting object
    // has to call updateSingleAabb itself.
    mDynamics->setForceUpdateAllAabbs(false);
    mBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(mFilter.get());
    // A moving object's leaf reaches half its size ahead, so a car crossing its lane is
    // fitted and tested against the tree every few dozen steps, not every other one. Pairs
    // only start earlier: what touches is still decided by the exact shapes.
    mBroadphase->setVelocityPrediction(1.0f);
}

PhysicsWorld::~PhysicsWorld() {
    for (ColliderState* s : mColliders) {
        // The collision object belongs to the collider's state and not to Bullet, so it has to
        // leave the dynamics world while that still exists.
        if (s->object) mDynamics->removeCollisionObject(s->object.get());
        Transform::RemoveObserver(*s);
        s->moved = false;
        s->world.reset();
    }
    for (BodyState* b : mBodies)
        if (b->inBullet) mDynamics->removeRigidBody(b->body.get());
    mQueryTree.clear();
    auto& reg = Registry();
    auto it = reg.find(mEngineWorld);
    // The entry goes only if it has expired. A newer World at the same address may already have
    // registered its own physics under this key, and that entry must stay.
    if (it != reg.end() && it->second.expired()) reg.erase(it);
}

// Finds the physics of a World or creates it. An expired entry counts as absent and is
// overwritten, and creation also hooks the step into the World's physics phase.
std::shared_ptr<PhysicsWorld> PhysicsWorld::For(World& world) {
    auto& reg = Registry();
    if (auto it = reg.find(&world); it != reg.end())
        if (auto sp = it->second.lock()) return sp;
    auto sp = std::make_shared<PhysicsWorld>(world);
    reg[&world] = sp;
    // The hook owns the physics: it goes when the World drops its hooks, after every object.
    world.AddHook(
        FramePhase::Physics, [sp] { sp->Step(Time::FixedDeltaTime()); }, 0);
    return sp;
}

// Looks up without creating: the result is null when there is no current World, when it has no
// physics yet, or when that physics is already gone.
std::shared_ptr<PhysicsWorld> PhysicsWorld::Current() {
    World* w = World::TryCurrent();
    if (!w) return nullptr;
    auto& reg = Registry();
    auto it = reg.find(w);
    return it == reg.end() ? nullptr : it->second.lock();
}

// Unlike Current, this creates the physics on first use, so it returns null only when there is no
// current World.
std::shared_ptr<PhysicsWorld> PhysicsWorld::CurrentOrNew() {
    World* w = World::TryCurrent();
    return w ? For(*w) : nullptr;
}

// ---- membership ----

void PhysicsWorld::AddCollider(Collider& c) {
    ColliderState& s = *c.mState;
    if (s.world) return;
    s.world = shared_from_this();
    s.transform = &c.GetTransform();
    s.slot = mColliders.size();
    mColliders.push_back(&s);
    QueryEntry e;
    e.transform = s.transform;
    e.state = &s;
    // The entry points straight at the collider's live shape fields and its version counter, so
    // polling for edits is a plain comparison of words over a compact array.
    e.shapeBytes = static_cast<const uint32_t*>(c.mShapeBytes);
    e.shapeWords = static_cast<uint32_t>(c.mShapeSize / sizeof(uint32_t));
    e.versionPtr = &c.mShapeVersion;
    mEntries.push_back(e);
    s.transform->AddObserver(s);
    // A flag left over from an earlier membership would make QueueMoved return early, and the
    // collider would never get its leaf.
    s.moved = false;
    QueueMoved(s);
    s.matrix = Mat4(0.0f);
    s.simDirty = s.shapeDirty = true;
    s.attached = nullptr;
    s.standalone = false;
    s.layer = c.GetGameObject().Layer();
    s.tag.collider = &c;
    // Only the new collider looks for its body: a collider switched on leaves every other
    // one's body as it was, and a course that wakes objects every step would otherwise
    // search up the parents of all of them each step.
    s.placed = false;
}

// Takes a non-trigger collider out of its body's compound. A standalone collider has its own
// Bullet object and is no part of a compound, so nothing happens for it. If the compound was not
// yet built with this collider, cutting the link is enough.
void PhysicsWorld::RemoveChild(ColliderState& s) {
    if (!s.attached || s.standalone) return;
    BodyState& b = *s.attached->mState;
    auto it = std::find(b.children.begin(), b.children.end(), s.owner);
    if (it != b.children.end()) {
        // The compound points at this collider's shape: rebuild it without the collider now.
        s.attached = nullptr;
        RebuildCompound(b);
    }
    s.attached = nullptr;
}

// Undoes AddCollider in an order that leaves no pointer behind: tree leaf, Bullet object,
// compound, observer, move queue, arrays, ignore rules. Exit notices come last, since they run
// handlers that may call back into this class.
void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderState& s = *c.mState;
    if (!s.world) return;
    // Resetting s.world below may drop the last reference to this object, so one is held until the
    // function returns.
    auto self = shared_from_this();
    if (s.leaf) {
        mQueryTree.remove(s.leaf);
        s.leaf = nullptr;
    }
    if (s.object) {
        RemoveFromBullet(s.object.get());
        s.object.reset();
    }
    RemoveChild(s);
    Transform::RemoveObserver(s);
    if (s.moved) {
        // The moved flag is set exactly while the collider waits in mMoved, so the search finds
        // it. A pointer left there would be followed at the next SyncQueries.
        mMoved.erase(std::find(mMoved.begin(), mMoved.end(), &s));
        s.moved = false;
    }
    // Removal swaps with the last element: with five colliders, removing slot 1 puts the one from
    // slot 4 there and updates its slot. Removing the last one works too, as it is copied onto
    // itself. The order of colliders therefore changes.
    ColliderState* last = mColliders.back();
    mColliders[s.slot] = last;
    mEntries[s.slot] = mEntries.back();
    last->slot = s.slot;
    mColliders.pop_back();
    mEntries.pop_back();
    ForgetCollider(c);
    s.world.reset();
    ExitPairsOf(c);
}

void PhysicsWorld::ForgetCollider(const Collider& c) {
    for (auto it = mIgnored.begin(); it != mIgnored.end();)
        it = (it->first == &c || it->second == &c) ? mIgnored.erase(it) : std::next(it);
}

// Only registers the body. It enters Bullet when the next sync builds its compound, and
// mAttachDirty makes every collider look for its body in that sync, since this one may now carry
// some of them.
void PhysicsWorld::AddBody(Rigidbody& rb) {
    BodyState& b = *rb.mState;
    if (b.world) return;
    b.world = shared_from_this();
    b.slot = mBodies.size();
    mBodies.push_back(&b);
    b.compoundDirty = true;
    b.havePose = false;
    mAttachDirty = true;
}

// Takes the body out of Bullet and cuts its colliders loose. They keep their built shapes and are
// marked dirty, so the next sync can place them as fixed colliders or hand them to another body.
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyState& b = *rb.mState;
    if (!b.world) return;
    auto self = shared_from_this();
    if (b.inBullet) {
        mDynamics->removeRigidBody(b.body.get());
        b.inBullet = false;
    }
    for (ColliderState* s : mColliders)
        if (s->attached == &rb) {
            // Triggers on a body have their own kinematic object, which is dropped here so that
            // the next sync creates it with flags that fit its new situation.
            if (s->object) {
                RemoveFromBullet(s->object.get());
                s->object.reset();
            }
            s->attached = nullptr;
            s->standalone = false;
            s->simDirty = true;
        }
    b.children.clear();
    // The body is pointed at its placeholder before the compound is freed, so it never refers to a
    // destroyed shape.
    b.body->setCollisionShape(b.placeholder.get());
    b.compound.reset();
    BodyState* last = mBodies.back();
    mBodies[b.slot] = last;
    last->slot = b.slot;
    mBodies.pop_back();
    b.world.reset();
    mAttachDirty = true;
}

void PhysicsWorld::AddJoint(SpringJoint& j) {
    if (std::find(mJoints.begin(), mJoints.end(), &j) == mJoints.end()) mJoints.push_back(&j);
}

void PhysicsWorld::RemoveJoint(SpringJoint& j) {
    mJoints.erase(std::remove(mJoints.begin(), mJoints.end(), &j), mJoints.end());
}

// ---- Bullet objects ----

void PhysicsWorld::AddToBullet(btCollisionObject* o) {
    if (auto* rb = btRigidBody::upcast(o))
        mDynamics->addRigidBody(rb);
    else
        mDynamics->addCollisionObject(o, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
}

// An object without a broadphase handle is not in the world, so calling this for one does nothing.
// The inBullet flag of a body is left alone, and callers that take a body out for good clear it
// themselves.
void PhysicsWorld::RemoveFromBullet(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    if (auto* rb = btRigidBody::upcast(o))
        mDynamics->removeRigidBody(rb);
    else
        mDynamics->removeCollisionObject(o);
}

void PhysicsWorld::RefreshPairs(btCollisionObject* o) {
    // Pairs are judged when they first form; forming them again applies a changed rule.
    if (!o || !o->getBroadphaseHandle()) return;
    // The activation state is put back after the round trip, so a resting object stays at rest. It
    // has to be forced, because Bullet's plain setter refuses to leave the two disabled states.
    const int state = o->getActivationState();
    RemoveFromBullet(o);
    AddToBullet(o);
    o->forceActivationState(state);
}

void PhysicsWorld::RefreshAllPairs() {
    for (ColliderState* s : mColliders)
        if (s->object) RefreshPairs(s->object.get());
    for (BodyState* b : mBodies)
        if (b->inBullet) RefreshPairs(b->body.get());
}

// A collider is represented either by its own object or by its body's. The result is null before
// the first sync, or while the body is out of Bullet; RefreshPairs accepts that.
btCollisionObject* PhysicsWorld::SimObjectOf(const Collider& c) const {
    const ColliderState& s = *c.mState;
    if (s.object) return s.object.get();
    if (s.attached && s.attached->mState->inBullet) return s.attached->mState->body.get();
    return nullptr;
}

// The span looks into the tag or into the body's children list without copying, so it is valid
// only until the next compound rebuild.
std::span<Collider* const> PhysicsWorld::SimColliders(const btCollisionObject* o) const {
    const SimTag* t = TagOf(o);
    if (!t) return {};
    if (t->collider) return {&t->collider, 1};
    if (t->body) return t->body->mState->children;
    return {};
}

// Maps a contact back to a collider through the child index Bullet reports. This works because
// RebuildCompound fills children and the compound in the same order. A single child is returned
// whatever the index; with several, an index out of range gives null and CollectPairs skips the
// contact.
const Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    const SimTag* t = TagOf(o);
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    if (t->body) {
        const auto& ch = t->body->mState->children;
        if (ch.size() == 1) return ch[0];
        if (childIndex >= 0 && childIndex < static_cast<int>(ch.size())) return ch[childIndex];
    }
    return nullptr;
}

// ---- rules ----

bool PhysicsWorld::ChildPairAllowed(const Collider* a, const Collider* b) const {
    const ColliderState& sa = *a->mState;
    const ColliderState& sb = *b->mState;
    if (!sa.attached && !sb.attached) return false;  // two fixed colliders never meet
    if (sa.attached == sb.attached) return false;    // parts of one body
    // Two kinematic bodies cannot push each other, so they meet only when one of the colliders is
    // a trigger.
    if (sa.attached && sb.attached && sa.attached->IsKinematic() && sb.attached->IsKinematic() &&
        !a->IsTrigger && !b->IsTrigger)
        return false;
    if (IsLayerIgnored(sa.layer, sb.layer)) return false;
    if (IsIgnored(*a, *b)) return false;
    if (sa.attached && sb.attached) {
        if (mJointPairs.count(Unordered<Rigidbody>(sa.attached, sb.attached))) return false;
    }
    return true;
}

bool PhysicsWorld::Listens(const btCollisionObject* o) const {
    for (const Collider* c : SimColliders(o))
        if (c->mState->listens) return true;
    return false;
}

// Decides for whole Bullet objects. A trigger without listeners is still paired with a responding
// body, but not with a fixed or kinematic object that has no listeners either.
bool PhysicsWorld::WantsPair(const btCollisionObject* a, const btCollisionObject* b) const {
    // A pair without a body that responds and without anyone to tell would be Bullet's
    // costliest work for nothing.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && !Listens(a) &&
        !Listens(b))
        return false;
    for (const Collider* ca : SimColliders(a))
        for (const Collider* cb : SimColliders(b))
            if (ChildPairAllowed(ca, cb)) return true;
    return false;
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    return mIgnored.count(Unordered(&a, &b)) != 0;
}

// The pair is stored without order, so (a, b) and (b, a) are one rule. Both objects are refreshed
// because they may already overlap, and Bullet would otherwise keep its earlier verdict.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (ignore)
        mIgnored.insert(Unordered<Collider>(&a, &b));
    else
        mIgnored.erase(Unordered<Collider>(&a, &b));
    RefreshPairs(SimObjectOf(a));
    RefreshPairs(SimObjectOf(b));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The check also protects the shifts below, since shifting a 32-bit value by 32 or more, or by
    // a negative count, is undefined.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::WarningF("IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b);
        return;
    }
    if (ignore) {
        // Each layer has one word with a bit per other layer, and both halves are written so that
        // lookups work in either order. Ignoring layers 3 and 5 sets bit 5 in word 3 and bit 3 in
        // word 5.
        mLayerMatrix[a] |= 1u << b;
        mLayerMatrix[b] |= 1u << a;
    } else {
        mLayerMatrix[a] &= ~(1u << b);
        mLayerMatrix[b] &= ~(1u << a);
    }
    RefreshAllPairs();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    mGravity = g;
    mDynamics->setGravity(ToBt(g));
    // Sleeping bodies are woken, or they would hang where they rest although the pull on them has
    // changed. Each body's own gravity is set again in SyncSimulation.
    for (BodyState* b : mBodies) b->body->activate(true);
}

// ---- queries ----

void PhysicsWorld::SyncColliderQuery(QueryEntry& e) {
    const Mat4& m = e.transform->LocalToWorldMatrix();
    // Two signs are checked: the version counter, and a word-by-word comparison that notices
    // fields written directly.
    bool shapeChanged = *e.versionPtr != e.version;
    for (uint32_t i = 0; i < e.shapeWords; ++i) shapeChanged |= e.shapeBytes[i] != e.shape[i];
    ColliderState& s = *e.state;
    if (s.leaf && !shapeChanged) {
        // Bitwise, so the loop stays branch-free; any change of the cached matrix shows.
        uint32_t a[16], b[16], diff = 0;
        std::memcpy(a, &m, sizeof(a));
        std::memcpy(b, &e.matrix, sizeof(b));
        for (int i = 0; i < 16; ++i) diff |= a[i] ^ b[i];
        if (!diff) return;
    }
    e.matrix = m;
    s.matrix = m;
    if (shapeChanged) {
        e.version = *e.versionPtr;
        for (uint32_t i = 0; i < e.shapeWords; ++i) e.shape[i] = e.shapeBytes[i];
        s.shapeDirty = true;
    }
    const Collider& c = *s.owner;
    const Bounds b = c.ComputeBounds(m);
    // The padding gives a flat shape a box with some thickness, so a ray in its plane still finds
    // the leaf.
    const Vec3 pad(kMinHalfExtent);
    btDbvtVolume vol = btDbvtVolume::FromMM(ToBt(b.Min() - pad), ToBt(b.Max() + pad));
    // The first box fits tightly, so colliders that do not move keep small leaves. Later the leaf
    // changes only when the new box sticks out of it, so a shrinking shape keeps its larger leaf.
    if (!s.leaf) {
        s.leaf = mQueryTree.insert(vol, &s);
    } else if (!s.leaf->volume.Contain(vol)) {
        // A moving collider's leaf is kept a little larger, so small steps leave the tree be;
        // the casts test the exact shape anyway.
        const btVector3 ext = vol.Extents();
        // Extents are half sizes: a cube 2 units wide has extents of 1 and its leaf grows by 0.25
        // on every side, to 2.5 units.
        const btScalar grow = 0.25f * std::max({ext.x(), ext.y(), ext.z()});
        vol.Expand(btVector3(grow, grow, grow));
        mQueryTree.update(s.leaf, vol);
    }
    s.simDirty = true;
}

void ColliderState::OnTransformChanged(Transform&) {
    if (world) world->QueueMoved(*this);
}

// The flag keeps a collider from being queued twice, however often its transform changes between
// two syncs.
void PhysicsWorld::QueueMoved(ColliderState& s) {
    if (s.moved) return;
    s.moved = true;
    mMoved.push_back(&s);
}

// The step polls every collider for shape edits, while a cast does so only when the global edit
// count has moved since the last poll. Casts in a quiet scene therefore cost only the colliders
// that moved.
void PhysicsWorld::SyncQueries(bool pollShapes) {
    if (pollShapes || gShapeEdits != mSyncedShapeEdits) {
        mSyncedShapeEdits = gShapeEdits;
        for (QueryEntry& e : mEntries) {
            bool changed = *e.versionPtr != e.version;
            for (uint32_t i = 0; i < e.shapeWords; ++i) changed |= e.shapeBytes[i] != e.shape[i];
            if (changed) QueueMoved(*e.state);
        }
    }
    // Reading a pose cleans it, so its next change is reported again.
    for (size_t i = 0; i < mMoved.size(); ++i) {
        ColliderState& s = *mMoved[i];
        s.moved = false;
        SyncColliderQuery(mEntries[s.slot]);
    }
    mMoved.clear();
}

// Finds candidates in the tree, then tests their exact shapes. Distances are in world units
// whatever the length of the direction, because the ray is normalised first. Bad input leaves hits
// empty, and results are sorted by distance, with no fixed order among equal ones.
void PhysicsWorld::Cast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                        bool nearestOnly, std::vector<RaycastHit>& hits) {
    hits.clear();
    const float len = glm::length(ray.direction);
    // The negated comparison also catches a direction whose length is not a number.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || std::isnan(maxDistance)) return;
    SyncQueries();
    const Ray unit{ray.origin, ray.direction / len};
    // An infinite distance is allowed, but it would give the tree walk an end point that is not
    // finite. The exact tests below still use the caller's limit.
    const float reach = std::min(maxDistance, kFarRay);

    struct Collect final : btDbvt::ICollide {
        std::vector<ColliderState*>* out;
        void Process(const btDbvtNode* leaf) override {
            out->push_back(static_cast<ColliderState*>(leaf->data));
        }
    };
    // Kept between casts so that its memory is reused instead of allocated for every ray.
    thread_local std::vector<ColliderState*> candidates;
    candidates.clear();
    Collect collect;
    collect.out = &candidates;
    btDbvt::rayTest(mQueryTree.m_root, ToBt(unit.origin), ToBt(unit.GetPoint(reach)), collect);

    // In nearest-only mode the limit shrinks with each hit: after one at 12 units, later shapes
    // are tested up to 12 only. At equal distance the first hit stays.
    float best = maxDistance;
    for (ColliderState* s : candidates) {
        Collider& c = *s->owner;
        const int layer = c.GetGameObject().Layer();
        if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
        if (!hitTriggers && c.IsTrigger) continue;
        RaycastHit h;
        if (!c.CastShape(s->matrix, unit, nearestOnly ? best : maxDistance, h)) continue;
        h.collider = &c;
        h.transform = s->transform;
        if (nearestOnly) {
            if (!hits.empty() && h.distance >= hits[0].distance) continue;
            best = h.distance;
            hits.assign(1, h);
        } else {
            hits.push_back(h);
        }
    }
    for (RaycastHit& h : hits) h.rigidbody = h.collider->AttachedRigidbody();
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// ---- the step ----

void PhysicsWorld::UpdateAttachment(ColliderState& s, bool findBody) {
    Collider& c = *s.owner;
    // The search up the parents is the costly part; bodies only change when one appears,
    // vanishes or an object changes parent.
    Rigidbody* rb =
        findBody || !s.placed ? c.GetGameObject().GetComponentInParent<Rigidbody>() : s.attached;
    s.placed = true;
    if (rb && !rb->mState->world) rb = nullptr;  // a switched-off body carries nothing
    const bool trigger = c.IsTrigger;
    const bool standalone = !rb || trigger;
    const int layer = c.GetGameObject().Layer();
    // A standalone collider without an object does not return here, so one whose shape could not
    // be built is marked dirty and tried again at each step.
    if (rb == s.attached && standalone == s.standalone && trigger == s.wasTrigger &&
        layer == s.layer && (s.object || !standalone))
        return;
    if (s.object) {
        RemoveFromBullet(s.object.get());
        s.object.reset();
    }
    // The body losing the collider and the one gaining it both need a rebuild; a missed one would
    // keep a stale child or lack the new one.
    if (s.attached && !s.standalone) s.attached->mState->compoundDirty = true;
    s.attached = rb;
    s.standalone = standalone;
    s.wasTrigger = trigger;
    s.layer = layer;
    if (rb && !standalone) rb->mState->compoundDirty = true;
    s.simDirty = true;
}

// Works out whether anything on the collider's object or its body's object may handle notices. The
// components are scanned for listeners only when their combined hash differs from last time, which
// keeps the check cheap enough for every step.
void PhysicsWorld::UpdateListening(ColliderState& s) {
    const GameObject& g = s.owner->GetGameObject();
    const GameObject* bodyObject = s.attached ? &s.attached->GetGameObject() : nullptr;
    if (bodyObject == &g) bodyObject = nullptr;
    uint64_t seen = ComponentsSeen(g, 0xcbf29ce484222325ull);
    if (bodyObject) seen = ComponentsSeen(*bodyObject, seen);
    if (seen == s.listenersSeen) return;
    s.listenersSeen = seen;
    const bool listens = AnyListener(g) || (bodyObject && AnyListener(*bodyObject));
    if (listens == s.listens) return;
    s.listens = listens;
    // The pairs this collider was judged in are judged again.
    RefreshPairs(SimObjectOf(*s.owner));
}

// Creates or updates the Bullet object of a fixed collider or a trigger. Scale is built into the
// shape itself, so the object's transform carries only rotation and position.
void PhysicsWorld::UpdateStandalone(ColliderState& s) {
    Collider& c = *s.owner;
    const Vec3 scale = ScaleOf(s.matrix);
    if (s.shapeDirty || !s.shape || !SameScale(scale, s.shapeScale)) {
        // The object leaves Bullet before the assignment below frees the old shape, which its
        // pairs and bounds still depend on. It is added again at the end.
        if (s.object) RemoveFromBullet(s.object.get());
        s.shape = c.BuildShape(scale, s.shapeOffset);
        s.shapeScale = scale;
        s.shapeDirty = false;
        if (!s.shape) {
            s.object.reset();
            return;
        }
        if (s.object) s.object->setCollisionShape(s.shape.get());
    }
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.object->setUserPointer(&s.tag);
    }
    btCollisionObject& o = *s.object;
    // The old kind is cleared first, because the same object may be updated many times, and a
    // collider with a body is kinematic while one without is static.
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |=
        s.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.IsTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(c.Material.friction);
    o.setRestitution(c.Material.bounciness);
    const Quat q = RotationOf(s.matrix);
    // The offset comes back from BuildShape for the scale in use, so it is only rotated here and
    // not scaled again.
    const btTransform t = ToBt(Vec3(s.matrix[3]) + q * s.shapeOffset, q);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    if (!o.getBroadphaseHandle()) {
        AddToBullet(&o);
        // Fixed colliders rest until something moves them; those riding a body never do.
        o.forceActivationState(s.attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    } else if (!o.isActive()) {
        // The step refreshes the bounds of active objects itself; a resting one needs it here.
        mDynamics->updateSingleAabb(&o);
    }
}

// Makes a body's Bullet state match its colliders: child places, centre of mass, inertia, flags,
// material and pose. If only child places changed, the existing compound is adjusted; otherwise
// the body leaves Bullet and returns with a new one. The children's shapes must already be built,
// as colliders without one are left out.
void PhysicsWorld::RebuildCompound(BodyState& b) {
    Rigidbody& rb = *b.owner;
    Transform& tr = rb.GetTransform();
    const Vec3 objPos = tr.Position();
    const Quat objRot = tr.Rotation();
    const Quat invRot = glm::inverse(objRot);
    const Mat4 invObj = glm::inverse(tr.LocalToWorldMatrix());

    using Child = CompoundChild;
    std::vector<Child>& kids = mCompoundKids;
    kids.clear();
    for (ColliderState* s : mColliders) {
        if (s->attached != &rb || s->standalone || !s->shape) continue;
        const Quat q = RotationOf(s->matrix);
        // The pose relative to the body carries no scale. With an unrotated body at x = 10 and a
        // child shape at x = 12, the child sits at x = 2.
        kids.push_back(
            {s, invRot * (Vec3(s->matrix[3]) + q * s->shapeOffset - objPos), invRot * q});
    }
    // Centre of mass: as set, or the volume-weighted middle of the shapes.
    Vec3 com(0);
    if (b.comSet) {
        com = b.com * tr.LossyScale();
    } else if (!kids.empty()) {
        float total = 0;
        for (const Child& k : kids) {
            const float v = ShapeVolume(*k.s->shape);
            // A shape of volume 1 at x = 0 and one of volume 3 at x = 4 give a sum of 12 over a
            // total of 4, so the centre is at x = 3.
            com += k.pos * v;
            total += v;
        }
        com /= total;
    }
    b.comOffset = com;

    btRigidBody& body = *b.body;
    const bool kinematic = rb.IsKinematic();
    // Children that only moved against their body (an animated part, every frame): the
    // compound in the world takes their new places as they are.
    bool inPlace = b.inBullet && b.compound && !kids.empty() &&
                   body.getCollisionShape() == b.compound.get() &&
                   b.compound->getNumChildShapes() == static_cast<int>(kids.size()) &&
                   b.children.size() == kids.size() && body.isKinematicObject() == kinematic;
    for (size_t i = 0; inPlace && i < kids.size(); ++i)
        inPlace = b.children[i] == kids[i].s->owner &&
                  b.compound->getChildShape(static_cast<int>(i)) == kids[i].s->shape.get();
    btCollisionShape* shape = nullptr;
    if (inPlace) {
        for (size_t i = 0; i < kids.size(); ++i) {
            const Child& k = kids[i];
            k.s->childIndex = static_cast<int>(i);
            k.s->rel = invObj * k.s->matrix;
            // Bullet places a body's origin at its centre of mass, so children are shifted by it.
            // Only the last call recomputes the compound's bounds, once for all children.
            b.compound->updateChildTransform(static_cast<int>(i), ToBt(k.pos - com, k.rot),
                                             i + 1 == kids.size());
        }
        shape = b.compound.get();
    } else {
        if (b.inBullet) {
            mDynamics->removeRigidBody(b.body.get());
            b.inBullet = false;
        }
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
        b.children.clear();
        for (const Child& k : kids) {
            k.s->childIndex = static_cast<int>(b.children.size());
            k.s->rel = invObj * k.s->matrix;
            compound->addChildShape(ToBt(k.pos - com, k.rot), k.s->shape.get());
            b.children.push_back(k.s->owner);
        }
        shape = kids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get();
        // The body gets its new shape before the old compound is freed by the assignment below. A
        // body without children uses the placeholder, since Bullet needs some shape.
        body.setCollisionShape(shape);
        b.compound = std::move(compound);
    }

    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        // Bullet estimates a compound's inertia from its bounding box, so a single child's own
        // formula is used instead, moved to the centre of mass by the parallel axis theorem. With
        // mass 2 and an offset of 3 along x, this adds 0, 18 and 18.
        if (kids.size() == 1) {
            kids[0].s->shape->calculateLocalInertia(rb.Mass(), inertia);
            const Vec3 d = kids[0].pos - com;
            const float d2 = glm::dot(d, d);
            inertia += btVector3(d2 - d.x * d.x, d2 - d.y * d.y, d2 - d.z * d.z) * rb.Mass();
        } else {
            shape->calculateLocalInertia(rb.Mass(), inertia);
        }
    }
    body.setMassProps(kinematic ? 0.0f : rb.Mass(), inertia);
    // Done after setMassProps, because Bullet marks a body of zero mass as static, and a kinematic
    // one has to lose that flag.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (!kids.empty()) {
        // Bullet holds one friction and one restitution per body, so the first child's material
        // speaks for all of them.
        const PhysicMaterial& m = kids[0].s->owner->Material;
        body.setFriction(m.friction);
        body.setRestitution(m.bounciness);
    }
    const RigidbodyConstraints c = rb.Constraints();
    auto on = [&](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX),
                                   on(RigidbodyConstraints::FreezePositionY),
                                   on(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX),
                                    on(RigidbodyConstraints::FreezeRotationY),
                                    on(RigidbodyConstraints::FreezeRotationZ)));
    body.updateInertiaTensor();
    const btTransform t = ToBt(objPos + objRot * com, objRot);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    // Read before the body is added again, so that a body asleep before the rebuild is still
    // asleep after it.
    const int state = body.getActivationState();
    if (inPlace) {
        mDynamics->updateSingleAabb(&body);
    } else {
        AddToBullet(&body);
        b.inBullet = true;
    }
    // A kinematic body without a shape of its own (its colliders all triggers, or none) meets
    // nothing: it keeps out of the broadphase's updates, while Bullet still measures its
    // velocity from its moves.
    if (kinematic)
        body.forceActivationState(kids.empty() ? DISABLE_SIMULATION : DISABLE_DEACTIVATION);
    else
        body.forceActivationState(state == ISLAND_SLEEPING ? ISLAND_SLEEPING : ACTIVE_TAG);
    b.compoundDirty = false;
    b.havePose = true;
    // Remembering the pose keeps the PlaceBody call that follows from mistaking it for a move from
    // outside and waking the body.
    b.lastPosition = objPos;
    b.lastRotation = objRot;
}

// Carries the transform's pose into Bullet. Kinematic bodies follow it at every sync, while a
// responding body is moved only if its transform differs from the pose last exchanged, meaning
// that something other than the simulation changed it.
void PhysicsWorld::PlaceBody(BodyState& b, bool teleport) {
    Rigidbody& rb = *b.owner;
    Transform& tr = rb.GetTransform();
    const Vec3 p = tr.Position();
    const Quat q = tr.Rotation();
    btRigidBody& body = *b.body;
    if (rb.IsKinematic()) {
        // Bullet turns the move since the last step into the body's velocity.
        body.setWorldTransform(ToBt(p + q * b.comOffset, q));
        // With both poses equal Bullet sees no distance covered, so a teleport gives the body no
        // velocity.
        if (teleport) body.setInterpolationWorldTransform(body.getWorldTransform());
    } else if (teleport || !b.havePose || !SamePose(p, q, b.lastPosition, b.lastRotation)) {
        const btTransform t = ToBt(p + q * b.comOffset, q);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        body.activate(true);
        mDynamics->updateSingleAabb(&body);
    }
    b.havePose = true;
    b.lastPosition = p;
    b.lastRotation = q;
}

// Lets a caller use a body before its first step, by running the full sync early if the body is
// not in Bullet or out of date. During a step this is refused, as the sync would change bodies
// while they are in use.
void PhysicsWorld::SyncBody(Rigidbody& rb) {
    if (!mStepping && (rb.mState->compoundDirty || !rb.mState->inBullet))
        SyncSimulation(Time::FixedDeltaTime());
}

// Brings Bullet up to date with the scene. The order matters: poses first, then attachments for
// all colliders, then shapes, then bodies, because each stage reads flags that the one before has
// set.
void PhysicsWorld::SyncSimulation(float dt) {
    // Moves asked for since the last step land on the transform first, so everything below
    // sees them.
    for (BodyState* b : mBodies) {
        Transform& tr = b->owner->GetTransform();
        if (b->movePosition) tr.SetPosition(*b->movePosition);
        if (b->moveRotation) tr.SetRotation(*b->moveRotation);
        b->movePosition.reset();
        b->moveRotation.reset();
    }
    SyncQueries(true);
    // A new parent can put a collider under another body without any body being added or removed,
    // so the hierarchy count is watched as well.
    const uint64_t hierarchy = Transform::HierarchyChangeCount();
    const bool findBodies = mAttachDirty || hierarchy != mSyncedHierarchy;
    mAttachDirty = false;
    mSyncedHierarchy = hierarchy;
    for (ColliderState* s : mColliders) {
        UpdateAttachment(*s, findBodies);
        UpdateListening(*s);
    }
    for (ColliderState* s : mColliders) {
        if (!s->simDirty && !s->shapeDirty) continue;
        if (s->standalone) {
            UpdateStandalone(*s);
        } else if (s->attached) {
            BodyState& b = *s->attached->mState;
            const Vec3 scale = ScaleOf(s->matrix);
            if (s->shapeDirty || !s->shape || !SameScale(scale, s->shapeScale)) {
                // The old shape may still sit in the body's compound until it is rebuilt.
                if (s->shape) mRetiredShapes.push_back(std::move(s->shape));
                s->shape = s->owner->BuildShape(scale, s->shapeOffset);
                s->shapeScale = scale;
                b.compoundDirty = true;
            } else if (!b.compoundDirty && b.compound && s->childIndex >= 0 &&
                       s->childIndex < b.compound->getNumChildShapes()) {
                // A child object moved against its body: move its part of the compound.
                const Mat4 rel =
                    glm::inverse(s->attached->GetTransform().LocalToWorldMatrix()) * s->matrix;
                // The bytes are compared first as a cheap test, then the difference is measured,
                // so rounding noise rebuilds nothing. The reference is the pose at the last build,
                // so slow creeping adds up until it passes the limit.
                if (std::memcmp(&rel, &s->rel, sizeof(Mat4)) != 0) {
                    const Mat4 d = rel - s->rel;
                    float diff = 0;
                    for (int i = 0; i < 4; ++i) diff = std::max(diff, glm::length(d[i]));
                    if (diff > 1e-5f) b.compoundDirty = true;
                }
            }
            s->shapeDirty = false;
        }
        s->simDirty = false;
    }
    for (BodyState* b : mBodies) {
        if (b->compoundDirty) RebuildCompound(*b);
        PlaceBody(*b, false);
        Rigidbody& rb = *b->owner;
        btRigidBody& body = *b->body;
        // Set after the rebuild, because adding a body to Bullet gives it the world's gravity,
        // which would undo the choice made here.
        body.setGravity(rb.UseGravity() && !rb.IsKinematic() ? ToBt(mGravity) : btVector3(0, 0, 0));
        // Drag removes drag x dt of the velocity per step, as 1 / (1 + drag dt).
        auto damping = [dt](float drag) {
            if (drag <= 0 || dt <= 0) return 0.0f;
            // Bullet multiplies velocity by (1 - damping) to the power dt, so the formula is
            // solved for damping. Drag 1 at dt 0.02 gives about 0.63, and 0.37 to the power 0.02
            // is about 0.98, which is 1 / 1.02.
            return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
        };
        body.setDamping(damping(rb.Drag()), damping(rb.AngularDrag()));
    }
    // By now every compound that used a replaced shape has been rebuilt, so the old shapes can go.
    mRetiredShapes.clear();
}

// Gives the speed of a point on an object from the values saved before the step, as contacts have
// already changed the body's current ones. A spin of 2 about z adds 2 along y at a point 1 unit
// out on x. Without a body in Bullet the result is zero.
Vec3 PhysicsWorld::VelocityOf(const btCollisionObject* o, const Vec3& point) const {
    const SimTag* t = TagOf(o);
    const Rigidbody* rb = nullptr;
    if (t && t->body) rb = t->body;
    if (t && t->collider) rb = t->collider->mState->attached;
    if (!rb || !rb->mState->inBullet) return Vec3(0);
    const BodyState& b = *rb->mState;
    return b.stepVelocity + glm::cross(b.stepAngularVelocity, point - b.stepCenter);
}

// Applies joint forces by hand before Bullet steps, and gathers the joined bodies that must not
// collide. Forces act at the anchors, so they can turn the bodies as well as pull them.
void PhysicsWorld::ApplySprings() {
    std::set<std::pair<const Rigidbody*, const Rigidbody*>> jointPairs;
    for (SpringJoint* j : mJoints) {
        if (!j->IsActiveAndEnabled()) continue;
        Rigidbody* a = j->GetComponent<Rigidbody>();
        if (!a || !a->mState->inBullet) continue;
        Rigidbody* other = j->ConnectedBody.Get();
        // A partner that was set but is gone or switched off disables the joint. Otherwise its
        // local anchor would be read as a fixed point in the world.
        if (j->ConnectedBody.Raw() && (!other || !other->mState->inBullet)) continue;
        const Vec3 pa = a->GetTransform().TransformPoint(j->Anchor);
        // The anchor is derived once, from the poses at first use, so the two anchor points start
        // out together. It is local to the other body, or a world position when there is none.
        if (!j->mConfigured) {
            if (j->AutoConfigureConnectedAnchor)
                j->ConnectedAnchor = other ? other->GetTransform().InverseTransformPoint(pa) : pa;
            j->mConfigured = true;
        }
        if (other && !j->EnableCollision) {
            // Recorded before the early exits below, so a slack joint still keeps its bodies from
            // colliding.
            jointPairs.insert(Unordered<Rigidbody>(a, other));
        }
        const Vec3 pb =
            other ? other->GetTransform().TransformPoint(j->ConnectedAnchor) : j->ConnectedAnchor;
        const Vec3 delta = pb - pa;
        const float d = glm::length(delta);
        if (d < 1e-6f) continue;
        const Vec3 dir = delta / d;
        const float lo = std::max(j->MinDistance, 0.0f);
        const float hi = std::max(j->MaxDistance, lo);
        // Between the limits the joint is slack. With limits 1 and 3, a distance of 5 gives 2, a
        // distance of 0.4 gives -0.6 and a distance of 2 gives 0; the sign makes the force pull or
        // push.
        const float excess = d > hi ? d - hi : (d < lo ? d - lo : 0.0f);
        if (excess == 0.0f) continue;
        btRigidBody& ba = *a->mState->body;
        const Vec3 va = FromBt(ba.getVelocityInLocalPoint(ToBt(pa) - ba.getCenterOfMassPosition()));
        Vec3 vb(0);
        if (other) {
            const btRigidBody& bb = *other->mState->body;
            vb = FromBt(bb.getVelocityInLocalPoint(ToBt(pb) - bb.getCenterOfMassPosition()));
        }
        // The direction runs from a to b, so a positive force pulls a towards b. With Spring 10,
        // Damper 1, an excess of 2 and the ends parting at speed 3, the force is 20 + 3 = 23.
        const Vec3 force = dir * (j->Spring * excess + j->Damper * glm::dot(vb - va, dir));
        if (!a->IsKinematic()) {
            ba.activate(true);
            ba.applyForce(ToBt(force), ToBt(pa) - ba.getCenterOfMassPosition());
        }
        if (other && !other->IsKinematic()) {
            btRigidBody& bb = *other->mState->body;
            bb.activate(true);
            bb.applyForce(ToBt(-force), ToBt(pb) - bb.getCenterOfMassPosition());
        }
    }
    // Judging all pairs again is costly, so it happens only when the set of joined bodies differs
    // from that of the last step.
    if (jointPairs != mJointPairs) {
        mJointPairs = std::move(jointPairs);
        RefreshAllPairs();
    }
}

// Copies simulated poses to the transforms. Kinematic bodies are skipped because their transform
// leads, and sleeping ones because they have not moved. Setting the transform also notifies the
// observing colliders, so their leaves follow at the next sync.
void PhysicsWorld::WriteBack() {
    for (BodyState* b : mBodies) {
        Rigidbody& rb = *b->owner;
        if (rb.IsKinematic() || !b->inBullet || !b->body->isActive()) continue;
        const btTransform& t = b->body->getWorldTransform();
        const Quat q = FromBt(t.getRotation());
        Transform& tr = rb.GetTransform();
        // Bullet reports the centre of mass, so the rotated offset is taken off to get the
        // object's own origin.
        tr.SetPositionAndRotation(FromBt(t.getOrigin()) - q * b->comOffset, q);
        // The pose is read back from the transform rather than taken from Bullet, so rounding on
        // the way does not look like an outside move in PlaceBody.
        b->lastPosition = tr.Position();
        b->lastRotation = tr.Rotation();
    }
}

// Folds Bullet's contact points into one record per pair of colliders, however many points or
// manifolds they share. Bodies with several children can yield several records.
void PhysicsWorld::CollectPairs(std::map<PairKey, PairRecord>& out) {
    const int n = mDispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = mDispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Bullet keeps points for shapes that are near but still apart, and those do not count
            // as touching.
            if (pt.getDistance() > kTouchDistance) continue;
            const Collider* c0 = ColliderOf(o0, pt.m_index0);
            const Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !ChildPairAllowed(c0, c1)) continue;
            // Ordering by address gives a pair the same key at every step, even if Bullet swaps
            // its two bodies. Enter, Stay and Exit depend on that.
            const bool zeroFirst = c0 < c1;
            const Collider* a = zeroFirst ? c0 : c1;
            const Collider* b = zeroFirst ? c1 : c0;
            const PairKey key{a, b};
            auto it = out.find(key);
            const bool fresh = it == out.end();
            // Nodes of past pairs are reused with their contact lists' memory, so a steady scene
            // allocates little here.
            if (fresh && !mSpareNodes.empty()) {
                auto node = std::move(mSpareNodes.back());
                mSpareNodes.pop_back();
                node.key() = key;
                it = out.insert(std::move(node)).position;
            } else if (fresh) {
                it = out.try_emplace(key).first;
            }
            PairRecord& r = it->second;
            const Vec3 point = FromBt(pt.getPositionWorldOnB());
            if (fresh) {
                r.a = Ref<Collider>(const_cast<Collider*>(a));
                r.b = Ref<Collider>(const_cast<Collider*>(b));
                r.trigger = a->IsTrigger || b->IsTrigger;
                const Vec3 v0 = VelocityOf(o0, point), v1 = VelocityOf(o1, point);
                // In either order this is the velocity of b minus that of a, taken at the pair's
                // first contact point.
                r.relativeVelocity = zeroFirst ? v1 - v0 : v0 - v1;
            }
            if (r.trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n01 = FromBt(pt.m_normalWorldOnB);
            // Flipped where needed so that the stored normal points towards a.
            r.contacts.push_back({point, zeroFirst ? n01 : -n01, const_cast<Collider*>(a),
                                  const_cast<Collider*>(b), pt.getDistance()});
        }
    }
}

// Tells both sides of a pair. Enter and Stay are dropped if a collider has left the physics since
// the record was made, but Exit still goes out, as RemoveCollider sends it after the collider has
// left.
void PhysicsWorld::Deliver(const PairRecord& r, Notice n) {
    Collider* a = r.a.Get();
    Collider* b = r.b.Get();
    if (!a || !b) return;
    if (n != Notice::Exit && (!a->mState->world || !b->mState->world)) return;
    static const char* kTrigger[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    static const char* kCollision[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    const int ni = static_cast<int>(n);

    auto side = [&](Collider& self, Collider& other, bool first) {
        // The collider's own object and the object of the body it belongs to.
        // Handles, as handlers may destroy any of them; a few fit without an allocation.
        constexpr size_t kInline = 8;
        Ref<Component> inlineReceivers[kInline];
        size_t inlineCount = 0;
        std::vector<Ref<Component>> moreReceivers;
        auto gather = [&](const GameObject& g) {
            // Inactive objects are told nothing. Receivers are gathered before any handler runs,
            // so components added by a handler do not join in this round.
            if (!g.ActiveInHierarchy()) return;
            for (const auto& c : g.Components()) {
                if (DeafToNotices(*c)) continue;
                if (inlineCount < kInline)
                    inlineReceivers[inlineCount++] = Ref<Component>(c.get());
                else
                    moreReceivers.emplace_back(c.get());
            }
        };
        gather(self.GetGameObject());
        Rigidbody* body = self.mState->attached;
        // If collider and body share an object, it is gathered once, so its components are not
        // told twice.
        if (body && body->Alive() && &body->GetGameObject() != &self.GetGameObject())
            gather(body->GetGameObject());
        // One record per depth of delivery (a handler may set off another), each keeping
        // its contact list's room between steps.
        if (mCollisions.size() <= mDeliverDepth)
            mCollisions.push_back(std::make_unique<Collision>());
        // The records are held by pointer, so this reference stays valid when a nested delivery
        // makes the list grow.
        Collision& col = *mCollisions[mDeliverDepth];
        struct Depth {
            size_t& d;
            explicit Depth(size_t& depth) : d(depth) { ++d; }
            ~Depth() { --d; }
        } depth(mDeliverDepth);
        if (!r.trigger) {
            col.collider = &other;
            col.rigidbody = other.mState->attached;
            col.transform = &other.GetTransform();
            col.gameObject = &other.GetGameObject();
            col.relativeVelocity = first ? r.relativeVelocity : -r.relativeVelocity;
            col.contacts.assign(r.contacts.begin(), r.contacts.end());
            // The record is stored from a's point of view, so for b the velocity, the normals and
            // the two colliders of each contact are turned round.
            if (!first)
                for (ContactPoint& cp : col.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
        }
        // One call object for every receiver, small enough to live inside the function.
        struct Call {
            Component* c;
            Collider* other;
            const Collision* col;
            Notice n;
            bool trigger;
        } call{nullptr, &other, &col, n, r.trigger};
        const std::function<void()> fn = [&call] {
            Component& c = *call.c;
            if (call.trigger) {
                if (call.n == Notice::Enter)
                    c.OnTriggerEnter(*call.other);
                else if (call.n == Notice::Stay)
                    c.OnTriggerStay(*call.other);
                else
                    c.OnTriggerExit(*call.other);
            } else {
                if (call.n == Notice::Enter)
                    c.OnCollisionEnter(*call.col);
                else if (call.n == Notice::Stay)
                    c.OnCollisionStay(*call.col);
                else
                    c.OnCollisionExit(*call.col);
            }
        };
        auto deliver = [&](const Ref<Component>& ref) {
            call.c = ref.Get();
            // Checked before each call, because an earlier handler may have destroyed this
            // receiver or the other collider.
            if (!call.c || !other.Alive()) return;
            World::Guard(call.c, r.trigger ? kTrigger[ni] : kCollision[ni], fn);
        };
        for (size_t i = 0; i < inlineCount; ++i) deliver(inlineReceivers[i]);
        for (const Ref<Component>& ref : moreReceivers) deliver(ref);
    };
    side(*a, *b, true);
    // Handlers on the first side may have destroyed either collider, so both handles are resolved
    // again.
    if (r.a.Get() && r.b.Get()) side(*b, *a, false);
}

// The records are moved out of mPairs before any handler runs, since a handler may remove further
// colliders and change the map during the walk.
void PhysicsWorld::ExitPairsOf(const Collider& c) {
    std::vector<PairRecord> gone;
    for (auto it = mPairs.begin(); it != mPairs.end();) {
        if (it->first.a == &c || it->first.b == &c) {
            gone.push_back(std::move(it->second));
            it = mPairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairRecord& r : gone) Deliver(r, Notice::Exit);
}

// Advances the simulation by exactly dt and then sends the notices. A nested call during the
// simulation returns at once, and so does a dt that is zero, negative or not a number.
void PhysicsWorld::Step(float dt) {
    if (mStepping || !(dt > 0)) return;
    auto self = shared_from_this();
    mStepping = true;
    SyncSimulation(dt);
    ApplySprings();
    // Saved before the solver acts, so that collision notices report the speed of the impact
    // rather than what is left after it.
    for (BodyState* b : mBodies) {
        b->stepVelocity = FromBt(b->body->getLinearVelocity());
        b->stepAngularVelocity = FromBt(b->body->getAngularVelocity());
        b->stepCenter = FromBt(b->body->getCenterOfMassPosition());
    }
    // Zero substeps tells Bullet to take a single step of the given length, without splitting or
    // carrying over time.
    mDynamics->stepSimulation(dt, 0, dt);
    WriteBack();

    std::map<PairKey, PairRecord> now;
    CollectPairs(now);
    // Copies assigned over the last step's keep their contact lists' room.
    std::vector<std::pair<PairRecord, Notice>> notices = std::move(mSpareNotices);
    // Entries beyond count are leftovers from a busier step. They are kept for their memory and
    // must not be delivered.
    size_t count = 0;
    auto notice = [&](const PairRecord& rec, Notice n) {
        if (count < notices.size()) {
            notices[count].first = rec;
            notices[count].second = n;
        } else {
            notices.emplace_back(rec, n);
        }
        ++count;
    };
    // A pair found in both maps is a Stay, one found only now an Enter, and one found only in the
    // last step an Exit.
    for (const auto& [key, rec] : now)
        notice(rec, mPairs.count(key) ? Notice::Stay : Notice::Enter);
    for (const auto& [key, rec] : mPairs)
        if (!now.count(key)) notice(rec, Notice::Exit);
    // The new pairs become current before any handler runs, so a collider removed by a handler
    // gets its Exit from ExitPairsOf. After the swap, now holds the old records, which are
    // stripped of their handles and kept as spare nodes.
    std::swap(mPairs, now);
    while (!now.empty()) {
        auto node = now.extract(now.begin());
        PairRecord& r = node.mapped();
        r.a = {};
        r.b = {};
        r.contacts.clear();
        mSpareNodes.push_back(std::move(node));
    }
    // Cleared before the handlers run, so that SyncBody works for bodies they create or change.
    mStepping = false;
    // Handlers may destroy anything: each record holds handles, not pointers.
    for (size_t i = 0; i < count; ++i) Deliver(notices[i].first, notices[i].second);
    // The handles are dropped so that the spare records refer to no collider until the next step,
    // while their contact lists keep their memory.
    for (size_t i = 0; i < count; ++i) {
        notices[i].first.a = {};
        notices[i].first.b = {};
    }
    mSpareNotices = std::move(notices);
}

}  // namespace engine::detail

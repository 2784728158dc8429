/*
 * Runs the 2D simulation for a World and keeps Box2D objects in step with engine components.
 * Enabling a component only registers it with the current World's Physics2DWorld, except that a
 * rigid body gets its Box2D body at once; fixtures and joints are built by the next Sync. Each
 * step first pushes component settings and moved transforms into Box2D, then advances it, then
 * writes the poses of awake bodies back to their transforms. Components and simulation share small
 * state structs that hold the Box2D pointers and the last applied values, so unchanged settings
 * cause no rebuild.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"

namespace engine {

// The state structs are declared in the header but defined only here, which keeps Box2D types out
// of it.
ENGINE_REGISTER(Rigidbody2D)
ENGINE_REGISTER(Collider2D)
ENGINE_REGISTER(CircleCollider2D)
ENGINE_REGISTER(SpringJoint2D)

namespace detail {

// A non-null world means the component is registered; RemoveBody clears both pointers but keeps
// the velocities for the next AddBody.
struct Body2DState {
    std::shared_ptr<Physics2DWorld> world;
    b2Body* body = nullptr;
    // The pose last agreed between transform and body. SyncBody compares the transform with it to
    // tell a move made by other code from one made by the simulation.
    Vec2 lastPosition{0};
    float lastAngle = 0;  // radians
    bool massDirty = true;
    // Set before the body exists; handed over when it does.
    Vec2 velocity{0};
    float angularVelocity = 0;  // radians per second
    // A pending target, consumed by the next SyncBody; a second request before then replaces the
    // first.
    std::optional<Vec2> movePosition;
};

// The values from radius down are those the current fixture was built with. SyncCollider compares
// them with the component and rebuilds on a difference.
struct Collider2DState {
    std::shared_ptr<Physics2DWorld> world;
    b2Fixture* fixture = nullptr;
    b2Body* ownBody = nullptr;  // a fixed body of its own when no Rigidbody2D carries it
    Rigidbody2D* attached = nullptr;
    // No circle's scaled radius is negative, so -1 cannot match and forces a build.
    float radius = -1;
    Vec2 offset{0};
    bool trigger = false;
    float friction = 0, bounciness = 0;
};

// Holds what the current joint was built from. A change of body, anchor or collide flag needs a
// new joint, while distance, frequency and damping are changed in place.
struct Joint2DState {
    std::shared_ptr<Physics2DWorld> world;
    b2DistanceJoint* joint = nullptr;
    bool configured = false;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    Vec2 anchor{0}, connectedAnchor{0};
    float distance = -1, frequency = -1, damping = -1;
    bool collide = false;
};

namespace {

b2Vec2 ToB2(const Vec2& v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
// Turns the local x axis into world space and measures it in the XY plane, giving radians from -pi
// to pi. A quarter turn about z takes x to (0, 1), so the result is pi/2; tilt about other axes
// counts only by its effect on that projection.
float AngleOf(const Transform& t) {
    const Vec3 x = t.Rotation() * Vec3(1, 0, 0);
    return std::atan2(x.y, x.x);
}

}  // namespace

// Owns the Box2D world and lists the registered components by raw pointer, so a component must be
// removed before it dies; the component destructors see to that. Each registered component holds a
// shared reference back, which is why the remove methods can drop the last one.
class Physics2DWorld : public std::enable_shared_from_this<Physics2DWorld>,
                       private b2ContactFilter,
                       private b2DestructionListener {
public:
    explicit Physics2DWorld(World& w) : mEngineWorld(&w), mWorld(b2Vec2(0, -9.81f)) {
        mWorld.SetContactFilter(this);
        mWorld.SetDestructionListener(this);
        // A default body is static and sits at the origin unrotated, so its local coordinates
        // equal world coordinates. Joints without a connected body attach to it.
        b2BodyDef def;
        mGround = mWorld.CreateBody(&def);
    }
    ~Physics2DWorld() override {
        for (Rigidbody2D* b : mBodies) {
            b->mState->body = nullptr;
            b->mState->world.reset();
        }
        for (Collider2D* c : mColliders) {
            c->mState->fixture = nullptr;
            c->mState->ownBody = nullptr;
            c->mState->world.reset();
        }
        for (SpringJoint2D* j : mJoints) {
            j->mState->joint = nullptr;
            j->mState->world.reset();
        }
        auto& reg = Registry();
        auto it = reg.find(mEngineWorld);
        // The entry is erased only if expired: a newer simulation may already be registered under
        // the same key, and its entry must stay.
        if (it != reg.end() && it->second.expired()) reg.erase(it);
    }

    static std::unordered_map<World*, std::weak_ptr<Physics2DWorld>>& Registry() {
        // The references are weak so that this table does not keep a simulation alive by itself.
        static std::unordered_map<World*, std::weak_ptr<Physics2DWorld>> r;
        return r;
    }
    // Returns the World's simulation, creating it and its physics hook on first use. Later calls
    // find the live entry and add no second hook.
    static std::shared_ptr<Physics2DWorld> For(World& w) {
        auto& reg = Registry();
        if (auto it = reg.find(&w); it != reg.end())
            if (auto sp = it->second.lock()) return sp;
        auto sp = std::make_shared<Physics2DWorld>(w);
        reg[&w] = sp;
        // The lambda captures a strong reference, so the simulation lasts as long as the hook
        // does, even with no components registered.
        w.AddHook(
            FramePhase::Physics, [sp] { sp->Step(Time::FixedDeltaTime()); }, 1);
        return sp;
    }
    // Looks up without creating, which suits reads: asking for gravity should not start a
    // simulation.
    static std::shared_ptr<Physics2DWorld> Current() {
        World* w = World::TryCurrent();
        if (!w) return nullptr;
        auto it = Registry().find(w);
        return it == Registry().end() ? nullptr : it->second.lock();
    }
    static std::shared_ptr<Physics2DWorld> CurrentOrNew() {
        World* w = World::TryCurrent();
        return w ? For(*w) : nullptr;
    }

    Vec2 Gravity() const { return FromB2(mWorld.GetGravity()); }
    void SetGravity(const Vec2& g) { mWorld.SetGravity(ToB2(g)); }

    // Creates the body from the transform's present pose and the saved velocities. Fixtures and
    // the real mass come with the next Sync.
    void AddBody(Rigidbody2D& rb) {
        Body2DState& s = *rb.mState;
        if (s.world) return;
        s.world = shared_from_this();
        mBodies.push_back(&rb);
        Transform& t = rb.GetTransform();
        b2BodyDef def;
        def.type = rb.mKinematic ? b2_kinematicBody : b2_dynamicBody;
        def.position = ToB2(Vec2(t.Position()));
        def.angle = AngleOf(t);
        def.linearVelocity = ToB2(s.velocity);
        def.angularVelocity = s.angularVelocity;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        s.body = mWorld.CreateBody(&def);
        s.lastPosition = Vec2(t.Position());
        s.lastAngle = def.angle;
        s.massDirty = true;
        mAttachDirty = true;
    }

    // Saves the velocities before destroying the body, so a body that is disabled and enabled
    // again goes on at the same speed.
    void RemoveBody(Rigidbody2D& rb) {
        Body2DState& s = *rb.mState;
        if (!s.world) return;
        // Resetting s.world below may release the last reference to this object; self keeps it
        // alive until the method returns.
        auto self = shared_from_this();
        if (s.body) {
            s.velocity = FromB2(s.body->GetLinearVelocity());
            s.angularVelocity = s.body->GetAngularVelocity();
            // Box2D reports each fixture and joint lost this way through SayGoodbye, which clears
            // the pointers held by colliders and joints. The next Sync then builds replacements
            // where they are still possible.
            mWorld.DestroyBody(s.body);  // its fixtures and joints go with it
            s.body = nullptr;
        }
        for (Collider2D* c : mColliders)
            if (c->mState->attached == &rb) c->mState->attached = nullptr;
        mBodies.erase(std::remove(mBodies.begin(), mBodies.end(), &rb), mBodies.end());
        s.world.reset();
        mAttachDirty = true;
    }

    // Only registers the collider; SyncCollider chooses the carrying body and creates the fixture.
    void AddCollider(Collider2D& c) {
        Collider2DState& s = *c.mState;
        if (s.world) return;
        s.world = shared_from_this();
        mColliders.push_back(&c);
        s.radius = -1;
        mAttachDirty = true;
    }

    void RemoveCollider(Collider2D& c) {
        Collider2DState& s = *c.mState;
        if (!s.world) return;
        auto self = shared_from_this();
        DropFixture(s);
        if (s.ownBody) mWorld.DestroyBody(s.ownBody);
        s.ownBody = nullptr;
        mColliders.erase(std::remove(mColliders.begin(), mColliders.end(), &c), mColliders.end());
        // The pairs are keyed by address, so an entry left behind could later match another
        // collider allocated at the same place. As a result, ignored pairs do not survive
        // disabling either collider.
        for (auto it = mIgnored.begin(); it != mIgnored.end();)
            it = (it->first == &c || it->second == &c) ? mIgnored.erase(it) : std::next(it);
        s.world.reset();
    }

    void AddJoint(SpringJoint2D& j) {
        Joint2DState& s = *j.mState;
        if (s.world) return;
        s.world = shared_from_this();
        mJoints.push_back(&j);
    }

    // The configured flag is left set, so enabling the joint again does not measure Distance anew.
    void RemoveJoint(SpringJoint2D& j) {
        Joint2DState& s = *j.mState;
        if (!s.world) return;
        auto self = shared_from_this();
        if (s.joint) mWorld.DestroyJoint(s.joint);
        s.joint = nullptr;
        mJoints.erase(std::remove(mJoints.begin(), mJoints.end(), &j), mJoints.end());
        s.world.reset();
    }

    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
        if (ignore)
            mIgnored.insert(Key(&a, &b));
        else
            mIgnored.erase(Key(&a, &b));
        // Box2D filters a pair when its contact forms, so an existing contact would keep its old
        // answer. Refilter makes it ask ShouldCollide again.
        if (a.mState->fixture) a.mState->fixture->Refilter();
        if (b.mState->fixture) b.mState->fixture->Refilter();
    }
    bool IsIgnored(const Collider2D& a, const Collider2D& b) const {
        return mIgnored.count(Key(&a, &b)) != 0;
    }
    // Orders the pair by address so that (a, b) and (b, a) give the same key.
    static std::pair<const Collider2D*, const Collider2D*> Key(const Collider2D* a,
                                                               const Collider2D* b) {
        return a < b ? std::pair{a, b} : std::pair{b, a};
    }

    // Brings the Box2D side up to the components: bodies, fixtures, joints.
    void Sync(float dt) {
        // The order matters: bodies are updated before colliders look for them, fixtures must
        // exist before mass is worked out from them, and joints come last because spring stiffness
        // is computed from the final masses.
        for (Rigidbody2D* rb : mBodies) SyncBody(*rb, dt);
        for (Collider2D* c : mColliders) SyncCollider(*c);
        mAttachDirty = false;
        for (Rigidbody2D* rb : mBodies)
            if (rb->mState->massDirty) ApplyMass(*rb);
        for (SpringJoint2D* j : mJoints) SyncJoint(*j);
    }

    void Step(float dt) {
        // Written this way to reject NaN as well as zero and negative steps; SyncBody divides by
        // dt.
        if (!(dt > 0)) return;
        auto self = shared_from_this();
        Sync(dt);
        // Eight velocity and three position iterations per step.
        mWorld.Step(dt, 8, 3);
        for (Rigidbody2D* rb : mBodies) {
            Body2DState& s = *rb->mState;
            // A sleeping body has not moved, so its transform is left alone.
            if (!s.body || !s.body->IsAwake()) continue;
            Transform& t = rb->GetTransform();
            const Vec2 p = FromB2(s.body->GetPosition());
            const Vec3 old = t.Position();
            t.SetPosition(Vec3(p, old.z));
            // Rotation is written only when the angle changed, because the write replaces the
            // whole rotation, including any tilt about x or y.
            if (!rb->mFixedAngle && s.body->GetAngle() != s.lastAngle)
                t.SetRotation(math::AngleAxis(s.body->GetAngle() * kRad2Deg, Vec3(0, 0, 1)));
            // Read back from the transform, not copied from the body: rounding in the transform
            // would otherwise look like an outside move at the next SyncBody.
            s.lastPosition = Vec2(t.Position());
            s.lastAngle = AngleOf(t);
        }
    }

    b2Body* BodyOf(Rigidbody2D& rb) {
        if (rb.mState->world && !rb.mState->body) AddBody(rb);
        return rb.mState->body;
    }

private:
    // Explicitly ignored pairs are refused first; the rest follow Box2D's own category, mask and
    // group rules.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        auto* ca = reinterpret_cast<const Collider2D*>(a->GetUserData().pointer);
        auto* cb = reinterpret_cast<const Collider2D*>(b->GetUserData().pointer);
        if (ca && cb && IsIgnored(*ca, *cb)) return false;
        return b2ContactFilter::ShouldCollide(a, b);
    }
    // Box2D calls this only for joints destroyed along with a body, not for DestroyJoint. With the
    // pointer cleared, SyncJoint sees that it must rebuild.
    void SayGoodbye(b2Joint* joint) override {
        for (SpringJoint2D* j : mJoints)
            if (j->mState->joint == joint) j->mState->joint = nullptr;
    }
    void SayGoodbye(b2Fixture* fixture) override {
        // The pointer was stored from a Collider2D, so it must be cast back to exactly that type,
        // not to a derived one.
        auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (c && c->mState->fixture == fixture) c->mState->fixture = nullptr;
    }

    // Removing a fixture makes Box2D recompute the body's mass from density, so the carrier is
    // marked for ApplyMass. A collider's own static body matches no entry in mBodies and needs no
    // mass.
    void DropFixture(Collider2DState& s) {
        if (s.fixture) {
            b2Body* b = s.fixture->GetBody();
            b->DestroyFixture(s.fixture);
            s.fixture = nullptr;
            for (Rigidbody2D* rb : mBodies)
                if (rb->mState->body == b) rb->mState->massDirty = true;
        }
    }

    // Pushes settings and any transform change into the body. A kinematic body is given a velocity
    // that carries it to the transform; a dynamic one is placed there directly, and only if the
    // transform was moved.
    void SyncBody(Rigidbody2D& rb, float dt) {
        Body2DState& s = *rb.mState;
        if (!s.body) return;
        b2Body& b = *s.body;
        const b2BodyType type = rb.mKinematic ? b2_kinematicBody : b2_dynamicBody;
        if (b.GetType() != type) {
            b.SetType(type);
            // Changing the type resets the mass data in Box2D, so the set mass has to be applied
            // again.
            s.massDirty = true;
        }
        b.SetGravityScale(rb.mGravityScale);
        b.SetLinearDamping(rb.mDrag);
        b.SetAngularDamping(rb.mAngularDrag);
        if (b.IsFixedRotation() != rb.mFixedAngle) b.SetFixedRotation(rb.mFixedAngle);
        Transform& t = rb.GetTransform();
        // The request goes through the transform, so the code below treats it like any other move.
        // The old z is kept.
        if (s.movePosition) {
            const Vec3 old = t.Position();
            t.SetPosition(Vec3(*s.movePosition, old.z));
            s.movePosition.reset();
        }
        const Vec2 p(t.Position());
        const float angle = AngleOf(t);
        if (type == b2_kinematicBody) {
            // Reach the transform's pose by the end of the step, pushing what is in the way.
            const b2Vec2 now = b.GetPosition();
            b.SetLinearVelocity(b2Vec2((p.x - now.x) / dt, (p.y - now.y) / dt));
            float da = angle - b.GetAngle();
            // Takes the short way round. From 3.1 to -3.1 radians the plain difference is -6.2,
            // which becomes about 0.083; without this the body would spin almost a full turn in
            // one step.
            da = std::remainder(da, 2 * kPi);
            b.SetAngularVelocity(da / dt);
        } else if (glm::dot(p - s.lastPosition, p - s.lastPosition) > 1e-12f ||
                   std::fabs(std::remainder(angle - s.lastAngle, 2 * kPi)) > 1e-6f) {
            // Reached only past a tiny threshold (1e-6 units or radians). Waking the body on every
            // step regardless would keep it from ever going to sleep.
            b.SetTransform(ToB2(p), angle);
            b.SetAwake(true);
        }
        s.lastPosition = p;
        s.lastAngle = angle;
    }

    void SyncCollider(Collider2D& c) {
        Collider2DState& s = *c.mState;
        Rigidbody2D* rb = c.GetGameObject().GetComponentInParent<Rigidbody2D>();
        // A Rigidbody2D without a body, such as a disabled one, cannot carry a fixture, so the
        // collider is treated as fixed.
        if (rb && !rb->mState->body) rb = nullptr;
        const Vec3 scale = glm::abs(c.GetTransform().LossyScale());
        const float radius = c.ScaledRadius(scale);
        Transform& t = c.GetTransform();
        // The offset is in the collider's local space; fixtures sit in the body's frame.
        const Vec3 worldCenter = t.TransformPoint(Vec3(c.Offset, 0));
        Vec2 local(0);
        b2Body* target = nullptr;
        if (rb) {
            target = rb->mState->body;
            // With the body at (4, 0) and the circle's center at world (6, 0), neither rotated,
            // the local center is (2, 0).
            local = FromB2(target->GetLocalPoint(ToB2(Vec2(worldCenter))));
        } else {
            if (!s.ownBody) {
                b2BodyDef def;
                def.type = b2_staticBody;
                s.ownBody = mWorld.CreateBody(&def);
            }
            target = s.ownBody;
            const Vec2 p(t.Position());
            // Moves the static body only on a real change, sparing Box2D needless contact updates.
            if (FromB2(s.ownBody->GetPosition()) != p || s.ownBody->GetAngle() != AngleOf(t))
                s.ownBody->SetTransform(ToB2(p), AngleOf(t));
            local = FromB2(target->GetLocalPoint(ToB2(Vec2(worldCenter))));
        }
        // A rigid body now carries this collider. The fixture goes first, so that its pointer is
        // cleared before the static body is destroyed.
        if (rb && s.ownBody) {
            DropFixture(s);
            mWorld.DestroyBody(s.ownBody);
            s.ownBody = nullptr;
        }
        // The body is part of the test, so moving the collider under another Rigidbody2D rebuilds
        // the fixture there. The offset has a tolerance because it is recomputed through
        // transforms and picks up rounding noise.
        const bool same = s.fixture && s.fixture->GetBody() == target && s.radius == radius &&
                          glm::length(s.offset - local) < 1e-6f && s.trigger == c.IsTrigger &&
                          s.friction == c.Friction && s.bounciness == c.Bounciness;
        if (same) return;
        DropFixture(s);
        b2CircleShape shape;
        // Keeps the circle from having zero size. The unclamped radius is what gets stored below;
        // storing the clamped one would make a zero radius differ at every step and rebuild each
        // time.
        shape.m_radius = std::max(radius, 1e-4f);
        shape.m_p = ToB2(local);
        b2FixtureDef def;
        def.shape = &shape;
        // Only proportions matter here, since ApplyMass scales the total to the component's mass.
        // Equal density makes larger circles count for more in the center of mass.
        def.density = 1.0f;
        def.friction = c.Friction;
        def.restitution = c.Bounciness;
        def.isSensor = c.IsTrigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        s.fixture = target->CreateFixture(&def);
        s.attached = rb;
        s.radius = radius;
        s.offset = local;
        s.trigger = c.IsTrigger;
        s.friction = c.Friction;
        s.bounciness = c.Bounciness;
        // Adding a fixture with density changes the body's mass, so it must be set again.
        if (rb) rb->mState->massDirty = true;
    }

    // Lets the fixtures decide the center and shape of the mass, then scales it to mMass. One
    // circle of radius 0.5 weighs about 0.785 with inertia 0.098; for a mass of 2 the factor is
    // 2.55 and the inertia becomes 0.25.
    void ApplyMass(Rigidbody2D& rb) {
        Body2DState& s = *rb.mState;
        s.massDirty = false;
        if (!s.body || s.body->GetType() != b2_dynamicBody) return;
        // Box2D weighs fixtures by density; the body's mass is what the game sets.
        s.body->ResetMassData();
        b2MassData md;
        s.body->GetMassData(&md);
        if (md.mass > 0) {
            md.I *= rb.mMass / md.mass;
        } else {
            // No mass from fixtures to scale, so the center is the body's origin and the inertia a
            // small share of the mass: 0.02 for a mass of 2.
            md.center = b2Vec2(0, 0);
            md.I = rb.mMass * 0.01f;
        }
        md.mass = rb.mMass;
        s.body->SetMassData(&md);
    }

    // Creates, updates or drops the joint to suit the bodies that exist now. If either is missing,
    // the joint is removed and tried again at each Sync.
    void SyncJoint(SpringJoint2D& j) {
        Joint2DState& s = *j.mState;
        Rigidbody2D* own = j.GetComponent<Rigidbody2D>();
        b2Body* a = own ? own->mState->body : nullptr;
        Rigidbody2D* other = j.ConnectedBody.Get();
        // Only a reference that is empty in both Get and Raw means "fixed to the world". If Raw
        // still holds something that Get no longer yields, there is no joint, so the object is not
        // suddenly pinned to a world point.
        b2Body* b = other ? other->mState->body : (j.ConnectedBody.Raw() ? nullptr : mGround);
        if (!a || !b) {
            if (s.joint) mWorld.DestroyJoint(s.joint);
            s.joint = nullptr;
            return;
        }
        const Vec2 wa(own->GetTransform().TransformPoint(Vec3(j.Anchor, 0)));
        const Vec2 wb = other
                            ? Vec2(other->GetTransform().TransformPoint(Vec3(j.ConnectedAnchor, 0)))
                            : j.ConnectedAnchor;
        // Measured once, at the first Sync that has both bodies, and before Distance is compared
        // below. Anchors at (0, 0) and (3, 4) give a Distance of 5.
        if (!s.configured) {
            if (j.AutoConfigureDistance) j.Distance = glm::length(wb - wa);
            s.configured = true;
        }
        const bool rebuild = !s.joint || s.bodyA != a || s.bodyB != b || s.anchor != j.Anchor ||
                             s.connectedAnchor != j.ConnectedAnchor ||
                             s.collide != j.EnableCollision;
        if (rebuild) {
            if (s.joint) mWorld.DestroyJoint(s.joint);
            b2DistanceJointDef def;
            def.Initialize(a, b, ToB2(wa), ToB2(wb));
            def.collideConnected = j.EnableCollision;
            s.joint = static_cast<b2DistanceJoint*>(mWorld.CreateJoint(&def));
            s.bodyA = a;
            s.bodyB = b;
            s.anchor = j.Anchor;
            s.connectedAnchor = j.ConnectedAnchor;
            s.collide = j.EnableCollision;
            // Forces the block below to run, since a new joint has only the defaults from its
            // definition.
            s.distance = s.frequency = s.damping = -1;
        }
        if (s.distance != j.Distance || s.frequency != j.Frequency || s.damping != j.DampingRatio) {
            const float length = std::max(j.Distance, b2_linearSlop);
            s.joint->SetLength(length);
            if (j.Frequency > 0) {
                float stiffness, damping;
                // Turns hertz and ratio into stiffness and damping for these masses. A body of
                // mass 1 tied to the ground at 1 Hz with ratio 0.5 gets a stiffness of about 39.5
                // and damping of about 6.28.
                b2LinearStiffness(stiffness, damping, j.Frequency, j.DampingRatio, a, b);
                // The length limits are opened wide so that the spring alone governs the distance.
                s.joint->SetMinLength(0);
                s.joint->SetMaxLength(b2_maxFloat);
                s.joint->SetStiffness(stiffness);
                s.joint->SetDamping(damping);
            } else {
                // No frequency: a rigid rod.
                s.joint->SetMinLength(length);
                s.joint->SetMaxLength(length);
                s.joint->SetStiffness(0);
                s.joint->SetDamping(0);
            }
            s.distance = j.Distance;
            s.frequency = j.Frequency;
            s.damping = j.DampingRatio;
            // A sleeping body would not react to the new settings.
            a->SetAwake(true);
            b->SetAwake(true);
        }
    }

    World* mEngineWorld;
    b2World mWorld;
    b2Body* mGround = nullptr;
    std::vector<Rigidbody2D*> mBodies;
    std::vector<Collider2D*> mColliders;
    std::vector<SpringJoint2D*> mJoints;
    // Unordered pairs made by Key. The addresses are compared but not dereferenced.
    std::set<std::pair<const Collider2D*, const Collider2D*>> mIgnored;
    bool mAttachDirty = true;
};

}  // namespace detail

using detail::Physics2DWorld;

// ---- Rigidbody2D ----

Rigidbody2D::Rigidbody2D() : mState(std::make_unique<detail::Body2DState>()) {}

// OnDisable may have removed the body already; the world pointer is then null and nothing is done
// twice.
Rigidbody2D::~Rigidbody2D() {
    if (mState->world) mState->world->RemoveBody(*this);
}

// Bound to setters instead of fields, so described values get the same clamping and mass marking
// as calls from code.
void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& t) {
    t.Property("Mass", &Rigidbody2D::SetMass)
        .Property("GravityScale", &Rigidbody2D::SetGravityScale)
        .Property("Drag", &Rigidbody2D::SetDrag)
        .Property("AngularDrag", &Rigidbody2D::SetAngularDrag)
        .Property("FixedAngle", &Rigidbody2D::SetFixedAngle)
        .Property("IsKinematic", &Rigidbody2D::SetIsKinematic);
}

void Rigidbody2D::OnEnable() {
    if (auto w = Physics2DWorld::CurrentOrNew()) w->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (mState->world) mState->world->RemoveBody(*this);
}

void Rigidbody2D::SetMass(float mass) {
    // The negated test also catches NaN. A mass of -2 is logged and becomes 1e-4.
    if (!(mass > 0)) {
        Log::WarningF("Rigidbody2D mass must be positive, got {}", mass);
        mass = 1e-4f;
    }
    mMass = mass;
    mState->massDirty = true;
}
void Rigidbody2D::SetGravityScale(float scale) {
    mGravityScale = scale;
    // A sleeping body would otherwise hang in place under the new gravity scale.
    if (mState->body) mState->body->SetAwake(true);
}
void Rigidbody2D::SetDrag(float drag) {
    // Stored only; SyncBody hands it to Box2D at the next step. Negative values become 0.
    mDrag = std::max(drag, 0.0f);
}
void Rigidbody2D::SetAngularDrag(float drag) {
    mAngularDrag = std::max(drag, 0.0f);
}
void Rigidbody2D::SetFixedAngle(bool fixed) {
    mFixedAngle = fixed;
}
// The body changes type at the next SyncBody, not here.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
    mKinematic = kinematic;
    mState->massDirty = true;
}

Vec2 Rigidbody2D::Velocity() const {
    return mState->body ? detail::FromB2(mState->body->GetLinearVelocity()) : mState->velocity;
}
// Saved as well as applied, so a velocity set before the body exists is used when AddBody creates
// it. On a kinematic body the next Sync replaces it with the velocity that follows the transform.
void Rigidbody2D::SetVelocity(const Vec2& v) {
    mState->velocity = v;
    if (mState->body) {
        mState->body->SetLinearVelocity(detail::ToB2(v));
        mState->body->SetAwake(true);
    }
}
// Kept in radians inside and given in degrees outside: 90 degrees per second is stored as about
// 1.571.
float Rigidbody2D::AngularVelocity() const {
    return (mState->body ? mState->body->GetAngularVelocity() : mState->angularVelocity) * kRad2Deg;
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    mState->angularVelocity = degreesPerSecond * kDeg2Rad;
    if (mState->body) {
        mState->body->SetAngularVelocity(mState->angularVelocity);
        mState->body->SetAwake(true);
    }
}
// With a body this is the simulated position, which does not show a transform moved since the last
// Sync.
Vec2 Rigidbody2D::Position() const {
    return mState->body ? detail::FromB2(mState->body->GetPosition())
                        : Vec2(GetTransform().Position());
}
// A body's angle keeps counting through full turns, so one and a half turns can read 540; without
// a body the result stays within -180 to 180.
float Rigidbody2D::Rotation() const {
    return (mState->body ? mState->body->GetAngle() : detail::AngleOf(GetTransform())) * kRad2Deg;
}
void Rigidbody2D::MovePosition(const Vec2& p) {
    mState->movePosition = p;
}

// Does nothing without a body or on a kinematic one; the push is not kept for later.
void Rigidbody2D::AddForce(const Vec2& force, ForceMode2D mode) {
    b2Body* b = mState->body;
    if (!b || mKinematic) return;
    // Brings the mass up to date first, or the push would act on the old one. This syncs every
    // component of the simulation, including pending MovePosition calls.
    if (mState->massDirty) mState->world->Sync(Time::FixedDeltaTime());
    // A force acts over the next step, an impulse at once. On a mass of 2, an impulse of 4 adds 2
    // to the velocity, while a force of 4 over a 0.02 s step adds 0.04.
    if (mode == ForceMode2D::Force)
        b->ApplyForceToCenter(detail::ToB2(force), true);
    else
        b->ApplyLinearImpulseToCenter(detail::ToB2(force), true);
}

// Like AddForce, but a push whose line misses the center of mass also turns the body.
void Rigidbody2D::AddForceAtPosition(const Vec2& force, const Vec2& worldPoint, ForceMode2D mode) {
    b2Body* b = mState->body;
    if (!b || mKinematic) return;
    if (mState->massDirty) mState->world->Sync(Time::FixedDeltaTime());
    if (mode == ForceMode2D::Force)
        b->ApplyForce(detail::ToB2(force), detail::ToB2(worldPoint), true);
    else
        b->ApplyLinearImpulse(detail::ToB2(force), detail::ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* b = mState->body;
    if (!b || mKinematic) return;
    if (mode == ForceMode2D::Force)
        b->ApplyTorque(torque, true);
    else
        b->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::WakeUp() {
    if (mState->body) mState->body->SetAwake(true);
}
bool Rigidbody2D::IsAwake() const {
    return mState->body && mState->body->IsAwake();
}

// ---- colliders ----

Collider2D::Collider2D() : mState(std::make_unique<detail::Collider2DState>()) {}

Collider2D::~Collider2D() {
    if (mState->world) mState->world->RemoveCollider(*this);
}

// These are plain fields with no setter to react to a change; SyncCollider notices it by
// comparison at the next Sync.
void Collider2D::Describe(TypeBuilder<Collider2D>& t) {
    t.Setting("IsTrigger", &Collider2D::IsTrigger)
        .Setting("Offset", &Collider2D::Offset)
        .Setting("Friction", &Collider2D::Friction)
        .Setting("Bounciness", &Collider2D::Bounciness);
}

void Collider2D::OnEnable() {
    if (auto w = Physics2DWorld::CurrentOrNew()) w->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (mState->world) mState->world->RemoveCollider(*this);
}

// Searches again on each call. Unlike SyncCollider it does not check that the component has a live
// body, so the result may be one that carries no fixture at present.
Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return GetGameObject().GetComponentInParent<Rigidbody2D>();
}

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& t) {
    t.Setting("Radius", &CircleCollider2D::Radius);
}

// A circle must stay round, so uneven scaling uses the larger of x and y, and z is ignored. The
// scale arrives already made positive: radius 0.5 at scale (2, 3, 1) gives 1.5.
float CircleCollider2D::ScaledRadius(const Vec3& lossyScale) const {
    return std::fabs(Radius) * std::max(lossyScale.x, lossyScale.y);
}

// ---- joints ----

SpringJoint2D::SpringJoint2D() : mState(std::make_unique<detail::Joint2DState>()) {}

SpringJoint2D::~SpringJoint2D() {
    if (mState->world) mState->world->RemoveJoint(*this);
}

void SpringJoint2D::Describe(TypeBuilder<SpringJoint2D>& t) {
    t.Setting("ConnectedBody", &SpringJoint2D::ConnectedBody)
        .Setting("Anchor", &SpringJoint2D::Anchor)
        .Setting("ConnectedAnchor", &SpringJoint2D::ConnectedAnchor)
        .Setting("Distance", &SpringJoint2D::Distance)
        .Setting("Frequency", &SpringJoint2D::Frequency)
        .Setting("DampingRatio", &SpringJoint2D::DampingRatio)
        .Setting("AutoConfigureDistance", &SpringJoint2D::AutoConfigureDistance)
        .Setting("EnableCollision", &SpringJoint2D::EnableCollision);
}

// The joint itself waits for the next Sync, when both bodies can be looked up.
void SpringJoint2D::OnEnable() {
    if (auto w = Physics2DWorld::CurrentOrNew()) w->AddJoint(*this);
}

void SpringJoint2D::OnDisable() {
    if (mState->world) mState->world->RemoveJoint(*this);
}

// ---- statics ----

Vec2 Physics2D::Gravity() {
    auto w = Physics2DWorld::Current();
    return w ? w->Gravity() : Vec2(0, -9.81f);
}

// Starts the simulation if needed so that the value has somewhere to live. With no current World
// the call has no effect.
void Physics2D::SetGravity(const Vec2& g) {
    if (auto w = Physics2DWorld::CurrentOrNew()) w->SetGravity(g);
}

// The pair is recorded in the current World's simulation and is dropped if there is no current
// World.
void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    if (auto w = Physics2DWorld::CurrentOrNew()) w->IgnoreCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    auto w = Physics2DWorld::Current();
    return w && w->IsIgnored(a, b);
}

// The returned reference can be discarded, because the hook added by For holds its own.
void Physics2D::Install(World& world) {
    Physics2DWorld::For(world);
}

}  // namespace engine

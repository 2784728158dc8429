/*
 * Holds a body's settings and turns its motion calls into calls on one Bullet rigid body, which
 * lives as long as the component, so velocities can be read and set even outside a world. Mass,
 * constraint, kinematic and centre-of-mass setters store the value and set compoundDirty, leaving
 * the rebuild to the physics world. Forces and torques need a world and a non-kinematic body; they
 * sync the body first, then wake it and apply.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER(Rigidbody)

using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() : mState(std::make_unique<detail::BodyState>()) {
    mState->owner = this;
    // Bullet needs a shape at construction, before the colliders are known, so a tiny sphere
    // stands in. The null motion state means poses are read straight from the body's world
    // transform.
    mState->placeholder = std::make_unique<btSphereShape>(0.01f);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, mState->placeholder.get(),
                                                  btVector3(1, 1, 1));
    mState->body = std::make_unique<btRigidBody>(info);
    mState->tag.body = this;
    // The tag sits in the heap-allocated state, so this address holds until the state is
    // destroyed.
    mState->body->setUserPointer(&mState->tag);
    // Keeps the Bullet world from setting its own gravity on this body, which would override a
    // per-body UseGravity.
    mState->body->setFlags(mState->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

Rigidbody::~Rigidbody() {
    // Must run while mState is alive, since the world lists bodies by raw pointer.
    if (mState->world) mState->world->RemoveBody(*this);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    // Constraints pass through the int setter as summed flags: 112 is 16 + 32 + 64, all three
    // rotation axes frozen.
    t.Property("Mass", &Rigidbody::SetMass)
        .Property("Drag", &Rigidbody::SetDrag)
        .Property("AngularDrag", &Rigidbody::SetAngularDrag)
        .Property("UseGravity", &Rigidbody::SetUseGravity)
        .Property("IsKinematic", &Rigidbody::SetIsKinematic)
        .Property("Constraints", &Rigidbody::SetConstraintBits)
        .Property("CenterOfMass", &Rigidbody::SetCenterOfMass)
        .Method("Sleep", &Rigidbody::Sleep)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() {
    if (auto w = detail::PhysicsWorld::CurrentOrNew()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (mState->world) mState->world->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negation so that NaN is caught as well as zero and negatives.
    if (!(mass > 0)) {
        Log::WarningF("Rigidbody mass must be positive, got {}", mass);
        mass = 1e-7f;
    }
    mMass = mass;
    mState->compoundDirty = true;
}

void Rigidbody::SetDrag(float drag) {
    // A negative drag would add speed, so it becomes 0.
    mDrag = std::max(drag, 0.0f);
}

void Rigidbody::SetAngularDrag(float drag) {
    mAngularDrag = std::max(drag, 0.0f);
}

void Rigidbody::SetUseGravity(bool use) {
    mUseGravity = use;
    // A sleeping body isn't integrated, so without waking it would go on hanging in the air.
    if (use) mState->body->activate(true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == mKinematic) return;
    mKinematic = kinematic;
    mState->compoundDirty = true;
    if (mState->world) mState->world->MarkAttachmentsDirty();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    mConstraints = c;
    mState->compoundDirty = true;
}

Vec3 Rigidbody::Velocity() const {
    return FromBt(mState->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (mKinematic) return;
    mState->body->setLinearVelocity(ToBt(v));
    // Setting a velocity doesn't wake a Bullet body by itself.
    mState->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return FromBt(mState->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (mKinematic) return;
    mState->body->setAngularVelocity(ToBt(w));
    mState->body->activate(true);
}

Vec3 Rigidbody::CenterOfMass() const {
    if (mState->comSet) return mState->com;
    // Even this getter may have to sync, since the computed centre depends on the current
    // colliders; hence the const_cast.
    if (mState->world) mState->world->SyncBody(const_cast<Rigidbody&>(*this));
    const Vec3 s = GetTransform().LossyScale();
    const Vec3 safe = glm::max(glm::abs(s), Vec3(1e-6f));
    // The offset is in world size, so scale is divided out: an offset of 1 at scale 2 gives 0.5.
    // The floor of 1e-6 avoids dividing by zero.
    return mState->comOffset / safe;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    mState->com = local;
    mState->comSet = true;
    mState->compoundDirty = true;
}

void Rigidbody::ResetCenterOfMass() {
    mState->comSet = false;
    mState->compoundDirty = true;
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (mState->world && mState->inBullet) {
        mState->world->SyncBody(const_cast<Rigidbody&>(*this));
        return FromBt(mState->body->getCenterOfMassPosition());
    }
    return GetTransform().TransformPoint(CenterOfMass());
}

Vec3 Rigidbody::Position() const {
    if (!mState->inBullet) return GetTransform().Position();
    const btTransform& t = mState->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off. With origin (0,
    // 5, 0) and offset (0, 1, 0), an unrotated object is at (0, 4, 0), one turned 180 degrees
    // about z at (0, 6, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * mState->comOffset;
}

Quat Rigidbody::Rotation() const {
    if (!mState->inBullet) return GetTransform().Rotation();
    return FromBt(mState->body->getWorldTransform().getRotation());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (mKinematic || !mState->world) return;
    // Comes before any impulse, which Bullet divides at once by the mass its body holds then.
    mState->world->SyncBody(*this);
    btRigidBody& b = *mState->body;
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(ToBt(force * mMass));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            // Multiplying by mass cancels Bullet's division: a change of 3 at mass 2 is an impulse
            // of 6, so 3 in velocity.
            b.applyCentralImpulse(ToBt(force * mMass));
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (mKinematic || !mState->world) return;
    mState->world->SyncBody(*this);
    btRigidBody& b = *mState->body;
    b.activate(true);
    // The lever arm, in world axes. Taken after the sync, which can shift the centre of mass.
    const btVector3 rel = ToBt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(ToBt(force), rel);
            break;
        case ForceMode::Acceleration:
            b.applyForce(ToBt(force * mMass), rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(ToBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            b.applyImpulse(ToBt(force * mMass), rel);
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (mKinematic || !mState->world) return;
    mState->world->SyncBody(*this);
    btRigidBody& b = *mState->body;
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(ToBt(torque));
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(ToBt(torque));
            break;
        // These two ignore the inertia: the torque is an angular acceleration or change.
        case ForceMode::Acceleration:
            // Applied at once, not accumulated: 10 with a step of 0.02 adds 0.2 rad/s.
            // setAngularVelocity ignores the angular factor, so it is multiplied in here to keep
            // frozen axes still.
            b.setAngularVelocity(b.getAngularVelocity() +
                                 ToBt(torque * Time::FixedDeltaTime()) * b.getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor());
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void Rigidbody::MovePosition(const Vec3& position) {
    // Only stored, so a later call before the step replaces it. Position and rotation are separate
    // optionals, and one can be requested without the other.
    mState->movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    mState->moveRotation = glm::normalize(rotation);
}

void Rigidbody::Sleep() {
    if (mKinematic) return;
    btRigidBody& b = *mState->body;
    // Velocities are cleared so that the body doesn't resume its old motion when woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    mState->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    // A body that Bullet merely considers ready for sleep still counts as awake.
    return mState->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine

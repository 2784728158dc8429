#include "engine/nav/NavMeshObstacle.h"

#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace engine {

ENGINE_REGISTER(NavMeshObstacle)

namespace {
constexpr float kStill = 1e-4f;       // metres per step that still count as standing
constexpr float kTurnDegrees = 1.0f;  // a turn beyond this re-cuts a box
}  // namespace

void NavMeshObstacle::OnEnable() {
    // A freshly enabled obstacle counts as standing, so it cuts at once.
    mStillTime = CarvingTimeToStationary;
    mSeen = false;
    mSettledSeen = false;
    mWatch.moved = true;
    GetTransform().AddObserver(mWatch);
    NavSystem::Get().AddObstacle(this);
}

void NavMeshObstacle::OnDisable() {
    Uncarve();
    Transform::RemoveObserver(mWatch);
    NavSystem::Get().RemoveObstacle(this);
}

Vec3 NavMeshObstacle::WorldCenter() const {
    return GetTransform().TransformPoint(Center);
}

void NavMeshObstacle::Step(float dt, bool unmoved, uint64_t generation) {
    // A query's pass with nothing moved and no setting changed would only repeat the last.
    const Settled now{Carving,
                      CarveOnlyStationary,
                      CarvingTimeToStationary,
                      CarvingMoveThreshold,
                      ObstacleShape,
                      generation,
                      mCarved};
    if (dt == 0 && unmoved && mSettledSeen && mSettled == now) return;
    NavSystem& ns = NavSystem::Get();
    if (mCarved && mCarvedGeneration != ns.Generation()) mCarved = 0;
    if (!ns.Cuts() || !Carving) {
        Uncarve();
        mPoseRead = false;
        mSettled = now;
        mSettled.carved = mCarved;
        mSettledSeen = true;
        return;
    }
    // Queries step every obstacle many times a frame; reading the pose is most of the cost.
    const bool known = (unmoved || !mWatch.moved) && mSeen && mPoseRead;
    if (!known) mWatch.moved = false;  // the read below cleans the pose
    const Vec3 c = known ? mLastSeen : WorldCenter();
    const float yaw = known ? mLastYaw : GetTransform().EulerAngles().y;
    mLastYaw = yaw;
    mPoseRead = true;
    const bool moving = mSeen && math::Distance(c, mLastSeen) > kStill;
    mSeen = true;
    mLastSeen = c;
    mStillTime = moving ? 0.0f : mStillTime + dt;
    const bool drifted = mCarved && (math::Distance(c, mCarvedAt) > CarvingMoveThreshold ||
                                     (ObstacleShape == Shape::Box &&
                                      std::abs(math::DeltaAngle(mCarvedYaw, yaw)) > kTurnDegrees));
    if (drifted) Uncarve();
    if (!mCarved && (!CarveOnlyStationary || mStillTime >= CarvingTimeToStationary))
        Carve(false);
    else if (!mCarved && !moving && dt > 0 && !AheadKnown(c, yaw))
        Carve(true);  // standing, not long enough yet: its tiles are built ahead
    // Cut while standing: a move lifts the cut, so the tiles without it are built ahead.
    if (mCarved && CarveOnlyStationary && dt > 0) ns.Cuts()->PrepareLift(mCarved);
    mSettled = now;
    mSettled.carved = mCarved;
    mSettledSeen = true;
}

bool NavMeshObstacle::AheadKnown(const Vec3& center, float yaw) {
    // The same shape over the same cuts was handed to the worker already.
    NavSystem& ns = NavSystem::Get();
    const uint64_t changes = ns.Cuts()->Changes();
    const bool known = mAheadValid && mAheadGeneration == ns.Generation() &&
                       mAheadChanges == changes && mAheadAt == center && mAheadYaw == yaw;
    mAheadValid = true;
    mAheadGeneration = ns.Generation();
    mAheadChanges = changes;
    mAheadAt = center;
    mAheadYaw = yaw;
    return known;
}

bool NavMeshObstacle::Carve(bool ahead) {
    NavSystem& ns = NavSystem::Get();
    nav::NavCuts* cuts = ns.Cuts();
    if (!cuts) return false;
    const Transform& t = GetTransform();
    const Vec3 scale = glm::abs(t.LossyScale());
    const Vec3 center = WorldCenter();
    const float yaw = t.EulerAngles().y;
    // Grown by the agent radius: the baked mesh keeps agents that far from walls too.
    const float grow = ns.Settings().agentRadius;
    uint32_t id = 0;
    if (ObstacleShape == Shape::Capsule) {
        const float radius = Radius * std::max(scale.x, scale.z) + grow;
        const float height = Height * scale.y;
        const Vec3 base = center - Vec3(0, height * 0.5f, 0);
        if (ahead) {
            cuts->PrepareCylinder(base, radius, height);
            return false;
        }
        id = cuts->AddCylinder(base, radius, height);
    } else {
        const Vec3 half = Size * scale * 0.5f + Vec3(grow, 0, grow);
        if (ahead) {
            cuts->PrepareBox(center, half, yaw * kDeg2Rad);
            return false;
        }
        id = cuts->AddBox(center, half, yaw * kDeg2Rad);
    }
    if (!id) return false;
    mCarved = id;
    mCarvedGeneration = ns.Generation();
    mCarvedAt = center;
    mCarvedYaw = yaw;
    return true;
}

void NavMeshObstacle::Uncarve() {
    NavSystem& ns = NavSystem::Get();
    if (mCarved && mCarvedGeneration == ns.Generation() && ns.Cuts()) ns.Cuts()->Remove(mCarved);
    mCarved = 0;
}

}  // namespace engine

#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <DetourCommon.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace engine {

ENGINE_REGISTER(NavMeshAgent)

namespace {

constexpr int kMaxPath = 256;
constexpr float kArrived = 0.05f;  // metres from the end that count as there
constexpr float kMovedOutside = 1e-3f;
constexpr uint64_t kShortcutEvery = 4;  // frames between an agent's shortcut checks
// An agent at least this many radii from its next corner steers by the corners it has
// between the crowd's searches for them.
constexpr float kCoastRadii = 2.0f;
const Vec3 kDestinationExtents(2.0f, 3.0f, 2.0f);
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "the kept path stores 32-bit refs");

Vec3 ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Along the straight path from `from` through the polygons to `to`. Nullopt when the polygons
// are stale (a tile built again since the crowd last checked its corridor) or Detour fails.
std::optional<float> StraightLength(const dtNavMeshQuery* q, const float* from, const float* to,
                                    const dtPolyRef* path, int count) {
    float straight[kMaxPath * 3];
    int n = 0;
    const dtStatus status =
        q->findStraightPath(from, to, path, count, straight, nullptr, nullptr, &n, kMaxPath);
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_PARTIAL_RESULT)) return std::nullopt;
    Vec3 at = ToVec(from);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3 c = ToVec(&straight[i * 3]);
        sum += math::Distance(at, c);
        at = c;
    }
    return sum;
}

}  // namespace

dtCrowdAgentParams NavMeshAgent::Params() {
    dtCrowdAgentParams p{};
    p.radius = std::max(Radius, 0.01f);
    p.height = std::max(Height, 0.01f);
    p.maxAcceleration = std::max(Acceleration, 0.0f);
    p.maxSpeed = IsStopped ? 0.0f : std::max(Speed, 0.0f);
    p.collisionQueryRange = p.radius * kNeighbourRadii;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    // The corridor drifts from the shortest way only slowly (avoidance, other agents), so a
    // look ahead for a shortcut every few frames keeps it short; agents take turns.
    if ((NavSystem::Get().Steps() + static_cast<uint64_t>(std::max(mIndex, 0))) % kShortcutEvery ==
        0)
        p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (!mOutranks) {
        p.updateFlags |= DT_CROWD_SEPARATION;
        // Sampling velocities only pays for an agent on its way; an idle one (roaming puppies
        // spend much of their time so) is still pushed aside by separation and collisions.
        if (mHasPath && !mArrived && !IsStopped) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    p.queryFilterType = static_cast<unsigned char>(NavSystem::Get().CrowdFilterSlot(AreaMask));
    p.userData = this;
    return p;
}

bool NavMeshAgent::Place(const Vec3& position) {
    NavSystem& ns = NavSystem::Get();
    if (!ns.Query() || !ns.Crowd()) return false;
    const Vec3 ext(std::max(Radius * 2.0f, 1.0f), std::max(Height, 1.0f),
                   std::max(Radius * 2.0f, 1.0f));
    Vec3 snapped;
    if (!ns.Nearest(position, ext, AreaMask, &snapped)) return false;
    const dtCrowdAgentParams p = Params();
    const int index = ns.Crowd()->addAgent(&snapped.x, &p);
    if (index < 0) return false;
    mIndex = index;
    mGeneration = ns.Generation();
    mCornersFresh = false;
    // Room for the longest corridor the crowd keeps, so coasting never grows it.
    mCoastPath.reserve(kMaxPath);
    mWritten = snapped + Vec3(0, BaseOffset, 0);
    if (UpdatePosition) GetTransform().SetPosition(mWritten);
    mWritten = GetTransform().Position();
    return true;
}

void NavMeshAgent::Leave() {
    NavSystem& ns = NavSystem::Get();
    if (mIndex >= 0 && mGeneration == ns.Generation() && ns.Crowd())
        ns.Crowd()->removeAgent(mIndex);
    mIndex = -1;
}

void NavMeshAgent::OnEnable() {
    NavSystem& ns = NavSystem::Get();
    ns.AddAgent(this);
    mHasPath = false;
    mArrived = false;
    if (ns.Crowd()) Place(GetTransform().Position() - Vec3(0, BaseOffset, 0));
}

void NavMeshAgent::OnDisable() {
    Leave();
    mHasPath = false;
    NavSystem::Get().RemoveAgent(this);
}

bool NavMeshAgent::IsOnNavMesh() const {
    const NavSystem& ns = NavSystem::Get();
    return mIndex >= 0 && mGeneration == ns.Generation();
}

void NavMeshAgent::ResetPath() {
    mHasPath = false;
    mCornersFresh = false;
    mArrived = false;
    if (IsOnNavMesh()) NavSystem::Get().Crowd()->resetMoveTarget(mIndex);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!IsActiveAndEnabled() || !Finite(position)) return false;
    // A point off the mesh leaves the agent where it was.
    const Vec3 ext(std::max(Radius * 2.0f, 1.0f), std::max(Height, 1.0f),
                   std::max(Radius * 2.0f, 1.0f));
    if (!NavSystem::Get().Nearest(position, ext, AreaMask, nullptr)) return false;
    Leave();
    mHasPath = false;
    mArrived = false;
    return Place(position);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!IsActiveAndEnabled()) return false;
    NavSystem& ns = NavSystem::Get();
    if (!Finite(target) || !ns.Query()) {
        ResetPath();
        return false;
    }
    if (!IsOnNavMesh()) {
        mIndex = -1;
        if (!Place(GetTransform().Position() - Vec3(0, BaseOffset, 0))) return false;
    }
    // The game repeats the same destination every frame; keep the path already found.
    if (mHasPath && math::Distance(target, mRequested) < 1e-4f) return true;
    if (!FindPath(target)) {
        ResetPath();
        return false;
    }
    return true;
}

bool NavMeshAgent::FindPath(const Vec3& target) {
    NavSystem& ns = NavSystem::Get();
    dtCrowdAgent* ag = ns.Crowd()->getEditableAgent(mIndex);
    dtNavMeshQuery* q = ns.ReadyQuery();
    const dtQueryFilter* filter = ns.Crowd()->getFilter(ag->params.queryFilterType);
    dtPolyRef start = ag->corridor.getFirstPoly();
    if (!q->isValidPolyRef(start, filter)) {
        Vec3 snapped;
        start = ns.NearestReady(ToVec(ag->npos), Vec3(Radius * 2, Height, Radius * 2) + 0.5f,
                                AreaMask, &snapped);
    }
    Vec3 end;
    const dtPolyRef endRef = ns.NearestReady(target, kDestinationExtents, AreaMask, &end);
    dtPolyRef path[kMaxPath];
    int count = 0;
    if (!start || !endRef ||
        dtStatusFailed(
            q->findPath(start, endRef, ag->npos, &end.x, filter, path, &count, kMaxPath)) ||
        count == 0 || path[count - 1] != endRef)
        return false;
    // The path goes straight into the crowd's corridor, so the agent sets off this frame.
    ag->corridor.reset(start, ag->npos);
    ag->corridor.setCorridor(&end.x, path, count);
    ag->boundary.reset();
    ag->partial = false;
    ag->targetRef = endRef;
    dtVcopy(ag->targetPos, &end.x);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    mHasPath = true;
    mArrived = false;
    mDestination = end;
    mRequested = target;
    mEditsSeen = ns.TileEdits();
    mCornersFresh = false;
    return true;
}

void NavMeshAgent::RepairPath() {
    NavSystem& ns = NavSystem::Get();
    const uint64_t edits = ns.TileEdits();
    if (edits == mEditsSeen) return;
    mEditsSeen = edits;
    const dtCrowdAgent* ag = ns.Crowd()->getAgent(mIndex);
    // While the crowd looks for a path itself, it keeps its own corridor up to date.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const dtNavMeshQuery* q = ns.ReadyQuery();
    const dtQueryFilter* filter = ns.Crowd()->getFilter(ag->params.queryFilterType);
    const dtPolyRef* path = ag->corridor.getPath();
    const int count = ag->corridor.getPathCount();
    bool stale = false;
    for (int i = 0; i < count && !stale; ++i) stale = !q->isValidPolyRef(path[i], filter);
    // A rebuilt tile leaves the polygons through it dead: the crowd would only notice when
    // the agent gets there, and steer to the edge of what is left until then. A path found
    // now keeps it on its way; when none is found the crowd's own replanning decides.
    if (stale) FindPath(mRequested);
}

float NavMeshAgent::PathLength(bool toEnd) const {
    NavSystem& ns = NavSystem::Get();
    const dtCrowdAgent* ag = ns.Crowd()->getAgent(mIndex);
    Vec3 from = ToVec(ag->npos);
    float sum = 0;
    const bool endVisible =
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vec3 c = ToVec(&ag->cornerVerts[i * 3]);
        sum += math::Distance(from, c);
        from = c;
    }
    if (endVisible || (!toEnd && ag->ncorners > 0)) return sum;
    dtNavMeshQuery* q = ns.ReadyQuery();
    const dtPolyRef* path = ag->corridor.getPath();
    const int count = ag->corridor.getPathCount();
    // The crowd's corners are the first ones of the straight path; the rest, from the last
    // corner on, only changes when that corner or the corridor beyond it does, so it is kept.
    int tail = -1;
    if (ag->ncorners > 0) {
        const dtPolyRef cornerPoly = ag->cornerPolys[ag->ncorners - 1];
        for (int i = 0; i < count; ++i)
            if (path[i] == cornerPoly) {
                tail = i;
                break;
            }
    }
    if (tail < 0) {
        mTail.valid = false;
        if (auto full = StraightLength(q, ag->npos, ag->targetPos, path, count)) return *full;
        return FreshLength();
    }
    const Vec3 corner = ToVec(&ag->cornerVerts[(ag->ncorners - 1) * 3]);
    const Vec3 target = ToVec(ag->targetPos);
    const bool same = mTail.valid && mTail.generation == ns.Generation() && mTail.from == corner &&
                      mTail.target == target &&
                      std::equal(path + tail, path + count, mTail.path.begin(), mTail.path.end());
    if (!same) {
        const auto rest = StraightLength(q, &corner.x, ag->targetPos, path + tail, count - tail);
        if (!rest) {
            mTail.valid = false;
            return FreshLength();
        }
        mTail.length = *rest;
        mTail.from = corner;
        mTail.target = target;
        mTail.path.assign(path + tail, path + count);
        mTail.generation = ns.Generation();
        mTail.valid = true;
    }
    return sum + mTail.length;
}

// A path found again from the agent to its target, for the few frames its corridor is stale.
float NavMeshAgent::FreshLength() const {
    NavSystem& ns = NavSystem::Get();
    const dtCrowdAgent* ag = ns.Crowd()->getAgent(mIndex);
    dtNavMeshQuery* q = ns.ReadyQuery();
    const dtQueryFilter* filter = ns.Crowd()->getFilter(ag->params.queryFilterType);
    const Vec3 ext = Vec3(Radius * 2, Height, Radius * 2) + 0.5f;
    const dtPolyRef start = ns.NearestReady(ToVec(ag->npos), ext, AreaMask, nullptr);
    Vec3 end;
    const dtPolyRef endRef = ns.NearestReady(ToVec(ag->targetPos), ext, AreaMask, &end);
    dtPolyRef path[kMaxPath];
    int count = 0;
    if (!start || !endRef ||
        dtStatusFailed(
            q->findPath(start, endRef, ag->npos, &end.x, filter, path, &count, kMaxPath)) ||
        count == 0)
        return std::numeric_limits<float>::infinity();
    return StraightLength(q, ag->npos, &end.x, path, count)
        .value_or(std::numeric_limits<float>::infinity());
}

float NavMeshAgent::RemainingDistance() const {
    if (mArrived) return mHasPath ? mArrivedLeft : 0.0f;
    if (!mHasPath || !IsOnNavMesh()) return std::numeric_limits<float>::infinity();
    // Obstacles moved by code cut first; the measure below reads the mesh as it then is.
    if (!NavSystem::Get().Query() || !IsOnNavMesh()) return std::numeric_limits<float>::infinity();
    return PathLength(true);
}

Vec3 NavMeshAgent::Velocity() const {
    if (!IsOnNavMesh()) return Vec3(0);
    return ToVec(NavSystem::Get().Crowd()->getAgent(mIndex)->vel);
}

Vec3 NavMeshAgent::NextPosition() const {
    if (!IsOnNavMesh()) return GetTransform().Position();
    return ToVec(NavSystem::Get().Crowd()->getAgent(mIndex)->npos);
}

void NavMeshAgent::BeforeStep() {
    NavSystem& ns = NavSystem::Get();
    if (mIndex >= 0 && mGeneration != ns.Generation()) {
        mIndex = -1;
        mHasPath = false;
    }
    const Vec3 now = GetTransform().Position();
    if (mIndex >= 0 && UpdatePosition && math::Distance(now, mWritten) > kMovedOutside) {
        // Moved by game code: follow it, keeping the destination.
        const bool had = mHasPath;
        Leave();
        mHasPath = false;
        if (Place(now - Vec3(0, BaseOffset, 0)) && had) SetDestination(mRequested);
        return;
    }
    if (mIndex < 0 && !Place(now - Vec3(0, BaseOffset, 0))) return;
    if (mHasPath && !mArrived) RepairPath();
    const dtCrowdAgentParams p = Params();
    ns.Crowd()->updateAgentParameters(mIndex, &p);
    // The corners are searched for on the shortcut frames, and whenever they may be stale.
    if (!(p.updateFlags & DT_CROWD_OPTIMIZE_VIS)) Coast(p, Time::DeltaTime());
}

void NavMeshAgent::Coast(const dtCrowdAgentParams& p, float dt) {
    NavSystem& ns = NavSystem::Get();
    dtCrowdAgent* ag = ns.Crowd()->getEditableAgent(mIndex);
    if (!mCornersFresh || mCornersEdits != ns.TileEdits() || !mHasPath || mArrived || dt <= 0 ||
        p.maxSpeed <= 0 || ag->state != DT_CROWDAGENT_STATE_WALKING ||
        ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0 ||
        ag->corridor.getPathCount() == 0)
        return;
    for (int i = 0; i < ag->ncorners; ++i)
        if (ag->cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) return;
    const float* first = ag->cornerVerts;
    const float near = p.radius * kCoastRadii;
    if (dtVdist2DSqr(ag->npos, first) <= near * near) return;
    // Close to the end the crowd slows the agent down, by the distance it measures itself.
    const float* last = &ag->cornerVerts[(ag->ncorners - 1) * 3];
    const float slowDown = p.radius * 2;
    if ((ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) &&
        dtVdist2DSqr(ag->npos, last) <= slowDown * slowDown)
        return;
    // Towards the next corner; turning early towards the one after it when the crowd does.
    float dir[3];
    dtVsub(dir, first, ag->npos);
    dir[1] = 0;
    if ((p.updateFlags & DT_CROWD_ANTICIPATE_TURNS) && ag->ncorners > 1) {
        float after[3];
        dtVsub(after, &ag->cornerVerts[3], ag->npos);
        after[1] = 0;
        const float toAfter = dtVlen(after);
        if (toAfter > 0.001f) dtVscale(after, after, 1.0f / toAfter);
        dtVmad(dir, dir, after, -0.5f * dtVlen(dir));
        dir[1] = 0;
    }
    if (dtVlenSqr(dir) < 1e-12f) return;
    dtVnormalize(dir);
    // In velocity mode the crowd steers by the velocity given and skips the corner search; it
    // then cuts the corridor to one polygon, so the path is kept here and put back after.
    const dtPolyRef* path = ag->corridor.getPath();
    mCoastPath.assign(path, path + ag->corridor.getPathCount());
    dtVcopy(mCoastFrom, ag->corridor.getPos());
    dtVcopy(mCoastEnd, ag->corridor.getTarget());
    dtVcopy(mCoastTarget, ag->targetPos);
    mCoastPartial = ag->partial;
    dtVscale(ag->targetPos, dir, p.maxSpeed);
    ag->targetState = DT_CROWDAGENT_TARGET_VELOCITY;
    // The crowd times its topology checks only for agents following a path.
    ag->topologyOptTime += dt;
    mCoasting = true;
}

void NavMeshAgent::EndCoast() {
    mCoasting = false;
    NavSystem& ns = NavSystem::Get();
    dtCrowdAgent* ag = ns.Crowd()->getEditableAgent(mIndex);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    dtVcopy(ag->targetPos, mCoastTarget);
    ag->partial = mCoastPartial;
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    const int count = static_cast<int>(mCoastPath.size());
    if (ag->corridor.getFirstPoly() == mCoastPath.front()) {
        // Still on the polygon it started on: the moved corridor is the old one from here.
        ag->corridor.reset(mCoastPath.front(), ag->npos);
        ag->corridor.setCorridor(mCoastEnd, mCoastPath.data(), count);
        return;
    }
    // The move the crowd made along the whole corridor, made again on the corridor put back.
    const float to[3] = {ag->npos[0], ag->npos[1], ag->npos[2]};
    ag->corridor.reset(mCoastPath.front(), mCoastFrom);
    ag->corridor.setCorridor(mCoastEnd, mCoastPath.data(), count);
    ag->corridor.movePosition(to, ns.ReadyQuery(),
                              ns.Crowd()->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
}

void NavMeshAgent::AfterStep(float dt) {
    if (!IsOnNavMesh()) {
        mCoasting = false;
        return;
    }
    NavSystem& ns = NavSystem::Get();
    dtCrowdAgent* ag = ns.Crowd()->getEditableAgent(mIndex);
    if (!ag->active) return;
    if (mCoasting)
        EndCoast();
    else {
        mCornersFresh = ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0;
        mCornersEdits = ns.TileEdits();
    }
    if (mHasPath && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        mHasPath = false;
        ns.Crowd()->resetMoveTarget(mIndex);
    }
    if (mHasPath && !mArrived) {
        const float stop = std::max(StoppingDistance, kArrived);
        float left = PathLength(false);
        const bool endVisible =
            ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
        if (!endVisible && left <= stop) left = PathLength(true);
        if (left <= stop) {
            mArrived = true;
            mArrivedLeft = left;
            ns.Crowd()->resetMoveTarget(mIndex);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
            // At the end itself the path is done; short of it the agent keeps it, stopped.
            if (left <= kArrived) mHasPath = false;
        }
    }
    Transform& t = GetTransform();
    if (UpdatePosition) t.SetPosition(ToVec(ag->npos) + Vec3(0, BaseOffset, 0));
    const Vec3 v(ag->vel[0], 0, ag->vel[2]);
    if (UpdateRotation && glm::length(v) > 1e-3f && dt > 0)
        t.SetRotation(math::RotateTowards(t.Rotation(), math::LookRotation(glm::normalize(v)),
                                          AngularSpeed * dt));
    mWritten = t.Position();
}

}  // namespace engine

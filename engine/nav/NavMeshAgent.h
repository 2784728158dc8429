#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"

struct dtCrowdAgentParams;

namespace engine {

// Moves its object over the navigation mesh with Detour's crowd: steering, avoidance of
// other agents, acceleration, and turning toward the direction of travel. Agents step once a
// frame in the Animation phase (after Update and the delayed calls, before LateUpdate), so a
// destination set in Update moves the agent that same frame and LateUpdate sees the result.
// Paths are found at once: PathPending is false after SetDestination returns.
class NavMeshAgent : public Component {
    ENGINE_COMPONENT(NavMeshAgent, Component)
public:
    // How far, in radii, an agent looks for neighbours and walls to steer round.
    static constexpr float kNeighbourRadii = 8.0f;
    float Radius = 0.5f;
    float Height = 2.0f;
    float BaseOffset = 0.0f;
    float Speed = 3.5f;
    float AngularSpeed = 120.0f;  // degrees per second
    float Acceleration = 8.0f;
    float StoppingDistance = 0.0f;
    // Lower is more important. An agent more important than every agent near it walks its
    // way without steering round them (they still steer round it); among equals all avoid.
    int AvoidancePriority = 50;
    bool AutoBraking = true;
    bool UpdatePosition = true;
    bool UpdateRotation = true;
    int AreaMask = -1;
    bool IsStopped = false;

    // False, leaving the agent without a path, when the point is not finite, the agent is
    // off the mesh, or the point cannot be reached.
    bool SetDestination(const Vec3& target);
    Vec3 Destination() const { return mDestination; }
    bool HasPath() const { return mHasPath; }
    bool PathPending() const { return false; }
    // Along the path; infinity without one.
    float RemainingDistance() const;
    Vec3 Velocity() const;
    Vec3 NextPosition() const;
    bool Warp(const Vec3& position);
    void ResetPath();
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavMeshAgent>& t) {
        t.Setting("Radius", &NavMeshAgent::Radius)
            .Setting("Height", &NavMeshAgent::Height)
            .Setting("BaseOffset", &NavMeshAgent::BaseOffset)
            .Setting("Speed", &NavMeshAgent::Speed)
            .Setting("AngularSpeed", &NavMeshAgent::AngularSpeed)
            .Setting("Acceleration", &NavMeshAgent::Acceleration)
            .Setting("StoppingDistance", &NavMeshAgent::StoppingDistance)
            .Setting("AvoidancePriority", &NavMeshAgent::AvoidancePriority)
            .Setting("AutoBraking", &NavMeshAgent::AutoBraking)
            .Setting("UpdatePosition", &NavMeshAgent::UpdatePosition)
            .Setting("UpdateRotation", &NavMeshAgent::UpdateRotation)
            .Setting("AreaMask", &NavMeshAgent::AreaMask)
            .Setting("IsStopped", &NavMeshAgent::IsStopped)
            .Method("ResetPath", &NavMeshAgent::ResetPath);
    }

private:
    friend class NavSystem;
    bool Place(const Vec3& position);  // joins the crowd at the nearest mesh point
    void Leave();
    ::dtCrowdAgentParams Params();
    void BeforeStep();
    void AfterStep(float dt);
    // Finds the path to target and puts it in the crowd's corridor; false leaves all as it was.
    bool FindPath(const Vec3& target);
    // After tiles were rebuilt: a path through a rebuilt one is found again.
    void RepairPath();
    // Between the frames the crowd looks for corners, an agent far from its next corner steers
    // by the corners it has (Coast before the crowd's update, EndCoast after it).
    void Coast(const ::dtCrowdAgentParams& p, float dt);
    void EndCoast();
    float PathLength(bool toEnd) const;
    float FreshLength() const;

    int mIndex = -1;  // crowd slot
    uint64_t mGeneration = 0;
    uint64_t mEditsSeen = ~0ull;  // NavSystem::TileEdits() when the path was last known good
    Vec3 mDestination{0};
    Vec3 mRequested{0};
    bool mHasPath = false;
    bool mArrived = false;
    bool mOutranks = false;  // more important than every neighbour this frame
    float mArrivedLeft = 0;
    Vec3 mWritten{0};  // position last written to the transform
    // The straight path beyond the crowd's last corner, kept while its inputs stay the same.
    struct Tail {
        Vec3 from{0};
        Vec3 target{0};
        std::vector<uint32_t> path;
        float length = 0;
        uint64_t generation = 0;
        bool valid = false;
    };
    mutable Tail mTail;
    // The corners the crowd found last still belong to this corridor (same tiles, same path).
    bool mCornersFresh = false;
    uint64_t mCornersEdits = 0;
    // A frame without the corner search: the corridor and target put back after it.
    bool mCoasting = false;
    std::vector<uint32_t> mCoastPath;
    float mCoastFrom[3] = {};
    float mCoastEnd[3] = {};
    float mCoastTarget[3] = {};
    bool mCoastPartial = false;
};

}  // namespace engine

#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"

namespace engine {

// A box or upright capsule that agents keep out of. With Carving on it cuts its shape (grown
// by the agent radius) out of the mesh, and re-cuts when moved beyond CarvingMoveThreshold;
// with CarveOnlyStationary it lifts the cut while moving and cuts again once it has stood
// still for CarvingTimeToStationary. Without carving it does not affect agents.
class NavMeshObstacle : public Component {
    ENGINE_COMPONENT(NavMeshObstacle, Component)
public:
    enum class Shape { Box, Capsule };
    Shape ObstacleShape = Shape::Box;
    Vec3 Center{0, 0, 0};
    Vec3 Size{1, 1, 1};
    float Radius = 0.5f;  // capsule
    float Height = 2.0f;  // capsule
    bool Carving = false;
    bool CarveOnlyStationary = true;
    float CarvingMoveThreshold = 0.1f;
    float CarvingTimeToStationary = 0.5f;

    bool IsCarved() const { return mCarved != 0; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavMeshObstacle>& t) {
        t.Enum("Shape", &NavMeshObstacle::ObstacleShape,
               {{"Box", Shape::Box}, {"Capsule", Shape::Capsule}})
            .Setting("Center", &NavMeshObstacle::Center)
            .Setting("Size", &NavMeshObstacle::Size)
            .Setting("Radius", &NavMeshObstacle::Radius)
            .Setting("Height", &NavMeshObstacle::Height)
            .Setting("Carving", &NavMeshObstacle::Carving)
            .Setting("CarveOnlyStationary", &NavMeshObstacle::CarveOnlyStationary)
            .Setting("CarvingMoveThreshold", &NavMeshObstacle::CarvingMoveThreshold)
            .Setting("CarvingTimeToStationary", &NavMeshObstacle::CarvingTimeToStationary);
    }

private:
    friend class NavSystem;
    // Called by the navigation step each frame and when the mesh changes. With unmoved, no
    // transform has changed since the last call, so the pose seen then still holds.
    void Step(float dt, bool unmoved, uint64_t generation);
    void Uncarve();
    // With ahead, only has the cut's tiles built ahead for when it is made.
    bool Carve(bool ahead);
    Vec3 WorldCenter() const;
    // Whether the build ahead for this pose was asked for already (and notes it as asked).
    bool AheadKnown(const Vec3& center, float yaw);

    // Hears when the transform moves after the pose was read, so a standing obstacle's step
    // reads nothing.
    struct PoseWatch final : TransformObserver {
        bool moved = true;
        void OnTransformChanged(Transform&) override { moved = true; }
        PoseWatch() = default;
        PoseWatch(const PoseWatch&) = delete;
        PoseWatch& operator=(const PoseWatch&) = delete;
        ~PoseWatch() override { Transform::RemoveObserver(*this); }
    };
    PoseWatch mWatch;
    uint32_t mCarved = 0;  // carving cut, 0 when none
    uint64_t mCarvedGeneration = 0;
    Vec3 mCarvedAt{0};
    float mCarvedYaw = 0;
    Vec3 mLastSeen{0};
    float mLastYaw = 0;
    bool mPoseRead = false;  // the last step read the pose
    float mStillTime = 0;
    bool mSeen = false;
    // What the last full step saw; a pass of a query that finds the same has nothing to do.
    struct Settled {
        bool carving = false;
        bool carveOnlyStationary = false;
        float timeToStationary = 0;
        float moveThreshold = 0;
        Shape shape = Shape::Box;
        uint64_t generation = 0;
        uint32_t carved = 0;
        bool operator==(const Settled&) const = default;
    };
    Settled mSettled;
    bool mSettledSeen = false;
    // The pose and cut set last handed to the build ahead.
    bool mAheadValid = false;
    uint64_t mAheadGeneration = 0;
    uint64_t mAheadChanges = 0;
    Vec3 mAheadAt{0};
    float mAheadYaw = 0;
};

}  // namespace engine

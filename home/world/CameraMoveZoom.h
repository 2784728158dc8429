#pragma once
// The yard camera's pan-and-zoom rig of the fly and editor views: one finger pans, two
// pinch (or the mouse wheel), over a ground plane; touches only move a destination, which the
// camera eases toward every frame; the view's ground centre stays inside a polygon of the yard.
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Camera;
}

// The field of view and zoom range a camera preset gives the rig.
class CameraParams : public engine::Component {
    ENGINE_COMPONENT(CameraParams, engine::Component)
public:
    float FieldOfView = 10;
    float MinCameraDistance = 10;
    float MaxCameraDistance = 50;
    static void Describe(engine::TypeBuilder<CameraParams>& t) {
        t.Setting("FieldOfView", &CameraParams::FieldOfView)
            .Setting("MinCameraDistance", &CameraParams::MinCameraDistance)
            .Setting("MaxCameraDistance", &CameraParams::MaxCameraDistance);
    }
};

class CameraMoveZoom : public engine::Component {
    ENGINE_COMPONENT(CameraMoveZoom, engine::Component)
public:
    float GroundHeight = 0;
    float MoveRatio = -1;
    float ZoomInRatio = 1;
    float MoveSmoothness = 1;
    float MinCameraDis = 10;
    float MaxCameraDis = 50;
    std::vector<engine::Vec2> GroundRegionPolys;
    bool CanMove = true;
    bool CanZoom = true;
    bool IsUiObstacle = true;
    int ObstacleLayer = 0;

    void Play(bool needSavePos);
    void Pause() { mPause = true; }
    bool Paused() const { return mPause; }
    void SavePosition();
    void FixPositionToDest();
    void MoveToTarget(const engine::Vec3& target) { MoveToTarget(target, engine::Vec2(0.5f)); }
    void MoveToTarget(const engine::Vec3& target, const engine::Vec2& ancInViewPort);
    void LimitTargetInViewPortRegion(const engine::Vec3& target, float minvpX, float minvpY,
                                     float maxvpX, float maxvpY);
    void SetCameraDisToGround(float d);
    engine::Vec3 ClampCameraDis(const engine::Vec3& curPos, const engine::Vec3& lookat,
                                float minDis, float maxDis) const;
    bool CalcHitGroundPointByScreenPos(const engine::Vec2& screenPoint, engine::Vec3& point) const;
    bool CalcHitGroundPointByViewPoint(const engine::Vec2& viewPoint, engine::Vec3& point) const;
    void LimitMoving();
    engine::Vec3 FixedPointToGroundRegionEdge(const engine::Vec3& groundPoint) const;

    void OnSingleTouchBegin(const engine::Vec2& pos) { mLastScreenPos = pos; }
    void OnSingleTouchEnd(const engine::Vec2& /*pos*/) {}
    void OnSingleMoving(const engine::Vec2& pos);
    void OnDoubleTouchBegin(const engine::Vec2& focus, float d);
    void OnDoubleTouchEnd(const engine::Vec2& focus, float /*d*/) { mLastScreenPos = focus; }
    void OnDoubleMoving(float d);

    const engine::Vec3& DestPosition() const { return mDestPosition; }
    bool IsObstacleTouched() const { return mIsObstacleTouched; }
    // Wheel notches that take the camera from its farthest to its nearest.
    static constexpr float kWheelNotchesPerRange = 12;

    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<CameraMoveZoom>& t);

private:
    engine::Camera* Cam() const;
    bool RayToGround(const engine::Ray& ray, engine::Vec3& point) const;
    void TouchStep();
    void WheelStep();
    float NormalisedDistance(const engine::Vec2& a, const engine::Vec2& b) const;
    // Runs fn with the camera placed at the destination, then puts it back.
    template <class F>
    void AtDestination(F&& fn);

    engine::Vec3 mDestPosition{0};
    engine::Vec2 mLastScreenPos{0};
    engine::Vec3 mLastHitGroundPos{0};
    float m2PointDistance = 0;
    bool mIsObstacleTouched = false;
    bool mPause = false;
};

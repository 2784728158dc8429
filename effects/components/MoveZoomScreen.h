#pragma once
// MoveZoomScreen: a camera that follows an anchor at a fixed offset. One finger drags the
// anchor over a horizontal plane so the ground under the finger follows the finger, a quick
// swipe flings it on, two fingers (or the mouse wheel) pinch the camera's height between
// two limits, and the view stays inside a region given by four markers, interpolated by
// height: widened while a finger is down, springing back when it lifts.
#include "engine/core/Core.h"

namespace effects {

class MoveZoomScreen : public engine::Component {
    ENGINE_COMPONENT(MoveZoomScreen, engine::Component)
public:
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> MoveAbleBottomLeft;
    engine::Ref<engine::GameObject> MoveAbleTopRight;
    engine::Ref<engine::GameObject> MoveAbleBottomLeftWhenZoomToMaxY;
    engine::Ref<engine::GameObject> MoveAbleTopRightWhenZoomToMaxY;
    float MoveAbleBufferDistance = 10;
    float ZoomMinY = 5;
    float ZoomMaxY = 30;
    float ZoomSpeedTouch = 1;
    // Per wheel notch, as a pinch of 20 density-independent pixels.
    float ZoomSpeedMouse = 1;

    static MoveZoomScreen* Current;

    bool MoveEnabled() const { return m_isMoveEnabled; }
    void SetMoveEnabled(bool enabled);
    bool ZoomEnabled() const { return m_isZoomEnabled; }
    void SetZoomEnabled(bool enabled);

    void FollowMe(engine::Transform* trans, float distancePercent);
    void SetCameraPosition(const engine::Vec3& pos);
    void RefreshEdgeBounds();
    void MoveScreenCenterTo(const engine::Vec3& toPosWorld, float speed);
    engine::Vec3 GetScreenHitPlanePos(const engine::Vec3& screenPos) const;
    void OnMovePlayerEnded();
    void OnPlayerTouchEndedTweenComplete();
    void StopPlayerTween();

    const engine::Bounds& MoveAbleBounds() const { return m_moveAbleBounds; }
    const engine::Bounds& NormalBounds() const { return m_moveAbleNormalBounds; }
    engine::Vec3 CameraPlayerOffset() const { return m_cameraPlayerOffset; }
    bool IsTouchEndedTweenRunning() const { return m_touchEndedTweenRunning; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<MoveZoomScreen>& t);

private:
    void UpdateEdgeBounds();
    void OneFingerStep();
    void PinchStep();
    void WheelStep();
    void ChangeHeight(float pinchDp);
    void LimitStep();
    bool CornersInside(const engine::Bounds& b) const;
    void PlaceCamera();
    engine::Vec3 PlanePointUnder(const engine::Vec2& screen) const;

    engine::Transform* m_cameraTransform = nullptr;
    engine::Ref<engine::GameObject> m_player;
    engine::Vec3 m_cameraPlayerOffset{0};
    float m_planeY = 0;  // the anchor's plane, horizontal
    bool m_isTouchBegan = false;
    bool m_isTouchMoving = false;
    bool m_touchIgnored = false;
    int m_touchFinger = -1;
    bool m_runTouchEndedTween = false;
    bool m_touchEndedTweenRunning = false;
    engine::Vec3 m_touchBeganScreenPos{0};
    engine::Vec3 m_touchBeganPlayerPos{0};
    float m_touchBeganTime = 0;
    engine::Bounds m_moveAbleBounds;
    engine::Bounds m_moveAbleNormalBounds;
    engine::Bounds m_moveAbleBufferBounds;
    float m_zoomPrevDis = 0;
    bool m_isZoomBegan = false;
    bool m_isCameraDirty = false;
    bool m_isMoveEnabled = true;
    bool m_isZoomEnabled = true;
    engine::Ref<engine::GameObject> m_followMe;
    float m_followMeDistancePercent = 0;
    engine::Vec3 m_screenCenterPos{0};
    bool m_wheelTurned = false;
    bool m_ready = false;
};

}  // namespace effects

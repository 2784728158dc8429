/*
 * Turns touches and wheel notches into movement of an anchor object, and keeps the camera at the
 * anchor's position plus m_cameraPlayerOffset. Update reads the input and changes the anchor or
 * the offset; LateUpdate then puts the camera in place and pushes the anchor back until the four
 * screen corners meet the ground inside m_moveAbleBounds. The flags m_isCameraDirty,
 * m_wheelTurned, m_runTouchEndedTween and m_touchEndedTweenRunning tell LateUpdate which work is
 * due. Start has to find a Player first, or both steps do nothing.
 */
#include "effects/components/MoveZoomScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UICamera.h"
#include "framework/util/ToolUtils.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

MoveZoomScreen* MoveZoomScreen::Current = nullptr;

namespace {

// Edges count as inside. Height is tested as well as x and z.
bool Inside(const engine::Bounds& b, const Vec3& p) {
    const Vec3 d = glm::abs(p - b.center);
    return d.x <= b.extents.x && d.y <= b.extents.y && d.z <= b.extents.z;
}

// An unset marker counts as the world origin.
Vec3 PositionOf(const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetTransform().Position() : Vec3(0);
}

}  // namespace

void MoveZoomScreen::Describe(engine::TypeBuilder<MoveZoomScreen>& t) {
    t.Setting("Player", &MoveZoomScreen::Player)
        .Setting("MoveAbleBottomLeft", &MoveZoomScreen::MoveAbleBottomLeft)
        .Setting("MoveAbleTopRight", &MoveZoomScreen::MoveAbleTopRight)
        .Setting("MoveAbleBottomLeftWhenZoomToMaxY",
                 &MoveZoomScreen::MoveAbleBottomLeftWhenZoomToMaxY)
        .Setting("MoveAbleTopRightWhenZoomToMaxY", &MoveZoomScreen::MoveAbleTopRightWhenZoomToMaxY)
        .Setting("MoveAbleBufferDistance", &MoveZoomScreen::MoveAbleBufferDistance)
        .Setting("ZoomMinY", &MoveZoomScreen::ZoomMinY)
        .Setting("ZoomMaxY", &MoveZoomScreen::ZoomMaxY)
        .Setting("ZoomSpeedTouch", &MoveZoomScreen::ZoomSpeedTouch)
        .Setting("ZoomSpeedMouse", &MoveZoomScreen::ZoomSpeedMouse)
        .Method("RefreshEdgeBounds", &MoveZoomScreen::RefreshEdgeBounds)
        .Method("OnMovePlayerEnded", &MoveZoomScreen::OnMovePlayerEnded)
        .Method("OnPlayerTouchEndedTweenComplete", &MoveZoomScreen::OnPlayerTouchEndedTweenComplete)
        .Method("StopPlayerTween", &MoveZoomScreen::StopPlayerTween);
}

// The instance that woke last is Current.
void MoveZoomScreen::Awake() {
    Current = this;
}

// Without a Player, m_ready stays false and the frame steps return at once.
void MoveZoomScreen::Start() {
    m_screenCenterPos =
        Vec3(float(engine::Screen::Width() / 2), float(engine::Screen::Height() / 2), 0);
    m_cameraTransform = &GetTransform();
    m_player = Player;
    if (!m_player) {
        engine::Log::Error("MoveZoomScreen: no Player to follow");
        return;
    }
    // The distance set up in the scene becomes the first offset; each new drag or pinch works out
    // its own.
    m_cameraPlayerOffset = m_cameraTransform->Position() - m_player->GetTransform().Position();
    // Read once: later ray hits use this height even if the anchor moves up or down.
    m_planeY = m_player->GetTransform().Position().y;
    UpdateEdgeBounds();
    m_moveAbleBounds = m_moveAbleNormalBounds;
    m_ready = true;
}

// Compared first, so that destroying an older instance leaves a newer Current in place.
void MoveZoomScreen::OnDestroy() {
    if (Current == this) Current = nullptr;
}

// Either way the drag in progress is dropped, and a finger still down does nothing until a new
// touch begins.
void MoveZoomScreen::SetMoveEnabled(bool enabled) {
    m_isMoveEnabled = enabled;
    m_isTouchBegan = m_isTouchMoving = false;
    if (!enabled) m_isCameraDirty = false;
}

// Clearing m_isZoomBegan makes PinchStep measure the finger distance afresh before it changes the
// height again.
void MoveZoomScreen::SetZoomEnabled(bool enabled) {
    m_isZoomEnabled = enabled;
    m_isZoomBegan = false;
    if (!enabled) m_isCameraDirty = false;
}

// Null ends the following.
void MoveZoomScreen::FollowMe(engine::Transform* trans, float distancePercent) {
    m_followMe = trans ? &trans->GetGameObject() : nullptr;
    m_followMeDistancePercent = distancePercent;
}

void MoveZoomScreen::SetCameraPosition(const Vec3& pos) {
    GetTransform().SetPosition(pos);
    UpdateEdgeBounds();
}

void MoveZoomScreen::RefreshEdgeBounds() {
    UpdateEdgeBounds();
}

void MoveZoomScreen::UpdateEdgeBounds() {
    const float span = ZoomMaxY - ZoomMinY;
    // Equal limits leave no range to interpolate over: the low pair holds.
    const float t = span != 0 ? (GetTransform().Position().y - ZoomMinY) / span : 0;
    const Vec3 bl =
        glm::mix(PositionOf(MoveAbleBottomLeft), PositionOf(MoveAbleBottomLeftWhenZoomToMaxY), t);
    const Vec3 tr =
        glm::mix(PositionOf(MoveAbleTopRight), PositionOf(MoveAbleTopRightWhenZoomToMaxY), t);
    m_moveAbleNormalBounds.center = (bl + tr) / 2.0f;
    m_moveAbleNormalBounds.extents = (tr - bl) / 2.0f;
    m_moveAbleBufferBounds = m_moveAbleNormalBounds;
    // Half the distance goes on each side: 10 moves every edge out by 5.
    m_moveAbleBufferBounds.extents += Vec3(MoveAbleBufferDistance / 2);
}

// Solves for the ray length at which y equals m_planeY: from height 10 to plane 0 with direction y
// -0.5 it is 20. No camera, a level ray or a plane behind the camera gives the zero vector.
Vec3 MoveZoomScreen::GetScreenHitPlanePos(const Vec3& screenPos) const {
    auto* cam = GetComponent<engine::Camera>();
    if (!cam) return Vec3(0);
    const engine::Ray ray = cam->ScreenPointToRay(Vec2(screenPos));
    const float k = ray.direction.y;
    if (k == 0) return Vec3(0);
    const float dist = (m_planeY - ray.origin.y) / k;
    if (!(dist > 0)) return Vec3(0);
    return ray.GetPoint(dist);
}

Vec3 MoveZoomScreen::PlanePointUnder(const Vec2& screen) const {
    return GetScreenHitPlanePos(Vec3(screen, 0));
}

// The flag must go with the tween, or LimitStep would keep taking its follow-only branch.
void MoveZoomScreen::StopPlayerTween() {
    if (m_player) engine::Tweens::Kill(&m_player->GetTransform());
    m_touchEndedTweenRunning = false;
}

// End of a fling or a scripted move: LimitStep may rest again.
void MoveZoomScreen::OnMovePlayerEnded() {
    m_isCameraDirty = false;
}

void MoveZoomScreen::OnPlayerTouchEndedTweenComplete() {
    m_touchEndedTweenRunning = false;
}

// Call this after any change to the anchor or the offset; ray hits go through the camera, so they
// are out of date until then.
void MoveZoomScreen::PlaceCamera() {
    m_cameraTransform->SetPosition(m_player->GetTransform().Position() + m_cameraPlayerOffset);
}

bool MoveZoomScreen::CornersInside(const engine::Bounds& b) const {
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    for (const Vec2 c : {Vec2(0, h), Vec2(w, h), Vec2(0, 0), Vec2(w, 0)})
        if (!Inside(b, PlanePointUnder(c))) return false;
    return true;
}

// The followed object comes last, so it sees a height change made in this frame.
void MoveZoomScreen::Update() {
    if (!m_ready || !m_player) return;
    if (m_isMoveEnabled) OneFingerStep();
    if (m_isZoomEnabled) {
        PinchStep();
        WheelStep();
    }
    if (m_followMe) {
        const Vec3 c = m_cameraTransform->Position();
        const Vec3 g = GetScreenHitPlanePos(m_screenCenterPos);
        // 0 puts the object at the camera, 1 on the ground under the screen centre, 0.5 halfway.
        m_followMe->GetTransform().SetPosition(c - (c - g) * m_followMeDistancePercent);
    }
}

void MoveZoomScreen::OneFingerStep() {
    const auto touches = engine::Input::Touches();
    if (touches.empty()) {
        m_isTouchBegan = false;
        m_touchIgnored = false;
    }
    // A second finger stops the drag but leaves m_isTouchBegan set, so the finger that remains
    // cannot resume it; all fingers must lift first.
    if (touches.size() != 1) {
        m_isTouchMoving = false;
        return;
    }
    const engine::Touch& t = touches[0];
    auto& player = m_player->GetTransform();
    if (m_touchIgnored) {
        // A touch that began on a widget is left alone until it ends.
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)
            m_touchIgnored = false;
        return;
    }
    if (t.phase == engine::TouchPhase::Began && !m_isTouchBegan) {
        if (engine::UICamera::IsOverUI(t.position)) {
            m_touchIgnored = true;
            return;
        }
        // The anchor jumps to the ground under the finger, and the offset is recomputed from the
        // unmoved camera, so the picture does not jump.
        const Vec3 camPos = m_cameraTransform->Position();
        player.SetPosition(PlanePointUnder(t.position));
        m_cameraPlayerOffset = camPos - player.Position();
        m_touchBeganScreenPos = Vec3(t.position, 0);
        m_touchBeganPlayerPos = player.Position();
        m_touchBeganTime = engine::Time::UnscaledTime();
        m_moveAbleBounds = m_moveAbleBufferBounds;
        // A fling still running would overwrite the anchor's new position.
        StopPlayerTween();
        m_isTouchBegan = m_isTouchMoving = true;
        m_touchFinger = t.fingerId;
        return;
    }
    if (!m_isTouchBegan || !m_isTouchMoving) return;
    const Vec2 began(m_touchBeganScreenPos);
    if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) {
        const float held = engine::Time::UnscaledTime() - m_touchBeganTime;
        const float dp = ToolUtils::Pixel2Dp(glm::distance(t.position, began));
        const Vec3 delta = PlanePointUnder(t.position) - PlanePointUnder(began);
        const float len = glm::length(delta);
        // A fling needs a short touch, enough travel and a view wholly inside the normal region;
        // otherwise the release asks for a spring back.
        if (held < 0.3f && dp > 30 && len > 0 && CornersInside(m_moveAbleNormalBounds)) {
            // The anchor ends three swipe lengths from its start, against the finger. A swipe of 2
            // units in 0.2 s has speed 10; with 2 of the 6 units already covered, the remaining 4
            // take 4 / 10 * 1.6 = 0.64 s.
            const Vec3 to = m_touchBeganPlayerPos - 3.0f * delta;
            const float speed = len / std::max(held, 1e-4f);
            const float duration = glm::distance(player.Position(), to) / speed * 1.6f;
            engine::Tweens::Move(player, to, duration)
                .SetEase(engine::Ease::OutSine)
                .OnComplete([this] { OnMovePlayerEnded(); });
        } else {
            // LimitStep starts the spring back from m_runTouchEndedTween alone. The fling branch
            // does not clear m_isCameraDirty, which OnMovePlayerEnded does at its end.
            m_isCameraDirty = false;
            m_runTouchEndedTween = true;
            m_touchEndedTweenRunning = false;
        }
        m_isTouchBegan = m_isTouchMoving = false;
        m_moveAbleBounds = m_moveAbleNormalBounds;
        return;
    }
    // Small jitter does not start a drag. The squared shift is compared: at one pixel per dp, 3
    // pixels give 9 and are too few, 4 give 16. Once dragging, the finger may return to its start
    // without being held up here.
    if (!m_isCameraDirty) {
        const Vec2 d = t.position - began;
        if (!(ToolUtils::Pixel2Dp(glm::dot(d, d)) > 9)) return;
    }
    m_isCameraDirty = true;
    // Both points go through the same camera, so its own travel since the touch began cancels out.
    // The anchor moves against the finger, which keeps the ground under it.
    player.SetPosition(m_touchBeganPlayerPos -
                       (PlanePointUnder(t.position) - PlanePointUnder(began)));
}

// A positive pinch lowers the camera by 0.1 units per dp. Scaling x and z by the same ratio slides
// the camera along its line to the anchor: offset (0, 20, -10) with 20 dp becomes (0, 18, -9).
void MoveZoomScreen::ChangeHeight(float pinchDp) {
    const float anchorY = m_player->GetTransform().Position().y;
    const float old = m_cameraPlayerOffset.y;
    float y = old + pinchDp * -0.1f;
    // The limits are world heights, the offset is relative: an anchor at 2 with ZoomMinY 5 allows
    // an offset down to 3.
    if (anchorY + y < ZoomMinY) y = ZoomMinY - anchorY;
    if (anchorY + y > ZoomMaxY) y = ZoomMaxY - anchorY;
    // A camera level with the anchor has no line to slide along.
    if (old != 0) {
        m_cameraPlayerOffset.x *= y / old;
        m_cameraPlayerOffset.z *= y / old;
    }
    m_cameraPlayerOffset.y = y;
    PlaceCamera();
    // Must follow PlaceCamera, since the bounds are read from the camera's height.
    UpdateEdgeBounds();
}

void MoveZoomScreen::PinchStep() {
    const auto touches = engine::Input::Touches();
    if (touches.size() == 2) {
        const float d = glm::distance(touches[0].position, touches[1].position);
        // The first frame only records the finger distance and re-anchors on the ground between
        // the fingers, so that zooming heads there. Height changes start with the next frame.
        if (touches[1].phase == engine::TouchPhase::Began || !m_isZoomBegan) {
            StopPlayerTween();
            m_zoomPrevDis = d;
            const Vec3 camPos = m_cameraTransform->Position();
            m_player->GetTransform().SetPosition(
                PlanePointUnder((touches[0].position + touches[1].position) / 2.0f));
            m_cameraPlayerOffset = camPos - m_player->GetTransform().Position();
            m_isZoomBegan = m_isCameraDirty = true;
            return;
        }
        ChangeHeight(ToolUtils::Pixel2Dp(d - m_zoomPrevDis) * ZoomSpeedTouch);
        // Each frame applies only the change since the last one.
        m_zoomPrevDis = d;
    } else if (m_isZoomBegan) {
        m_isZoomBegan = m_isCameraDirty = false;
    }
}

void MoveZoomScreen::WheelStep() {
    // The mouse's stand-in for a pinch: a notch away from the player spreads the fingers.
    const float notches = engine::Input::MouseScrollDelta().y;
    if (notches == 0 || m_isZoomBegan) return;
    // At speed 1 a notch away lowers the camera by 20 * 0.1 = 2 units, within the limits.
    ChangeHeight(notches * 20 * ZoomSpeedMouse);
    m_wheelTurned = true;  // held inside the region like a pinch, this frame
}

void MoveZoomScreen::LateUpdate() {
    if (!m_ready || !m_player) return;
    LimitStep();
}

void MoveZoomScreen::LimitStep() {
    // The tween's target was limited when it was made, so following the anchor is enough.
    if (m_touchEndedTweenRunning) {
        PlaceCamera();
        return;
    }
    // With nothing due, the camera is left where it is.
    if (!m_isCameraDirty && !m_runTouchEndedTween && !m_wheelTurned) return;
    m_wheelTurned = false;
    auto& player = m_player->GetTransform();
    PlaceCamera();
    // Kept so that a spring back can start from the position before limiting.
    const Vec3 a0 = player.Position();
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    struct Corner {
        Vec2 at;
        bool left, top;
    };
    const Corner corners[] = {
        {{0, h}, true, true}, {{w, h}, false, true}, {{0, 0}, true, false}, {{w, 0}, false, false}};
    const auto& b = m_moveAbleBounds;
    // Each corner is measured after the previous correction, since moving the anchor moves the
    // whole view. A left corner at -53 with the edge at -50 shifts the anchor by +3. If the view
    // is larger than the region, the later corners win.
    for (const auto& c : corners) {
        const Vec3 p = PlanePointUnder(c.at);
        Vec3 pos = player.Position();
        bool moved = false;
        const float edgeX = c.left ? b.center.x - b.extents.x : b.center.x + b.extents.x;
        if (c.left ? p.x < edgeX : p.x > edgeX) {
            pos.x += edgeX - p.x;
            moved = true;
        }
        const float edgeZ = c.top ? b.center.z + b.extents.z : b.center.z - b.extents.z;
        if (c.top ? p.z > edgeZ : p.z < edgeZ) {
            pos.z += edgeZ - p.z;
            moved = true;
        }
        if (moved) {
            player.SetPosition(pos);
            PlaceCamera();
        }
    }
    // The loop has only found the target here: the anchor returns to a0 and glides there in 0.2 s.
    // A view already inside gives a target equal to a0.
    if (m_runTouchEndedTween) {
        const Vec3 target = player.Position();
        player.SetPosition(a0);
        PlaceCamera();
        engine::Tweens::Kill(&player);
        engine::Tweens::Move(player, target, 0.2f)
            .SetEase(engine::Ease::OutSine)
            .OnComplete([this] { OnPlayerTouchEndedTweenComplete(); });
        m_runTouchEndedTween = false;
        m_touchEndedTweenRunning = true;
    }
}

// Here speed is seconds per unit, with a minimum of one second: 40 units at 0.05 take 2 s, 10
// units take 1 s rather than 0.5.
void MoveZoomScreen::MoveScreenCenterTo(const Vec3& toPosWorld, float speed) {
    if (!m_player) return;
    // Makes LimitStep move the camera along with the tween and hold it inside the region.
    m_isCameraDirty = true;
    auto& player = m_player->GetTransform();
    const float heightBefore = player.Position().y;
    const Vec3 camPos =
        m_cameraTransform ? m_cameraTransform->Position() : GetTransform().Position();
    // Anchoring on the ground under the screen centre makes the tween bring the target point to
    // the centre; the recomputed offset keeps the camera still at the start.
    player.SetPosition(GetScreenHitPlanePos(
        Vec3(float(engine::Screen::Width() / 2), float(engine::Screen::Height() / 2), 0)));
    m_cameraPlayerOffset = camPos - player.Position();
    StopPlayerTween();
    const Vec3 to(toPosWorld.x, heightBefore, toPosWorld.z);
    engine::Tweens::Move(player, to, std::max(glm::distance(player.Position(), to) * speed, 1.0f))
        .SetEase(engine::Ease::OutSine)
        .OnComplete([this] { OnMovePlayerEnded(); });
}

}  // namespace effects

ENGINE_REGISTER(effects::MoveZoomScreen)

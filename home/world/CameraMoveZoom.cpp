/*
 * Moves a camera over a flat ground by drag, pinch and mouse wheel. Input and the public move
 * calls change mDestPosition, and Update eases the transform towards it. Rays through the screen
 * are cut with the plane at GroundHeight, and the differences between such ground points give the
 * shifts. A drag or a targeted move also keeps the middle of the view inside GroundRegionPolys.
 * mLastScreenPos, mLastHitGroundPos and m2PointDistance carry a gesture from frame to frame.
 */
#include "home/world/CameraMoveZoom.h"

#include <array>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(CameraParams)
ENGINE_REGISTER(CameraMoveZoom)

using engine::Vec2;
using engine::Vec3;

void CameraMoveZoom::Describe(engine::TypeBuilder<CameraMoveZoom>& t) {
    t.Setting("GroundHeight", &CameraMoveZoom::GroundHeight)
        .Setting("MoveRatio", &CameraMoveZoom::MoveRatio)
        .Setting("ZoomInRatio", &CameraMoveZoom::ZoomInRatio)
        .Setting("MoveSmoothness", &CameraMoveZoom::MoveSmoothness)
        .Setting("MinCameraDis", &CameraMoveZoom::MinCameraDis)
        .Setting("MaxCameraDis", &CameraMoveZoom::MaxCameraDis)
        .Setting("GroundRegionPolys", &CameraMoveZoom::GroundRegionPolys)
        .Setting("CanMove", &CameraMoveZoom::CanMove)
        .Setting("CanZoom", &CameraMoveZoom::CanZoom)
        .Setting("IsUiObstacle", &CameraMoveZoom::IsUiObstacle)
        .Setting("ObstacleLayer", &CameraMoveZoom::ObstacleLayer);
}

engine::Camera* CameraMoveZoom::Cam() const {
    return GetGameObject().GetComponent<engine::Camera>();
}

// Runs fn with the transform placed at mDestPosition, so camera rays start where the camera is
// heading and not where the easing has got to. The old position is put back afterwards, so fn
// should change mDestPosition; a change to the transform would be lost.
template <class F>
void CameraMoveZoom::AtDestination(F&& fn) {
    engine::Transform& t = GetTransform();
    const Vec3 saved = t.Position();
    t.SetPosition(mDestPosition);
    fn();
    t.SetPosition(saved);
}

void CameraMoveZoom::Start() {
    mPause = false;
    m2PointDistance = 0;
    mIsObstacleTouched = false;
    mLastScreenPos = Vec2(0);
    mDestPosition = ClampCameraDis(GetTransform().Position(), GetTransform().Forward(),
                                   MinCameraDis, MaxCameraDis);
}

void CameraMoveZoom::Update() {
    if (mPause) return;
    TouchStep();
    engine::Transform& t = GetTransform();
    const Vec3 pos = t.Position();
    const Vec3 d = mDestPosition - pos;
    if (glm::dot(d, d) < 1e-10f) return;
    if (MoveSmoothness > 0)
        t.SetPosition(pos + d * engine::math::Clamp01(engine::Time::DeltaTime() * MoveSmoothness));
    else
        t.SetPosition(mDestPosition);
}

// Measures each axis as a share of the screen, so a pinch counts alike whatever the resolution: on
// 1000 by 500 pixels, 300 across and 200 up give 0.3 and 0.4, hence 0.5.
float CameraMoveZoom::NormalisedDistance(const Vec2& a, const Vec2& b) const {
    engine::Camera* cam = Cam();
    const float w = cam != nullptr ? float(std::max(cam->PixelWidth(), 1)) : 1.0f;
    const float h = cam != nullptr ? float(std::max(cam->PixelHeight(), 1)) : 1.0f;
    const Vec2 d((a.x - b.x) / w, (a.y - b.y) / h);
    return glm::length(d);
}

void CameraMoveZoom::TouchStep() {
    // Read touch by touch: the list form allocates, and the rig runs every frame.
    const int count = engine::Input::TouchCount();
    std::array<engine::Touch, 3> touches{};
    const int n = std::min(count, 3);
    for (int i = 0; i < n; ++i) touches[size_t(i)] = engine::Input::GetTouch(i);
    using engine::TouchPhase;
    auto over = [](const engine::Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    };
    // A gesture that began on an obstacle stays ignored until the fingers read here have all
    // lifted, even if one slides off the obstacle.
    if (mIsObstacleTouched) {
        for (int i = 0; i < n; ++i)
            if (!over(touches[size_t(i)])) return;
        mIsObstacleTouched = false;
    }
    if (count > 0 && touches[0].phase == TouchPhase::Began) {
        const Vec2 p = touches[0].position;
        if (IsUiObstacle && engine::UICamera::IsOverUI(p)) {
            mIsObstacleTouched = true;
            return;
        }
        if (ObstacleLayer != 0) {
            if (engine::Camera* cam = Cam()) {
                engine::RaycastHit hit;
                if (engine::Physics::Raycast(cam->ScreenPointToRay(p), hit, INFINITY,
                                             uint32_t(ObstacleLayer))) {
                    mIsObstacleTouched = true;
                    return;
                }
            }
        }
    }
    if (count == 2) {
        const auto& a = touches[0];
        const auto& b = touches[1];
        if (over(a) || over(b)) {
            // The finger that stays becomes the drag's anchor; otherwise the next single move
            // would be measured from the pinch's middle and jump.
            mLastScreenPos = over(a) ? b.position : a.position;
        } else if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began) {
            OnDoubleTouchBegin((a.position + b.position) * 0.5f,
                               NormalisedDistance(a.position, b.position));
        } else if (a.phase == TouchPhase::Moved || b.phase == TouchPhase::Moved) {
            OnDoubleMoving(NormalisedDistance(a.position, b.position));
        }
    } else if (count == 1) {
        const auto& a = touches[0];
        if (a.phase == TouchPhase::Moved)
            OnSingleMoving(a.position);
        else if (a.phase == TouchPhase::Began)
            mLastScreenPos = a.position;
    } else if (count == 0) {
        WheelStep();
    }
}

void CameraMoveZoom::WheelStep() {
    // On a desktop the wheel is the pinch about the pointer, so the ground under it stays
    // put; a notch goes a share of the zoom range, whatever the fingers' ratio.
    const float notches = engine::Input::MouseScrollDelta().y;
    if (notches == 0 || !CanZoom || std::fabs(ZoomInRatio) < 1e-6f) return;
    const Vec2 p = engine::Input::MousePosition();
    if (IsUiObstacle && engine::UICamera::IsOverUI(p)) return;
    OnDoubleTouchBegin(p, 0);
    // OnDoubleMoving multiplies by ZoomInRatio, so dividing by its size here leaves only its sign.
    // The pinch was begun with distance 0, so this whole value is the change.
    OnDoubleMoving(notches * (MaxCameraDis - MinCameraDis) / kWheelNotchesPerRange /
                   std::fabs(ZoomInRatio));
    mLastScreenPos = p;
}

void CameraMoveZoom::OnDoubleTouchBegin(const Vec2& focus, float d) {
    CalcHitGroundPointByScreenPos(focus, mLastHitGroundPos);
    mLastScreenPos = focus;
    m2PointDistance = d;
}

void CameraMoveZoom::Play(bool needSavePos) {
    // Ignores fingers already on the screen until they lift, so a touch from before doesn't drag
    // the camera.
    mIsObstacleTouched = true;
    mPause = false;
    if (needSavePos) SavePosition();
}

void CameraMoveZoom::SavePosition() {
    mDestPosition = GetTransform().Position();
}

void CameraMoveZoom::FixPositionToDest() {
    GetTransform().SetPosition(mDestPosition);
}

// Cuts the ray with the plane at GroundHeight. From 10 units above it with a direction y of -0.5,
// t is 20. A level ray, or a plane at or behind the origin, gives false and a zero point.
bool CameraMoveZoom::RayToGround(const engine::Ray& ray, Vec3& point) const {
    point = Vec3(0);
    const float denom = ray.direction.y;
    if (std::fabs(denom) < 1e-8f) return false;
    const float t = (GroundHeight - ray.origin.y) / denom;
    if (t <= 0) return false;
    point = ray.GetPoint(t);
    return true;
}

bool CameraMoveZoom::CalcHitGroundPointByScreenPos(const Vec2& screenPoint, Vec3& point) const {
    engine::Camera* cam = Cam();
    if (cam == nullptr) return false;
    return RayToGround(cam->ScreenPointToRay(screenPoint), point);
}

bool CameraMoveZoom::CalcHitGroundPointByViewPoint(const Vec2& viewPoint, Vec3& point) const {
    engine::Camera* cam = Cam();
    if (cam == nullptr) return false;
    return RayToGround(cam->ViewportPointToRay(viewPoint), point);
}

void CameraMoveZoom::OnSingleMoving(const Vec2& pos) {
    if (!CanMove) return;
    Vec3 a, b;
    if (!CalcHitGroundPointByScreenPos(mLastScreenPos, a) || !CalcHitGroundPointByScreenPos(pos, b))
        return;
    // With MoveRatio -1, a drag from ground x 2 to x 3 moves the camera by -1, so the ground
    // follows the finger.
    mDestPosition += (b - a) * MoveRatio;
    mLastScreenPos = pos;
    LimitMoving();
}

void CameraMoveZoom::OnDoubleMoving(float d) {
    if (!CanZoom) return;
    const Vec3 fwd = GetTransform().Forward();
    mDestPosition += fwd * ZoomInRatio * (d - m2PointDistance);
    mDestPosition = ClampCameraDis(mDestPosition, fwd, MinCameraDis, MaxCameraDis);
    Vec3 p(0);
    bool hit = false;
    // The zoom has moved the ground under the focus; a ray from the new destination shows where
    // to, and the shift below brings the point recorded at the start back under it.
    AtDestination([&] { hit = CalcHitGroundPointByScreenPos(mLastScreenPos, p); });
    if (hit) mDestPosition += mLastHitGroundPos - p;
    m2PointDistance = d;
}

// Moves a position along the view line until its distance to the ground fits. Looking straight
// down from 10 units up, a maximum of 8 goes forward by 2 and a minimum of 12 goes back by 2.
// Looking down from a place under the ground, it backs out to minDis above it.
Vec3 CameraMoveZoom::ClampCameraDis(const Vec3& curPos, const Vec3& lookat, float minDis,
                                    float maxDis) const {
    const Vec3 dir = glm::length(lookat) > 0 ? glm::normalize(lookat) : Vec3(0, -1, 0);
    if (curPos.y > GroundHeight) {
        float t = 0;
        if (std::fabs(dir.y) > 1e-8f) t = (GroundHeight - curPos.y) / dir.y;
        if (t > maxDis) return curPos + dir * (t - maxDis);
        if (t < minDis) return curPos + dir * (t - minDis);
        return curPos;
    }
    float t = 0;
    if (std::fabs(dir.y) > 1e-8f) t = (GroundHeight - curPos.y) / -dir.y;
    return curPos - dir * (t + minDis);
}

void CameraMoveZoom::LimitMoving() {
    AtDestination([&] {
        Vec3 g;
        if (!CalcHitGroundPointByViewPoint(Vec2(0.5f), g)) return;
        if (!ToolUtils::IsPointInPoly(Vec2(g.x, g.z), GroundRegionPolys))
            mDestPosition += FixedPointToGroundRegionEdge(g) - g;
    });
}

Vec3 CameraMoveZoom::FixedPointToGroundRegionEdge(const Vec3& p) const {
    const auto& poly = GroundRegionPolys;
    if (poly.empty()) return p;
    const Vec2 q(p.x, p.z);
    float best = INFINITY;
    Vec2 bestPt = q;
    for (size_t i = 0; i < poly.size(); ++i) {
        // Joins each point to the one before it; for i = 0 that is the last, which closes the
        // outline.
        const Vec2 a = poly[(i + poly.size() - 1) % poly.size()];
        const Vec2 b = poly[i];
        Vec2 c;
        float d = 0;
        ToolUtils::ClosestPointOnLine(a, b, q, c, d);
        if (d < best) {
            best = d;
            bestPt = c;
        }
    }
    return Vec3(bestPt.x, GroundHeight, bestPt.y);
}

// Shifts the destination until target appears at viewport point anc. The shift includes height, so
// a target above GroundHeight raises the camera too. LimitMoving may then pull the view away from
// the target.
void CameraMoveZoom::MoveToTarget(const Vec3& target, const Vec2& anc) {
    AtDestination([&] {
        Vec3 h;
        if (CalcHitGroundPointByViewPoint(anc, h)) mDestPosition += target - h;
    });
    LimitMoving();
}

void CameraMoveZoom::LimitTargetInViewPortRegion(const Vec3& target, float minvpX, float minvpY,
                                                 float maxvpX, float maxvpY) {
    AtDestination([&] {
        engine::Camera* cam = Cam();
        if (cam == nullptr) return;
        const Vec3 eye = GetTransform().Position();
        // Projects the target along the line of sight onto the ground, where it keeps its place on
        // screen but gives a level shift. A viewport x of 1.1 with maxvpX 0.9 is clamped to 0.9,
        // and the camera moves until the target sits there.
        engine::Ray ray{eye, glm::normalize(target - eye)};
        Vec3 t;
        if (!RayToGround(ray, t)) return;
        const Vec3 v = cam->WorldToViewportPoint(t);
        const Vec2 c(std::clamp(v.x, minvpX, maxvpX), std::clamp(v.y, minvpY, maxvpY));
        const Vec2 dv = c - Vec2(v.x, v.y);
        if (glm::dot(dv, dv) < 1e-10f) return;
        Vec3 h;
        if (CalcHitGroundPointByViewPoint(c, h)) mDestPosition += t - h;
    });
    LimitMoving();
}

void CameraMoveZoom::SetCameraDisToGround(float d) {
    const Vec3 fwd = GetTransform().Forward();
    Vec3 p;
    // Without a ground point ahead, the distance is taken back from the camera's own position.
    if (!RayToGround(engine::Ray{GetTransform().Position(), fwd}, p)) p = GetTransform().Position();
    d = std::clamp(d, MinCameraDis, MaxCameraDis);
    mDestPosition = p - fwd * d;
}

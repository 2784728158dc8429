/*
 * Draws finger strokes as fading ribbons and reports when they cross a target. A drag start
 * reserves a trail for the touch id, each step appends a point as a fraction of the screen, and
 * the drag end only lifts the reservation, leaving the points to fade. After the camera has
 * rendered, RenderTrails turns each trail's points into triangles, draws them and ages the trail.
 * A trail is taken again once it is unreserved and down to two points.
 */
#include "effects/components/Scratch.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/UICamera.h"
#include "framework/util/ToolUtils.h"

namespace effects {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// Gives zero for a length near zero, so two equal points yield no direction instead of a division
// by zero.
Vec2 SafeNormal(const Vec2& v) {
    const float len = glm::length(v);
    return len <= 0.00001f ? Vec2(0) : v / len;
}

}  // namespace

// ---- one trail ----

void QvScratchRender::SetProperties(std::shared_ptr<engine::Material> mat, float with,
                                    float forwardLength, Color bottomColor, Color topColor,
                                    Color midColor, float zvalue, float dieoutTime, float minWith) {
    mMaterial = std::move(mat);
    mScratchWith = with;
    mForwardLength = forwardLength;
    mBottomColor = bottomColor;
    mTopColor = topColor;
    mMidColor = midColor;
    mZValue = zvalue;
    mDieoutTime = dieoutTime;
    mMinWith = minWith;
}

void QvScratchRender::AddNewPoint(const Vec2& point) {
    // The count stops at MaxIndex: a thirteenth point pushes out the oldest.
    if (mLastIndex < MaxIndex)
        ++mLastIndex;
    else if (!mPaths.empty())
        mPaths.erase(mPaths.begin());
    mPaths.push_back(point);
}

// Lays a whole straight stroke at once: i / 11 runs from 0 to 1 over the twelve points, so both
// ends are met exactly. IsUsed stays false because no drag end will follow; the trail becomes free
// by fading.
void QvScratchRender::AddScratch(const Vec2& star, const Vec2& end) {
    IsUsed = false;
    Clear();
    for (int i = 0; i < MaxIndex; ++i) AddNewPoint(star + (end - star) * (float(i) / 11.0f));
}

void QvScratchRender::Clear() {
    mPaths.clear();
    mLastIndex = 0;
    if (Effect) Effect->Stop();
}

// Offsets a point at right angles to the direction of the next one; the sign of length picks the
// side. The offset grows with the index, which tapers the ribbon: for length 0.015, index 1 gives
// 0.00125 and index 6 gives 0.0075. Anything narrower than mMinWith is widened to it.
Vec2 QvScratchRender::CalcVerticalPoint(int indexP1, int indexP2, float length) const {
    const Vec2 d = SafeNormal(mPaths[size_t(indexP2)] - mPaths[size_t(indexP1)]);
    float o = float(indexP1) / float(MaxIndex) * length;
    if (length >= 0 && o < mMinWith)
        o = mMinWith;
    else if (length < 0 && o > -mMinWith)
        o = -mMinWith;
    return mPaths[size_t(indexP1)] + Vec2(-d.y, d.x) * o;
}

// Builds a strip on each side of the centre line and returns the number of vertices written, 12 *
// (n - 2): 12 for three points, 120 for twelve, which fits the 144 of mVertexes. Points 1 to n - 2
// get side points; the newest point is no vertex itself but sets where the tip goes.
int QvScratchRender::GenerateVextexes() {
    const int n = mLastIndex;
    if (n < 3) return 0;
    const auto& P = mPaths;
    const float w = mScratchWith;
    std::array<Vec2, MaxIndex> L{}, R{};
    for (int i = 1; i <= n - 2; ++i) {
        L[size_t(i)] = CalcVerticalPoint(i, i + 1, w);
        R[size_t(i)] = CalcVerticalPoint(i, i + 1, -w);
    }
    const Vec2 T =
        P[size_t(n - 1)] + SafeNormal(P[size_t(n - 1)] - P[size_t(n - 2)]) * mForwardLength;
    const Color E = Color::Lerp(mTopColor, mBottomColor, 0.5f);
    int k = 0;
    const auto put = [&](const Vec2& p, const Color& c) {
        mVertexes[size_t(k++)] = ScratchVer{Vec3(p, mZValue), c};
    };
    const auto centre = [&](int i) { put(P[size_t(i)], i == 0 ? E : mMidColor); };
    const auto left = [&](int i) { put(L[size_t(i)], mTopColor); };
    const auto right = [&](int i) { put(R[size_t(i)], mBottomColor); };
    centre(0), centre(1), left(1);
    // Each stretch between neighbouring points is a quad, cut in two along the line from left(i)
    // to centre(i + 1). With three points there is none, just the end triangles.
    for (int i = 1; i <= n - 3; ++i) {
        centre(i), centre(i + 1), left(i);
        left(i), left(i + 1), centre(i + 1);
    }
    centre(n - 2), put(T, E), left(n - 2);
    centre(n - 2), put(T, E), right(n - 2);
    for (int i = 1; i <= n - 3; ++i) {
        centre(i), centre(i + 1), right(i);
        right(i), right(i + 1), centre(i + 1);
    }
    centre(0), centre(1), right(1);
    return k;
}

void QvScratchRender::DrawVextexes(int vertexesCount) {
    engine::GL::PushMatrix();
    // The orthographic view spans 0 to 1 both ways, hence points stored as screen fractions.
    engine::GL::LoadOrtho();
    engine::GL::SetMaterial(mMaterial.get());
    engine::GL::Begin(engine::GLMode::Triangles);
    for (int i = 0; i < vertexesCount; ++i) {
        engine::GL::Color(mVertexes[size_t(i)].Color);
        engine::GL::Vertex(mVertexes[size_t(i)].Vertexes);
    }
    engine::GL::End();
    engine::GL::SetMaterial(nullptr);
    engine::GL::PopMatrix();
}

// Drops at most one point per call and restarts the clock at zero without carrying the excess:
// with 0.016 s frames and a die-out time of 0.02, a point goes every second frame.
void QvScratchRender::RemoveFirstPoint(float dt) {
    mDieoutTimeRec += dt;
    if (mDieoutTimeRec >= mDieoutTime) {
        mDieoutTimeRec = 0;
        if (mLastIndex > 0) {
            mPaths.erase(mPaths.begin());
            --mLastIndex;
        }
    }
}

void QvScratchRender::Render(float dt) {
    // At two points both drawing and ageing stop; that remainder is what the search for a free
    // trail accepts.
    if (!CanRender()) return;
    DrawVextexes(GenerateVextexes());
    RemoveFirstPoint(dt);
}

// ---- the component ----

void QvScratch::Describe(engine::TypeBuilder<QvScratch>& t) {
    t.Setting("ScratchWith", &QvScratch::ScratchWith)
        .Setting("TopColor", &QvScratch::TopColor)
        .Setting("BottomColor", &QvScratch::BottomColor)
        .Setting("MidColor", &QvScratch::MidColor)
        .Setting("ZValue", &QvScratch::ZValue)
        .Setting("ForwardLength", &QvScratch::ForwardLength)
        .Setting("DieoutTime", &QvScratch::DieoutTime)
        .Setting("MinWith", &QvScratch::MinWith)
        .Setting("HitPlaneDis", &QvScratch::HitPlaneDis)
        .Setting("HitTarget", &QvScratch::HitTarget)
        .Setting("Effect", &QvScratch::Effect)
        .Property("IsEnable", &QvScratch::SetIsEnable)
        .Method("Clear", &QvScratch::Clear);
}

void QvScratch::Awake() {
    mMaterial = engine::Material::Create("QvShader/Scratch");
    // The first trail exists from here on, so an object can be followed before any drag.
    SetRendersProperties(*GenerateFreeRenderInScratchRenderList(mRenders));
}

void QvScratch::Start() {
    mBoxCollider = GetGameObject().AddComponent<engine::BoxCollider>();
    mBoxCollider->Size = Vec3(999, 999, 0);
    // The collider's centre is in local space: straight ahead of the camera.
    mBoxCollider->Center = Vec3(0, 0, HitPlaneDis);
    // SetIsEnable may have been called before there was a collider to switch.
    mBoxCollider->SetEnabled(mIsEnable);
    if (auto* cam = GetComponent<engine::Camera>()) {
        mCamera = cam;
        // The handler captures this, so it is registered under this as owner and OnDestroy removes
        // it by that owner.
        mPostRenderToken = cam->PostRender.Add(
            [this](engine::Camera&) { RenderTrails(engine::Time::DeltaTime()); }, this);
    }
}

void QvScratch::OnDestroy() {
    if (mCamera) mCamera->PostRender.RemoveOwner(this);
}

void QvScratch::SetIsEnable(bool enable) {
    mIsEnable = enable;
    if (mBoxCollider) mBoxCollider->SetEnabled(enable);
    Clear();
}

// Empties the trails but leaves their touch ids, so a drag under way starts a new ribbon with its
// next step.
void QvScratch::Clear() {
    for (auto& r : mRenders) r->Clear();
    for (auto& r : mHitScratchs) r->Clear();
    if (Effect) Effect->Stop();
}

void QvScratch::AddScratch(const Vec2& star, const Vec2& end) {
    const Color yellow(1, 235.0f / 255, 4.0f / 255, 1);
    AddScratch(star, end, 0.01f, 0.01f, yellow, yellow, yellow, 0, 0.03f, 0.001f);
}

void QvScratch::AddScratch(const Vec2& star, const Vec2& end, float with, float forwardLength,
                           Color bottomColor, Color topColor, Color midColor, float zvalue,
                           float dieoutTime, float minWith) {
    // Two calls in one frame get separate trails, since the first then holds 12 points and no
    // longer counts as free.
    QvScratchRender* r = GetFreeHitScratch();
    r->SetProperties(mMaterial, with, forwardLength, bottomColor, topColor, midColor, zvalue,
                     dieoutTime, minWith);
    r->AddScratch(star, end);
}

// Looks from the newest trail back for a free one, else appends one with its own stopped clone of
// the effect. Each trail is allocated separately, so a returned pointer stays valid when the list
// grows.
QvScratchRender* QvScratch::GenerateFreeRenderInScratchRenderList(
    std::vector<std::unique_ptr<QvScratchRender>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->PointCount() <= 2 && !(*it)->IsUsed) return it->get();
    auto r = std::make_unique<QvScratchRender>();
    if (Effect) {
        engine::GameObject* clone = engine::Instantiate(Effect->GetGameObject());
        if (clone) {
            clone->SetName("ScratchRender--Effect");
            if (auto* ps = clone->GetComponent<engine::ParticleSystem>()) {
                ps->Stop();
                r->Effect = ps;
            }
        }
    }
    list.push_back(std::move(r));
    return list.back().get();
}

QvScratchRender* QvScratch::GetFreeRender() {
    return GenerateFreeRenderInScratchRenderList(mRenders);
}
QvScratchRender* QvScratch::GetFreeHitScratch() {
    return GenerateFreeRenderInScratchRenderList(mHitScratchs);
}

QvScratchRender* QvScratch::GetCurrentRenderByTouchID(int tag) {
    for (auto& r : mRenders)
        if (r->Tag == tag) return r.get();
    return nullptr;
}

void QvScratch::SetRendersProperties(QvScratchRender& render) {
    render.SetProperties(mMaterial, ScratchWith, ForwardLength, BottomColor, TopColor, MidColor,
                         ZValue, DieoutTime, MinWith);
}

// At least 1 by 1, because callers divide by it.
Vec2 QvScratch::ScreenSize() const {
    return Vec2(std::max(engine::Screen::Width(), 1), std::max(engine::Screen::Height(), 1));
}

void QvScratch::RefreshEffectPosition(const Vec2& screenPosition, engine::ParticleSystem* emiterr) {
    if (!emiterr) return;
    auto* cam = engine::UICamera::First()
                    ? engine::UICamera::First()->GetComponent<engine::Camera>()
                    : engine::Camera::Main();
    // Also reached when a UI camera exists but has no Camera component; the main camera is not
    // tried then.
    if (!cam) return;
    emiterr->GetTransform().SetPosition(cam->ScreenToWorldPoint(Vec3(screenPosition, 0)));
}

void QvScratch::OnDragStart() {
    DragStart(engine::UICamera::CurrentTouchId);
}

void QvScratch::OnDrag(Vec2 delta) {
    const Vec2 at = engine::UICamera::CurrentTouch ? engine::UICamera::CurrentTouch->pos
                                                   : engine::UICamera::LastTouchPosition;
    DragStep(engine::UICamera::CurrentTouchId, at, delta);
}

void QvScratch::OnDragEnd() {
    DragEnd(engine::UICamera::CurrentTouchId);
}

void QvScratch::DragStart(int touchId) {
    if (!mIsEnable) return;
    OnScratchDragBegin.Raise(this);
    QvScratchRender* r = GetFreeRender();
    r->IsUsed = true;
    r->Tag = touchId;
    // Up to two points of an earlier stroke may remain and would tie the new ribbon to the old
    // place.
    r->Clear();
}

void QvScratch::DragStep(int touchId, const Vec2& screenPos, const Vec2& delta) {
    if (!mIsEnable) return;
    QvScratchRender* r = GetCurrentRenderByTouchID(touchId);
    if (!r) return;
    const Vec2 size = ScreenSize();
    r->AddNewPoint(screenPos / size);
    // A drag ends any following. This stops the first trail's effect, so it must come before the
    // Play below: r may be that same trail.
    Follow2DObject(nullptr);
    if (r->Effect) {
        r->Effect->Play();
        RefreshEffectPosition(screenPos, r->Effect.Get());
    }
    const Vec2 force = delta / size;
    OnScratchDragMoving.Raise(this, force);
    if (!HitTarget) return;
    const int len = int(glm::length(delta));
    const Vec2 dir = SafeNormal(delta);
    const Vec2 start = screenPos - delta;
    // Tests the way from the previous position every 8 pixels, so a fast drag does not jump over
    // the target. A 20 pixel step tests at 8, 16 and 24, the last one 4 past the finger. The first
    // hit ends the loop, so a step raises OnTriggerHit at most once.
    for (int k = 0; 8 * k <= len; ++k) {
        const Vec2 p = start + dir * float(8 * (k + 1));
        if (ToolUtils::IsScreenPointHitGameObject(p, HitTarget.Get(), true)) {
            OnTriggerHit.Raise(force, p, HitTarget.Get());
            break;
        }
    }
}

void QvScratch::DragEnd(int touchId) {
    if (!mIsEnable) return;
    if (QvScratchRender* r = GetCurrentRenderByTouchID(touchId)) {
        // The points stay and fade in RenderTrails; until two are left the trail is not handed out
        // again.
        r->IsUsed = false;
        r->Tag = QvScratchRender::NoTouchID;
        if (r->Effect) r->Effect->Stop();
    }
    OnScratchDragEnd.Raise(this);
}

// Needs a followed object, which both callers check. The offset is a screen fraction: 0.1 in x
// adds 192 pixels on a screen 1920 wide.
Vec2 QvScratch::FollowedScreenPoint() const {
    auto* cam = engine::UICamera::First()
                    ? engine::UICamera::First()->GetComponent<engine::Camera>()
                    : engine::Camera::Main();
    const Vec3 p =
        cam ? cam->WorldToScreenPoint(mFollow2DObject->GetTransform().Position()) : Vec3(0);
    return Vec2(p) + mFollowOffset * ScreenSize();
}

void QvScratch::Follow2DObject(engine::GameObject* follower, const Vec2& followOffsetInGL) {
    mFollow2DObject = follower;
    mFollowOffset = followOffsetInGL;
    if (mRenders.empty()) return;
    auto& first = *mRenders.front();
    if (!follower) {
        if (first.Effect) first.Effect->Stop();
        return;
    }
    if (first.Effect) {
        first.Effect->Play();
        RefreshEffectPosition(FollowedScreenPoint(), first.Effect.Get());
    }
}

void QvScratch::RenderTrails(float dt) {
    // While disabled, trails neither draw nor age.
    if (!mIsEnable) return;
    if (mFollow2DObject && !mRenders.empty()) {
        const Vec2 p = FollowedScreenPoint();
        mRenders.front()->AddNewPoint(p / ScreenSize());
        RefreshEffectPosition(p, mRenders.front()->Effect.Get());
    }
    for (auto& r : mHitScratchs) r->Render(dt);
    for (auto& r : mRenders) {
        // Set anew each frame so that changed settings reach trails already on screen; the hit
        // strokes above keep the values they were added with.
        SetRendersProperties(*r);
        r->Render(dt);
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::QvScratch)

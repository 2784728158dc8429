/*
 * Splits the work between a trail, which holds points and makes their triangles, and a component,
 * which owns the trails and feeds them. The component keeps two lists: one for drags and the
 * followed object, styled from its settings, and one for strokes added by code with their own
 * style. Trails are reused rather than removed, so the lists grow only to the largest number
 * needed at once.
 */
#pragma once
// Scratch trails: QvScratch sits on a camera and draws, after that camera has rendered, one
// ribbon per dragging finger through its last 12 points (narrow at the old end, pointed at
// the finger), which dies out a point at a time once the finger moves on or lifts.
#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Material.h"

namespace engine {
class BoxCollider;
class Camera;
class ParticleSystem;
}  // namespace engine

namespace effects {

struct ScratchVer {
    engine::Vec3 Vertexes{0};
    engine::Color Color;
};

class QvScratchRender {
public:
    // Marks a trail that no touch owns; DragEnd puts it back.
    static constexpr int NoTouchID = INT_MIN;
    static constexpr int MaxIndex = 12;

    // Set from drag start to drag end. It keeps a trail reserved while it still has two points or
    // fewer, when it would otherwise look free.
    bool IsUsed = false;
    int Tag = NoTouchID;
    engine::Ref<engine::ParticleSystem> Effect;

    void SetProperties(std::shared_ptr<engine::Material> mat, float with, float forwardLength,
                       engine::Color bottomColor, engine::Color topColor, engine::Color midColor,
                       float zvalue, float dieoutTime, float minWith);
    void AddNewPoint(const engine::Vec2& point);
    void AddScratch(const engine::Vec2& star, const engine::Vec2& end);
    bool CanRender() const { return mLastIndex > 2; }
    // Draws (when more than 2 points are held) and lets the oldest point die out; `dt` is the
    // frame time.
    void Render(float dt);
    void Clear();

    // Refills the vertex array from the current points and returns how many entries are valid;
    // those after them may be left from an earlier, longer ribbon.
    int GenerateVextexes();
    const std::array<ScratchVer, 144>& Vertexes() const { return mVertexes; }
    const std::vector<engine::Vec2>& Paths() const { return mPaths; }
    int PointCount() const { return mLastIndex; }

private:
    void DrawVextexes(int vertexesCount);
    void RemoveFirstPoint(float dt);
    engine::Vec2 CalcVerticalPoint(int indexP1, int indexP2, float length) const;

    // From here on, the style values are starting values that SetProperties replaces.
    float mScratchWith = 1;
    engine::Color mTopColor{1, 1, 1, 1};
    engine::Color mMidColor{1, 0, 0, 1};
    engine::Color mBottomColor{1, 1, 1, 1};
    float mForwardLength = 10;
    // The number of points held, not an index: it moves in step with the size of mPaths.
    int mLastIndex = 0;
    std::array<ScratchVer, 144> mVertexes{};
    std::shared_ptr<engine::Material> mMaterial;
    float mZValue = 0;
    float mMinWith = 0.001f;
    float mDieoutTime = 0;
    // Time gathered since the last point was dropped; it runs only while the trail has more than
    // two points.
    float mDieoutTimeRec = 0;
    // Oldest point first, as fractions of the screen.
    std::vector<engine::Vec2> mPaths;
};

class QvScratch : public engine::Component {
    ENGINE_COMPONENT(QvScratch, engine::Component)
public:
    // A screen fraction, scaled by index / 12 on each side of the centre line: a full trail is
    // widest at index 10, with 0.0125 to either side.
    float ScratchWith = 0.015f;
    engine::Color TopColor{1, 0.19f, 0, 0.78f};
    engine::Color BottomColor{1, 0.19f, 0, 0.78f};
    engine::Color MidColor{1, 1, 1, 1};
    float ZValue = 0;
    float ForwardLength = 0.02f;
    // Seconds for each point, not for the whole trail: going from 12 points to 2 takes ten
    // removals, so at least 0.2 s.
    float DieoutTime = 0.02f;
    float MinWith = 0.001f;
    // Read once, in Start, to place the collider; a later change does not move it.
    float HitPlaneDis = 100;
    engine::Ref<engine::GameObject> HitTarget;
    // Serves as a template: each new trail gets a clone of its object.
    engine::Ref<engine::ParticleSystem> Effect;

    using EventDrag = engine::Event<void(QvScratch*)>;
    using EventMoving = engine::Event<void(QvScratch*, engine::Vec2)>;
    using EventTriggerHit = engine::Event<void(engine::Vec2, engine::Vec2, engine::GameObject*)>;
    // Raised before a trail is reserved for the touch.
    EventDrag OnScratchDragBegin;
    EventDrag OnScratchDragEnd;
    // The vector is the drag delta as a fraction of the screen.
    EventMoving OnScratchDragMoving;
    // Passes the same screen fraction, then the point hit in pixels, then the target.
    EventTriggerHit OnTriggerHit;

    bool IsEnable() const { return mIsEnable; }
    void SetIsEnable(bool enable);
    void Clear();
    void AddScratch(const engine::Vec2& star, const engine::Vec2& end);
    void AddScratch(const engine::Vec2& star, const engine::Vec2& end, float with,
                    float forwardLength, engine::Color bottomColor, engine::Color topColor,
                    engine::Color midColor, float zvalue, float dieoutTime, float minWith);
    // Feeds the first trail with the object's screen position each frame; null ends it, and so
    // does a step of a drag that has a trail.
    void Follow2DObject(engine::GameObject* follower,
                        const engine::Vec2& followOffsetInGL = engine::Vec2(0));

    QvScratchRender* GetFreeRender();
    QvScratchRender* GetFreeHitScratch();
    QvScratchRender* GetCurrentRenderByTouchID(int tag);
    void SetRendersProperties(QvScratchRender& render);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnDragStart() override;
    void OnDrag(engine::Vec2 delta) override;
    void OnDragEnd() override;

    // The work done after the camera rendered, with a given frame time.
    void RenderTrails(float dt);
    // The drag notices for a given touch (the widget kit's current touch when routed).
    void DragStart(int touchId);
    void DragStep(int touchId, const engine::Vec2& screenPos, const engine::Vec2& delta);
    void DragEnd(int touchId);

    const std::vector<std::unique_ptr<QvScratchRender>>& Renders() const { return mRenders; }
    const std::vector<std::unique_ptr<QvScratchRender>>& HitScratchs() const {
        return mHitScratchs;
    }

    static void Describe(engine::TypeBuilder<QvScratch>& t);

private:
    QvScratchRender* GenerateFreeRenderInScratchRenderList(
        std::vector<std::unique_ptr<QvScratchRender>>& list);
    void RefreshEffectPosition(const engine::Vec2& screenPosition, engine::ParticleSystem* emiterr);
    engine::Vec2 ScreenSize() const;
    engine::Vec2 FollowedScreenPoint() const;

    std::shared_ptr<engine::Material> mMaterial;
    // The first entry, made in Awake, also serves the followed object.
    std::vector<std::unique_ptr<QvScratchRender>> mRenders;
    std::vector<std::unique_ptr<QvScratchRender>> mHitScratchs;
    engine::Ref<engine::BoxCollider> mBoxCollider;
    bool mIsEnable = true;
    engine::Ref<engine::GameObject> mFollow2DObject;
    engine::Vec2 mFollowOffset{0};
    // Stays unset when the object has no camera, and then no handler is registered to draw the
    // trails.
    engine::Ref<engine::Camera> mCamera;
    uint64_t mPostRenderToken = 0;
};

}  // namespace effects

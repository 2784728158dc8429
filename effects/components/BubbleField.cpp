/*
 * Spawns soft bubbles from three parallel setting lists and connects touch input to each. Start
 * creates the bubbles; Update then polls until each has the DragObject that P002Bubble adds in its
 * own Start, and hooks it once. While a finger holds a bubble, the handlers make its jelly
 * kinematic and move the main point along the camera's ray. The bubble list and the hooked flags
 * share indices, so they must stay the same length.
 */
#include "effects/components/BubbleField.h"

#include "effects/components/JellySprite.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UICamera.h"
#include "framework/ui/DragObject.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

void BubbleField::Describe(engine::TypeBuilder<BubbleField>& t) {
    t.Setting("Templates", &BubbleField::Templates)
        .Setting("Numbers", &BubbleField::Numbers)
        .Setting("Positions", &BubbleField::Positions)
        .Setting("PushForce", &BubbleField::PushForce);
}

void BubbleField::Start() {
    // The shortest list decides: 5 templates, 4 numbers and 4 positions give 4 bubbles, and the
    // spare template is ignored.
    const size_t n = std::min({Templates.size(), Numbers.size(), Positions.size()});
    for (size_t i = 0; i < n; ++i) {
        auto* bubble = JellySprite::GenerateJellyBubble(Numbers[i], &GetTransform(), Templates[i],
                                                        Vec3(Positions[i], 0), true);
        if (bubble) mBubbles.emplace_back(bubble);
    }
    // Sized from the bubbles really made, as a null result above is skipped.
    mHooked.assign(mBubbles.size(), false);
}

void BubbleField::Update() {
    // A bubble's drag component comes with its first frame.
    for (size_t i = 0; i < mBubbles.size(); ++i) {
        // A Ref whose bubble has been destroyed tests false, so its slot is passed over and
        // indices stay put.
        if (mHooked[i] || !mBubbles[i]) continue;
        if (auto* drag = mBubbles[i]->GetComponent<DragObject>()) {
            Hook(*mBubbles[i], *drag);
            mHooked[i] = true;
        }
    }
}

void BubbleField::Hook(P002Bubble& bubble, DragObject& drag) {
    // The handlers capture this Ref instead of the reference parameter, so each can check that the
    // bubble still exists when it fires.
    engine::Ref<P002Bubble> ref(&bubble);
    // Looked up anew on each call; gives null when the bubble or sprite is gone or the index is
    // out of range.
    const auto mainPoint = [ref]() -> engine::GameObject* {
        if (!ref || !ref->mJellySprite) return nullptr;
        const auto& points = ref->mJellySprite->ReferencePoints();
        const int m = ref->mJellySprite->GetMainPointIndex();
        return m >= 0 && size_t(m) < points.size() ? points[size_t(m)].mTrans.Get() : nullptr;
    };
    drag.OnTouchBegin.Add(
        [ref](DragObject*) {
            if (ref && ref->mJellySprite) ref->mJellySprite->SetKinematic(true, true);
            return true;
        },
        this);
    // The finger carries the main point; the sprite follows it by itself.
    drag.OnMoving.Add(
        [mainPoint](DragObject*, Vec2) {
            auto* cam = engine::Camera::Main();
            auto* touch = engine::UICamera::CurrentTouch;
            engine::GameObject* main = mainPoint();
            if (!cam || !touch || !main) return true;
            const engine::Ray ray = cam->ScreenPointToRay(touch->pos);
            const float z = main->GetTransform().Position().z;
            // A ray almost parallel to the point's z plane would make the division below blow up.
            if (std::abs(ray.direction.z) < 1e-6f) return true;
            // Solves origin.z + t * direction.z = z, keeping the point at its depth: origin -10,
            // direction 0.5 and plane 0 give t = 20. A t of zero or less puts the plane behind the
            // ray, and the point stays.
            const float t = (z - ray.origin.z) / ray.direction.z;
            if (t > 0) main->GetTransform().SetPosition(ray.GetPoint(t));
            return true;
        },
        this);
    drag.OnTouchEnd.Add(
        [ref](DragObject*) {
            if (ref && ref->mJellySprite) ref->mJellySprite->SetKinematic(false, true);
            return true;
        },
        this);
    drag.OnClick.Add(
        [ref, this](DragObject*) {
            if (ref) ref->AddForce(Vec2(0, PushForce));
            return false;
        },
        this);
}

}  // namespace effects

ENGINE_REGISTER(effects::BubbleField)

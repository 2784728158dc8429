/*
 * Turns the widget kit's press, drag and double-click callbacks into events and object messages. A
 * press clears the moved flag, a drag sets it, and the release reads it to decide whether a hit
 * off the ground still counts as a tap.
 */
#include "home/world/MainTouch.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

ENGINE_REGISTER(MainTouch)

void MainTouch::Start() {
    if (engine::GameObject* root = engine::GameObject::Find("UI Root"))
        mRoot = root->GetComponent<engine::UIRoot>();
}

void MainTouch::Enable(bool b) {
    if (auto* c = GetGameObject().GetComponent<engine::Collider>()) c->SetEnabled(b);
}

// False means there is no main camera, no current touch or no hit. Callers must check the result
// before they read the hit.
bool MainTouch::Ray2Go(engine::RaycastHit& hit) const {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || engine::UICamera::CurrentTouch == nullptr) return false;
    const engine::Ray ray = cam->ScreenPointToRay(engine::UICamera::CurrentTouch->pos);
    return engine::Physics::Raycast(ray, hit, INFINITY, engine::Physics::kDefaultRaycastLayers);
}

void MainTouch::OnPress(bool pressed) {
    if (pressed) {
        mIsMoved = false;
        OnTouchBegin.Raise();
        return;
    }
    // The moved flag holds back taps but not ground hits, so a drag that ends over the ground
    // still reports its point.
    engine::RaycastHit hit;
    if (Ray2Go(hit) && hit.collider != nullptr) {
        engine::GameObject& go = hit.collider->GetGameObject();
        if (go.Layer() == engine::Layers::NameToLayer("Ground"))
            OnTouchGround.Raise(hit.point);
        else if (!mIsMoved)
            // Upwards: a hit on a puppy's touch zone is a tap on the puppy.
            go.SendMessageUpwards("OnMainTouchClick", {},
                                  engine::SendMessageOptions::DontRequireReceiver);
    }
    // Raised last and even when the ray meets nothing, so every release ends with it.
    OnTouchEnd.Raise();
}

void MainTouch::OnDrag(engine::Vec2 delta) {
    mIsMoved = true;
    const float k = mRoot ? mRoot->PixelSizeAdjustment() : 1.0f;
    OnMoving.Raise(delta * k);
}

void MainTouch::OnDoubleClick() {
    engine::RaycastHit hit;
    if (Ray2Go(hit) && hit.collider != nullptr)
        hit.collider->GetGameObject().SendMessageUpwards(
            "OnMainTouchDoubleClick", {}, engine::SendMessageOptions::DontRequireReceiver);
}

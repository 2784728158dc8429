/*
 * Shows a small button box above a building, keeps it over the model each frame and reports clicks
 * through an event. The static Show creates the box from its prefab, sets the permission flags,
 * starts the opening animation and registers the box under its building. While it is open,
 * LateUpdate moves it after the building, and ChangeBtnState can switch its buttons. Hide ends its
 * active life once, plays the closing animation and destroys the object after a delay.
 */
#include "home/building/BuildOperateBox.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "home/building/BuildingScreen.h"
#include "home/building/BuildingUnit.h"

ENGINE_REGISTER(BuildOperateBox)

using engine::Vec3;

// Init binds the buttons by these names, so a renamed handler must be changed in both places.
void BuildOperateBox::Describe(engine::TypeBuilder<BuildOperateBox>& t) {
    t.Method("OnClickRotate", &BuildOperateBox::OnClickRotate)
        .Method("OnClickRemove", &BuildOperateBox::OnClickRemove)
        .Method("OnClickCopy", &BuildOperateBox::OnClickCopy)
        .Method("OnClickPlace", &BuildOperateBox::OnClickPlace);
}

// Every access first drops dead entries, so callers see only boxes that still exist.
std::map<const BuildingUnit*, engine::Ref<BuildOperateBox>>& BuildOperateBox::sOperateBoxes() {
    static std::map<const BuildingUnit*, engine::Ref<BuildOperateBox>> boxes;
    // A box whose page has ended is gone; its entry must never be acted on.
    std::erase_if(boxes, [](const auto& e) { return !e.second; });
    return boxes;
}

BuildOperateBox* BuildOperateBox::Show(BuildingUnit* buildTarget,
                                       std::function<void(ButtonType)> callback, bool canRotate,
                                       bool canCopy, bool canPlace, bool canRemove) {
    engine::GameObject* uiRoot = engine::GameObject::Find("UI Root");
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, uiRoot, true);
    if (go == nullptr) return nullptr;
    auto* box = go->AddComponent<BuildOperateBox>();
    // The box is given as the listener's owner, which lets OnDestroy remove it with RemoveOwner.
    if (callback) box->OnClickOpButton.Add(std::move(callback), box);
    box->CanRotate = canRotate;
    box->CanCopy = canCopy;
    box->CanPlace = canPlace;
    box->CanRemove = canRemove;
    // The flags must be set before this call, because Show runs Init, which enables the buttons
    // from them.
    box->Show(buildTarget);
    sOperateBoxes()[buildTarget] = box;
    return box;
}

BuildOperateBox* BuildOperateBox::Find(const BuildingUnit* buildTarget) {
    auto& boxes = sOperateBoxes();
    auto it = boxes.find(buildTarget);
    return it != boxes.end() ? it->second.Get() : nullptr;
}

void BuildOperateBox::Init() {
    mCopyBtn = ToolUtils::FindComponent<engine::UIButton>(&GetGameObject(), "Copy");
    mRemoveBtn = ToolUtils::FindComponent<engine::UIButton>(&GetGameObject(), "Remove");
    mPlaceBtn = ToolUtils::FindComponent<engine::UIButton>(&GetGameObject(), "Place");
    mRotateBtn = ToolUtils::FindComponent<engine::UIButton>(&GetGameObject(), "Rotate");
    mRoot = ToolUtils::FindComponent<engine::UIWidget>(&GetGameObject(), "Root");
    // The widgets are looked up on every call, but the handlers are bound once; binding again
    // would make one click fire twice.
    if (!mInited) {
        mInited = true;
        const std::pair<engine::Ref<engine::UIButton>&, const char*> binds[] = {
            {mCopyBtn, "OnClickCopy"},
            {mRemoveBtn, "OnClickRemove"},
            {mPlaceBtn, "OnClickPlace"},
            {mRotateBtn, "OnClickRotate"}};
        for (auto& [b, m] : binds)
            if (b) engine::EventDelegate::Add(b->OnClickList, this, m);
    }
    ResetBtnState();
    // Starts invisible and at zero size, the state from which Show animates.
    if (mRoot) {
        mRoot->SetAlpha(0);
        mRoot->GetTransform().SetLocalScale(Vec3(0));
    }
}

void BuildOperateBox::Show(BuildingUnit* buildTarget) {
    mBuildTarget = buildTarget;
    // On an open box only the target changes; LateUpdate then glides the box to the new building
    // without replaying the opening.
    if (mIsPlaying) return;
    Init();
    // Must come before mIsPlaying is set: while it is false the box jumps straight to its place
    // instead of sliding in.
    ResetBoxPosition();
    mIsPlaying = true;
    if (!mRoot) return;
    engine::Tweens::Kill(mRoot.Get());
    engine::Tweens::Kill(&mRoot->GetTransform());
    engine::Tweens::Scale(mRoot->GetTransform(), Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
    fwui::AlphaTo(*mRoot, 1, 0.2f).SetEase(engine::Ease::Linear);
}

void BuildOperateBox::ResetBtnState() {
    const std::pair<engine::UIButton*, bool> states[] = {{mCopyBtn.Get(), CanCopy},
                                                         {mRemoveBtn.Get(), CanRemove},
                                                         {mPlaceBtn.Get(), CanPlace},
                                                         {mRotateBtn.Get(), CanRotate}};
    for (auto [b, on] : states)
        if (b != nullptr) b->SetIsEnabled(on);
}

// Does nothing when the building has no registered box.
void BuildOperateBox::ChangeBtnState(BuildingUnit* buildTarget, bool canRotate, bool canCopy,
                                     bool canPlace, bool canRemove) {
    BuildOperateBox* box = Find(buildTarget);
    if (box == nullptr) return;
    box->CanRotate = canRotate;
    box->CanCopy = canCopy;
    box->CanPlace = canPlace;
    box->CanRemove = canRemove;
    box->ResetBtnState();
}

void BuildOperateBox::CloseAll() {
    auto& boxes = sOperateBoxes();
    // The registry is emptied before the boxes are hidden, and Hide is told not to touch it, so
    // the loop runs over a copy that can't change under it.
    const auto copy = boxes;
    boxes.clear();
    for (auto& [unit, box] : copy)
        if (box) box->Hide(false, 0);
}

void BuildOperateBox::ResetBoxPosition() {
    if (!mBuildTarget) return;
    engine::Bounds b;
    if (!building_screen::ModelBounds(mBuildTarget->Renderer(), b)) return;
    Vec3 p;
    // The anchor is the middle of the top face of the model's bounds.
    const Vec3 top(b.center.x, b.center.y + b.extents.y, b.center.z);
    if (!building_screen::AnchorToUi(top, GetGameObject(), p)) return;
    engine::Transform& t = GetTransform();
    // An open box covers part of the remaining gap each frame: at 1/60 s the factor is 0.2, a
    // fifth of the way. From 1/12 s upward the clamp gives 1, so a slow frame lands on the target
    // and never overshoots.
    const float f = mIsPlaying ? std::clamp(engine::Time::DeltaTime() * 12, 0.0f, 1.0f) : 1.0f;
    const Vec3 from = t.Position();
    const Vec3 to(p.x, p.y, 0);
    t.SetPosition(from + (to - from) * f);
}

void BuildOperateBox::LateUpdate() {
    ResetBoxPosition();
}

// Unlike the other three buttons, this one leaves the box open, so the building can be turned
// repeatedly.
void BuildOperateBox::OnClickRotate() {
    OnClickOpButton.Raise(ButtonType::Rotate);
    UiServices::PlaySoundEffect("Common:Click001");
}

void BuildOperateBox::OnClickRemove() {
    // Listeners run while the box is still open and registered. If one of them closes it, the Hide
    // below returns at once.
    OnClickOpButton.Raise(ButtonType::Remove);
    Hide(true, 0);
    UiServices::PlaySoundEffect("Common:Click001");
}

void BuildOperateBox::OnClickCopy() {
    OnClickOpButton.Raise(ButtonType::Copy);
    Hide(true, 0);
    UiServices::PlaySoundEffect("Common:Click001");
}

void BuildOperateBox::OnClickPlace() {
    OnClickOpButton.Raise(ButtonType::Place);
    Hide(true, 0);
    UiServices::PlaySoundEffect("Common:Click001");
    UiServices::PlaySoundEffect("Common:boom");
}

void BuildOperateBox::Hide(bool removeInList, float delay) {
    // Makes a second call harmless, so the animation and the destruction are started only once.
    if (!mIsPlaying) return;
    mIsPlaying = false;
    // With the colliders off, the buttons take no more clicks while the box shrinks.
    for (auto* b : {mCopyBtn.Get(), mRemoveBtn.Get(), mPlaceBtn.Get(), mRotateBtn.Get()})
        if (b != nullptr)
            if (auto* c = b->GetGameObject().GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (mRoot) {
        engine::Tweens::Kill(mRoot.Get());
        engine::Tweens::Kill(&mRoot->GetTransform());
        engine::Tweens::Scale(mRoot->GetTransform(), Vec3(0), 0.3f).SetEase(engine::Ease::InBack);
        fwui::AlphaTo(*mRoot, 0, 0.3f).SetEase(engine::Ease::Linear);
    }
    // Searches by box, not by building, since the target may have changed or gone after
    // registration. The loop stops at the erase because the iterator is no longer valid.
    if (removeInList) {
        auto& boxes = sOperateBoxes();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it->second.Get() == this) {
                boxes.erase(it);
                break;
            }
    }
    // The half second outlasts the 0.3 s closing tweens. The delay postpones only the destruction;
    // the animation has already begun.
    engine::Object::Destroy(&GetGameObject(), delay + 0.5f);
}

void BuildOperateBox::OnDestroy() {
    OnClickOpButton.RemoveOwner(this);
}

/*
 * Runs a small foldable group of view buttons. Taps on the toggle flip between Open and Close,
 * which set mIsOpened, switch the view buttons' colliders and turn the toggle; a tap on a view
 * button raises its event and then folds the group. Show and Hide build on Open and Close and also
 * slide the toggle and the whole group. The buttons are looked up in Awake, and one that the
 * prefab lacks is skipped.
 */
#include "home/ui/StageViewSwitch.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/WidgetFade.h"

ENGINE_REGISTER(StageViewSwitch)

using engine::Vec3;

void StageViewSwitch::Describe(engine::TypeBuilder<StageViewSwitch>& t) {
    // The click handlers are added in Awake by these strings, so both places must agree.
    t.Method("OnClickFlyBtn", &StageViewSwitch::OnClickFlyBtn)
        .Method("OnClickNearViewBtn", &StageViewSwitch::OnClickNearViewBtn)
        .Method("OnClickEditorBtn", &StageViewSwitch::OnClickEditorBtn)
        .Method("OnClickOperateBtn", &StageViewSwitch::OnClickOperateBtn);
}

StageViewSwitch* StageViewSwitch::Generate() {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(
        kPrefab, engine::GameObject::Find("UI Root/Screen_BottomLeft"), true);
    return go != nullptr ? go->AddComponent<StageViewSwitch>() : nullptr;
}

void StageViewSwitch::Awake() {
    engine::GameObject* go = &GetGameObject();
    mBtnOperate = ToolUtils::FindComponent<engine::UIButton>(go, "Operate");
    mBtnNearView = ToolUtils::FindComponent<engine::UIButton>(go, "NearView");
    mBtnFly = ToolUtils::FindComponent<engine::UIButton>(go, "Fly");
    mBtnEditor = ToolUtils::FindComponent<engine::UIButton>(go, "Editor");
    // Comes after the lookups, because Open passes over buttons not found yet. It leaves mIsOpened
    // true, so the first tap on the toggle folds the group.
    for (int i = 0; i < 3; ++i) Open();
    if (mBtnFly) engine::EventDelegate::Add(mBtnFly->OnClickList, this, "OnClickFlyBtn");
    if (mBtnNearView)
        engine::EventDelegate::Add(mBtnNearView->OnClickList, this, "OnClickNearViewBtn");
    if (mBtnEditor) engine::EventDelegate::Add(mBtnEditor->OnClickList, this, "OnClickEditorBtn");
    if (mBtnOperate)
        engine::EventDelegate::Add(mBtnOperate->OnClickList, this, "OnClickOperateBtn");
}

engine::Transform* StageViewSwitch::Toggle() const {
    return mBtnOperate ? &mBtnOperate->GetTransform() : nullptr;
}

engine::Transform* StageViewSwitch::Group() const {
    return const_cast<engine::Transform*>(&GetTransform());
}

// Makes one button tappable and turns the toggle to 0 degrees. A null button returns before the
// turn, so it starts no rotation either.
void StageViewSwitch::PopupBtn(engine::UIButton* btn) {
    if (btn == nullptr) return;
    home_ui::SetCollider(&btn->GetGameObject(), true);
    if (engine::Transform* t = Toggle())
        engine::Tweens::LocalRotate(*t, Vec3(0), 0.3f).SetEase(engine::Ease::OutBack);
}

// Counterpart of PopupBtn: the button stops taking taps and the toggle goes to -180 degrees,
// upside down.
void StageViewSwitch::TakeBtnBack(engine::UIButton* btn) {
    if (btn == nullptr) return;
    home_ui::SetCollider(&btn->GetGameObject(), false);
    if (engine::Transform* t = Toggle())
        engine::Tweens::LocalRotate(*t, Vec3(0, 0, -180), 0.3f).SetEase(engine::Ease::OutBack);
}

void StageViewSwitch::Open() {
    mIsOpened = true;
    PopupBtn(mBtnFly.Get());
    PopupBtn(mBtnNearView.Get());
    PopupBtn(mBtnEditor.Get());
}

void StageViewSwitch::Close() {
    mIsOpened = false;
    TakeBtnBack(mBtnNearView.Get());
    TakeBtnBack(mBtnFly.Get());
    TakeBtnBack(mBtnEditor.Get());
}

void StageViewSwitch::OnClickOperateBtn() {
    if (mIsOpened)
        Close();
    else
        Open();
    UiServices::PlaySoundEffect("Common:button");
}

void StageViewSwitch::OnClickFlyBtn() {
    OnClickFly.Raise();
    // Runs after the event, so a handler that calls Open still ends with the group folded.
    Close();
    UiServices::PlaySoundEffect("Common:button");
}

void StageViewSwitch::OnClickNearViewBtn() {
    OnClickNearView.Raise();
    Close();
    UiServices::PlaySoundEffect("Common:button");
}

void StageViewSwitch::OnClickEditorBtn() {
    OnClickEditor.Raise();
    Close();
    UiServices::PlaySoundEffect("Common:button");
}

void StageViewSwitch::Hide() {
    Close();
    if (engine::Transform* t = Toggle()) {
        engine::Tweens::LocalRotate(*t, Vec3(0, 0, -180), 0.3f).SetEase(engine::Ease::OutBack);
        engine::Tweens::LocalMove(*t, Vec3(0, -100, 0), 0.3f).SetEase(engine::Ease::OutBack);
    }
    // The 0.3 s delay lets the toggle drop 100 units first; the group then moves 150 units along x
    // and is done after 0.6 s.
    engine::Tweens::LocalMove(*Group(), Vec3(150, 0, 0), 0.3f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.3f);
}

void StageViewSwitch::Show() {
    Open();
    if (engine::Transform* t = Toggle()) {
        engine::Tweens::LocalRotate(*t, Vec3(0), 0.3f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(0.3f);
        engine::Tweens::LocalMove(*t, Vec3(0), 0.3f).SetEase(engine::Ease::OutBack);
    }
    engine::Tweens::LocalMove(*Group(), Vec3(0), 0.3f).SetEase(engine::Ease::OutBack);
}

/*
 * Turns button clicks into a choice shared by neighbouring boxes and draws the result a little
 * later. A click on the unselected button raises OnClick and then calls SetIsSelected, which
 * clears the flag of the other boxes and marks every changed box dirty. The next Update runs
 * Refresh, which swaps the two buttons and fades the target page.
 */
#include "framework/components/CheckBox.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPanel.h"

using namespace engine;

void CheckBox::Start() {
    if (SelectedButton) EventDelegate::Add(SelectedButton->OnClickList, this, "OnClickSelecteBtn");
    if (UnSelectedButton)
        EventDelegate::Add(UnSelectedButton->OnClickList, this, "OnClickUnSelecteBtn");
}

void CheckBox::OnClickSelecteBtn() {
    OnClick.Raise(this);
}

void CheckBox::OnClickUnSelecteBtn() {
    OnClick.Raise(this);
    SetIsSelected(true);
}

std::vector<CheckBox*> CheckBox::QueryCheckBoxsInParent() const {
    const GameObject* parent = GetGameObject().Parent();
    // A box without a parent searches from itself, so it competes only with boxes below it.
    if (!parent) parent = &GetGameObject();
    return parent->GetComponentsInChildren<CheckBox>(false);
}

void CheckBox::SetIsSelected(bool selected) {
    if (selected == mIsSelected) return;
    mIsSelected = selected;
    if (selected) {
        for (CheckBox* other : QueryCheckBoxsInParent()) {
            // Writes the flag directly: the others redraw but raise no OnClick of their own.
            if (other == this || !other->mIsSelected) continue;
            other->mIsSelected = false;
            other->Dirty();
        }
    }
    Dirty();
}

void CheckBox::Refresh() {
    if (SelectedButton) SelectedButton->GetGameObject().SetActive(mIsSelected);
    if (UnSelectedButton) UnSelectedButton->GetGameObject().SetActive(!mIsSelected);
    if (!TargetPage) return;
    UIPanel* panel = TargetPage->GetComponent<UIPanel>();
    if (!panel) {
        TargetPage->SetActive(mIsSelected);
        return;
    }
    // Both fades use the panel as their target, so a running one is dropped before its opposite
    // starts from the alpha reached so far.
    Tweens::Kill(panel);
    const Ref<UIPanel> p(panel);
    auto get = [p] { return p ? p->Alpha() : 0.0f; };
    auto set = [p](float a) {
        if (p) p->SetAlpha(a);
    };
    if (mIsSelected) {
        TargetPage->SetActive(true);
        if (panel->Alpha() != 1.0f) Tweens::To<float>(get, set, 1.0f, 0.3f).SetTarget(panel);
    } else if (panel->Alpha() != 0.0f) {
        // The page has to stay active while it fades, so it is switched off only at the end.
        const Ref<GameObject> page = TargetPage;
        Tweens::To<float>(get, set, 0.0f, 0.3f).SetTarget(panel).OnComplete([page] {
            if (page) page->SetActive(false);
        });
    }
}

void CheckBox::Describe(TypeBuilder<CheckBox>& t) {
    t.Setting("Tag", &CheckBox::Tag)
        .Setting("SelectedButton", &CheckBox::SelectedButton)
        .Setting("UnSelectedButton", &CheckBox::UnSelectedButton)
        .Setting("TargetPage", &CheckBox::TargetPage)
        .Method("OnClickSelecteBtn", &CheckBox::OnClickSelecteBtn)
        .Method("OnClickUnSelecteBtn", &CheckBox::OnClickUnSelecteBtn);
}

ENGINE_REGISTER(CheckBox)

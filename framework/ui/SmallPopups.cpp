/*
 * Adds the specific parts of each small popup on top of PopupBoxBase, which does the showing and
 * hiding. UITip and InfoDialog have static entry points that instantiate their own template and
 * show it; UIPause, HowPlayPanel and UIDialogTips only handle their buttons or label. Settings
 * such as mMaskAlpha and mPopType are changed in SuperAwake after the base version has run.
 * UIGameTarget is no popup: it slides its own transform and is never deactivated here.
 */
#include "framework/ui/SmallPopups.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "framework/util/UrlOpener.h"

using engine::GameObject;

// ---- UITip ----

void UITip::Show(const std::string& tip) {
    if (bShow) return;
    GameObject* parent = GameObject::Find("UI Root/Screen_Center");
    if (!parent) {
        engine::Log::Error("UITip: no UI Root/Screen_Center to show the tip under");
        return;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (!go) return;
    // Set only once the template exists, so a missing parent or a failed instantiation does not
    // use up the single tip.
    bShow = true;
    // The text travels through a static because no UITip exists yet; SuperStart copies it into the
    // label, so it must be set before the component starts.
    tipContent = tip;
    // The component is added in code, whereas InfoDialog expects its template to carry one. The
    // two-argument call reaches PopupBoxBase::Show, kept visible by the using declaration beside
    // the static Show.
    go->AddComponent<UITip>()->Show(0, [] {});
}

void UITip::SuperAwake() {
    PopupBoxBase::SuperAwake();
    // Barely dims the page, against the base default of 0.4.
    mMaskAlpha = 0.01f;
    BtnClose = ToolUtils::FindComponent<DragObject>(&GetGameObject(), "Close");
    if (BtnClose)
        BtnClose->OnClick.Add([this](DragObject* sender) { return OnClose(sender); }, this);
    // Inside UITip this label member hides PopupBoxBase::Content(), which returns the popped
    // object.
    Content = ToolUtils::FindComponent<engine::UILabel>(&GetGameObject(), "TipContent");
}

void UITip::SuperStart() {
    PopupBoxBase::SuperStart();
    if (Content) Content->SetText(tipContent);
}

bool UITip::OnClose(DragObject* /*sender*/) {
    // Hide is told not to destroy; the callback does it once the hide is over. The Ref covers the
    // popup being destroyed by something else before then.
    engine::Ref<GameObject> self(&GetGameObject());
    Hide(
        [self] {
            if (self) engine::Object::Destroy(self.Get());
        },
        false);
    return false;
}

void UITip::Describe(engine::TypeBuilder<UITip>& t) {
    t.Setting("BtnClose", &UITip::BtnClose).Setting("Content", &UITip::Content);
}

ENGINE_REGISTER(UITip)

// ---- UIPause ----

void UIPause::SetButtonEnable(bool enable) {
    // Unassigned buttons are skipped, so a template may leave some of the three out.
    for (auto* b : {BtnContinue.Get(), BtnReplay.Get(), BtnExit.Get()})
        if (b) b->SetEnabled(enable);
}

void UIPause::Describe(engine::TypeBuilder<UIPause>& t) {
    t.Setting("BtnContinue", &UIPause::BtnContinue)
        .Setting("BtnReplay", &UIPause::BtnReplay)
        .Setting("BtnExit", &UIPause::BtnExit)
        .Method("SetButtonEnable", &UIPause::SetButtonEnable);
}

ENGINE_REGISTER(UIPause)

// ---- HowPlayPanel ----

void HowPlayPanel::Start() {
    if (mBtnClose) engine::EventDelegate::Add(mBtnClose->OnClickList, [this] { OnClickClose(); });
}

void HowPlayPanel::OnClickClose() {
    UiServices::PlaySoundEffect("Common:button");
    // Kept, hidden, for the next Show.
    Hide([] {}, false);
}

void HowPlayPanel::Describe(engine::TypeBuilder<HowPlayPanel>& t) {
    t.Setting("mBtnClose", &HowPlayPanel::mBtnClose)
        .Method("OnClickClose", &HowPlayPanel::OnClickClose);
}

ENGINE_REGISTER(HowPlayPanel)

// ---- InfoDialog ----

InfoDialog* InfoDialog::ShowDialog() {
    // Each call builds a new dialog, which ButtonClose later destroys. Returns null if the root,
    // the template or its InfoDialog component is missing, so callers must check the result.
    GameObject* root = GameObject::Find("UI Root");
    if (!root) {
        engine::Log::Error("InfoDialog: no UI Root to show the dialog under");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, root, true);
    if (!go) return nullptr;
    auto* dialog = go->GetComponent<InfoDialog>();
    if (!dialog) {
        engine::Log::Error("InfoDialog: the template carries no InfoDialog");
        // Without the component nothing could show or close the instance, so it is not left in the
        // scene.
        engine::Object::Destroy(go);
        return nullptr;
    }
    dialog->Show(0, nullptr);
    return dialog;
}

void InfoDialog::SuperAwake() {
    PopupBoxBase::SuperAwake();
    mPopType = ActionEvent::DialogAnimationType::Scale;
}

void InfoDialog::OnButtonClick() {
    // Clicks are matched by the button's object name, so renaming a button in the template
    // disconnects it. Only ButtonClose hides the dialog; the link buttons leave it open.
    const engine::UIButton* button = engine::UIButton::Current;
    if (!button) return;
    const std::string& name = button->GetGameObject().Name();
    auto open = [](const std::string& url, const char* fallback) {
        UiServices::OpenURL(LinkSettings::Or(url, fallback));
    };
    if (name == "ButtonClose")
        Hide(nullptr, true);
    else if (name == "ButtonFacebook")
        open(FacebookUrl, LinkSettings::Social);
    else if (name == "ButtonTwitter")
        open(TwitterUrl, LinkSettings::SocialSecond);
    else if (name == "ButtonRate")
        open(RateUrl, LinkSettings::StorePage);
}

void InfoDialog::Describe(engine::TypeBuilder<InfoDialog>& t) {
    t.Setting("FacebookUrl", &InfoDialog::FacebookUrl)
        .Setting("TwitterUrl", &InfoDialog::TwitterUrl)
        .Setting("RateUrl", &InfoDialog::RateUrl)
        .Method("OnButtonClick", &InfoDialog::OnButtonClick);
}

ENGINE_REGISTER(InfoDialog)

// ---- UIDialogTips ----

void UIDialogTips::Start() {
    if (mContent) {
        // Passing true includes inactive labels, needed because the content may still be hidden
        // when this runs. If no label is found, a Content assigned in the template is kept.
        auto labels = mContent->GetComponentsInChildren<engine::UILabel>(true);
        if (!labels.empty()) Content = labels.front();
    }
}

void UIDialogTips::Describe(engine::TypeBuilder<UIDialogTips>& t) {
    t.Setting("Content", &UIDialogTips::Content);
}

ENGINE_REGISTER(UIDialogTips)

// ---- UIGameTarget ----

void UIGameTarget::Show(float delay) {
    // Slides from wherever the banner is now to its parent's origin; with a delay of 1 it arrives
    // after 1.6 s.
    engine::Tweens::LocalMove(GetTransform(), engine::Vec3(0), kSlideTime)
        .SetEase(engine::Ease::InOutBack)
        .SetDelay(delay);
}

void UIGameTarget::Hide() {
    // Parks the banner 200 units above its shown position.
    engine::Tweens::LocalMove(GetTransform(), engine::Vec3(0, 200, 0), kSlideTime)
        .SetEase(engine::Ease::InOutBack);
}

void UIGameTarget::Describe(engine::TypeBuilder<UIGameTarget>& t) {
    t.Method("Show", &UIGameTarget::Show).Method("Hide", &UIGameTarget::Hide);
}

ENGINE_REGISTER(UIGameTarget)

/*
 * Start binds to the BasePopupMenu that is current at that moment and then follows it: the menu's
 * open and close events fade a black mask sprite in or out and are passed on as OnMenuOpen and
 * OnMenuClose. A touch on the mask asks the menu to close, while button clicks are told apart in
 * OnPopupMenuClick by object name. If no menu is current at Start, nothing is subscribed and no
 * mask exists, so the handlers test mMask before using it.
 */
#include "framework/ui/PopupMenu.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITools.h"
#include "framework/ui/BasePopupMenu.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/UrlOpener.h"

namespace {

void ButtonSound() {
    UiServices::PlaySoundEffect("Common:button");
}

}  // namespace

void PopupMenu::Start() {
    mMenu = BasePopupMenu::Current();
    if (!mMenu) {
        engine::Log::Error("PopupMenu: no expanding menu to wire");
        return;
    }
    mMenu->OnCloseMenu.Add([this] { OnClosePopupMenu(); }, this);
    mMenu->OnOpenMenu.Add([this] { OnOpenPopupMenu(); }, this);
    // Comes after mMenu is set, since the mask takes its atlas and depth from the menu.
    CreateMaskSprite();
}

void PopupMenu::CreateMaskSprite() {
    if (!mMenu) return;
    engine::GameObject* go = engine::UITools::AddChild(GetGameObject(), "Mask");
    auto* sprite = go->AddComponent<engine::UISprite>();
    sprite->SetAtlas(mMenu->ButtonAtlas);
    sprite->SetSpriteName("none");
    sprite->SetDimensions(1, 1);
    // With ButtonDepth 100 the mask sits at depth 50, leaving the menu's buttons in front of the
    // dim layer.
    sprite->SetDepth(mMenu->ButtonDepth - 50);
    sprite->SetColor(engine::Color(0, 0, 0, 0));
    auto* drag = go->AddComponent<DragObject>();
    drag->CanDragMove = false;
    drag->NoTouchEffect = true;
    drag->TouchIncreaseZorder = 0;
    mMask = drag;
    // The sprite is 1 by 1, so this scale stretches it to 3500 by 3500 local units.
    go->GetTransform().SetLocalScale(engine::Vec3(3500, 3500, 1));
    go->SetActive(false);
    drag->SetEnabled(false);
    drag->OnTouchBegin.Add([this](DragObject* sender) { return OnTouchMaskSprite(sender); }, this);
}

void PopupMenu::OnOpenPopupMenu() {
    if (mMask) {
        mMask->SetEnabled(true);
        mMask->GetGameObject().SetActive(true);
        if (auto* sprite = mMask->GetGameObject().GetComponent<engine::UISprite>()) {
            // If the menu reopens within the 0.3 s close fade, that fade must be stopped, or its
            // completion would switch the mask off under the open menu.
            engine::Tweens::Kill(sprite);
            fwui::ColorTo(*sprite, engine::Color(0, 0, 0, 0.3f), 0.3f);
        }
    }
    OnMenuOpen.Raise();
}

void PopupMenu::OnClosePopupMenu() {
    if (mMask) {
        if (auto* sprite = mMask->GetGameObject().GetComponent<engine::UISprite>()) {
            engine::Tweens::Kill(sprite);
            // The completion holds a Ref instead of this, so it can tell whether the mask was
            // destroyed during the fade. Until it runs, the mask stays active and enabled and can
            // still take touches.
            engine::Ref<DragObject> mask = mMask;
            fwui::ColorTo(*sprite, engine::Color(0, 0, 0, 0), 0.3f).OnComplete([mask] {
                if (!mask) return;
                mask->SetEnabled(false);
                mask->GetGameObject().SetActive(false);
            });
        }
    }
    // At once, not at the end of the fade.
    OnMenuClose.Raise();
}

bool PopupMenu::OnTouchMaskSprite(DragObject* /*sender*/) {
    // Another menu may have become current since Start; the one wired there is the fallback.
    BasePopupMenu* menu = BasePopupMenu::Current() ? BasePopupMenu::Current() : mMenu.Get();
    if (menu) menu->CloseMenu(true);
    if (mMask) mMask->RemoveEventFocus();
    return true;
}

void PopupMenu::OnPopupMenuClick(BasePopupMenu* /*popupMenu*/) {
    // Works only while UIButton::Current is set, that is, during a click; the menu argument is not
    // used.
    const engine::UIButton* button = engine::UIButton::Current;
    if (!button) return;
    const std::string& name = button->GetGameObject().Name();
    if (name == "Btn_Camera") {
        // Out of the picture almost at once; the capture follows shortly.
        if (BasePopupMenu* menu = BasePopupMenu::Current()) {
            menu->ANIMATION_TIME = 0.01f;
            menu->CloseMenu(false);
            menu->ANIMATION_TIME = 0.2f;
        }
        OnClickTakePhoto.Raise();
        ButtonSound();
    } else if (name == "Home") {
        ButtonSound();
        OnClickGoHome.Raise();
    } else if (name == "Menu" || name == "Btn_SoundOn" || name == "but_gamecenter") {
        ButtonSound();
    } else if (name == "Pause") {
        OnClickPause.Raise();
        ButtonSound();
    } else if (name == "Btn_MoreGame") {
        UiServices::OpenURL(LinkSettings::Or(MoreGameUrl, LinkSettings::MoreGame));
        ButtonSound();
    } else if (name == "Btn_Home") {
        // If GotoSceneHook is unset this just logs a warning, and the sound still plays.
        UiServices::GotoScene("Main");
        ButtonSound();
    }
    // "but_info", "but_app" and unknown names: nothing, not even a sound.
}

void PopupMenu::Describe(engine::TypeBuilder<PopupMenu>& t) {
    t.Setting("MoreGameUrl", &PopupMenu::MoreGameUrl)
        .Method("OnPopupMenuClick", &PopupMenu::OnPopupMenuClick)
        .Method("OnOpenPopupMenu", &PopupMenu::OnOpenPopupMenu)
        .Method("OnClosePopupMenu", &PopupMenu::OnClosePopupMenu);
}

ENGINE_REGISTER(PopupMenu)

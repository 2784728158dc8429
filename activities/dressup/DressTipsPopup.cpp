/*
 * Fills a popup from the table row of one dress. Popup and Show both store mDressKey before they
 * call the base class, because OnBeginShow reads it to find the row. The close button reaches
 * OnClickClose by name, which hides the popup and stops the sound that OnShowedOver started.
 */
#include "activities/dressup/DressTipsPopup.h"

#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/DressUpTemplate.h"

ENGINE_REGISTER(DressTipsPopup)

void DressTipsPopup::Describe(engine::TypeBuilder<DressTipsPopup>& t) {
    // This name must match the string given to EventDelegate in OnBeginShow.
    t.Method("OnClickClose", &DressTipsPopup::OnClickClose);
}

DressTipsPopup* DressTipsPopup::Popup(const std::string& dressKey) {
    engine::GameObject* parent = engine::GameObject::Find("UI Root/Screen_Center");
    if (parent == nullptr) {
        engine::Log::Error("DressTipsPopup: no UI Root/Screen_Center");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    auto* popup = go->AddComponent<DressTipsPopup>();
    popup->mDressKey = dressKey;
    // The base class is named because an unqualified Show would find this class's own overload,
    // where the literal 0 can convert to a null character pointer for the string.
    popup->PopupBoxBase::Show(0, nullptr);
    return popup;
}

void DressTipsPopup::Show(const std::string& dressKey, EventPopupBoxBase callback) {
    mDressKey = dressKey;
    PopupBoxBase::Show(0, std::move(callback));
}

void DressTipsPopup::OnBeginShow() {
    PopupBoxBase::OnBeginShow();
    engine::GameObject* self = &GetGameObject();
    if (auto* close = ToolUtils::FindComponent<engine::UIButton>(self, "Close"))
        engine::EventDelegate::Add(close->OnClickList, this, "OnClickClose");
    const game_model::DressUpTemplate* row = game_model::DressUpTemplate::Tem(mDressKey);
    // The close button is hooked before this return, so a popup with an unknown key can still be
    // closed.
    if (row == nullptr) return;
    if (auto* l = ToolUtils::FindComponent<engine::UILabel>(self, "DressDescription"))
        l->SetText(row->Description);
    if (auto* s = ToolUtils::FindComponent<engine::UISprite>(self, "DressIcon"))
        s->SetSpriteName(row->Icon);
    if (auto* s = ToolUtils::FindComponent<engine::UISprite>(self, "DogIcon"))
        s->SetSpriteName(row->DogIcon);
}

void DressTipsPopup::OnShowedOver() {
    PopupBoxBase::OnShowedOver();
    Common::StopSoundEffect("P001:004");
    Common::PlaySoundEffect("P001:005");
}

void DressTipsPopup::OnClickClose() {
    Hide(nullptr, true);
    Common::StopSoundEffect("P001:005");
}

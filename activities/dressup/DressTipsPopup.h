#pragma once
// The small popup for a dress not yet opened: its description, its icon and the icon of
// the puppy it belongs to.
#include <string>

#include "framework/ui/PopupBoxBase.h"

class DressTipsPopup : public PopupBoxBase {
    ENGINE_COMPONENT(DressTipsPopup, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/DressTipsPopup";
    static DressTipsPopup* Popup(const std::string& dressKey);
    void Show(const std::string& dressKey, EventPopupBoxBase callback);
    void OnClickClose();

    std::string mDressKey;

    static void Describe(engine::TypeBuilder<DressTipsPopup>& t);

protected:
    void OnBeginShow() override;
    void OnShowedOver() override;
};

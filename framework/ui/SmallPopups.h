#pragma once
// The framework's small popups: the one-line tip, pause, how-to-play, the info dialog with
// its links, the tips box, and the game-target banner that slides in and out.
#include <string>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"

namespace engine {
class UIButton;
class UILabel;
}  // namespace engine

class DragObject;

class UITip : public PopupBoxBase {
    ENGINE_COMPONENT(UITip, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Base/Prefabs/UITip";

    engine::Ref<DragObject> BtnClose;
    engine::Ref<engine::UILabel> Content;
    static inline std::string tipContent;
    // Only the first tip of a run opens; closing does not clear it.
    static inline bool bShow = false;

    using PopupBoxBase::Show;
    static void Show(const std::string& tip);
    bool OnClose(DragObject* sender);

    static void Describe(engine::TypeBuilder<UITip>& t);

protected:
    void SuperAwake() override;
    void SuperStart() override;
};

class UIPause : public PopupBoxBase {
    ENGINE_COMPONENT(UIPause, PopupBoxBase)
public:
    engine::Ref<engine::UIButton> BtnContinue;
    engine::Ref<engine::UIButton> BtnReplay;
    engine::Ref<engine::UIButton> BtnExit;

    void SetButtonEnable(bool enable);

    static void Describe(engine::TypeBuilder<UIPause>& t);
};

class HowPlayPanel : public PopupBoxBase {
    ENGINE_COMPONENT(HowPlayPanel, PopupBoxBase)
public:
    engine::Ref<engine::UIButton> mBtnClose;

    void OnClickClose();
    void Start() override;

    static void Describe(engine::TypeBuilder<HowPlayPanel>& t);
};

class InfoDialog : public PopupBoxBase {
    ENGINE_COMPONENT(InfoDialog, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Base/Prefabs/InfoDialog";

    // Empty means the game's link setting of that kind.
    std::string FacebookUrl;
    std::string TwitterUrl;
    std::string RateUrl;

    static InfoDialog* ShowDialog();
    void OnButtonClick();

    static void Describe(engine::TypeBuilder<InfoDialog>& t);

protected:
    void SuperAwake() override;
};

class UIDialogTips : public PopupBoxBase {
    ENGINE_COMPONENT(UIDialogTips, PopupBoxBase)
public:
    engine::Ref<engine::UILabel> Content;

    // Takes the first label under "content": the only text the box has.
    void Start() override;

    static void Describe(engine::TypeBuilder<UIDialogTips>& t);
};

class UIGameTarget : public engine::Component {
    ENGINE_COMPONENT(UIGameTarget, engine::Component)
public:
    static constexpr float kSlideTime = 0.6f;

    void Show(float delay);
    void Hide();

    static void Describe(engine::TypeBuilder<UIGameTarget>& t);
};

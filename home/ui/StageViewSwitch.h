#pragma once
// The view buttons at the bottom left: a toggle that turns to open and fold the column of
// "NearView", "Fly" and "Editor" buttons, each raising its event.
#include "engine/core/Core.h"

namespace engine {
class UIButton;
}

class StageViewSwitch : public engine::Component {
    ENGINE_COMPONENT(StageViewSwitch, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/StageViewSwitch";
    engine::Event<void()> OnClickFly;
    engine::Event<void()> OnClickNearView;
    engine::Event<void()> OnClickEditor;

    static StageViewSwitch* Generate();
    void Open();
    void Close();
    void Show();
    void Hide();
    bool IsOpened() const { return mIsOpened; }
    void InitButton(engine::UIButton* btn) {
        (void)btn;
        Open();
    }

    void OnClickFlyBtn();
    void OnClickNearViewBtn();
    void OnClickEditorBtn();
    void OnClickOperateBtn();

    void Awake() override;
    static void Describe(engine::TypeBuilder<StageViewSwitch>& t);

private:
    void PopupBtn(engine::UIButton* btn);
    void TakeBtnBack(engine::UIButton* btn);
    engine::Transform* Toggle() const;
    engine::Transform* Group() const;

    engine::Ref<engine::UIButton> mBtnOperate;
    engine::Ref<engine::UIButton> mBtnNearView;
    engine::Ref<engine::UIButton> mBtnFly;
    engine::Ref<engine::UIButton> mBtnEditor;
    engine::Ref<engine::GameObject> mPosAdjust;
    bool mIsOpened = false;
};

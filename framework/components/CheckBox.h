#pragma once
// A radio-style toggle of two buttons: the selected one shows while selected, the other
// while not. Selecting a box deselects the other active boxes under the same parent; a
// click on the selected button never deselects it.
#include <vector>

#include "framework/components/DirtyObject.h"

namespace engine {
class UIButton;
}

class CheckBox : public DirtyObject {
    ENGINE_COMPONENT(CheckBox, DirtyObject)
public:
    using EventCheckBox = engine::Event<void(CheckBox*)>;

    int Tag = 0;
    engine::Ref<engine::UIButton> SelectedButton;
    engine::Ref<engine::UIButton> UnSelectedButton;
    engine::Ref<engine::GameObject> TargetPage;
    // Raised before the selection changes, so handlers see the old state.
    EventCheckBox OnClick;

    bool IsSelected() const { return mIsSelected; }
    void SetIsSelected(bool selected);
    // The boxes on the parent and its active descendants (this one included).
    std::vector<CheckBox*> QueryCheckBoxsInParent() const;

    void OnClickSelecteBtn();
    void OnClickUnSelecteBtn();

    void Start() override;

    void Refresh() override;

    static void Describe(engine::TypeBuilder<CheckBox>& t);

private:
    bool mIsSelected = false;
};

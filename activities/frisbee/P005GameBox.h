#pragma once
// The frisbee picker: four frisbees in a tray at the bottom of the screen. A first tap
// raises a frisbee and sets it swinging, which chooses it; a second tap on the raised one
// confirms it. A new picker is made for every throw; Hide slides it away and destroys it.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

class DragObject;

class P005GameBox : public engine::Component {
    ENGINE_COMPONENT(P005GameBox, engine::Component)
public:
    using EventSelected = engine::Event<void(DragObject*)>;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P005GameBox";
    static constexpr int kItems = 4;
    static constexpr float kShownY = 60;
    static constexpr float kRaisedY = 90;
    static constexpr float kHiddenY = -72;

    EventSelected OnItemSelected;
    EventSelected OnItemCompleted;
    std::vector<engine::Ref<DragObject>> mGameItems;
    std::vector<engine::Ref<engine::GameObject>> mGameItemShowers;
    engine::Ref<DragObject> mSelectedItem;
    bool bMovedUp = false;

    // Under "Screen_Bottom"; null when the page has no such anchor or template.
    static P005GameBox* Generate();

    void InitItems();
    void Show();
    void Hide(std::function<void()> callback);
    // True from Hide on: the picker takes no more choices.
    bool IsHiding() const { return mHiding; }
    bool OnTouchItemBegin(DragObject* sender);

    void Start() override;
    static void Describe(engine::TypeBuilder<P005GameBox>&) {}

private:
    void SetItemTouchable(DragObject& item, bool on);
    bool mHiding = false;
};

#pragma once
// One entry of the dress chest: a dress icon with a selection frame and a "New" badge. The
// chest sets key, state and selection; the entry redraws once in the next frame, animated
// or at once, and reports a tap or a swipe to the left as a choice.
#include <string>

#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"

namespace engine {
class UISprite;
}
class DragObject;

class DressChestItem : public DirtyObject {
    ENGINE_COMPONENT(DressChestItem, DirtyObject)
public:
    enum class State { None, New, UnOpen };
    using EventChestItem = engine::Event<void(DressChestItem*)>;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/DressChestItem";
    // A swipe this far to the left, in UI units, chooses the entry at once.
    static constexpr float kSwipeToSelect = 100;

    static DressChestItem* Generate(engine::GameObject* parent, const std::string& dressKey,
                                    State state, bool isSelected);

    State CurState() const { return mCurState; }
    void CurState(State s);
    const std::string& DressKey() const { return mDressKey; }
    void DressKey(const std::string& key);
    bool IsSelected() const { return mIsSelected; }
    void IsSelected(bool selected);

    bool IsNeedFade = false;
    EventChestItem OnSelectItem;

    bool OnTouchItemBegin(DragObject* sender);
    bool OnItemMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchItemEnd(DragObject* sender);

    void Awake() override;
    void Start() override;
    void Refresh() override;

    engine::Ref<engine::UISprite> mNew, mSelect, mSplit, mIcon;

protected:
    void DoSelectItem() { OnSelectItem.Raise(this); }

private:
    static engine::Vec2 TouchPixels();
    void SetIcon(const std::string& sprite);
    static void ShowBadge(engine::UISprite& s);
    static void HideBadge(engine::UISprite& s);

    State mCurState = State::None;
    std::string mDressKey;
    bool mIsSelected = false;
    bool mIsFirst = true;
    bool mIsMoved = false;
    bool mUnopenDrawn = false;
    engine::Vec2 mTouchPos{0};
};

#pragma once
// The four buttons (Rotate, Remove, Copy, Place) over a lifted building. Registered boxes,
// at most one per building, are reached by ChangeBtnState and closed by CloseAll.
#include <functional>
#include <map>

#include "engine/core/Core.h"

namespace engine {
class UIButton;
class UIWidget;
}  // namespace engine
class BuildingUnit;

class BuildOperateBox : public engine::Component {
    ENGINE_COMPONENT(BuildOperateBox, engine::Component)
public:
    enum class ButtonType { Remove = 0, Place = 1, Copy = 2, Rotate = 3 };
    using EventClickOpButton = engine::Event<void(ButtonType)>;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/BuildOperateBox";

    EventClickOpButton OnClickOpButton;
    bool CanRotate = false, CanCopy = false, CanPlace = false, CanRemove = false;

    static BuildOperateBox* Show(BuildingUnit* buildTarget,
                                 std::function<void(ButtonType)> callback, bool canRotate,
                                 bool canCopy, bool canPlace, bool canRemove);
    void Show(BuildingUnit* buildTarget);
    static void ChangeBtnState(BuildingUnit* buildTarget, bool canRotate, bool canCopy,
                               bool canPlace, bool canRemove);
    static void CloseAll();
    // The registered box of a building, or null.
    static BuildOperateBox* Find(const BuildingUnit* buildTarget);
    void Hide(bool removeInList, float delay);
    bool IsPlaying() const { return mIsPlaying; }

    void ResetBtnState();
    void ResetBoxPosition();
    void Init();
    void OnClickRotate();
    void OnClickRemove();
    void OnClickCopy();
    void OnClickPlace();

    void LateUpdate() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<BuildOperateBox>& t);

private:
    // Keyed by the building's address; entries whose box is gone are skipped and dropped.
    static std::map<const BuildingUnit*, engine::Ref<BuildOperateBox>>& sOperateBoxes();

    engine::Ref<BuildingUnit> mBuildTarget;
    bool mIsPlaying = false;
    bool mInited = false;
    engine::Ref<engine::UIButton> mCopyBtn, mRemoveBtn, mPlaceBtn, mRotateBtn;
    engine::Ref<engine::UIWidget> mRoot;
};

#pragma once
// A shortcut icon at the bottom left that slides in for a puppy whose first game is opened
// and carries a badge while a new dress waits; a tap tells the owner and clears the badge.
#include <functional>

#include "engine/core/Core.h"

namespace engine {
class UIButton;
class UISprite;
}  // namespace engine

class TakePhotoShortCut : public engine::Component {
    ENGINE_COMPONENT(TakePhotoShortCut, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/TakePhotoShortCut";
    std::function<void()> OnClick;

    static TakePhotoShortCut* Generate();
    void Show(int dogKey);
    void Hide();
    void OnClickIcon();
    void RefreshNewIcon();
    bool IsShowNew() const { return mIsShowNew; }

    void Awake() override;
    static void Describe(engine::TypeBuilder<TakePhotoShortCut>& t);

private:
    void ShowNew();
    void HideNew();
    engine::Ref<engine::UIButton> mIconBtn;
    engine::Ref<engine::UISprite> mNewIcon;
    bool mIsShowNew = false;
};

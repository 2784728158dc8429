#pragma once
// The level-up popup of the reward replay: the selected puppy cheering, "Lv." with the new
// level and the gems the activity paid; it closes by its button, or by itself 3 s after the
// first touch once it has been shown for 0.8 s.
#include <memory>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"
#include "framework/util/Delegates.h"

namespace engine {
class UILabel;
class UIButton;
class Shader;
class Renderer;
}  // namespace engine
namespace game_model {
class Animal;
}
class DragObject;

class LevelUpPopup : public PopupBoxBase {
    ENGINE_COMPONENT(LevelUpPopup, PopupBoxBase)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/LevelUpPopup";
    int aniKey = 0;
    int Level = 0;
    int count = 0;
    std::function<void(int)> OnGemGet;
    std::function<void(bool)> OnGetItemGif;

    static LevelUpPopup* Popup(int key, int level, int count, std::function<void(int)> onGemGet,
                               std::function<void(bool)> onGetItemGif);
    void OnClose();
    void OnOpenTouchEvent();
    void OnAutoDestroy();
    bool OnTouchAnyWhereBegin(DragObject* sender);
    void OnAnimationCompleted();
    game_model::Animal* Model() const { return mAnimal.Get(); }
    bool TouchArmed() const { return mArmed; }

    static void Describe(engine::TypeBuilder<LevelUpPopup>& t);

protected:
    void SuperStart() override;
    void OnShowedOver() override;

private:
    void RestoreShader();
    engine::Ref<engine::UILabel> mLevelNum;
    engine::Ref<engine::UILabel> mGemNumLab;
    engine::Ref<engine::UIButton> mBtnClose;
    engine::Ref<DragObject> TouchBoard;
    engine::Ref<game_model::Animal> mAnimal;
    std::shared_ptr<engine::Shader> mPlaceShader;
    std::shared_ptr<engine::Shader> mShader;
    engine::Ref<engine::Renderer> mBody;
    bool mArmed = false;
};

#pragma once
// The dress-up page: the selected puppy on a turntable, turned by drags and tapped to play,
// and the dress chest. "Ok" shows after the first choice and ends the page with a small
// reward; the dresses themselves are saved at every choice.
#include "activities/base/PMiniGame.h"
#include "engine/anim/AnimationClip.h"
#include "game_model/AniTags.h"

namespace game_model {
class Animal;
}
class DragObject;
class DressChest;
namespace engine {
class UIButton;
}

class DressUpScene : public PMiniGame {
    ENGINE_COMPONENT(DressUpScene, PMiniGame)
public:
    static constexpr float kHintInterval = 8;

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<game_model::Animal> mDog;
    bool mTouchDogMoved = false;
    float mDogRotateAngle = 180;
    engine::Ref<engine::GameObject> mBtnOk;
    engine::Ref<DressChest> mDressChest;

    PageNumber GetPageNum() const override { return PageNumber::DressUp; }
    void SuperAwake() override;
    void SuperStart() override;
    void InitGame() override;
    void OnClickGoback() override;
    void OnNotityGetFree(const std::string& getFreeLockKey, int rewarded) override;

    bool OnTouchDogBegin(DragObject* sender);
    bool OnDogMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchDogEnd(DragObject* sender);
    void OnDogAnimationCompleted(const std::string& name, int loopTimes);
    void OnTouchDogAnimationCompleted(const std::string& name);
    void ResetDogLookat();
    void WaitHintVoice();
    void OnHintVoice();

    static void Describe(engine::TypeBuilder<DressUpScene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void InitDog();
    void InitDressChest();
    void InitOkBtn();
    void PlayRole(const std::string& clip, engine::WrapMode wm, float fade);
    void SetDogCollider(bool on);
    std::string Tag(std::string game_model::AniTags::*role) const;
    uint64_t mTouchReaction = 0;  // token of the one-reaction completion handler
};

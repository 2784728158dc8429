#pragma once
// The title page (scene "Home"): the selected puppy runs in, the play button pops up and
// pulses, the puppy barks every five seconds, and play leaves for the yard "Main" through
// the loading overlay. Beside play: sound toggle, leaderboard, two store links, a social
// button without function and the free-video popup.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"

namespace engine {
class UIButton;
class UISprite;
}  // namespace engine
namespace game_model {
class Animal;
}
class DragObject;

class Home : public engine::Component {
    ENGINE_COMPONENT(Home, engine::Component)
public:
    static constexpr const char* FIRST_SCENE_NAME_DAY = "Main";
    static constexpr const char* FIRST_SCENE_NAME_NIGHT = "Main_Night";
    static constexpr const char* kPlayPath = "UI Root/Screen_Center/BtnPlay";
    static constexpr const char* kAnimalPosPath = "UI Root/Screen_Center/AnimalPos";
    static constexpr float kRunDistance = 750;
    static constexpr float kRunSeconds = 3;
    static constexpr float kBarkDelay = 2;
    static constexpr float kBarkEvery = 5;

    // Store pages the two link buttons open; empty for the shared links the corner menu and
    // the info dialog open too.
    std::string MoreGameUrl;
    std::string StorePageUrl;

    engine::Ref<DragObject> mBtnStart;
    engine::Ref<engine::UISprite> mSoundSpr;
    engine::Ref<engine::UIButton> mSoundBtn;  // not used
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Ref<game_model::Animal> animal;

    void Awake() override;
    void OnDestroy() override;

    bool StartGame(DragObject* sender);
    bool OnClickSound(DragObject* sender);
    bool OnClickGameCenter(DragObject* sender);
    bool OnClickMoreGame(DragObject* sender);
    bool OnClickInfo(DragObject* sender);
    bool OnClickFb(DragObject* sender);
    bool OnClickReward(DragObject* sender);
    void OpenGameCenter(DragObject* sender) { OnClickGameCenter(sender); }
    void FacebookLoginCall(bool /*blogin*/) {}

    // Called by name.
    void WaitScale();
    void PlayRanomBark();
    void OnAniBarkCompleted();

    // Times the puppy has barked since the page opened.
    int BarkCount() const { return mBarks; }

    static void Describe(engine::TypeBuilder<Home>& t);

private:
    void Subscribe(const char* name, bool (Home::*handler)(DragObject*));
    void RefreshSoundSprite();
    void OnRunInDone();
    void OnSwitchRefused();

    int mBarks = 0;
    bool mBarking = false;
};

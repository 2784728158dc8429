/*
 * Runs the title page as a chain of timed steps. Awake wires the buttons, shrinks play to nothing
 * and starts the puppy's run; the end of the run calls OnRunInDone, which grows the button and
 * schedules WaitScale, and that turns on the pulse and the repeating bark. The mBarking flag links
 * PlayRanomBark with OnAniBarkCompleted, because one completion event serves the run, idle and
 * bark clips. StartGame shrinks the button before it asks for the next scene, and OnSwitchRefused
 * brings it back if the request fails.
 */
#include "home/title/Home.h"
#include "framework/util/ToolUtils.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/app/LoadingScene.h"
#include "framework/media/Sound2D.h"
#include "framework/services/GameCenterManager.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/UrlOpener.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "game_model/tables/SoundTemplate.h"

ENGINE_REGISTER(Home)

namespace {

constexpr const char* kButtonSound = "Common:button";

}  // namespace

// Invoke and InvokeRepeating take method names as strings, so the names given here must stay in
// step with the strings used in OnRunInDone and WaitScale.
void Home::Describe(engine::TypeBuilder<Home>& t) {
    t.Setting("MoreGameUrl", &Home::MoreGameUrl)
        .Setting("StorePageUrl", &Home::StorePageUrl)
        .Method("WaitScale", &Home::WaitScale)
        .Method("PlayRanomBark", &Home::PlayRanomBark)
        .Method("OnAniBarkCompleted", &Home::OnAniBarkCompleted);
}

// Looks for the button at any depth below "UI Root". A missing object and an object without a
// DragObject both end in a warning, and the page goes on without that button.
void Home::Subscribe(const char* name, bool (Home::*handler)(DragObject*)) {
    engine::GameObject* go =
        ToolUtils::FindGameObjectByNameInAllChildren(engine::GameObject::Find("UI Root"), name);
    DragObject* drag = go != nullptr ? go->GetComponent<DragObject>() : nullptr;
    if (drag == nullptr) {
        engine::Log::Warning(std::string("Home: no button ") + name);
        return;
    }
    drag->OnClick.Add([this, handler](DragObject* s) { return (this->*handler)(s); }, this);
}

void Home::Awake() {
    engine::GameObject* play = engine::GameObject::Find(kPlayPath);
    if (play != nullptr) mBtnStart = play->GetComponent<DragObject>();
    // A missing play button is logged as an error but does not stop the page, so the later methods
    // test mBtnStart again.
    if (mBtnStart)
        mBtnStart->OnClick.Add([this](DragObject* s) { return StartGame(s); }, this);
    else
        engine::Log::Error("Home: no play button at " + std::string(kPlayPath));

    AnimalPos = engine::GameObject::Find(kAnimalPosPath);
    engine::GameObject* uiRoot = engine::GameObject::Find("UI Root");
    if (engine::GameObject* sound =
            ToolUtils::FindGameObjectByNameInAllChildren(uiRoot, "Btn_Sound"))
        mSoundSpr = sound->GetComponent<engine::UISprite>();

    Subscribe("Btn_Fb", &Home::OnClickFb);
    Subscribe("Btn_MoreGame", &Home::OnClickMoreGame);
    Subscribe("Btn_GameCenter", &Home::OnClickGameCenter);
    Subscribe("Btn_Share", &Home::OnClickInfo);
    Subscribe("Btn_Sound", &Home::OnClickSound);
    Subscribe("Btn_Reward", &Home::OnClickReward);

    // The puppy of the in-memory selection runs in; play waits for it.
    if (AnimalPos) {
        animal = game_model::Animal::Replace(game_model::GameManager::Instance().SelectedAniKey,
                                             AnimalPos.Get(), true, 1);
    }
    // Scale 0 hides the button while the object stays active; OnRunInDone grows it to 1.
    if (mBtnStart) mBtnStart->GetTransform().SetLocalScale(engine::Vec3(0));
    if (animal) {
        // The handler is added before the first clip starts. Completions of the run clip reach it
        // too and are ignored, since mBarking is still false.
        animal->OnAnimationCompleted.Add([this] { OnAniBarkCompleted(); }, this);
        animal->PlayAnimation("A_run", engine::WrapMode::Loop, 0.85f, 0.9f);
        engine::Transform& t = animal->GetTransform();
        engine::Ref<Home> self(this);
        // The target is relative to where the puppy was placed: one at x = -700 ends at x = 50
        // after 3 seconds. The InBack ease draws it back a little before it runs forward.
        engine::Tweens::LocalMove(t, t.LocalPosition() + engine::Vec3(kRunDistance, 0, 0),
                                  kRunSeconds)
            .SetEase(engine::Ease::InBack)
            .OnComplete([self] {
                // The page may be gone when the run ends, so the callback tests its reference
                // instead of using a bare this.
                if (self) self->OnRunInDone();
            });
    } else {
        engine::Log::Warning("Home: no puppy to run in");
        // Without a puppy there is no tween to end, so the next step is called directly; otherwise
        // play would stay at scale 0.
        OnRunInDone();
    }

    RefreshSoundSprite();
    // The music starts only if the sound table has this row; without it the page stays without
    // music.
    if (const auto* row = game_model::SoundTemplate::Tem("Common:Bg002"))
        Sound2D::PlayBackgroundMusic("Audio/" + row->Name, 1);
}

// Both handlers hold a bare this, so they are removed by the owner given to Add before the page is
// gone.
void Home::OnDestroy() {
    if (mBtnStart) mBtnStart->OnClick.RemoveOwner(this);
    if (animal) animal->OnAnimationCompleted.RemoveOwner(this);
}

void Home::OnRunInDone() {
    if (mBtnStart)
        engine::Tweens::Scale(mBtnStart->GetTransform(), engine::Vec3(1), 0.3f)
            .SetEase(engine::Ease::Linear);
    // The wait is slightly longer than the 0.3 s growth, so the pulse does not start while the
    // other tween still drives the button's scale.
    Invoke("WaitScale", 0.35f);
    if (animal) animal->PlayAnimation("A_idle", engine::WrapMode::Loop, 0.85f, 0.9f);
}

void Home::WaitScale() {
    if (mBtnStart)
        if (auto* pulse = mBtnStart->GetComponent<engine::TweenScale>()) pulse->SetEnabled(true);
    // Counted from the start of the run, the first bark comes after about 3 + 0.35 + 2 = 5.35 s
    // and the second after about 10.35 s.
    InvokeRepeating("PlayRanomBark", kBarkDelay, kBarkEvery);
}

void Home::PlayRanomBark() {
    ++mBarks;
    // Set before the clip starts, so that the next completion counts as the end of this bark. The
    // clip is played as a loop, and OnAniBarkCompleted is what ends it.
    mBarking = true;
    if (animal) animal->PlayAnimation("A_cry", engine::WrapMode::Loop, 1.0f, 0.9f);
    UiServices::PlaySoundEffect("Common:Dogbark");
}

void Home::OnAniBarkCompleted() {
    // Only the bark's completion turns the puppy back to idle; the idle loop's own
    // completions leave it be.
    if (!mBarking || !animal) return;
    mBarking = false;
    animal->PlayAnimation("A_idle", engine::WrapMode::Loop, 0.85f, 0.9f);
}

void Home::RefreshSoundSprite() {
    if (mSoundSpr) mSoundSpr->SetSpriteName(UiServices::IsMute() ? "Btn_SoundOff" : "Btn_SoundOn");
}

// Disables the button first, so a second tap cannot start another switch, and removes the pulse so
// that it does not work against the shrinking tween.
bool Home::StartGame(DragObject* /*sender*/) {
    if (!mBtnStart) return false;
    mBtnStart->SetEnabled(false);
    if (auto* pulse = mBtnStart->GetComponent<engine::TweenScale>()) engine::Object::Destroy(pulse);
    engine::Ref<Home> self(this);
    engine::Tweens::Scale(mBtnStart->GetTransform(), engine::Vec3(0), 0.3f)
        .SetEase(engine::Ease::InBack)
        .OnComplete([self] {
            // The scene switch is tried even if this page is already gone; only the way back after
            // a refusal needs it.
            if (!LoadingScene::GotoScene(FIRST_SCENE_NAME_DAY) && self) self->OnSwitchRefused();
        });
    UiServices::PlaySoundEffect(kButtonSound);
    return false;
}

// StartGame has destroyed the pulse component, so the button comes back at scale 1 without
// pulsing.
void Home::OnSwitchRefused() {
    // The yard cannot be opened: give the player the button back rather than a dead page.
    if (!mBtnStart) return;
    mBtnStart->SetEnabled(true);
    engine::Tweens::Scale(mBtnStart->GetTransform(), engine::Vec3(1), 0.3f)
        .SetEase(engine::Ease::OutBack);
}

bool Home::OnClickSound(DragObject* /*sender*/) {
    // The click is requested before the mute state flips, so the tap that turns sound off is
    // requested while sound is still on.
    UiServices::PlaySoundEffect(kButtonSound);
    UiServices::SetMute(!UiServices::IsMute());
    RefreshSoundSprite();
    return false;
}

bool Home::OnClickGameCenter(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    GameCenterManager::Instance().ShowLeaderboard();
    return false;
}

bool Home::OnClickMoreGame(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    UiServices::OpenURL(LinkSettings::Or(MoreGameUrl, LinkSettings::MoreGame));
    return false;
}

bool Home::OnClickInfo(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    UiServices::OpenURL(LinkSettings::Or(StorePageUrl, LinkSettings::StorePage));
    return false;
}

bool Home::OnClickFb(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    return false;
}

bool Home::OnClickReward(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    // The free-video popup is not part of this build yet.
    engine::Log::Info("UIGetFreeVideo: no free-video popup");
    return false;
}

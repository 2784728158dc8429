/*
 * Drives the feeding page as a loop of meals: a picker choice creates the food and flies it to the
 * floor, the puppy's events then report the end of eating and the return to the middle, and the
 * picker opens again. The picker subscription is the gate that keeps meals apart: a choice removes
 * it and the end of eating restores it. mCurrID carries the food number from the choice to the
 * payment. Separately, triggers near the edges start a repeated camera follow, which the puppy's
 * return to the middle cancels.
 */
#include "activities/feeding/P003Scene.h"

#include <algorithm>
#include <string>

#include "activities/feeding/P003AniAI.h"
#include "activities/feeding/P003GameBox.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/TriggerEvent.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WudgeToolsExtends.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/AniInfoBox.h"
#include "home/hud/RewardsGetEffect.h"

ENGINE_REGISTER(P003Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

// InvokeRepeating and CancelInvoke reach the camera method by this string, so it must stay equal
// to the one they pass.
void P003Scene::Describe(engine::TypeBuilder<P003Scene>& t) {
    t.Setting("Art", &P003Scene::Art)
        .Setting("UIRoot", &P003Scene::UIRoot)
        .Method("MoveCameraToDogTargetPos", &P003Scene::MoveCameraToDogTargetPos);
}

// Food n sits at index n - 1, so food 2 gives {5, 10}. A number outside 1 to 5, such as the
// initial 0 of mCurrID, gives {0, 0} instead of reading past the table.
P003Scene::Meal P003Scene::MealOf(int food) {
    return food >= 1 && food <= int(kMeals.size()) ? kMeals[size_t(food - 1)] : Meal{0, 0};
}

// A missing object is logged and returned as null, so callers have to test the result.
GameObject* P003Scene::FindInArt(const char* name) const {
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("P003Scene: the scene has no ") + name);
    return go;
}

void P003Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    InitAnimal();
    InitDesk();
    InitDish();
    InitProgressBarPanel();
    // A meal ends with the puppy's step burst and the experience flying to the bar.
    KeepPrefabsLoaded({"Particles/Step/Step", "UI/Game/Prefabs/GetExp"});
    // The meal's end then parses no file and makes no clip mid-frame.
    KeepTexturesLoaded({"Particles/Step/Spark", "Particles/Unlock/Spark"});
    KeepSoundsLoaded({"Common:Fire", "Common:Click001"});
}

void P003Scene::InitAnimal() {
    AnimalPos = FindInArt("AnimalPos");
    if (!AnimalPos) return;
    // Read before AnimalPos is handed to Replace, so the centre does not depend on what becomes of
    // that object.
    mCenterPos = AnimalPos->GetTransform().Position();
    mAniAI = P003AniAI::Replace(GameManager::Instance().SelectAniKey(), AnimalPos.Get(), true);
    if (!mAniAI) return;
    mAniAI->P003Scene_ = this;
    mAniAI->CurShadowType = game_model::Animal::ShadowType::None;
    CamFollowTarget = FindInArt("CamFollowTarget");
    GameObject& dog = mAniAI->GetGameObject();
    if (CamFollowTarget) CamFollowTarget->GetTransform().SetParent(&dog.GetTransform(), true);
    // The puppy is moved by code, not by forces. The kinematic body is there so that the trigger
    // volumes it runs into are reported to the relay.
    auto* body = dog.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* relay = dog.AddComponent<TriggerEvent>();
    relay->OnEventTriggerEnter.Add([this](engine::Collider& c) { OnDogTriggerEnter(c); }, this);
    mAniAI->OnEatOver.Add([this] { OnDogEatOver(); }, this);
    mAniAI->OnMoveToCenterOver.Add([this] { DogMoveToCenterOver(); }, this);
    mAniAI->OnBeginToEat.Add([this] { OnBeginToEat(); }, this);
}

// Run at the start and again after a meal. Passing this as the owner is what lets OnFoodSelected
// take the handler off with RemoveOwner.
void P003Scene::SubscribePicker() {
    if (mP003GameBox)
        mP003GameBox->OnItemSelected.Add([this](DragObject* d) { OnFoodSelected(d); }, this);
}

void P003Scene::InitDesk() {
    mP003GameBox = P003GameBox::Generate();
    if (!mP003GameBox) return;
    SubscribePicker();
    // The callback holds its own reference and tests it, since the picker may be gone by the time
    // it runs.
    const engine::Ref<P003GameBox> box = mP003GameBox;
    mP003GameBox->Show([box] {
        if (box && box->ScrollView())
            WudgeToolsExtends::ScrollViewAutoScroll(box->ScrollView(), 5, 0.3f);
    });
}

void P003Scene::InitDish() {
    FoodStartPos = FindInArt("FoodStartPos");
    FoodEndPos = FindInArt("FoodEndPos");
}

void P003Scene::InitProgressBarPanel() {
    mProgressSlider = ToolUtils::FindComponent<engine::UIProgressBar>(UIRoot.Get(), "Slider");
    if (mProgressSlider) mProgressSlider->SetValue(0);
}

bool P003Scene::OnFoodSelected(DragObject* sender) {
    // One meal at a time: no second food until this one is eaten.
    if (mP003GameBox) mP003GameBox->OnItemSelected.RemoveOwner(this);
    mFoodID = sender->Tag;
    OnEventTouchEnd.Raise();
    mCurrID = sender->Tag;
    FeedFoodEvent(sender);
    return false;
}

void P003Scene::FeedFoodEvent(DragObject* item) {
    if (!FoodStartPos || !FoodEndPos) return;
    // The tag is the last digit of the prefab path: tag 3 loads "Entities/Props/Prefab/Food_003".
    CurrFood = ToolUtils::InstantiatePrefab(kFoodPrefix + std::to_string(item->Tag),
                                            FoodStartPos.Get(), false);
    if (!CurrFood) return;
    if (item->Tag == 2) CurrFood->GetTransform().SetLocalEulerAngles(Vec3(52, 0, 0));
    ShowFood();
    ToolUtils::InstantiatePrefab("Projectors/ShadowProjector", CurrFood.Get(), true);
}

// Scene touch is off during the 0.8 second flight and comes back on landing. The completion event
// is raised last, so its listeners find the food already under FoodEndPos and the hint effect in
// place.
void P003Scene::ShowFood() {
    engine::Transform& food = CurrFood->GetTransform();
    food.SetLocalScale(Vec3(1));
    if (mP003GameBox) mP003GameBox->Hide();
    SetSceneTouchEnable(false);
    const engine::Ref<P003Scene> self(this);
    engine::Tweens::Move(food, FoodEndPos->GetTransform().Position(), 0.8f)
        .SetEase(engine::Ease::OutExpo)
        .OnComplete([self] {
            if (!self || !self->CurrFood || !self->FoodEndPos) return;
            self->CurrFood->GetTransform().SetParent(&self->FoodEndPos->GetTransform(), true);
            self->mFoodEffect = ToolUtils::InstantiatePrefab("Particles/FoodHint/FoodHint",
                                                             self->FoodEndPos.Get(), true);
            self->SetSceneTouchEnable(true);
            self->OnEventFeedFoodCompleted.Raise();
        });
}

void P003Scene::OnDogEatOver() {
    if (mFoodEffect) engine::Object::Destroy(mFoodEffect.Get());
    // Tested before the count goes up: at 4 this is the fifth meal. The code then runs on, so the
    // winning meal is paid like the others.
    if (mFoodCount == kMealsToWin - 1) {
        if (mP003GameBox) mP003GameBox->Hide();
        CompleteGame(2, 10, 20);
        ToolUtils::InstantiatePrefab("Particles/TrainFinish/TrainFinish", UIRoot.Get(), true);
    }
    SubscribePicker();
    ++mFoodCount;
    // Food 3, for example, pays 6 gems here, and AddExp doubles that to 12, the same as the exp
    // column of kMeals.
    const int gems = MealOf(mCurrID).gems;
    if (AniInfo)
        AniInfo->AddGem(gems);
    else
        GameManager::Instance().AddGemCount(gems);
    if (mAniAI && mAniAI->EffectPos) Common::ShowParticles("Step", mAniAI->EffectPos.Get(), 2);
    AddExp(gems);
}

// The reward flies for a while, so the callback holds references to the puppy and the info box and
// tests them on arrival. Without a box the flight heads for the origin.
void P003Scene::AddExp(int gems) {
    if (!mAniAI) return;
    const engine::Ref<P003AniAI> dog = mAniAI;
    const engine::Ref<AniInfoBox> box = AniInfo;
    const Vec3 dest = box ? box->GetPonyIconPos() : Vec3(0);
    RewardsGetEffect::Show(
        2 * gems, &dog->GetGameObject(), dest,
        [dog, box](int n) {
            if (!dog) return;
            // The level is read on both sides of the change, so ResetExp learns whether this
            // portion of experience moved the puppy to another level.
            const int before = dog->Level();
            dog->Exp(dog->Exp() + n);
            if (box) box->ResetExp(dog->Level() != before);
        },
        RewardsGetEffect::RewardsType::Exp);
}

// Cancelling stops further retargeting of the camera; a move already running still glides to its
// last spot.
void P003Scene::DogMoveToCenterOver() {
    CancelInvoke("MoveCameraToDogTargetPos");
    if (mAniAI) mAniAI->PlayAnimation("A_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
    if (mP003GameBox) mP003GameBox->Show(nullptr);
}

// Three named volumes start the follow, at once and then every 0.1 seconds, until
// DogMoveToCenterOver cancels it.
void P003Scene::OnDogTriggerEnter(engine::Collider& collider) {
    const std::string& name = collider.GetGameObject().Name();
    if (name == "CamTriggerLeft" || name == "CamTriggerRight" || name == "CamTriggerFront")
        InvokeRepeating("MoveCameraToDogTargetPos", 0, 0.1f);
}

void P003Scene::MoveCameraToDogTargetPos() {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || !mAniAI) return;
    engine::Transform& t = cam->GetTransform();
    // The spot is given in the puppy's own space; the camera may hang elsewhere.
    const engine::Transform& dogT = mAniAI->GetTransform();
    const Vec3 dog = dogT.LocalPosition();
    // The camera keeps a fixed height and stays 2.38 behind in z: a puppy at local (1, 0, 2) gives
    // (1, 0.688, -0.38). The spot then goes through world space into the space of the camera's
    // parent, as LocalMove needs.
    Vec3 spot(dog.x, 0.688f, dog.z - 2.38f);
    if (const engine::Transform* p = dogT.Parent()) spot = p->TransformPoint(spot);
    if (const engine::Transform* p = t.Parent()) spot = p->InverseTransformPoint(spot);
    // Called ten times a second while the puppy is near an edge: the running move turns to
    // the new spot rather than a new tween being made.
    if (mCameraMove.Target() == &t && mCameraMove.ChangeEndValue(spot)) return;
    // Reached when no follow is running that can be redirected; other tweens on the camera are
    // dropped so that two do not pull at it.
    engine::Tweens::Kill(&t);
    mCameraMove = engine::Tweens::LocalMove(t, spot, 0.75f).SetEase(engine::Ease::Linear);
}

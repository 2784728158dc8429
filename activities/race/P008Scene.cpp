/*
 * Carries a race from the first touch to the payout. Awake creates the player, hooks its events
 * and the touch board, and Start then hangs the camera on that player, so the order matters.
 * Touches drive the player's stages until its finish event removes the board, frees the camera and
 * schedules the podium. The podium step ranks the racers in the shared list and opens the popup,
 * whose callback completes the game with the reward.
 */
#include "activities/race/P008Scene.h"

#include <algorithm>

#include "activities/race/P008EvalutePopup.h"
#include "activities/race/P008Player.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "framework/media/Common.h"
#include "framework/ui/WudgeEventDelegate.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(P008Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;
using PonyStage = P008Ani::PonyStage;

// Invoke finds the podium step by its string, so the name registered here must match the one
// passed in OnPlayerFinish.
void P008Scene::Describe(engine::TypeBuilder<P008Scene>& t) {
    t.Setting("AniAcc", &P008Scene::AniAcc)
        .Setting("AniDefaultSpeed", &P008Scene::AniDefaultSpeed)
        .Setting("Art", &P008Scene::Art)
        .Setting("UIRoot", &P008Scene::UIRoot)
        .Method("OnShowPodium", &P008Scene::OnShowPodium);
}

// Places count from zero: 0 pays 20 exp and 40 gems, and any value other than 0 or 1 gets 12 and
// 20.
P008Scene::Reward P008Scene::RewardFor(int place) {
    if (place == 0) return {20, 40};
    if (place == 1) return {16, 30};
    return {12, 20};
}

void P008Scene::SortByDistance(std::vector<engine::Ref<P008Ani>>& anis) {
    // A racer gone with its object has run nowhere.
    auto x = [](const engine::Ref<P008Ani>& a) {
        return a ? a->GetTransform().Position().x : -1e30f;
    };
    // Equal distances keep their list order, and a racer that is gone sorts last: 3, gone, 7
    // becomes 7, 3, gone.
    std::stable_sort(anis.begin(), anis.end(),
                     [&x](const auto& a, const auto& b) { return x(a) > x(b); });
}

void P008Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    InitAnis();
    InitTouchboard();
    // An obstacle leaving the map puts up its snow burst.
    KeepPrefabsLoaded({"Particles/SnowCloud/SnowCloud"});
}

void P008Scene::SuperStart() {
    PMiniGame::SuperStart();
    InitCamera();
}

void P008Scene::InitGame() {
    PMiniGame::InitGame();
}

void P008Scene::SuperDestroy() {
    PMiniGame::SuperDestroy();
}

void P008Scene::InitAnis() {
    GameObject* spot = GameObject::Find("Art/Anis/Player");
    if (spot == nullptr) {
        engine::Log::Error("P008Scene: the scene has no Art/Anis/Player");
        return;
    }
    mPlayer = P008Player::Replace(GameManager::Instance().SelectAniKey(), spot);
    if (!mPlayer) return;
    mPlayer->OnFinish.Add([this](P008Ani* a) { OnPlayerFinish(a); }, this);
    mPlayer->OnGetSpeedUp.Add([this](P008Ani* a) { OnPlayerGetSpeedUp(a); }, this);
    mPlayer->OnBreakRush.Add([this](P008Ani* a) { OnBreakPlayerRush(a); }, this);
    // The list starts with the player alone, so the podium sort leaves it at index 0, which is
    // first place.
    mAnis = {engine::Ref<P008Ani>(mPlayer.Get())};
    // Set before any touch can start the race, because the rush speed is worked out from
    // DefaultSpeed when the Ready clip ends.
    mPlayer->Acc = AniAcc;
    mPlayer->DefaultSpeed = AniDefaultSpeed;
}

void P008Scene::InitTouchboard() {
    GameObject* board = GameObject::Find("TouchBoard");
    mTouchBoard = board ? board->GetComponent<WudgeEventDelegate>() : nullptr;
    if (!mTouchBoard) {
        engine::Log::Error("P008Scene: the scene has no TouchBoard");
        return;
    }
    mTouchBoard->OnTouchBegin.Add([this](WudgeEventDelegate* d) { OnTouchScreenBegin(d); }, this);
}

void P008Scene::InitCamera() {
    engine::Camera* cam = engine::Camera::Main();
    if (cam != nullptr && mPlayer) cam->GetTransform().SetParent(&mPlayer->GetTransform(), true);
}

void P008Scene::OnTouchScreenBegin(WudgeEventDelegate*) {
    if (!mPlayer) return;
    // The first touch only starts the race; each later one asks for a jump.
    if (!mIsGameStart) {
        mIsGameStart = true;
        mPlayer->SetStage(PonyStage::Ready, false);
        return;
    }
    mPlayer->SetStage(PonyStage::Jump, false);
}

void P008Scene::OnPlayerGetSpeedUp(P008Ani* sender) {
    if (sender != nullptr) sender->Rush();
}

void P008Scene::OnPlayerFinish(P008Ani*) {
    // With the board gone no more touches arrive, so a late jump can't disturb the finished
    // player.
    if (mTouchBoard) engine::Object::Destroy(&mTouchBoard->GetGameObject());
    mTouchBoard = nullptr;
    if (engine::Camera* cam = engine::Camera::Main()) {
        engine::Transform& t = cam->GetTransform();
        engine::Transform* artParent = Art ? Art->GetTransform().Parent() : nullptr;
        // The camera must leave the player before it glides, or it would still be carried along.
        // Without Art it gets no parent. The tween target is read after the small shift, so the
        // whole move is 0.08 + 1.3 = 1.38 along local x.
        t.SetParent(artParent, true);
        t.SetLocalPosition(t.LocalPosition() + Vec3(0.08f, 0, 0));
        engine::Tweens::LocalMove(t, t.LocalPosition() + Vec3(1.3f, 0, 0), 0.6f)
            .SetEase(engine::Ease::OutSine);
    }
    ToolUtils::InstantiatePrefab("Particles/TrainFinish/TrainFinish", UIRoot.Get(), true);
    Invoke("OnShowPodium", kPodiumDelay);
}

void P008Scene::OnShowPodium() {
    SortByDistance(mAnis);
    if (engine::Camera* cam = engine::Camera::Main()) cam->GetGameObject().SetActive(false);
    GameObject* end = Art ? ToolUtils::FindGameObjectByName(Art.Get(), "EndScenc") : nullptr;
    if (end == nullptr) {
        engine::Log::Error("P008Scene: the scene has no Art/EndScenc");
        return;
    }
    end->SetActive(true);
    int ranking = 0;
    // Index 0 goes to Ranking_1, index 1 to Ranking_2. Racers that are gone are skipped, and since
    // they sort last they leave no gap between the others.
    for (size_t i = 0; i < mAnis.size(); ++i) {
        const engine::Ref<P008Ani>& ani = mAnis[i];
        if (!ani) continue;
        ani->SetStage(PonyStage::Ranking, true);
        GameObject* mark =
            ToolUtils::FindGameObjectByNameInAllChildren(end, "Ranking_" + std::to_string(i + 1));
        if (mark != nullptr) {
            ToolUtils::AddChild(mark, &ani->GetGameObject(), true);
            if (auto* r = mark->GetComponent<engine::Renderer>()) r->SetEnabled(false);
        }
        if (ani.Get() == mPlayer.Get()) ranking = int(i);
    }
    mRanking = ranking;
    const Reward reward = RewardFor(ranking);
    // The popup may outlive the page, so its callback checks this reference before completing the
    // game.
    const engine::Ref<P008Scene> self(this);
    P008EvalutePopup::Popup(ranking, reward.gems, [self, reward] {
        if (self) self->CompleteGame(0, reward.exp, reward.gems);
    });
}

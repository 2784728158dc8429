/*
 * Puts the selected puppy under the runner's player when the page wakes and turns the score into
 * rewards when the game is completed. Describe registers DelayCompleteGame by name, so renaming it
 * means changing that string too.
 */
#include "activities/crossing/P002Scene.h"

#include "activities/crossing/P002AniAI.h"
#include "activities/crossing/trazzle/TzlPlayer.h"
#include "engine/core/Random.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(P002Scene)

using game_model::GameManager;

void P002Scene::Describe(engine::TypeBuilder<P002Scene>& t) {
    t.Setting("Art", &P002Scene::Art)
        .Setting("UIRoot", &P002Scene::UIRoot)
        .Method("DelayCompleteGame", &P002Scene::DelayCompleteGame);
}

void P002Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    InitAni();
}

void P002Scene::InitAni() {
    AnimalPos = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), kPlayerName);
    if (!AnimalPos) engine::Log::Error("P002Scene: the scene has no PlayerBimble");
    mAniAI = P002AniAI::Generate(GameManager::Instance().SelectedAniKey,
                                 AnimalPos ? &AnimalPos->GetTransform() : nullptr);
    // Init runs after the puppy has been generated under the player, but before its scale and
    // heading are set below.
    if (AnimalPos)
        if (auto* player = AnimalPos->GetComponent<Trazzle::TzlPlayer>()) player->Init();
    if (!mAniAI) return;
    engine::Transform& t = mAniAI->GetTransform();
    t.SetLocalScale(engine::Vec3(kPuppyScale));
    t.SetLocalEulerAngles(engine::Vec3(0, 90, 0));
    mAniAI->P002Scene_ = this;
    mAniAI->bInitCollider = false;
    mAniAI->CurShadowType = game_model::Animal::ShadowType::None;
}

void P002Scene::DelayCompleteGame() {
    const int s = GameManager::Instance().p002Score;
    // The third argument grows with the score alone, so a score of 0 makes it 0, while the second
    // still gets its random extra.
    CompleteGame(kCompleteDelay, s + engine::Random::Range(4, 7), s * kGemsPerPoint);
}

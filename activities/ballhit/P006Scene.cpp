/*
 * Sets up the puppy, the rack of balls and the progress bar, and connects their events into a
 * rally. A ball's throw arrives in OnThrowBall, which works out the target, launches the ball and
 * gives the flight's duration to the puppy. The puppy reports each hit to OnDogHitBall, whose
 * answer decides whether the ball comes back or the game ends. After the last hit the puppy runs
 * to the centre, and its arrival completes the game.
 */
#include "activities/ballhit/P006Scene.h"

#include <algorithm>
#include <string>

#include "activities/ballhit/P006Ball.h"
#include "activities/ballhit/P006Dog.h"
#include "activities/ballhit/P006ProgressBar.h"
#include "engine/core/Random.h"
#include "engine/scene/Resources.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniLevelTemplate.h"

ENGINE_REGISTER(P006Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

// The ball values set here replace each ball's own defaults when InitBalls copies them over.
void P006Scene::Describe(engine::TypeBuilder<P006Scene>& t) {
    t.Setting("Art", &P006Scene::Art)
        .Setting("UIRoot", &P006Scene::UIRoot)
        .Setting("MaxHitBallTimes", &P006Scene::MaxHitBallTimes)
        .Setting("PlayerHitBallVerticalVelocity", &P006Scene::PlayerHitBallVerticalVelocity)
        .Setting("PlayerHitBallGravity", &P006Scene::PlayerHitBallGravity)
        .Setting("DogHitBallVerticalVelocity", &P006Scene::DogHitBallVerticalVelocity)
        .Setting("DogHitBallGravity", &P006Scene::DogHitBallGravity)
        .Setting("BallRotateSpeed", &P006Scene::BallRotateSpeed);
}

// Clamped before it is scaled, so a drag beyond kMaxOffset lands no further out than one of
// exactly that length, on either side.
float P006Scene::CalcBallOffsetX(float screenOffsetX) {
    return std::clamp(screenOffsetX, -kMaxOffset, kMaxOffset) / kOffsetPerUnit;
}

// A missing object is logged and returned as null, and the callers carry on without it.
GameObject* P006Scene::FindInArt(const char* name) const {
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("P006Scene: the scene has no ") + name);
    return go;
}

void P006Scene::SuperStart() {
    PMiniGame::SuperStart();
    // The puppy has to come first: InitBalls gives up without it and takes the balls' scale from
    // its level.
    InitDog();
    InitBalls();
    InitProgressBar();
    InitDogCenterPos();
    KeepPrefabsLoaded({"Particles/HitBall/HitBall", "Particles/HitBall/HitBallPerfect",
                       "Particles/HitBall/HitBallGreat", "Particles/HitBall/HitBallEnd"});
    // The first hit of a rally then parses no file and makes no clip mid-frame.
    KeepSoundsLoaded({"Common:ballhit", "Common:Hit001", "Common:Win"});
}

void P006Scene::InitProgressBar() {
    mProgressBar = P006ProgressBar::Generate(MaxHitBallTimes);
}

void P006Scene::InitDog() {
    GameObject* pos = FindInArt("AnimalPos");
    if (pos == nullptr) return;
    mDog = P006Dog::Replace(GameManager::Instance().SelectedAniKey, pos, true);
    if (!mDog) return;
    mDog->Init();
    // The value returned here goes straight back to the puppy, which passes it to the ball as the
    // last-hit flag.
    mDog->OnHitBall.Add([this](int times) { return OnDogHitBall(times); }, this);
}

void P006Scene::InitBalls() {
    // Without the puppy there is nobody to play with: the rack stays empty.
    if (!mDog) return;
    const auto* level = mDog->LevelTemplate();
    // A puppy without a level template counts as scale 1.
    const float s = BallScale(level ? level->Scale : 1.0f);
    for (int i = 1; i <= kBalls; ++i) {
        const std::string name = "Ball_0" + std::to_string(i);
        GameObject* go = FindInArt(name.c_str());
        // A missing ball is skipped and the later ones move up. Without Ball_02, Ball_03 gets
        // index 2, and with it that index's trail and hit effects.
        if (go == nullptr) continue;
        auto* ball = go->AddComponent<P006Ball>();
        mBalls.emplace_back(ball);
        go->GetTransform().SetLocalScale(Vec3(s));
    }
    for (size_t k = 0; k < mBalls.size(); ++k) {
        P006Ball& ball = *mBalls[k];
        // The balls rise one after another, at 0.3, 0.6, 0.9 seconds and so on.
        ball.Show(0.3f + 0.3f * float(k));
        ball.OnSelected.Add([this](P006Ball* b) { OnSelectBall(b); }, this);
        ball.OnThrowed.Add([this](P006Ball* b, float x) { OnThrowBall(b, x); }, this);
        // Set in the same pass that creates the balls, because SuperStart builds the trail's path
        // from it.
        ball.Index = int(k) + 1;
        ball.PlayerHitBallVerticalVelocity = PlayerHitBallVerticalVelocity;
        ball.PlayerHitBallGravity = PlayerHitBallGravity;
        ball.DogHitBallVerticalVelocity = DogHitBallVerticalVelocity;
        ball.DogHitBallGravity = DogHitBallGravity;
        ball.BallRotateSpeed = BallRotateSpeed;
    }
    // OnThrowBall empties mBalls; this copy keeps the full rack.
    mAllBalls = mBalls;
}

void P006Scene::InitDogCenterPos() {
    mDogCenterPos = FindInArt("DogCenterPos");
}

void P006Scene::OnSelectBall(P006Ball* ball) {
    Common::PlaySoundEffect("Common:button");
    // Clearing the whole rack first leaves exactly one ball selected, whichever was chosen before.
    for (const auto& b : mBalls)
        if (b) b->IsSelected(false);
    ball->IsSelected(true);
}

void P006Scene::OnThrowBall(P006Ball* ball, float offsetX) {
    // The first throw settles which ball is played: the others hide and the list is emptied, so
    // later throws in the rally find nothing to hide.
    for (const auto& b : mBalls)
        if (b && b.Get() != ball) b->Hide();
    mBalls.clear();
    if (!mDog) return;
    const Vec3 dog = mDog->GetTransform().Position();
    // The sideways aim starts from the ball's own x, while height and depth come from the puppy:
    // 0.6 above its position and 0.2 towards the player.
    const Vec3 target(ball->GetTransform().Position().x + CalcBallOffsetX(offsetX), dog.y + 0.6f,
                      dog.z - 0.2f);
    // The ball is launched first because the puppy's plan needs the duration. No landing callback
    // is given, since the puppy's own timing brings the ball back.
    const float duration = ball->PlayerHitBall(nullptr, target);
    mDog->HitBall(duration, ball);
}

// Runs inside the puppy's HitBallBack, before the ball is sent off. True makes this the last hit,
// so the ball is removed instead of returned.
bool P006Scene::OnDogHitBall(int times) {
    if (!mProgressBar) {
        // Without the bar the count still ends the game.
        if (times < MaxHitBallTimes) return false;
    } else {
        mProgressBar->Value(times);
        // The bar has already clamped the count, so reaching its maximum ends the game even if
        // times has gone past it.
        if (mProgressBar->Value() < mProgressBar->MaxValue) return false;
        mProgressBar->Hide(2);
    }
    if (mDog) {
        // Without a centre marker the puppy's own position is used; the distance is then zero and
        // it arrives as soon as the 1.5 second delay is over, so the game still completes.
        const Vec3 centre = mDogCenterPos ? mDogCenterPos->GetTransform().Position()
                                          : mDog->GetTransform().Position();
        mDog->RunToDestion(1.5f, centre, [this] { OnDogArrivedAtCentre(); });
    }
    return true;
}

// Called by the puppy on arrival, including when it had no distance to run.
void P006Scene::OnDogArrivedAtCentre() {
    CompleteGame(1.5f, engine::Random::Range(8, 15), engine::Random::Range(25, 35));
    ToolUtils::InstantiatePrefab("Particles/TrainFinish/TrainFinish", UIRoot.Get(), true);
}

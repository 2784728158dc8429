#pragma once
// The ball-hitting page: a rally between the player and the selected puppy on a lawn court.
// Four balls rise onto a rack; a tap selects one and a second tap hits it, or a swipe sends
// it straight from the rack. The puppy runs under the ball and hits it back, and the player
// hits the return with a tap. Every puppy hit fills the bar; the eighth ends the game, the
// puppy runs to the middle and the page completes. A missed return only comes up again.
#include <memory>
#include <vector>

#include "activities/base/PMiniGame.h"

class P006Ball;
class P006Dog;
class P006ProgressBar;

namespace engine {
class AudioClip;
}

class P006Scene : public PMiniGame {
    ENGINE_COMPONENT(P006Scene, PMiniGame)
public:
    static constexpr int kBalls = 4;
    static constexpr float kMaxOffset = 200;  // UI units of sideways finger travel
    static constexpr float kOffsetPerUnit = 100;

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;

    int MaxHitBallTimes = 8;
    float PlayerHitBallVerticalVelocity = 5;
    float PlayerHitBallGravity = 6;
    float DogHitBallVerticalVelocity = 3;
    float DogHitBallGravity = 4;
    float BallRotateSpeed = 10;

    std::vector<engine::Ref<P006Ball>> mBalls;
    engine::Ref<P006Dog> mDog;
    engine::Ref<P006ProgressBar> mProgressBar;
    engine::Ref<engine::GameObject> mDogCenterPos;
    // Every ball the page set up, thrown or not (for tests and tools).
    std::vector<engine::Ref<P006Ball>> mAllBalls;

    PageNumber GetPageNum() const override { return PageNumber::P006; }
    void SuperAwake() override { PMiniGame::SuperAwake(); }
    void SuperStart() override;
    void InitGame() override { PMiniGame::InitGame(); }

    void OnSelectBall(P006Ball* ball);
    void OnThrowBall(P006Ball* ball, float offsetX);
    bool OnDogHitBall(int times);
    static float CalcBallOffsetX(float screenOffsetX);
    void InitProgressBar();

    // The ball size for a puppy's level scale.
    static float BallScale(float levelScale) { return levelScale - 0.35f; }

    static void Describe(engine::TypeBuilder<P006Scene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void InitDog();
    void InitBalls();
    void InitDogCenterPos();
    void OnDogArrivedAtCentre();
};

#pragma once
// The race page: the selected puppy runs along the track with the camera riding along, and
// touches anywhere make it jump. At the finish line the camera lets go, the racers stand on
// the podium by the distance they ran, and the result popup pays by place.
#include <vector>

#include "activities/base/PMiniGame.h"

class P008Ani;
class P008Player;
class WudgeEventDelegate;

class P008Scene : public PMiniGame {
    ENGINE_COMPONENT(P008Scene, PMiniGame)
public:
    struct Reward {
        int exp;
        int gems;
    };
    static constexpr float kPodiumDelay = 2;

    float AniAcc = 1;
    float AniDefaultSpeed = 0.5f;
    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;

    std::vector<engine::Ref<P008Ani>> mAnis;
    engine::Ref<P008Player> mPlayer;
    bool mIsGameStart = false;
    engine::Ref<WudgeEventDelegate> mTouchBoard;
    int mRanking = -1;  // the player's place once the podium is up

    // What a place pays: the first and second their own, every other the third's.
    static Reward RewardFor(int place);
    // Racers by distance run, furthest first.
    static void SortByDistance(std::vector<engine::Ref<P008Ani>>& anis);

    PageNumber GetPageNum() const override { return PageNumber::P008; }
    void SuperAwake() override;
    void SuperStart() override;
    void InitGame() override;
    void SuperDestroy() override;

    void OnTouchScreenBegin(WudgeEventDelegate* sender);
    void OnPlayerFinish(P008Ani* sender);
    void OnPlayerGetSpeedUp(P008Ani* sender);
    void OnBreakPlayerRush(P008Ani*) {}
    // Called by name.
    void OnShowPodium();

    static void Describe(engine::TypeBuilder<P008Scene>& t);

private:
    void InitAnis();
    void InitTouchboard();
    void InitCamera();
};

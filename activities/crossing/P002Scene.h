#pragma once
// The road-crossing page: the selected puppy becomes the crossing runner's player, and the
// runner's go-to-main action ends the page with a reward by the run's score.
#include "activities/base/PMiniGame.h"

class P002AniAI;

class P002Scene : public PMiniGame {
    ENGINE_COMPONENT(P002Scene, PMiniGame)
public:
    static constexpr const char* kPlayerName = "PlayerBimble";
    static constexpr float kPuppyScale = 2.5f;
    static constexpr float kCompleteDelay = 0.6f;
    static constexpr int kGemsPerPoint = 20;

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Ref<P002AniAI> mAniAI;

    PageNumber GetPageNum() const override { return PageNumber::P002; }
    void SuperAwake() override;
    void InitAni();
    void DelayCompleteGame();

    static void Describe(engine::TypeBuilder<P002Scene>& t);
};

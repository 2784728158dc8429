#pragma once
// The selected puppy of the ball-hitting page. It sits facing the player; for each ball sent
// its way it runs sideways under the landing point (or leans when the point is close),
// swings as the ball arrives and sends it back, counting its hits and asking the page after
// each whether that was the last. At the end it runs to the middle of the court.
#include <functional>

#include "framework/util/Delegates.h"
#include "game_model/Animal.h"

class P006Ball;

class P006Dog : public game_model::Animal {
    ENGINE_COMPONENT(P006Dog, game_model::Animal)
public:
    using ED_Bool_I = engine::Event<bool(int)>;

    static constexpr float kSwing = 0.4f;      // the last part of a flight belongs to the swing
    static constexpr float kLeanReach = 0.2f;  // closer than this the puppy leans
    static constexpr float kLeanDegrees = 45;
    static constexpr float kRunSecondsPerUnit = 0.5f;
    static constexpr float kEndRunSpeed = 1.9f;
    // Where its hits send the ball: x drawn within +-kReturnSpread, on the player's side.
    static constexpr float kReturnSpread = 0.6f;
    static constexpr float kReturnY = 0.5f;
    static constexpr float kReturnZ = -4.3f;

    static P006Dog* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P006Dog>(key, replaceTarget, autoDesrotyTarget, 1);
    }

    // How the puppy meets a ball landing dx to its side in `duration` seconds.
    struct Plan {
        bool lean = false;
        float leanDegrees = 0;  // the lean's z angle
        float wait = 0;         // before the swing starts (lean) or after the run (run)
        float run = 0;          // seconds of running
        float clipSpeed = 1;    // of the run clip
        float hitAt = 0;        // seconds after HitBall when the ball goes back
    };
    static Plan PlanFor(float dx, float duration);

    int mHitBallTimes = 0;
    ED_Bool_I OnHitBall;
    engine::Vec3 mDestPos{0};
    ED_Void mCallbakc;

    void Init();
    void HitBall(float duration, P006Ball* ball);
    void RunToDestion(float delay, engine::Vec3 posInWorld, ED_Void callback);
    void OnRunToDestion();

    void SuperAwake() override { Animal::SuperAwake(); }
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override { Entity::OnTick(); }

    static void Describe(engine::TypeBuilder<P006Dog>& t);

private:
    engine::Coroutine Meet(Plan plan, engine::Vec3 hitPoint, bool toPlusX,
                           engine::Ref<P006Ball> ball);
    void HitBallBack(const engine::Ref<P006Ball>& ball);
    void OnDogAniCompleted(const std::string& name);

    engine::CoroutineId mMeeting{};
    bool mMeetingRunning = false;
};

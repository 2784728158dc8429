#pragma once
// One ball of the ball-hitting page. On the rack a tap selects it and an upward swipe throws
// it; a selected ball, or one coming back from the puppy, is hit by a tap. The page decides
// where a throw goes; the ball flies (ThrowObj), spins, and shows the hit effects. A return
// that nobody hits lands behind the player and the ball comes up again in front.
#include "activities/ballhit/ThrowObj.h"

namespace engine {
class ParticleSystem;
}

class P006Ball : public ThrowObj {
    ENGINE_COMPONENT(P006Ball, ThrowObj)
public:
    enum class State { Start, PlayerThrowing, DogThrowing, WaitHitBall, HittingBall, Idle };
    using EventBall = engine::Event<void(P006Ball*)>;
    using EventThrowBall = engine::Event<void(P006Ball*, float)>;

    // Finger travel, in UI units, that makes a rack touch a swipe or a tap.
    static constexpr float kSwipeUp = 100;
    static constexpr float kTapSlop = 8;
    // The returning ball can be hit once it is this near the player (its local z).
    static constexpr float kHitOpenZ = 2;
    static constexpr float kHoldToHit = 0.06f;
    static constexpr float kPerfectOpens = 0.3f;
    static constexpr float kPerfectLasts = 0.2f;
    inline static const engine::Vec3 kRestartFrom{0.6f, 0, -1.2f};
    inline static const engine::Vec3 kRestartAt{0.6f, 0.8f, -1.2f};

    int Index = 1;
    float PlayerHitBallVerticalVelocity = 5;
    float PlayerHitBallGravity = 6;
    float DogHitBallVerticalVelocity = 3;
    float DogHitBallGravity = 4;
    float BallRotateSpeed = 10;

    EventBall OnSelected;
    EventThrowBall OnThrowed;

    bool IsSelected() const { return mIsSelected; }
    void IsSelected(bool selected);
    State CurState() const { return mCurState; }
    bool IsPerfectHit() const { return mIsPerfectHit; }

    void Show(float delay);
    void Hide();
    float PlayerHitBall(ED_Void_Go callback, engine::Vec3 targetPos);
    void DogHitBall(ED_Void_Go callback, engine::Vec3 targetPos, bool isLastHit);
    void Restart();

    // Delayed calls by name.
    void OnThrowBall();
    void OnOpenPerfectHit();
    void OnClosePerfectHit();
    void InitShadow() {}

    // The hit effect a player's hit of ball `index` shows, by whether the perfect window
    // was open; and the puppy's.
    static const char* PlayerHitEffect(int index, bool perfect);
    static const char* DogHitEffect(int index, bool isLastHit);

    void OnPress(bool down) override;
    void OnDrag(engine::Vec2 delta) override;

    engine::Ref<engine::GameObject> mBall;
    engine::Vec3 mHidePos{0}, mSelectPos{0}, mUnSelectPos{0};
    engine::Vec2 mTouchOffset{0};

    static void Describe(engine::TypeBuilder<P006Ball>& t);

protected:
    void SuperAwake() override;
    void SuperStart() override;
    void OnUpdate() override;

private:
    void RefreshSelected();
    void DestroyBall();
    void PlayFx(const engine::Ref<engine::ParticleSystem>& fx, bool play);
    engine::Ref<engine::ParticleSystem> MakeFx(const std::string& path, engine::GameObject* root);
    void ShowHitEffect(const char* path, const engine::Ref<engine::GameObject>& root);
    engine::Vec2 TravelSincePress() const;
    static engine::Vec2 TouchPosition();

    State mCurState = State::Start;
    bool mIsSelected = false;
    bool mIsHide = false;
    bool mIsPerfectHit = false;
    engine::Ref<engine::GameObject> mArtRoot, mEffectRoot, mHintRoot, mBackEffectRoot;
    engine::Ref<engine::GameObject> mShadow;
    engine::Ref<engine::ParticleSystem> mTrailFx, mHitTipFx, mNoteFx;
    engine::Vec2 mTouchPos{0};
    engine::Vec3 mLastPos{0};
};

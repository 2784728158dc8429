#pragma once
// A puppy of the yard: rests with a rotation of idle clips, roams its own part of the yard,
// walks where the player taps, sleeps behind a lock while locked, runs to the camera when
// called and lies there during the close-up. It carries its selection ring, its size by
// level, and the talk bubble above its head (call bubble or game tip).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "framework/util/StagePerformer.h"
#include "game_model/Animal.h"
#include "game_model/PageNumber.h"

namespace engine {
class NavMeshAgent;
class NavMeshObstacle;
class Collider;
}  // namespace engine
class RandomPoints;
class YardPage;
class SelectPonyInfo;
class MainTouchEventDelegate;

class MainAniAI : public game_model::Animal {
    ENGINE_COMPONENT(MainAniAI, game_model::Animal)
public:
    using Event = engine::Event<void(MainAniAI*)>;
    static constexpr const char* kBubblePrefab = "Entities/Items/Prefab/DialogBoxTips";
    static constexpr const char* kLockPrefab = "Entities/Items/Prefab/Dog_Lock";
    static constexpr const char* kSelectFx = "Particles/SelectDog/SelectDog";
    static constexpr const char* kLockFx = "Particles/Lock/Lock";
    static constexpr int kSelectedPriority = 60;

    Event OnTouchTips;
    Event OnSelected;
    Event OnBeCalled;

    engine::Ref<YardPage> MainScene_;
    engine::Vec3 DestPos{-3.4028235e38f};
    engine::Ref<RandomPoints> mRandomPoints;

    static MainAniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget,
                              int level);
    static MainAniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0));

    bool Selected() const { return mSelected; }
    void Selected(bool value);
    Tarvex::StagePerformer& Stage() { return *mStage; }
    std::string CurStage() const { return mStage ? mStage->GetCurStage() : "None"; }
    float StageTickTime() const;
    void SetRadnomPoint(RandomPoints* points);
    void ChangeScale();
    void ChangeLevel();
    void TouchDog(const std::string& aniName);
    void InitPonyInfo();
    // Takes the lock flag again from the table row and the saved unlock.
    void RefreshLock();

    // ---- bubble ----
    void ShowCallObject();
    void HideCallObject();
    void HideTips();
    game_model::PageNumber QueryCurTips() const { return mCurTip; }
    bool IsCallObjShowed() const { return mCallObjShowed; }
    void ShowTips(game_model::PageNumber page);
    void ShowTips(const std::string& name);
    void ShowRandomTip();
    engine::GameObject* Bubble() const { return mDialogTips.Get(); }

    // Called by name.
    void WaitHideTips();
    void HideRandomTip();
    void OnRandomGameTips();
    void OnStartLyingOnScreen();
    void ChangeScaleByName() { ChangeScale(); }

    void OnClickTips();
    void OnClickSelf();
    void OnDoubleClickSelf();

    engine::NavMeshAgent* Agent() const { return mAgent.Get(); }
    engine::GameObject* LockObject() const { return mLockObject.Get(); }
    engine::GameObject* SelectedFx() const { return mSelectedFx.Get(); }
    // Seconds between two game-tip ticks, drawn on the first frame.
    int TipsInterval() const { return mTipsInterval; }

    void SuperAwake() override;
    void SuperStart() override;
    void OnTick() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<MainAniAI>& t);

private:
    void BuildStages();
    void BuildBubble();
    float S() const;
    int P() const;
    void SetPriority(int p);
    void EnableAgent(bool on);
    void EnableObstacle(bool on);
    void EnableBody(bool on);
    void Play(const std::string& clip, float fade, float threshold, bool loop = true);
    bool Overlaps() const;
    void GoToPoint(int index);
    void ShrinkBubble();
    // Scales the bubble towards `to` with the one tween it keeps; at the end a shrunk bubble
    // goes inactive and a grown one stays shown.
    void ScaleBubble(float to, engine::Ease ease);
    void OnBubbleScaled();
    void HideDueTips();
    void RndStrs(std::vector<std::string>& list);
    void PlayNextIdle(float fade);
    void OnIdleAniCompleted(const std::string& name, Entity* sender, int loopTimes);
    void OnIdleLockAniCompleted(const std::string& name, Entity* sender, int loopTimes);
    void AddOnceHandler(void (MainAniAI::*fn)());
    void OnTouchOver();
    void OnLeaveOver();
    void OnLyingOver();
    void RemoveOnceHandler();

    std::unique_ptr<Tarvex::StagePerformer> mStage;
    engine::Ref<engine::NavMeshAgent> mAgent;
    engine::Ref<engine::NavMeshObstacle> mObstacle;
    engine::Ref<engine::GameObject> mSelectedFx;
    engine::Ref<engine::GameObject> mLockObject;
    engine::Ref<SelectPonyInfo> mSelectPonyInfo;
    engine::Ref<MainTouchEventDelegate> mBubbleTouch;
    game_model::PageNumber mCurTip = game_model::PageNumber::None;
    std::string mTouchAni;
    bool mSelected = false;
    bool mCallObjShowed = false;
    // Which idle stage hears the end of a clip.
    enum class AniListener { None, Idle, IdleLock };
    AniListener mAniListener = AniListener::None;
    int _idleAnimationIndex = 0;
    int _idleLockAnimationIndex = 0;
    int mTipsInterval = 8;
    engine::Tween mBubbleTween;
    bool mBubbleShrinking = false;
    // When each shown tip hides again (scaled seconds), soonest first.
    std::vector<float> mTipHides;
    // One clip-completed handler at a time waits for the clip that a stage started.
    uint64_t mOnceToken = 0;
    bool mHasOnce = false;
};

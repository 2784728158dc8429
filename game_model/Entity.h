#pragma once
// Base of every animated character: plays clips of the object's clip player by name with a
// cross-fade and a completion threshold, tells listeners each time the current clip counts
// as completed (with the number of completions since it was played), and gives subclasses
// a per-frame hook that runs after that check.
//
// Completion relies on the clip player's wrap modes: a looping clip's time grows past its
// length, so it completes at the threshold of every loop and re-arms when its time passes
// the length; a clip played once stops at its end with its time at 0, so it re-arms on the
// next frame and, no longer playing, completes again on the frame after.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Settings.h"

namespace game_model {

class Entity : public engine::Component {
    ENGINE_COMPONENT(Entity, engine::Component)
public:
    using AnimationCompleted = engine::Event<void()>;
    // (clip name, sender, completions since the clip was played: 1 for the first)
    using AnimationCompletedWithName = engine::Event<void(const std::string&, Entity*, int)>;

    Entity() = default;
    ~Entity() override = default;

    AnimationCompleted OnAnimationCompleted;
    AnimationCompletedWithName OnAnimationCompletedWithName;

    // Per-frame hook of subclasses, after the completion check.
    virtual void OnTick() {}
    virtual void OnNotifyAnimationCompleted(const std::string& /*name*/) {}
    // Once, cross-faded over fadelength seconds; completes at maxAniCompletedProcess of its
    // length. A clip the player lacks leaves the entity as it was (and is logged).
    virtual void PlayAnimation(const std::string& name, float fadelength,
                               float maxAniCompletedProcess);
    virtual void PlayAnimation(const std::string& name, engine::WrapMode wm, float fadelength,
                               float maxAniCompletedProcess);
    // Stops every clip of the player.
    virtual void StopAnimation();

    float AnimationSpeed() const { return mAnimationSpeed; }
    // Applies at once to the current clip, and to every clip played later.
    void AnimationSpeed(float speed);
    // Current clip's time over its length (above 1 while a looping clip runs on); 1 when the
    // player plays nothing or lacks the current clip.
    float AnimationSchedule() const;
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

    // Plays name with wm after delay seconds (cross-fade 0.1, threshold 0.9). A second call
    // before the first fires replaces the clip both calls play.
    void DelayPlayAnimation(float delay, const std::string& name, engine::WrapMode wm);
    // The delayed call, by the name "DelayPlay".
    void DelayPlay();

    const std::string& CurrentAnimationName() const { return mCurrentAnimationName; }
    float MaxAniCompletedProcess() const { return mMaxAniCompletedProcess; }
    int LoopTimes() const { return mLoopTimes; }
    bool IsCompleted() const { return mIsCompleted; }
    // The object's clip player, or null.
    engine::Animation* ClipPlayer() const;

    void Update() override;

    static void Describe(engine::TypeBuilder<Entity>& t);

protected:
    // The completion check of one frame.
    void CheckAnimationCompleted();

    std::string mCurrentAnimationName;
    float mMaxAniCompletedProcess = 0.9f;
    float mAnimationSpeed = 1.0f;
    std::string mDelayAniName;
    engine::WrapMode mDelayMode = engine::WrapMode::Loop;
    int mLoopTimes = 0;
    bool mIsCompleted = false;
};

}  // namespace game_model

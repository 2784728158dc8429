/*
 * Plays named clips on the object's animation component and decides frame by frame when the
 * current one counts as completed. PlayAnimation sets the shared state (clip name, threshold,
 * completed flag, count), and Update has CheckAnimationCompleted test it before OnTick runs. The
 * component is looked up again on each use, and an object without one makes these methods do
 * nothing or return a neutral value.
 */
#include "game_model/Entity.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace game_model {

// The text "DelayPlay" matches the string DelayPlayAnimation passes to Invoke, so the two must be
// renamed together.
void Entity::Describe(engine::TypeBuilder<Entity>& t) {
    t.Setting("AnimationSpeed", &Entity::mAnimationSpeed)
        .Setting("MaxAniCompletedProcess", &Entity::mMaxAniCompletedProcess)
        .Method("DelayPlay", &Entity::DelayPlay)
        .Method("StopAnimation", &Entity::StopAnimation);
}

engine::Animation* Entity::ClipPlayer() const {
    return GetGameObject().GetComponent<engine::Animation>();
}

void Entity::PlayAnimation(const std::string& name, float fadelength,
                           float maxAniCompletedProcess) {
    PlayAnimation(name, engine::WrapMode::Once, fadelength, maxAniCompletedProcess);
}

void Entity::PlayAnimation(const std::string& name, engine::WrapMode wm, float fadelength,
                           float maxAniCompletedProcess) {
    engine::Animation* player = ClipPlayer();
    if (player == nullptr) return;
    engine::AnimationState* state = player->GetState(name);
    if (state == nullptr) {
        // Without the clip there is no wrap mode or speed to set; keep the current one.
        engine::Log::WarningF("{}: no clip '{}' to play", GetGameObject().Path(), name);
        return;
    }
    player->CrossFade(name, fadelength);
    mMaxAniCompletedProcess = maxAniCompletedProcess;
    state->SetWrapMode(wm);
    state->SetSpeed(mAnimationSpeed);
    mCurrentAnimationName = name;
    // The count restarts even when the same clip is played again, so its next completion is number
    // 1.
    mIsCompleted = false;
    mLoopTimes = 0;
}

void Entity::StopAnimation() {
    if (engine::Animation* player = ClipPlayer()) player->Stop();
}

void Entity::AnimationSpeed(float speed) {
    mAnimationSpeed = speed;
    if (engine::Animation* player = ClipPlayer()) {
        if (engine::AnimationState* state = player->GetState(mCurrentAnimationName))
            state->SetSpeed(speed);
    }
}

float Entity::AnimationSchedule() const {
    engine::Animation* player = ClipPlayer();
    if (player == nullptr || !player->IsPlaying()) return 1.0f;
    engine::AnimationState* state = player->GetState(mCurrentAnimationName);
    if (state == nullptr) return 1.0f;
    const float length = state->Length();
    // A clip of zero length counts as finished, which also avoids dividing by zero.
    return length > 0 ? state->Time() / length : 1.0f;
}

bool Entity::IsPlaying() const {
    engine::Animation* player = ClipPlayer();
    return player != nullptr && player->IsPlaying();
}

bool Entity::IsPlaying(const std::string& name) const {
    engine::Animation* player = ClipPlayer();
    return player != nullptr && player->IsPlaying(name);
}

void Entity::DelayPlayAnimation(float delay, const std::string& name, engine::WrapMode wm) {
    mDelayAniName = name;
    mDelayMode = wm;
    Invoke("DelayPlay", delay);
}

void Entity::DelayPlay() {
    PlayAnimation(mDelayAniName, mDelayMode, 0.1f, 0.9f);
}

void Entity::Update() {
    // Listeners raised by the check may destroy this entity, so OnTick is called only while the
    // reference still holds.
    const engine::Ref<Entity> self(this);
    CheckAnimationCompleted();
    if (self) OnTick();
}

void Entity::CheckAnimationCompleted() {
    engine::Animation* player = ClipPlayer();
    if (player == nullptr) return;
    engine::AnimationState* state = player->GetState(mCurrentAnimationName);
    if (state == nullptr) return;

    const float length = state->Length();
    // With length 2 and threshold 0.9 a looping clip completes at time 1.8; the flag then blocks
    // repeats until the time passes 2. Without the reset to 0, progress would still be above the
    // threshold and complete again on the next frame.
    if (mIsCompleted) {
        // Re-armed clips are tested from the next frame on.
        if (state->Time() == 0.0f || state->Time() > length) {
            state->SetTime(0.0f);
            mIsCompleted = false;
        }
        return;
    }
    const float progress = length > 0 ? state->Time() / length : 1.0f;
    if (player->IsPlaying(mCurrentAnimationName) && progress < mMaxAniCompletedProcess) return;

    // Set before the events are raised: a handler that calls PlayAnimation resets both fields, and
    // writing them afterwards would spoil the new clip's state.
    mIsCompleted = true;
    ++mLoopTimes;
    // A handler may play another clip or destroy us: later listeners read the state anew.
    const engine::Ref<Entity> self(this);
    OnAnimationCompleted.Raise();
    if (!self) return;
    // A copy, because a handler that plays another clip overwrites the member while the event is
    // still passing the name along.
    const std::string name = mCurrentAnimationName;
    OnAnimationCompletedWithName.Raise(name, this, mLoopTimes);
    if (!self) return;
    OnNotifyAnimationCompleted(mCurrentAnimationName);
}

ENGINE_REGISTER(Entity)

}  // namespace game_model

#pragma once
// The clip player: named clips, each with a state (time, speed, wrap mode, weight, layer),
// played, cross-faded and blended by layer. Players step in the animation phase of the
// frame (after Update, before LateUpdate) with the scaled frame time.
//
// What the game relies on: a looping clip's time keeps growing past its length while it
// plays (normalised time above 1); a clip played once stops at its end with its time back
// at 0 and no longer playing; a cross-fade to the clip already playing does not restart it.
//
// Blending: layers from the highest down each take what they need of the weight that is
// left (the weights of one layer are scaled down to fit); weight nobody takes keeps a
// property at its current value. Clip events fire on the player's object by SendMessage
// (no receiver needed), with their text argument, each time playback crosses their time,
// for playing states that are not fading out.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Settings.h"

namespace engine {

class Animation;

class AnimationState {
public:
    // Made by Animation::AddClip.
    AnimationState(std::shared_ptr<AnimationClip> clip, std::string name);

    const std::string& Name() const { return mName; }
    const std::shared_ptr<AnimationClip>& Clip() const { return mClip; }

    // Seconds; grows past the length while a looping clip plays.
    float Time() const { return mTime; }
    void SetTime(float seconds) { mTime = seconds; }
    float NormalizedTime() const;
    void SetNormalizedTime(float t);
    float Length() const { return mClip->Length(); }
    // Negative plays backwards.
    float Speed() const { return mSpeed; }
    void SetSpeed(float speed) { mSpeed = speed; }
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode) { mWrapMode = mode; }
    float Weight() const { return mWeight; }
    // Stops a running fade of this state.
    void SetWeight(float weight);
    int Layer() const { return mLayer; }
    void SetLayer(int layer) { mLayer = layer; }
    // Whether it plays.
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);

private:
    friend class Animation;
    void FadeTo(float weight, float seconds);
    void Halt();

    std::shared_ptr<AnimationClip> mClip;
    std::string mName;
    float mTime = 0;
    float mSpeed = 1;
    WrapMode mWrapMode;
    float mWeight = 0;
    int mLayer = 0;
    bool mEnabled = false;
    bool mFresh = false;  // events at the start time fire on the first step
    bool mFading = false;
    float mFadeTarget = 0;
    float mFadeSpeed = 0;
    std::vector<int> mChannels;  // per curve of the clip, -1 when unbound
    bool mBound = false;
};

class Animation final : public Component {
    ENGINE_COMPONENT(Animation, Component)
public:
    Animation();
    ~Animation() override;

    // The state under `name` (replacing a clip of that name); null for a null clip.
    AnimationState* AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    std::shared_ptr<AnimationClip> GetClip(std::string_view name);
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    int ClipCount();
    const std::vector<std::unique_ptr<AnimationState>>& States();

    // The default clip; false when there is none.
    bool Play();
    // Stops the other clips of its layer; a clip already playing goes on where it is.
    // False (and logged) for an unknown clip.
    bool Play(std::string_view name);
    // Fades the clip in and the other clips of its layer out over `fadeLength` seconds.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Fades one clip towards `targetWeight`, leaving the others alone.
    void Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    // Stops and rewinds.
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying();
    bool IsPlaying(std::string_view name);
    // Applies the playing states at their current times, without moving time on.
    void Sample();

    // The default clip: scene data's "Clip" is a clip path, or "Model/Path#Clip" for a
    // clip of a model.
    std::shared_ptr<AnimationClip> Clip();
    void SetClip(std::shared_ptr<AnimationClip> clip);
    // Used by states whose wrap mode is Default; setting it sets every state's too.
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode);
    bool PlayAutomatically = true;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // One frame of `dt` seconds; the frame hook calls it.
    void Step(float dt);

    static void Describe(TypeBuilder<Animation>& t);

private:
    struct Channel;
    struct Pose;
    struct Sampled {
        AnimationState* state;
        float time;
        float weight;
    };

    void EnsureClips();
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void Bind(AnimationState& s);
    void BindEarly(AnimationState& s);
    int ChannelFor(const std::string& path, const std::string& property);
    void Apply(const std::vector<Sampled>& sampled);
    void CollectEvents(AnimationState& s, float from, float to, WrapMode mode,
                       std::vector<std::pair<float, const AnimationEvent*>>& out) const;

    std::vector<std::unique_ptr<AnimationState>> mStates;
    std::shared_ptr<AnimationClip> mClip;
    WrapMode mWrapMode = WrapMode::Default;
    std::vector<AssetPath> mClipPaths;
    AssetPath mClipPath;
    bool mClipsLoaded = false;
    std::vector<std::unique_ptr<Channel>> mChannelList;
    std::unordered_map<std::string, int> mChannelIndex;
    std::unordered_map<const Transform*, std::pair<Quat, Vec3>> mEulerCache;
    uint64_t mSampleStamp = 0;
    uint64_t mApplyStamp = 0;
    // Kept between frames so that a step allocates nothing once its sizes are reached.
    std::vector<Sampled> mSampled;
    std::vector<float> mShare;
    std::vector<int> mLayers;
    std::vector<Channel*> mRotations;
    std::vector<Pose> mPoses;  // one per transform ever animated, found by mPoseIndex
    std::unordered_map<const Transform*, size_t> mPoseIndex;
    std::vector<size_t> mWritten;
    std::string mKeyScratch;
};

}  // namespace engine

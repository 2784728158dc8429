/*
 * Plays clips on an object's hierarchy by turning the enabled states' curves into weighted sums
 * and writing the result once per frame. Enabling a player puts it in its World's list, which a
 * hook in the animation phase steps. Step advances fades and times, gathers due events and hands
 * the samples to Apply, which binds curves to shared channels, shares the weight out by layer and
 * writes the targets; events are sent last. Play and CrossFade write no transform themselves, so
 * the pose changes at the next Step or Sample.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"

namespace engine {

ENGINE_REGISTER(Animation)

namespace {

// Enabled players of one World. The World's animation hook owns it.
class Players {
public:
    void Add(Animation* a) { mPlayers.emplace_back(a); }
    void Remove(Animation* a) {
        std::erase_if(mPlayers, [a](const Ref<Animation>& r) { return r.Raw() == a; });
    }
    void Step() {
        const float dt = Time::DeltaTime();
        // Handlers may add and remove players: the step runs over a copy whose buffer is kept.
        mStepping.assign(mPlayers.begin(), mPlayers.end());
        for (const auto& r : mStepping)
            if (Animation* a = r.Get()) World::Guard(a, "Animation", [a, dt] { a->Step(dt); });
        mStepping.clear();
        // Entries whose player is gone are dropped after the loop, so dead references do not pile
        // up.
        std::erase_if(mPlayers, [](const Ref<Animation>& r) { return !r; });
    }

private:
    std::vector<Ref<Animation>> mPlayers;
    std::vector<Ref<Animation>> mStepping;
};

// The reference is weak so that this table does not keep a list alive after its World; expiry is
// how a dead World is noticed.
struct WorldEntry {
    World* world;
    std::weak_ptr<Players> players;
};

// Gives the current World's list, or null when there is no World, or when it has no list yet and
// create is false. The pointer is borrowed and must not be kept beyond the World.
Players* FindPlayers(bool create) {
    World* w = World::TryCurrent();
    if (!w) return nullptr;
    static std::vector<WorldEntry> entries;
    // A dead World leaves an expired entry; a new World may reuse its address.
    std::erase_if(entries, [](const WorldEntry& e) { return e.players.expired(); });
    for (const auto& e : entries)
        if (e.world == w) return e.players.lock().get();
    if (!create) return nullptr;
    auto p = std::make_shared<Players>();
    // The lambda's copy of p is the only lasting owner; with a weak or raw capture the list would
    // die as this function returns.
    w->AddHook(FramePhase::Animation, [p] { p->Step(); });
    entries.push_back({w, p});
    return p.get();
}

// Folds t into 0 up to length, for negative times too: -0.25 with length 1 gives 0.75. A zero
// length gives 0 rather than a division by zero.
float Repeat(float t, float length) {
    return length > 0 ? t - std::floor(t / length) * length : 0.0f;
}

// Runs up to length and back down: with length 2, t = 3 gives 2 - |3 - 2| = 1 and t = 4 gives 0.
float PingPong(float t, float length) {
    if (length <= 0) return 0;
    const float r = Repeat(t, 2 * length);
    return length - std::abs(r - length);
}

// Caps what one state can queue in a step, since a very short looping clip in a long frame could
// cross its events thousands of times.
constexpr int kMaxEventsPerStep = 64;

}  // namespace

// A property the player writes, with what this frame's states add to it.
struct Animation::Channel {
    // Position, Euler and Scale index the three-element arrays in Pose, so they must stay 0, 1 and
    // 2; Rotation and Custom are handled before any such indexing.
    enum Kind { Position, Euler, Scale, Rotation, Custom };
    Kind kind = Custom;
    int axis = 0;
    Ref<Transform> transform;
    PropertyAccess access;
    // Stays false when the target was not found; the channel is kept all the same, and its curves
    // are skipped.
    bool bound = false;
    float sum = 0;
    float weight = 0;
    // Rotation: one channel for the four parts of a quaternion. Each state's sample is
    // gathered whole, turned to the same side as the sum, then added by weight.
    Vec4 sample{0};
    Vec4 quatSum{0};
    // Tells which state's sample last filled the quaternion; a different stamp means the parts
    // belong to an earlier sample and have to be started afresh.
    uint64_t sampleStamp = 0;
    // The slot of this channel's transform in the animation's poses.
    size_t pose = 0;
};

// Transform channels are gathered per transform and written once.
struct Animation::Pose {
    Transform* transform = nullptr;
    uint64_t stamp = 0;  // the Apply that last gathered it
    Vec3 v[3];
    bool touched[3] = {false, false, false};
    Quat rotation{1, 0, 0, 0};
    bool rotated = false;
};

// ---- states ----

AnimationState::AnimationState(std::shared_ptr<AnimationClip> clip, std::string name)
    : mClip(std::move(clip)), mName(std::move(name)), mWrapMode(mClip->GetWrapMode()) {}

float AnimationState::NormalizedTime() const {
    const float length = Length();
    return length > 0 ? mTime / length : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) {
    mTime = t * Length();
}

// Setting a weight directly ends a running fade, which would otherwise move it again on the next
// step.
void AnimationState::SetWeight(float weight) {
    mWeight = weight;
    mFading = false;
}

void AnimationState::SetEnabled(bool enabled) {
    // Only a real switch from off to on marks the state fresh; enabling one that already plays
    // must not fire again an event lying exactly at its current time.
    if (enabled && !mEnabled) mFresh = true;
    mEnabled = enabled;
    if (!enabled) mFading = false;
}

// The speed is worked out from the current weight, so a fade always takes the given seconds: from
// 0.5 to 0 in 0.25 s is 2 per second. A zero duration, or a weight already at its target, gives
// speed 0 and is settled at once.
void AnimationState::FadeTo(float weight, float seconds) {
    mFadeTarget = weight;
    mFadeSpeed = seconds > 0 ? std::abs(weight - mWeight) / seconds : 0.0f;
    mFading = true;
    if (mFadeSpeed <= 0) {
        mWeight = weight;
        mFading = weight <= 0;  // a zero target still stops the state on the next step
    }
}

// Unlike SetEnabled(false), this also rewinds, so the next Play begins at the start of the clip.
// The weight is left as it was.
void AnimationState::Halt() {
    mEnabled = false;
    mFading = false;
    mTime = 0;
}

// ---- the player ----

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::Describe(TypeBuilder<Animation>& t) {
    t.Setting("Clips", &Animation::mClipPaths)
        .Setting("Clip", &Animation::mClipPath)
        .Setting("PlayAutomatically", &Animation::PlayAutomatically)
        .Enum("WrapMode", &Animation::mWrapMode,
              {{"Default", WrapMode::Default},
               {"Once", WrapMode::Once},
               {"Loop", WrapMode::Loop},
               {"PingPong", WrapMode::PingPong},
               {"ClampForever", WrapMode::ClampForever}})
        .Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
}

void Animation::EnsureClips() {
    if (mClipsLoaded) return;
    // Set before loading, because AddClip calls EnsureClips again and would otherwise recurse
    // without end.
    mClipsLoaded = true;
    for (const AssetPath& p : mClipPaths) {
        if (p.Empty()) continue;
        if (auto clip = Resources::Load<AnimationClip>(p.path)) AddClip(clip, clip->Name());
    }
    if (!mClipPath.Empty() && !mClip) {
        if (auto clip = Resources::Load<AnimationClip>(mClipPath.path)) {
            // The default clip may also be in the list; adding it again would replace the state
            // already made for it.
            if (!GetState(clip->Name())) AddClip(clip, clip->Name());
            mClip = clip;
        }
    }
}

// Clips from the settings are loaded first, so one added by code under the same name replaces them
// and is not itself replaced later. The returned pointer stays valid as more clips are added,
// since states are held by pointer, but ends when a clip of that name is removed or added again.
AnimationState* Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) return nullptr;
    EnsureClips();
    RemoveClip(name);
    auto state = std::make_unique<AnimationState>(std::move(clip), name);
    // The player's mode only fills in for a clip that states none of its own.
    if (mWrapMode != WrapMode::Default && state->mWrapMode == WrapMode::Default)
        state->mWrapMode = mWrapMode;
    mStates.push_back(std::move(state));
    BindEarly(*mStates.back());
    return mStates.back().get();
}

void Animation::RemoveClip(std::string_view name) {
    std::erase_if(mStates, [name](const auto& s) { return s->mName == name; });
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) {
    AnimationState* s = GetState(name);
    return s ? s->mClip : nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
    EnsureClips();
    for (const auto& s : mStates)
        if (s->mName == name) return s.get();
    return nullptr;
}

int Animation::ClipCount() {
    EnsureClips();
    return static_cast<int>(mStates.size());
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::States() {
    EnsureClips();
    return mStates;
}

std::shared_ptr<AnimationClip> Animation::Clip() {
    EnsureClips();
    return mClip;
}

void Animation::SetClip(std::shared_ptr<AnimationClip> clip) {
    EnsureClips();
    mClip = std::move(clip);
}

// Overrides the mode of every state present, including those whose clip has its own. Setting
// Default hands the choice back to the clip.
void Animation::SetWrapMode(WrapMode mode) {
    mWrapMode = mode;
    for (auto& s : mStates) s->mWrapMode = mode;
}

bool Animation::Play() {
    EnsureClips();
    if (!mClip) return false;
    // Searched by clip and not by name, since a clip may have been added under another name.
    for (const auto& s : mStates)
        if (s->mClip == mClip) return Play(s->mName);
    // AddClip returns null only for a null clip, which was ruled out above.
    return Play(AddClip(mClip, mClip->Name())->mName);
}

// Replaces whatever plays on the same layer at once, and leaves other layers alone. A state that
// is already playing goes on from its current time at full weight.
bool Animation::Play(std::string_view name) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::WarningF("Animation: no clip '{}' on '{}'", name, GetGameObject().Path());
        return false;
    }
    for (auto& other : mStates)
        if (other.get() != s && other->mLayer == s->mLayer && other->mEnabled) other->Halt();
    s->SetEnabled(true);
    s->SetWeight(1);
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::WarningF("Animation: no clip '{}' on '{}'", name, GetGameObject().Path());
        return;
    }
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    // The outgoing states keep playing while they fade and are halted by Step when their weight
    // reaches 0.
    for (auto& other : mStates)
        if (other.get() != s && other->mLayer == s->mLayer && other->mEnabled)
            other->FadeTo(0, fadeLength);
    // A stopped state comes in from weight 0, whatever weight it last had; one already playing,
    // even if fading out, turns round from its current weight without a jump.
    if (!s->mEnabled) {
        s->SetEnabled(true);
        s->mWeight = 0;
    }
    s->FadeTo(1, fadeLength);
}

// Fades one state and leaves the others as they are, unlike CrossFade. A target of 0 stops the
// state on arrival, and an unknown name is ignored without a warning.
void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = GetState(name);
    if (!s) return;
    if (!s->mEnabled) {
        s->SetEnabled(true);
        s->mWeight = 0;
    }
    s->FadeTo(targetWeight, fadeLength);
}

void Animation::Stop() {
    EnsureClips();
    for (auto& s : mStates) s->Halt();
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->Halt();
}

bool Animation::IsPlaying() {
    EnsureClips();
    return std::any_of(mStates.begin(), mStates.end(), [](const auto& s) { return s->mEnabled; });
}

bool Animation::IsPlaying(std::string_view name) {
    const AnimationState* s = GetState(name);
    return s && s->mEnabled;
}

void Animation::Start() {
    EnsureClips();
    // A behaviour may already have started a clip in its own Start.
    if (PlayAutomatically && !IsPlaying()) Play();
}

void Animation::OnEnable() {
    if (Players* p = FindPlayers(true)) p->Add(this);
}

// Does not create a list: a player being disabled has nothing to remove if none exists, and no new
// hook should be added for it.
void Animation::OnDisable() {
    if (Players* p = FindPlayers(false)) p->Remove(this);
}

// The state's own mode wins, then the clip's, then the player's; if all are Default the clip plays
// once.
WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.mWrapMode != WrapMode::Default) return s.mWrapMode;
    if (s.mClip->GetWrapMode() != WrapMode::Default) return s.mClip->GetWrapMode();
    if (mWrapMode != WrapMode::Default) return mWrapMode;
    return WrapMode::Once;
}

// ---- stepping ----

void Animation::Step(float dt) {
    EnsureClips();
    std::vector<Sampled>& sampled = mSampled;
    sampled.clear();
    // Empty unless a clip has events in this step, so they cost nothing otherwise.
    std::vector<std::pair<float, const AnimationEvent*>> events;
    // A handler may remove a clip whose events are still queued. Both this and the queue are
    // locals, so they also outlive the player if a handler destroys it.
    std::vector<std::shared_ptr<AnimationClip>> keepAlive;  // events point into their clips
    for (auto& sp : mStates) {
        AnimationState& s = *sp;
        if (!s.mEnabled) continue;
        bool fadedOut = false;
        if (s.mFading) {
            const float step = s.mFadeSpeed * dt;
            // Lands exactly on the target when the rest of the way is within one step, so the
            // weight cannot overshoot and swing around it.
            if (std::abs(s.mFadeTarget - s.mWeight) <= step) {
                s.mWeight = s.mFadeTarget;
                s.mFading = false;
                fadedOut = s.mFadeTarget <= 0;
            } else {
                s.mWeight += s.mFadeTarget > s.mWeight ? step : -step;
            }
        }
        const float from = s.mTime;
        s.mTime += dt * s.mSpeed;
        const float length = s.Length();
        const WrapMode mode = EffectiveWrap(s);
        // mTime itself is not wrapped, because CollectEvents needs the unbroken stretch from
        // before to after; only the time used for sampling is folded into the clip.
        float at = s.mTime;
        bool ended = false;
        switch (mode) {
            case WrapMode::Loop:
                at = Repeat(s.mTime, length);
                break;
            case WrapMode::PingPong:
                at = PingPong(s.mTime, length);
                break;
            case WrapMode::ClampForever:
                at = std::clamp(s.mTime, 0.0f, length);
                break;
            default:
                // Once ends at the far edge in the direction of play, and the pose is taken
                // exactly at that edge.
                if (s.mSpeed >= 0 && s.mTime >= length) {
                    at = length;
                    ended = true;
                } else if (s.mSpeed < 0 && s.mTime <= 0) {
                    at = 0;
                    ended = true;
                }
                break;
        }
        // A state on its way out fires no events, nor does it on the step in which it reaches 0.
        const bool fadingOut = s.mFading && s.mFadeTarget <= 0;
        if (!fadingOut && !fadedOut) {
            const size_t before = events.size();
            CollectEvents(s, from, s.mTime, mode, events);
            if (events.size() != before) keepAlive.push_back(s.mClip);
        }
        s.mFresh = false;
        sampled.push_back({&s, at, s.mWeight});
        // The sample already holds its own time and weight, so a clip that ends here still shows
        // its last pose although Halt rewinds the state.
        if (ended || fadedOut) s.Halt();
    }
    // The pose is written before the events go out, so handlers see this frame's transforms. It
    // also means the state pointers in the samples are used before any handler can remove a state.
    Apply(sampled);

    // Handlers may play, stop or destroy: the player is looked at again after each.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const Ref<Animation> self(this);
    for (const auto& [when, e] : events) {
        if (!self) return;
        GetGameObject().SendMessage(e->function, Value(e->stringParameter),
                                    SendMessageOptions::DontRequireReceiver);
    }
}

// Writes the pose for the current times and weights without advancing time or fades, firing events
// or halting anything.
void Animation::Sample() {
    EnsureClips();
    std::vector<Sampled>& sampled = mSampled;
    sampled.clear();
    for (auto& sp : mStates) {
        AnimationState& s = *sp;
        if (!s.mEnabled) continue;
        const float length = s.Length();
        float at = std::clamp(s.mTime, 0.0f, length);
        const WrapMode mode = EffectiveWrap(s);
        if (mode == WrapMode::Loop) at = Repeat(s.mTime, length);
        if (mode == WrapMode::PingPong) at = PingPong(s.mTime, length);
        sampled.push_back({&s, at, s.mWeight});
    }
    Apply(sampled);
}

// Finds the events between the unwrapped times from and to and adds them with a sort key. Nothing
// is added when time stood still, as with speed 0.
void Animation::CollectEvents(AnimationState& s, float from, float to, WrapMode mode,
                              std::vector<std::pair<float, const AnimationEvent*>>& out) const {
    const auto& list = s.mClip->Events();
    if (list.empty() || from == to) return;
    const float length = s.Length();
    const bool ahead = to > from;
    const float lo = std::min(from, to), hi = std::max(from, to);
    // Whether absolute time x lies in the stretch played this step: the start of the
    // stretch counts only on the first step after the state started.
    auto crossed = [&](float x) {
        if (ahead) return (x > from || (s.mFresh && x == from)) && x <= to;
        return (x < from || (s.mFresh && x == from)) && x >= to;
    };
    int budget = kMaxEventsPerStep;
    auto add = [&](float x, const AnimationEvent* e) {
        // Playing backwards, the key is negated so that an ascending sort still gives the order of
        // play: events at 0.8 and 0.3 get -0.8 and -0.3.
        if (budget-- > 0) out.emplace_back(ahead ? x : -x, e);
    };
    const bool repeats = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0;
    if (!repeats) {
        for (const auto& e : list)
            if (crossed(std::min(e.time, length))) add(e.time, &e);
        return;
    }
    // Repeating: an event sits at e + k * period (and, ping-ponging, at 2L - e too).
    const float period = mode == WrapMode::PingPong ? 2 * length : length;
    for (const auto& e : list) {
        const float t = std::min(e.time, length);
        float spots[2] = {t, period - t};
        // Ping-pong passes an inner event twice a period: with length 2, one at 0.5 is met at 0.5
        // and 3.5 of every 4. An event at either end has a single spot, or it would fire twice at
        // the turn.
        const int count = mode == WrapMode::PingPong && t > 0 && t < length ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            const float base = spots[i];
            // Starts at the last repeat not after lo and lets crossed reject it if it was played
            // before. With period 1, an event at 0.25 and a step from 2.9 to 3.3, k starts at 2:
            // 2.25 is rejected, 3.25 fires and 4.25 ends the loop.
            for (float k = std::floor((lo - base) / period); base + k * period <= hi; ++k) {
                const float x = base + k * period;
                if (crossed(x)) add(x, &e);
                if (budget <= 0) return;
            }
        }
    }
}

// ---- sampling ----

int Animation::ChannelFor(const std::string& path, const std::string& property) {
    // The four quaternion parts share one key, and so one channel, because they can only be
    // blended together.
    const bool rotation = property.rfind("localRotation.", 0) == 0;
    // The key is built in a buffer kept between calls: binding a state for the second time
    // finds its channels without the heap.
    std::string& key = mKeyScratch;
    key.assign(path).append(1, '\n').append(rotation ? std::string_view("localRotation")
                                                     : std::string_view(property));
    if (auto it = mChannelIndex.find(key); it != mChannelIndex.end()) return it->second;
    auto c = std::make_unique<Channel>();
    Transform* t = path.empty() ? &GetTransform() : GetTransform().Find(path);
    if (!t) {
        Log::WarningF("Animation: '{}' has no child '{}' for {}", GetGameObject().Path(), path,
                      property);
    } else if (AnimationClip::IsTransformProperty(property)) {
        c->transform = t;
        c->kind = property.rfind("localPosition", 0) == 0 ? Channel::Position
                  : property.rfind("localScale", 0) == 0  ? Channel::Scale
                  : rotation                              ? Channel::Rotation
                                                          : Channel::Euler;
        // Gives 0 to 2 for x, y and z. A rotation's w would give -1, but rotation channels do not
        // use axis.
        c->axis = property.back() - 'x';
        c->bound = true;
    } else if (const PropertyBinder* binder = AnimationClip::FindPropertyBinder(property)) {
        if (auto access = (*binder)(t->GetGameObject(), property)) {
            c->access = std::move(*access);
            c->transform = t;
            c->bound = c->access.get && c->access.set;
        }
        if (!c->bound)
            Log::WarningF("Animation: '{}' has nothing to animate for {}",
                          t->GetGameObject().Path(), property);
    } else {
        Log::WarningF("Animation: nothing binds {} (on '{}'); the curve is ignored", property,
                      t->GetGameObject().Path());
    }
    // The channel is stored even when nothing was bound, so later curves for the same key find it
    // and the warning is not repeated.
    const int index = static_cast<int>(mChannelList.size());
    mChannelList.push_back(std::move(c));
    mChannelIndex.emplace(key, index);
    return index;
}

void Animation::BindEarly(AnimationState& s) {
    // Binding takes from the heap; done with the clip, it stays out of the frames that first
    // play the state. Only when every curve moves a transform that is already there: other
    // targets may yet get the parts they animate, so they are bound when first sampled.
    for (const auto& b : s.mClip->Curves()) {
        if (!AnimationClip::IsTransformProperty(b.property)) return;
        if (!b.path.empty() && !GetTransform().Find(b.path)) return;
    }
    Bind(s);
}

// Runs once per state and fills mChannels in step with the clip's curves, one index each, which
// Apply relies on when it walks both by the same position.
void Animation::Bind(AnimationState& s) {
    if (s.mBound) return;
    s.mBound = true;
    s.mChannels.clear();
    for (const auto& b : s.mClip->Curves()) {
        const int index = ChannelFor(b.path, b.property);
        s.mChannels.push_back(index);
        // The transform's pose slot is made now too, and the scratch lists sized for it all.
        Channel& c = *mChannelList[static_cast<size_t>(index)];
        Transform* t = c.transform.Get();
        if (!c.bound || !t || c.kind == Channel::Custom) continue;
        const auto [it, added] = mPoseIndex.try_emplace(t, mPoses.size());
        if (added) mPoses.emplace_back().transform = t;
        c.pose = it->second;
    }
    mSampled.reserve(mStates.size());
    mShare.reserve(mStates.size());
    mLayers.reserve(mStates.size());
    mRotations.reserve(mChannelList.size());
    mWritten.reserve(mPoses.size());
}

// Works in three passes: weights are shared out between states, curves are summed into channels,
// and channels are gathered into poses that are written at the end. What the states leave of a
// full weight is filled from the target's present value.
void Animation::Apply(const std::vector<Sampled>& sampled) {
    if (sampled.empty()) return;
    // Layers from the top take their share of the weight first.
    std::vector<float>& share = mShare;
    share.assign(sampled.size(), 0.0f);
    std::vector<int>& layers = mLayers;
    layers.clear();
    for (const auto& x : sampled) layers.push_back(x.state->mLayer);
    std::sort(layers.begin(), layers.end(), std::greater<>());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    float left = 1;
    for (int layer : layers) {
        float sum = 0;
        for (const auto& x : sampled)
            if (x.state->mLayer == layer) sum += std::max(x.weight, 0.0f);
        if (sum <= 0 || left <= 0) continue;
        // A layer is scaled down only when it asks for more than is left. With weight 0.6 on layer
        // 1 and 1 on layer 0, the upper gets 0.6 and the lower 0.4; two states of weight 1 on one
        // layer get 0.5 each.
        const float scale = sum > left ? left / sum : 1.0f;
        for (size_t i = 0; i < sampled.size(); ++i)
            if (sampled[i].state->mLayer == layer)
                share[i] = std::max(sampled[i].weight, 0.0f) * scale;
        left -= sum * scale;
    }

    auto asVec = [](const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); };
    for (auto& c : mChannelList) c->sum = c->weight = 0, c->quatSum = Vec4(0);
    std::vector<Channel*>& rotations = mRotations;
    for (size_t i = 0; i < sampled.size(); ++i) {
        AnimationState& s = *sampled[i].state;
        // Done before the share is tested, so a state that starts a fade at weight 0 is bound
        // before it first shows.
        Bind(s);
        if (share[i] <= 0) continue;
        const auto& curves = s.mClip->Curves();
        // A new stamp for each state's sample makes the old quaternion parts stale without
        // clearing every channel.
        const uint64_t stamp = ++mSampleStamp;
        rotations.clear();
        for (size_t k = 0; k < curves.size(); ++k) {
            Channel& c = *mChannelList[s.mChannels[k]];
            if (!c.bound) continue;
            const float value = curves[k].curve.Evaluate(sampled[i].time);
            if (c.kind == Channel::Rotation) {
                if (c.sampleStamp != stamp) {
                    // Parts the clip leaves out keep the transform's own.
                    c.sampleStamp = stamp;
                    c.sample = c.transform ? asVec(c.transform->LocalRotation()) : Vec4(0, 0, 0, 1);
                    rotations.push_back(&c);
                }
                const char axis = curves[k].property.back();
                // The vector holds x, y, z, w, while in character order w comes before x, so it
                // needs its own case.
                c.sample[axis == 'w' ? 3 : axis - 'x'] = value;
                continue;
            }
            c.sum += value * share[i];
            c.weight += share[i];
        }
        for (Channel* c : rotations) {
            const float len = glm::length(c->sample);
            // A sample of almost no length has no direction, and dividing by it would spoil the
            // sum.
            if (len <= 1e-12f) continue;
            Vec4 q = c->sample / len;
            const Vec4 ref = glm::dot(c->quatSum, c->quatSum) > 0
                                 ? c->quatSum
                                 : (c->transform ? asVec(c->transform->LocalRotation()) : q);
            // q and -q are the same rotation, but added with opposite signs they would cancel out.
            // The first state is turned towards the transform's own rotation and later ones
            // towards the sum so far.
            if (glm::dot(q, ref) < 0) q = -q;
            c->quatSum += q * share[i];
            c->weight += share[i];
        }
    }

    std::vector<Pose>& poses = mPoses;
    std::vector<size_t>& written = mWritten;
    written.clear();
    const uint64_t applied = ++mApplyStamp;
    for (auto& cp : mChannelList) {
        Channel& c = *cp;
        // A channel that received no weight is not written, so its target keeps the value it has.
        if (!c.bound || c.weight <= 0) continue;
        Transform* t = c.transform.Get();
        if (!t) continue;
        if (c.kind == Channel::Custom) {
            const float value =
                c.weight >= 1 ? c.sum / c.weight : c.sum + (1 - c.weight) * c.access.get();
            c.access.set(value);
            continue;
        }
        // A channel remembers its transform's slot; the index finds it when that changes.
        size_t at = c.pose;
        if (at >= poses.size() || poses[at].transform != t) {
            const auto [it, added] = mPoseIndex.try_emplace(t, poses.size());
            if (added) poses.emplace_back();
            at = c.pose = it->second;
            poses[at].transform = t;
        }
        Pose& p = poses[at];
        if (p.stamp != applied) {
            // The first channel to reach a transform in this pass loads its present values, so
            // axes without a curve are written back unchanged.
            p.stamp = applied;
            p.touched[0] = p.touched[1] = p.touched[2] = p.rotated = false;
            p.v[Channel::Position] = t->LocalPosition();
            p.v[Channel::Scale] = t->LocalScale();
            // Angles read back from a rotation may be another triple for the same turn; the
            // ones written last frame are kept while nobody else turned the transform.
            const auto cached = mEulerCache.find(t);
            p.v[Channel::Euler] =
                cached != mEulerCache.end() && cached->second.first == t->LocalRotation()
                    ? cached->second.second
                    : t->LocalEulerAngles();
            written.push_back(at);
        }
        if (c.kind == Channel::Rotation) {
            Vec4 q = c.quatSum;
            if (c.weight < 1) {
                Vec4 rest = asVec(t->LocalRotation());
                // The same sign rule applies to the transform's own rotation before it fills the
                // missing weight.
                if (glm::dot(rest, q) < 0) rest = -rest;
                q += rest * (1 - c.weight);
            } else {
                q /= c.weight;
            }
            const float len = glm::length(q);
            if (len > 1e-12f) {
                q /= len;
                // The constructor takes w first, while the vector keeps it last.
                p.rotation = Quat(q.w, q.x, q.y, q.z);
                p.rotated = true;
            }
            continue;
        }
        float& slot = p.v[c.kind][c.axis];
        if (c.weight >= 1) {
            slot = c.sum / c.weight;
        } else {
            float rest = slot;
            // Blend angles the short way round.
            if (c.kind == Channel::Euler) {
                // With a mean of 350, weight 0.5 and a present angle of 10, rest becomes 370 and
                // the result is 175 + 185 = 360; the plain 10 would give 180, the far side of the
                // circle.
                const float mean = c.sum / c.weight;
                rest = mean + math::DeltaAngle(mean, rest);
            }
            // The sum is already weighted, so only the remainder is added: value 10 at weight 0.4
            // over a present 2 gives 4 + 0.6 * 2 = 5.2.
            slot = c.sum + (1 - c.weight) * rest;
        }
        p.touched[c.kind] = true;
    }
    for (const size_t slot : written) {
        const Pose& p = poses[slot];
        Transform* t = p.transform;
        if (p.touched[Channel::Position]) t->SetLocalPosition(p.v[Channel::Position]);
        if (p.rotated) t->SetLocalRotation(p.rotation);
        // Comes after the quaternion, so when a transform has both kinds of curve the Euler angles
        // have the last word.
        if (p.touched[Channel::Euler]) {
            t->SetLocalEulerAngles(p.v[Channel::Euler]);
            // The rotation is read back after the write, so next frame's exact comparison is with
            // the value the transform really holds.
            mEulerCache[t] = {t->LocalRotation(), p.v[Channel::Euler]};
        }
        if (p.touched[Channel::Scale]) t->SetLocalScale(p.v[Channel::Scale]);
    }
}

}  // namespace engine

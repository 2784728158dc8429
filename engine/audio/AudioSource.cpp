/*
 * Runs the playback of one source as plain state: a position in clip frames, a remaining delay, a
 * pause flag and a list of one-shots. Play and PlayDelayed set it through CanPlay and Begin,
 * Advance moves it by a frame's time and ends what has run out, and AudioWorld reads it through
 * ForEachVoice to build the mixer's voices. mGeneration rises when a command restarts, stops or
 * moves the main voice, but not when Advance moves or wraps it, nor when a pause ends.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioWorld.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"

namespace engine {

ENGINE_REGISTER(AudioSource)

AudioSource::AudioSource() : mVoiceId(detail::NextVoiceId()) {}

AudioSource::~AudioSource() = default;

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Property("Clip", &AudioSource::SetClipPath)
        .Setting("Loop", &AudioSource::Loop)
        .Setting("Volume", &AudioSource::Volume)
        .Setting("Pitch", &AudioSource::Pitch)
        .Setting("PlayOnAwake", &AudioSource::PlayOnAwake)
        .Setting("Mute", &AudioSource::Mute)
        .Setting("SpatialBlend", &AudioSource::SpatialBlend)
        .Setting("MinDistance", &AudioSource::MinDistance)
        .Setting("MaxDistance", &AudioSource::MaxDistance)
        .Enum("RolloffMode", &AudioSource::Rolloff,
              {{"Logarithmic", RolloffMode::Logarithmic}, {"Linear", RolloffMode::Linear}})
        .Method("Play", &AudioSource::Play)
        .Method("PlayDelayed", &AudioSource::PlayDelayed)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again does not interrupt it.
    if (clip == mClip) return;
    mClip = std::move(clip);
    // A new clip starts from its beginning; whatever played stops.
    mState = State::Stopped;
    mPosition = 0;
    ++mGeneration;
}

void AudioSource::SetClipPath(const AssetPath& path) {
    // A miss is logged by the loader and leaves no clip.
    SetClip(path.Empty() ? nullptr : Resources::Load<AudioClip>(path.path));
}

void AudioSource::Awake() {
    Audio::Init();
}

void AudioSource::OnEnable() {
    detail::AudioWorld::Of(World::Current()).AddSource(this);
    // Done here rather than in Awake, so PlayOnAwake starts the clip at each enabling.
    if (PlayOnAwake && mClip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* a = detail::AudioWorld::FindCurrent()) a->RemoveSource(this);
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::WarningF("{}: AudioSource.{}: can not play a disabled audio source", Path(), what);
    return false;
}

void AudioSource::Begin(double delay) {
    if (!mClip) return;
    if (mPaused) {
        // Play on a paused source goes on where it was.
        mPaused = false;
        // A source paused during its delay goes on with the delay it had left, and the new one is
        // ignored. If only one-shots were paused, the state is Stopped and the clip starts below.
        if (mState != State::Stopped) return;
    }
    // A stopped source keeps its position, so SetTime(2) followed by Play starts two seconds in.
    if (mState != State::Stopped) mPosition = 0;  // playing again starts over
    mState = delay > 0 ? State::Delayed : State::Playing;
    mDelay = std::max(0.0, delay);
    ++mGeneration;
}

void AudioSource::Play() {
    if (CanPlay("Play")) Begin(0);
}

void AudioSource::PlayDelayed(float seconds) {
    if (CanPlay("PlayDelayed")) Begin(seconds);
}

void AudioSource::Pause() {
    // Pausing an idle source does nothing, so a one-shot played later is not held back.
    if (IsPlaying()) mPaused = true;
}

void AudioSource::UnPause() {
    mPaused = false;
}

void AudioSource::Stop() {
    mState = State::Stopped;
    mPaused = false;
    mPosition = 0;
    mDelay = 0;
    mOneShots.clear();
    ++mGeneration;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::WarningF("AudioSource.PlayOneShot on '{}' was called with a null clip", Path());
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // Each one-shot gets its own voice id, so the same clip can overlap itself. On a paused source
    // it waits for the pause to end.
    mOneShots.push_back({std::move(clip), std::max(0.0f, volumeScale), 0.0, detail::NextVoiceId()});
}

bool AudioSource::IsPlaying() const {
    return !mPaused && (mState != State::Stopped || !mOneShots.empty());
}

float AudioSource::Time() const {
    return mClip ? static_cast<float>(mPosition / mClip->Frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!mClip || mClip->Samples() == 0) return;
    const double frames = std::clamp<double>(seconds, 0.0, mClip->Length()) * mClip->Frequency();
    // Seeking to the end stops at the last frame: in a clip of 100 frames the position is at most
    // 99.
    mPosition = std::min(frames, mClip->Samples() - 1.0);
    ++mGeneration;
}

double AudioSource::Rate() const {
    // The same clamp as in AudioWorld::Publish, so the position kept here and the rate given to
    // the mixer agree.
    return std::clamp(Pitch, 0.0f, 3.0f);
}

void AudioSource::Advance(double seconds) {
    if (mPaused) return;
    const double pitch = Rate();
    if (mState == State::Delayed) {
        mDelay -= seconds;
        if (mDelay > 0) {
            seconds = 0;
        } else {
            // With 0.010 s of delay left and a frame of 0.016 s, mDelay is -0.006 and the clip
            // plays for 0.006 s.
            seconds = -mDelay;  // what is left of the frame after the delay
            mDelay = 0;
            mState = State::Playing;
        }
    }
    if (mState == State::Playing) {
        const double length = mClip ? mClip->Samples() : 0;
        // Seconds become clip frames at the clip's own rate: 0.02 s at pitch 2 and 22050 Hz moves
        // 882 frames.
        mPosition += seconds * pitch * (mClip ? mClip->Frequency() : 0);
        // No clip or an empty one ends at once, which also keeps a zero length out of fmod.
        if (length <= 0) {
            mState = State::Stopped;
            mPosition = 0;
        } else if (mPosition >= length) {
            if (Loop) {
                // Keeps the overshoot so that the loop stays in time: 1030 in a clip of 1000
                // frames becomes 30.
                mPosition = std::fmod(mPosition, length);
            } else {
                mState = State::Stopped;
                mPosition = 0;
            }
        }
    }
    for (OneShot& s : mOneShots) s.position += seconds * pitch * s.clip->Frequency();
    // An empty one-shot goes at the first Advance, since 0 >= 0.
    std::erase_if(mOneShots, [](const OneShot& s) { return s.position >= s.clip->Samples(); });
}

float AudioSource::RolloffGain(RolloffMode mode, float distance, float minDistance,
                               float maxDistance) {
    minDistance = std::max(0.0f, minDistance);
    maxDistance = std::max(minDistance, maxDistance);
    // Also catches distance 0 with minDistance 0, which would divide by zero in the logarithmic
    // case.
    if (distance <= minDistance) return 1;
    switch (mode) {
        case RolloffMode::Linear:
            // When both distances are equal this returns first, so the divisor below is not zero.
            // With 1 and 11, a distance of 6 gives 0.5.
            if (distance >= maxDistance) return 0;
            return (maxDistance - distance) / (maxDistance - minDistance);
        // With 1 and 500, a distance of 4 gives 0.25, and 1000 gives the same 0.002 as 500.
        case RolloffMode::Logarithmic:
            // Beyond the far distance the sound stops fading, as a level floor.
            return minDistance / std::min(distance, maxDistance);
    }
    return 1;
}

float AudioSource::EffectiveVolume() const {
    const auto* a = detail::AudioWorld::FindCurrent();
    return a ? a->Attenuation(*this) : 0.0f;
}

}  // namespace engine

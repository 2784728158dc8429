#pragma once
// A sound player on an object: one clip (looping or not), plus any number of one-shots laid
// over it, heard through the scene's AudioListener.
//
// Playback positions move with the game's frames, by unscaled time x Pitch, at the start of
// each frame; so IsPlaying and clip ends are the same in every run, headless or not. The
// device mixes from those positions. What the game relies on:
// - IsPlaying is true from Play or PlayDelayed (during the delay too) until the clip ends or
//   Stop; also while a one-shot sounds; false while paused.
// - A clip that ends by itself leaves Time() back at 0. Stop rewinds and ends one-shots.
// - Pause keeps the position; UnPause, or Play on a paused source, goes on from it.
// - Play on a playing source starts the clip again; on a stopped one it starts at Time().
// - A disabled source, or one on an inactive object, is stopped and cannot play.
// - 3D (SpatialBlend 1): full volume within MinDistance of the listener; beyond it Linear
//   falls to silence at MaxDistance, Logarithmic falls as MinDistance / distance.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Settings.h"

namespace engine {

enum class RolloffMode { Logarithmic, Linear };

class AudioSource final : public Component {
    ENGINE_COMPONENT(AudioSource, Component)
public:
    AudioSource();
    ~AudioSource() override;

    // Changing the clip stops the one playing.
    const std::shared_ptr<AudioClip>& Clip() const { return mClip; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    // From data: the clip's resource path ("Audio/Bark"); a missing clip leaves none.
    void SetClipPath(const AssetPath& path);

    bool Loop = false;
    float Volume = 1;  // 0..1
    float Pitch = 1;   // 0..3; 2 plays twice as fast and an octave up
    bool PlayOnAwake = true;
    bool Mute = false;
    float SpatialBlend = 0;  // 0: 2D, 1: fully 3D
    float MinDistance = 1;
    float MaxDistance = 500;
    RolloffMode Rolloff = RolloffMode::Logarithmic;

    void Play();
    void PlayDelayed(float seconds);
    void Pause();
    void UnPause();
    void Stop();
    // Plays `clip` once over whatever this source plays, at Volume x volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    bool IsPlaying() const;

    // Seconds into the clip; SetTime clamps to the clip.
    float Time() const;
    void SetTime(float seconds);

    // Distance gain of a 3D source, 1 within minDistance.
    static float RolloffGain(RolloffMode mode, float distance, float minDistance,
                             float maxDistance);
    // What the listener gets of this source, before the listener's volume: Volume, Mute,
    // SpatialBlend and roll-off; 0 with no listener.
    float EffectiveVolume() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

    // Internal, for the World's audio state.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        double position;
        uint64_t id;
    };
    void Advance(double seconds);
    template <typename Fn>
    void ForEachVoice(Fn&& fn) const;

private:
    enum class State { Stopped, Delayed, Playing };

    bool CanPlay(const char* what) const;
    void Begin(double delay);
    double Rate() const;

    std::shared_ptr<AudioClip> mClip;
    State mState = State::Stopped;
    bool mPaused = false;
    double mDelay = 0;
    double mPosition = 0;  // clip frames
    uint64_t mVoiceId;
    uint32_t mGeneration = 0;
    std::vector<OneShot> mOneShots;
};

template <typename Fn>
void AudioSource::ForEachVoice(Fn&& fn) const {
    if (mPaused) return;
    if (mState == State::Playing && mClip) fn(mVoiceId, mGeneration, mClip, mPosition, 1.0f, Loop);
    for (const OneShot& s : mOneShots) fn(s.id, 0u, s.clip, s.position, s.volumeScale, false);
}

}  // namespace engine

#pragma once
// One World's sources and listeners, and its two frame hooks: playback moves at the start of
// the frame and the mixer gets the frame's voices at its end. Internal to engine/audio.
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class AudioListener;
class AudioSource;
class World;

namespace detail {

class AudioWorld {
public:
    ~AudioWorld();

    // The World's audio state, made (and hooked into its frames) on first use.
    static AudioWorld& Of(World& world);
    // The current World's, when it has one.
    static AudioWorld* FindCurrent();

    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    // The first enabled listener, or null.
    AudioListener* Listener() const;

    // Left and right gains of a source before the listener's volume; zero with no listener.
    std::pair<float, float> Gains(const AudioSource& source) const;
    float Attenuation(const AudioSource& source) const;

    void Advance();
    void Publish();

private:
    std::vector<Ref<AudioSource>> mSources;
    std::vector<Ref<AudioSource>> mAdvancing;  // Advance's copy, kept for its capacity
    std::vector<Ref<AudioListener>> mListeners;
    bool mHooked = false;
    bool mWarnedNoListener = false;
    bool mWarnedManyListeners = false;
};

}  // namespace detail
}  // namespace engine

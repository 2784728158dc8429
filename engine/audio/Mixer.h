#pragma once
// The mixer between the game thread and the audio device's callback thread. Internal to
// engine/audio.
//
// Threads: the game thread decides what plays and where (AudioSource positions advance with
// the frames) and, once a frame, hands the mixer a fresh list of voices with Submit. The
// callback thread mixes from the latest list with Mix. One mutex guards the lists; Submit
// holds it only to carry the callback's cursors over and swap vectors, so the callback never
// waits longer than that, and the replaced lists (with the last references to clips) are
// freed on the game thread, never in the callback. Listener volume and pause are atomics
// read at mix time, so muting is heard at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

namespace detail {

struct MixVoice {
    uint64_t id = 0;          // the same for one playback across frames
    uint32_t generation = 0;  // bumped when the game moves the playback (play, seek)
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // clip frames, where the game's frames put it
    double rate = 0;      // clip frames per second (frequency x pitch)
    float left = 0, right = 0;
    bool loop = false;
    // Owned by the mixer: where the callback has got to, and whether it ran off the end.
    double cursor = 0;
    bool ended = false;
};

class Mixer {
public:
    // How far the callback's own cursor may drift from the game's position before it jumps.
    static constexpr double kDriftSeconds = 0.15;

    // Replaces the voices of one owner (a World's audio state).
    void Submit(const void* owner, std::vector<MixVoice> voices);
    void Remove(const void* owner);
    // Adds nothing, writes `frames` interleaved stereo frames at `outputRate`.
    void Mix(float* out, int frames, int outputRate);

    std::atomic<float> volume{1.0f};
    std::atomic<bool> paused{false};

private:
    struct Group {
        const void* owner;
        std::vector<MixVoice> voices;
    };
    std::mutex mMutex;
    std::vector<Group> mGroups;
};

// The process's mixer, fed by every World and read by the device.
Mixer& TheMixer();

// Unique across Worlds, for MixVoice::id.
uint64_t NextVoiceId();

}  // namespace detail
}  // namespace engine

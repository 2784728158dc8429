#pragma once
// Sound data: float PCM, mono or stereo, interleaved, at a sample rate. A clip never changes
// once made, so the mixer thread may read it while the game thread holds it too.
//
// Our sounds are synthesised from short text descriptions (assets/resources/Audio/NAME.json,
// loaded by Resources::Load<AudioClip>("Audio/NAME")):
//
//   {
//     "rate": 22050,                    optional, 8000..48000 samples per second
//     "volume": 0.9,                    optional, 0..2, applied to the whole clip
//     "segments": [                     one after another...
//       { "wave": "square", "freq": 660, "to": 880, "duration": 0.12, "volume": 0.5,
//         "attack": 0.005, "decay": 0.03, "sustain": 0.6, "release": 0.04, "duty": 0.3 },
//       { "rest": 0.05 },
//       { "wave": "sine", "freq": 440, "duration": 0.3,
//         "vibrato": { "rate": 6, "depth": 0.02 }, "tremolo": { "rate": 9, "depth": 0.4 } },
//       { "at": 0, "wave": "noise", "freq": 3000, "duration": 0.1, "volume": 0.2 }
//     ],                                ...unless "at" places a segment (layering)
//     "loop": {                         a tune, from time 0, for background music
//       "tempo": 132, "beat": 0.5, "repeat": 2,
//       "voices": [
//         { "wave": "triangle", "volume": 0.35, "notes": "C5 E5 G5 E5  C5:2 - _" },
//         { "wave": "square", "volume": 0.12, "duty": 0.25, "beat": 1, "notes": "C3 G3 A3 F3" }
//       ]
//     }
//   }
//
// Segments: "wave" is sine, square, saw, triangle or noise; "freq" (Hz) glides linearly to
// "to" over the segment; for noise "freq" is optional and holds each random value for one
// period (lower is rougher). The envelope rises over "attack" seconds, falls over "decay" to
// the "sustain" level (0..1) and fades out over the last "release" seconds; the defaults
// (5 ms, 0, 1, 10 ms) just avoid clicks. "vibrato" wobbles the pitch by depth (a fraction of
// the frequency) at rate Hz; "tremolo" dips the loudness by depth (0..1) at rate Hz. A
// segment without "at" starts where the previous one of the list ended; "rest" is silence.
//
// Loop voices play together from 0; each note lasts "beat" beats (of "tempo" per minute;
// a voice may set its own). Notes are words: a pitch "C5", "F#4", "Bb3" (octave 0..8,
// A4 = 440 Hz), "-" a rest, "_" holds the previous note one step longer; ":N" makes a word
// N steps long. A voice may instead put its fields (notes, wave, ...) on the loop itself.
// Voice defaults: triangle, volume 0.3, attack 10 ms, decay 80 ms, sustain 0.6, release
// 40 ms. The whole is played "repeat" times. Clips are capped at 120 seconds.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AudioClip {
public:
    static constexpr float kMaxLength = 120.0f;

    // `data` is interleaved by channel; throws std::invalid_argument for 0 or more than 2
    // channels, a rate out of 1..192000, or a size that is not a whole number of frames.
    AudioClip(std::string name, std::vector<float> data, int channels, int frequency);

    const std::string& Name() const { return mName; }
    // Seconds.
    float Length() const;
    // Sample frames per channel.
    int Samples() const { return static_cast<int>(mData.size()) / mChannels; }
    int Channels() const { return mChannels; }
    int Frequency() const { return mFrequency; }
    // Interleaved samples in -1..1.
    const std::vector<float>& Data() const { return mData; }
    // One channel's sample of a frame; a mono clip answers any channel.
    float Sample(int frame, int channel) const {
        return mData[static_cast<size_t>(frame) * mChannels + (mChannels == 2 ? channel : 0)];
    }

    // Synthesises the format above; throws std::invalid_argument naming the clip and entry.
    static std::shared_ptr<AudioClip> FromDescription(const nlohmann::json& description,
                                                      std::string name);
    // Reads and synthesises a description file; nullptr and a logged error when malformed.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file, std::string name);

private:
    std::string mName;
    std::vector<float> mData;
    int mChannels;
    int mFrequency;
};

// Makes Resources::Load<AudioClip>("Audio/Bark") synthesise assets/resources/Audio/Bark.json.
// A clip that is missing or malformed logs once per path and loads as null. Runs when the
// library loads; safe to call again.
void RegisterAudioClipLoader();

}  // namespace engine

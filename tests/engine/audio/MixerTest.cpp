/*
 * Checks how the mixer keeps its playback cursor in step with the positions the game submits, and
 * how it treats clip ends, looping and master volume. Clip, voice and output all run at 1000
 * frames per second, so one output frame moves the cursor by one clip frame. Voices are submitted
 * under an owner, here the test object, and removed by it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

using namespace engine;
using engine::detail::Mixer;
using engine::detail::MixVoice;

namespace {

// Each sample is its own frame number / 1000, so mixed output shows where a cursor is.
std::shared_ptr<AudioClip> Ramp(int frames) {
    std::vector<float> data(frames);
    for (int i = 0; i < frames; ++i) data[i] = i / 1000.0f;
    return std::make_shared<AudioClip>("Ramp", std::move(data), 1, 1000);
}

MixVoice Voice(std::shared_ptr<AudioClip> clip, double position, uint32_t generation = 0,
               bool loop = false) {
    MixVoice v;
    // The id stays the same across submits, so the mixer takes them for one playback. A new
    // generation marks a restart.
    v.id = 7;
    v.generation = generation;
    v.clip = std::move(clip);
    v.position = position;
    v.rate = 1000;
    v.left = v.right = 1;
    v.loop = loop;
    return v;
}

// The clip frame the mix starts at, read from the first left sample.
double FirstFrame(Mixer& m, int frames = 10) {
    // Output is interleaved stereo, two floats per frame. Mixing also moves the cursor on by the
    // frames asked for.
    std::vector<float> out(2 * frames);
    m.Mix(out.data(), frames, 1000);
    return out[0] * 1000.0;
}

TEST(Mixer, KeepsItsCursorForTheSamePlaybackUnlessItDriftsOrRestarts) {
    Mixer m;
    const auto clip = Ramp(900);
    m.Submit(this, {Voice(clip, 100)});
    EXPECT_NEAR(FirstFrame(m, 40), 100, 1e-2);  // the cursor is now at 140

    m.Submit(this, {Voice(clip, 130)});
    EXPECT_NEAR(FirstFrame(m), 140, 1e-2) << "a frame's jitter does not move the sound back";

    m.Submit(this, {Voice(clip, 600)});
    EXPECT_NEAR(FirstFrame(m), 600, 1e-2) << "too far apart: the game's position wins";

    m.Submit(this, {Voice(clip, 0, 1)});
    EXPECT_NEAR(FirstFrame(m), 0, 1e-2) << "played again: starts where the game says";
}

TEST(Mixer, EndsOrWrapsAtTheClipsEndAndAppliesTheMasterVolume) {
    Mixer m;
    const auto clip = Ramp(100);
    m.Submit(this, {Voice(clip, 95)});
    std::vector<float> out(2 * 10);
    m.Mix(out.data(), 10, 1000);
    // Frames 95 to 99 fill output frames 0 to 4, so frame 5 is the first past the end.
    EXPECT_NEAR(out[2 * 4], 0.099f, 1e-4f);
    EXPECT_EQ(out[2 * 5], 0.0f) << "a one-time voice stops at its end";
    m.Mix(out.data(), 10, 1000);
    EXPECT_EQ(out[0], 0.0f) << "and stays ended";

    m.Submit(this, {Voice(clip, 95, 1, true)});
    m.Mix(out.data(), 10, 1000);
    EXPECT_NEAR(out[2 * 5], 0.0f, 1e-4f) << "a looping one wraps to frame 0";
    // Output frame 7 is clip frame 95 + 7 - 100 = 2.
    EXPECT_NEAR(out[2 * 7], 0.002f, 1e-4f);

    m.volume = 0.5f;
    m.Submit(this, {Voice(clip, 50, 2, true)});
    m.Mix(out.data(), 10, 1000);
    // Frame 50 holds 0.05, halved by the master volume.
    EXPECT_NEAR(out[0], 0.025f, 1e-4f);
    m.Remove(this);
    m.Mix(out.data(), 10, 1000);
    EXPECT_EQ(out[0], 0.0f);
}

}  // namespace

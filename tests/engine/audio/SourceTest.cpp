/*
 * Checks audio sources and the listener from the game's side: playback state and time, gain and
 * panning, loading from data, and opening the output device. Most tests build a world with one
 * listener, advance it in fixed steps and read the state back, or mix a block directly to see what
 * would be heard. Clips hold a constant level, so the peak of a mixed block is the gain times that
 * level. Listener volume and pause are shared by all sources and have to be reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

// No sound card on test machines; the dummy driver still runs a callback.
[[maybe_unused]] const bool kDummyDriver = (setenv("SDL_AUDIODRIVER", "dummy", 0), true);

// A steady level, so mixed output shows the gains exactly.
std::shared_ptr<AudioClip> Flat(float seconds, float level = 0.5f, int rate = 1000) {
    return std::make_shared<AudioClip>(
        "Flat", std::vector<float>(static_cast<size_t>(seconds * rate), level), 1, rate);
}

// Fixture with a world and a listener. The world is built with the fixture, so it exists before
// SetUp creates objects in it.
class Sound : public ::testing::Test {
protected:
    // Exact in binary, so clip ends fall on known frames.
    static constexpr float kStep = 0.125f;

    void SetUp() override {
        // Volume and pause are static and outlive the world, so a test that leaves them changed
        // would silence later ones.
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        mEars = GameObject::Create("Ears");
        mEars->AddComponent<AudioListener>();
    }
    void TearDown() override {
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
    }

    AudioSource* Source(std::shared_ptr<AudioClip> clip, const char* name = "Speaker") {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        // Cleared before the clip is set, so the source stays silent until a test calls Play.
        s->PlayOnAwake = false;
        s->SetClip(std::move(clip));
        return s;
    }
    // Eight steps make one second, the length of most clips here.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) w.Tick(kStep);
    }
    // Peak of each channel over a block mixed as the device would.
    std::pair<float, float> MixPeaks() {
        // 256 interleaved stereo frames, with left at even and right at odd places.
        std::vector<float> block(2 * 256);
        Audio::MixBlock(block);
        float l = 0, r = 0;
        for (size_t i = 0; i < block.size(); i += 2) {
            l = std::max(l, std::abs(block[i]));
            r = std::max(r, std::abs(block[i + 1]));
        }
        return {l, r};
    }

    World w;
    // One test destroys this object, so TearDown must not touch it.
    GameObject* mEars = nullptr;
};

TEST_F(Sound, PlaysThroughItsClipThenStopsAtTimeZero) {
    AudioSource* s = Source(Flat(1));
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying()) << "at once, before a frame";
    // 7 * 0.125 = 0.875 s, one step short of the end. The eighth step lands exactly on 1 s, which
    // already counts as ended.
    Run(7);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Time(), 0.875f);
    Run(1);
    EXPECT_FALSE(s->IsPlaying()) << "ended at its length";
    EXPECT_FLOAT_EQ(s->Time(), 0);
}

TEST_F(Sound, LoopKeepsPlayingAndWraps) {
    AudioSource* s = Source(Flat(1));
    s->Loop = true;
    s->Play();
    Run(20);  // 2.5 s
    EXPECT_TRUE(s->IsPlaying());
    // 2.5 s is two full passes and a half.
    EXPECT_FLOAT_EQ(s->Time(), 0.5f);
}

TEST_F(Sound, PlayDelayedCountsAsPlayingAndStartsLate) {
    AudioSource* s = Source(Flat(1));
    // Two steps reach 0.25 s, still inside the delay. The third reaches 0.375, which is 0.0625
    // past it, and that remainder goes into the clip instead of being lost. The end is due at
    // 1.3125 s, between the tenth step and the eleventh.
    s->PlayDelayed(0.3125f);
    EXPECT_TRUE(s->IsPlaying()) << "during the delay too";
    Run(2);
    EXPECT_FLOAT_EQ(s->Time(), 0) << "not started yet";
    Run(1);
    EXPECT_FLOAT_EQ(s->Time(), 0.0625f) << "the frame's time after the delay counts";
    Run(7);  // 1.25 s after the call
    EXPECT_TRUE(s->IsPlaying());
    Run(1);
    EXPECT_FALSE(s->IsPlaying()) << "the delay plus the clip";
}

TEST_F(Sound, PauseHoldsThePlaceAndUnPauseOrPlayGoesOn) {
    AudioSource* s = Source(Flat(1));
    s->Play();
    Run(2);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    Run(3);
    EXPECT_FLOAT_EQ(s->Time(), 0.25f) << "held while paused";
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    Run(1);
    EXPECT_FLOAT_EQ(s->Time(), 0.375f);
    s->Pause();
    // Play depends on the state: it resumes a paused source at its place, here 0.375, and does not
    // rewind it.
    s->Play();
    Run(1);
    EXPECT_FLOAT_EQ(s->Time(), 0.5f) << "Play on a paused source resumes";
}

TEST_F(Sound, StopRewindsAndPlayRestartsOrStartsWhereSet) {
    AudioSource* s = Source(Flat(1));
    s->Play();
    // Lasts longer than the clip, so it would still be sounding after three steps if Stop ended
    // only the main clip.
    s->PlayOneShot(Flat(2));
    Run(3);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying()) << "the one-shot stops too";
    EXPECT_FLOAT_EQ(s->Time(), 0);
    s->SetTime(0.5f);
    s->Play();
    Run(1);
    EXPECT_FLOAT_EQ(s->Time(), 0.625f) << "a stopped source starts where it was set";
    // No step is run between this call and the check, so the rewind has to happen inside Play
    // itself.
    s->Play();
    EXPECT_FLOAT_EQ(s->Time(), 0) << "a playing one starts over";
    s->SetTime(99);
    EXPECT_LT(s->Time(), 1.0f) << "clamped inside the clip";
}

TEST_F(Sound, OneShotsPlayOverTheClipAndCountAsPlaying) {
    // Has no clip of its own, so IsPlaying can only come from the one-shots.
    AudioSource* s = Source(nullptr);
    s->PlayOneShot(Flat(0.5f));
    s->PlayOneShot(Flat(1), 0.5f);
    EXPECT_TRUE(s->IsPlaying());
    Run(4);
    EXPECT_TRUE(s->IsPlaying()) << "the longer one still sounds";
    s->Pause();
    // A full second, longer than what is left of the one-shot. It still plays after UnPause, so
    // its time stood still, and the last four steps use up its remaining 0.5 s.
    Run(8);
    EXPECT_FALSE(s->IsPlaying());
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying()) << "paused with the source";
    Run(4);
    EXPECT_FALSE(s->IsPlaying());

    LogCapture log;
    s->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "null clip"));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(Sound, PitchScalesHowLongAClipPlays) {
    struct Case {
        float pitch;
        int steps;  // of kStep until the end
    };
    // The end comes after 1 / pitch seconds: 8 steps at pitch 1, 4 at pitch 2, 16 at pitch 0.5.
    for (const Case c : {Case{1, 8}, Case{2, 4}, Case{0.5f, 16}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = Source(Flat(1));
        s->Pitch = c.pitch;
        s->Play();
        Run(c.steps - 1);
        EXPECT_TRUE(s->IsPlaying());
        Run(1);
        EXPECT_FALSE(s->IsPlaying());
    }
}

TEST_F(Sound, PlaybackIgnoresTheTimeScale) {
    AudioSource* s = Source(Flat(1));
    Time::SetTimeScale(0);
    s->Play();
    Run(2);
    EXPECT_FLOAT_EQ(s->Time(), 0.25f) << "sound goes on while the game is frozen";
}

TEST_F(Sound, ADisabledSourceStopsAndCannotPlay) {
    AudioSource* s = Source(Flat(1));
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    LogCapture log;
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "can not play a disabled audio source"));

    // Enabled again first, so that only the inactive object can be the reason for refusing the
    // one-shot.
    s->SetEnabled(true);
    s->GetGameObject().SetActive(false);
    s->PlayOneShot(Flat(1));
    EXPECT_FALSE(s->IsPlaying()) << "nor on an inactive object";
}

TEST_F(Sound, PlayOnAwakePlaysWhenEnabled) {
    auto* g = GameObject::Create("Jukebox");
    // Inactive before the component is added, so the source is not enabled until its clip is in
    // place. PlayOnAwake keeps its default here, unlike in Source.
    g->SetActive(false);
    auto* s = g->AddComponent<AudioSource>();
    s->SetClip(Flat(1));
    EXPECT_FALSE(s->IsPlaying());
    g->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(Sound, ListenerVolumeMuteAndPauseSilenceTheMix) {
    AudioSource* s = Source(Flat(1, 0.5f));
    s->Loop = true;
    s->Play();
    // The mixer hears about a source through the frame update, so the test ticks after each change
    // to the source. The listener's volume is checked without a tick, because it has to act on the
    // very next block.
    w.Tick(kStep);
    auto [l, r] = MixPeaks();
    EXPECT_NEAR(l, 0.5f, 1e-3f);
    EXPECT_NEAR(r, 0.5f, 1e-3f);

    AudioListener::SetVolume(0);
    EXPECT_EQ(MixPeaks(), std::make_pair(0.0f, 0.0f)) << "silent at once, without a frame";
    w.Tick(kStep);
    EXPECT_TRUE(s->IsPlaying()) << "muting leaves playback running";
    AudioListener::SetVolume(1);
    EXPECT_NEAR(MixPeaks().first, 0.5f, 1e-3f);

    s->Volume = 0.5f;
    w.Tick(kStep);
    // The clip's level 0.5 times the source's volume 0.5.
    EXPECT_NEAR(MixPeaks().first, 0.25f, 1e-3f);

    s->Mute = true;
    w.Tick(kStep);
    EXPECT_EQ(MixPeaks(), std::make_pair(0.0f, 0.0f));
    s->Mute = false;

    AudioListener::SetPause(true);
    // Read after pausing, to show that two more steps leave the time unchanged.
    const float at = s->Time();
    Run(2);
    EXPECT_EQ(MixPeaks(), std::make_pair(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s->Time(), at) << "paused everywhere";
    AudioListener::SetPause(false);
    w.Tick(kStep);
    EXPECT_NEAR(MixPeaks().first, 0.25f, 1e-3f);
}

TEST_F(Sound, NothingIsHeardWithoutAListener) {
    AudioSource* s = Source(Flat(1));
    s->Loop = true;
    s->Play();
    Object::DestroyImmediate(mEars);
    LogCapture log;
    // Three frames without a listener, but the warning may be logged only once.
    Run(3);
    EXPECT_EQ(MixPeaks(), std::make_pair(0.0f, 0.0f));
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->EffectiveVolume(), 0);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogCapture::Line& l) {
                                return l.text.find("no audio listener") != std::string::npos;
                            }),
              1);
}

TEST_F(Sound, ThreeDimensionalRolloffByDistanceFromTheListener) {
    struct Case {
        RolloffMode mode;
        float blend;
        float distance;
        float gain;
    };
    // Linear gain falls from 1 at MinDistance to 0 at MaxDistance: at 8.5 it is (11 - 8.5) / 10 =
    // 0.25. Logarithmic gain is MinDistance / distance and stops falling at MaxDistance, so 40
    // gives 1 / 11. The blend mixes this with full volume: 0.5 at distance 11 gives 0.5 * 1 + 0.5
    // * 0 = 0.5.
    const Case cases[] = {
        {RolloffMode::Linear, 1, 0.5f, 1},      {RolloffMode::Linear, 1, 1, 1},
        {RolloffMode::Linear, 1, 6, 0.5f},      {RolloffMode::Linear, 1, 8.5f, 0.25f},
        {RolloffMode::Linear, 1, 11, 0},        {RolloffMode::Linear, 1, 40, 0},
        {RolloffMode::Linear, 0.5f, 11, 0.5f},  {RolloffMode::Linear, 0, 40, 1},
        {RolloffMode::Logarithmic, 1, 2, 0.5f}, {RolloffMode::Logarithmic, 1, 40, 1.0f / 11},
    };
    const Vec3 ears(2, 1, -3);  // away from the origin, so the listener's place counts
    mEars->GetTransform().SetPosition(ears);
    AudioSource* s = Source(Flat(1));
    s->Volume = 0.8f;
    s->MinDistance = 1;
    s->MaxDistance = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "blend " << c.blend << " at " << c.distance);
        s->Rolloff = c.mode;
        s->SpatialBlend = c.blend;
        s->GetTransform().SetPosition(ears + Vec3(0, 0, c.distance));
        // Neither Play nor a tick comes first, so the value has to be worked out from the current
        // positions on each call.
        EXPECT_NEAR(s->EffectiveVolume(), 0.8f * c.gain, 1e-5f);
    }
}

TEST_F(Sound, ThreeDimensionalSourcesPanTowardsTheirSide) {
    AudioSource* s = Source(Flat(1, 0.5f));
    s->Loop = true;
    s->SpatialBlend = 1;
    s->Rolloff = RolloffMode::Linear;
    s->MaxDistance = 10;
    s->GetTransform().SetPosition(Vec3(0.5f, 0, 0));  // to the listener's right, within reach
    s->Play();
    w.Tick(kStep);
    const auto [l, r] = MixPeaks();
    EXPECT_NEAR(r, 0.5f, 1e-3f);
    EXPECT_LT(l, 0.05f);

    // Half a turn about the vertical axis puts the unmoved source on the listener's left, so the
    // pan must follow the listener's rotation as well as its place.
    mEars->GetTransform().SetRotation(math::Euler(Vec3(0, 180, 0)));  // turned round
    w.Tick(kStep);
    const auto [l2, r2] = MixPeaks();
    EXPECT_GT(l2, r2);
}

TEST_F(Sound, SourcesFromDataLoadTheirClipAndPlayOnAwake) {
    // The setting "RolloffMode" fills the field Rolloff. PlayOnAwake is not given, so its default
    // starts the source during Instantiate, before any tick.
    const auto tmpl = Template::Parse(nlohmann::json::parse(R"({"objects": [{"name": "Radio",
        "components": [{"type": "AudioSource", "settings": {
            "Clip": "Audio/Samples/Tune", "Loop": true, "Volume": 0.5, "Pitch": 1.5,
            "SpatialBlend": 1, "MinDistance": 2, "MaxDistance": 20, "RolloffMode": "Linear"}}]}]})"),
                                      "radio.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* radio = Instantiate(*tmpl);
    ASSERT_NE(radio, nullptr);
    auto* s = radio->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Clip(), nullptr);
    EXPECT_EQ(s->Clip()->Name(), "Tune");
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(s->Loop);
    EXPECT_FLOAT_EQ(s->Pitch, 1.5f);
    EXPECT_EQ(s->Rolloff, RolloffMode::Linear);
    EXPECT_FLOAT_EQ(s->MaxDistance, 20);
}

TEST_F(Sound, AMissingClipFromDataLeavesASilentSource) {
    const auto tmpl = Template::Parse(nlohmann::json::parse(R"({"objects": [{"name": "Silent",
        "components": [{"type": "AudioSource", "settings": {"Clip": "Audio/NoSuchClip"}}]}]})"),
                                      "silent.json");
    ASSERT_NE(tmpl, nullptr);
    // Opened before Instantiate, so the failed load is captured whether it is logged there or by
    // Play.
    LogCapture log;
    auto* s = Instantiate(*tmpl)->GetComponent<AudioSource>();
    EXPECT_EQ(s->Clip(), nullptr);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(log.Contains("Audio/NoSuchClip"));
}

// Runs outside the fixture, so no listener or world exists while the output is opened and closed.
TEST(AudioOutput, InitAndShutdownCanRepeatAndSourcesReopen) {
    Audio::Init();
    Audio::Init();
    EXPECT_TRUE(Audio::IsInitialized());
    // The driver variable is set at startup only if it is not set already, so this check needs an
    // environment that does not name another driver.
    EXPECT_EQ(Audio::DriverName(), "dummy");
    EXPECT_GT(Audio::OutputFrequency(), 0);
    Audio::Shutdown();
    Audio::Shutdown();
    EXPECT_FALSE(Audio::IsInitialized());

    World w;
    // Adding the component is enough to open the output again after Shutdown; no clip or Play is
    // needed.
    GameObject::Create("Speaker")->AddComponent<AudioSource>();
    EXPECT_TRUE(Audio::IsInitialized()) << "the first source opens the output";
}

}  // namespace

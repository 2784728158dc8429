/*
 * Checks audio clips made from JSON descriptions, from raw sample data and from resource files.
 * The synthesis tests measure the samples themselves: zero crossings give the pitch and peaks give
 * the loudness, over windows chosen to lie inside one segment, note or envelope stage. Malformed
 * descriptions have to throw with the clip's name and the place of the fault. The loading tests
 * point the asset root at a scratch folder and put it back afterwards, because that root is shared
 * by the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Resources.h"

using namespace engine;
using nlohmann::json;

namespace {

// Sign changes between samples [from, to) of a mono clip.
int ZeroCrossings(const AudioClip& clip, int from, int to) {
    int n = 0;
    // Starts at 1 at the earliest, because each sample is compared with the one before it. Zero
    // counts as positive, so silence has no crossings.
    for (int i = std::max(from, 1); i < to; ++i)
        if ((clip.Sample(i - 1, 0) < 0) != (clip.Sample(i, 0) < 0)) ++n;
    return n;
}

// Largest absolute value of channel 0 in the half-open range [from, to), or 0 when the range is
// empty.
float Peak(const AudioClip& clip, int from, int to) {
    float peak = 0;
    for (int i = from; i < to; ++i) peak = std::max(peak, std::abs(clip.Sample(i, 0)));
    return peak;
}

// Crossings per second over a stretch, halved: the tone's frequency.
float MeasuredHz(const AudioClip& clip, float fromSeconds, float toSeconds) {
    const int rate = clip.Frequency();
    // A tone crosses zero twice per cycle: 440 Hz over 0.5 s gives about 440 crossings, and 440 /
    // (2 * 0.5) = 440. One crossing more or less shifts the result by 1 / (2 * length), which is 5
    // Hz over 0.1 s, so short windows need wider tolerances.
    return ZeroCrossings(clip, static_cast<int>(fromSeconds * rate),
                         static_cast<int>(toSeconds * rate)) /
           (2 * (toSeconds - fromSeconds));
}

TEST(ClipSynthesis, EveryPitchedWaveSoundsAtItsFrequency) {
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        SCOPED_TRACE(wave);
        const auto clip = AudioClip::FromDescription(
            json{{"rate", 22050},
                 {"segments", {{{"wave", wave}, {"freq", 440}, {"duration", 0.5}}}}},
            "Tone");
        EXPECT_EQ(clip->Name(), "Tone");
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Frequency(), 22050);
        // 22050 samples per second for 0.5 s.
        EXPECT_EQ(clip->Samples(), 11025);
        EXPECT_NEAR(clip->Length(), 0.5f, 1e-6f);
        EXPECT_GT(Peak(*clip, 0, clip->Samples()), 0.9f);
        EXPECT_NEAR(MeasuredHz(*clip, 0, 0.5f), 440, 8);
    }
}

TEST(ClipSynthesis, GlideVibratoAndNoise) {
    const auto glide = AudioClip::FromDescription(
        json::parse(R"({"segments": [{"wave": "sine", "freq": 200, "to": 1000, "duration": 1}]})"),
        "Glide");
    // The pitch climbs in a straight line by 800 Hz per second, so the first tenth runs from 200
    // to 280 Hz and averages 240. The last tenth averages 960 in the same way.
    EXPECT_NEAR(MeasuredHz(*glide, 0, 0.1f), 240, 20) << "starts low";
    EXPECT_NEAR(MeasuredHz(*glide, 0.9f, 1), 960, 30) << "ends high";

    // Depth is a fraction of the frequency, so the pitch swings by up to 100 Hz either way. A
    // sine-shaped swing averages about 0.64 of its peak over a half cycle, near 564 and then 436
    // Hz, which leaves room around the limits of 540 and 460.
    const auto wobble = AudioClip::FromDescription(json::parse(R"({"segments": [
        {"wave": "sine", "freq": 500, "duration": 1, "vibrato": {"rate": 2, "depth": 0.2}}]})"),
                                                   "Wobble");
    // Rate 2: sharp over the first quarter second, flat over the next.
    EXPECT_GT(MeasuredHz(*wobble, 0, 0.25f), 540);
    EXPECT_LT(MeasuredHz(*wobble, 0.25f, 0.5f), 460);

    const json noise = json::parse(R"({"segments": [{"wave": "noise", "duration": 0.2}]})");
    const auto a = AudioClip::FromDescription(noise, "Hiss");
    const auto b = AudioClip::FromDescription(noise, "Hiss");
    EXPECT_GT(Peak(*a, 0, a->Samples()), 0.5f);
    // Compares every sample exactly, so the noise must not depend on the clock or on state left
    // over from an earlier clip.
    EXPECT_EQ(a->Data(), b->Data()) << "the same description gives the same sound";
}

TEST(ClipSynthesis, SegmentsFollowOneAnotherRestsAreSilentAndAtLayers) {
    // At 8000 samples per second the first tone fills samples 0 to 1600, the rest 1600 to 2400 and
    // the second tone 2400 to 4000. The entry with "at" is placed at its own time and does not
    // move the point where the next segment would start.
    const auto clip = AudioClip::FromDescription(json::parse(R"({"rate": 8000, "segments": [
        {"wave": "sine", "freq": 400, "duration": 0.2},
        {"rest": 0.1},
        {"wave": "sine", "freq": 800, "duration": 0.2},
        {"at": 0, "wave": "square", "freq": 100, "duration": 0.1, "volume": 0.2}
    ]})"),
                                                 "Seq");
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-6f) << "the layered segment adds no length";
    // Stays 10 samples inside the rest at both ends, so the neighbouring tones can't reach into
    // the window.
    EXPECT_EQ(Peak(*clip, 1610, 2390), 0.0f) << "the rest";
    EXPECT_NEAR(MeasuredHz(*clip, 0.32f, 0.48f), 800, 15) << "the second tone after the rest";
    // Where the square lies over the first tone the sum differs from the tone alone.
    const auto alone = AudioClip::FromDescription(
        json::parse(
            R"({"rate": 8000, "segments": [{"wave": "sine", "freq": 400, "duration": 0.2}]})"),
        "Alone");
    // Sample 400 is at 0.05 s, under the square. Sample 1200 is at 0.15 s, after it, and matches
    // the lone tone, so adding a layer must not rescale the rest of the clip.
    EXPECT_NE(clip->Sample(400, 0), alone->Sample(400, 0));
    EXPECT_FLOAT_EQ(clip->Sample(1200, 0), alone->Sample(1200, 0)) << "the layer ended at 0.1 s";
}

TEST(ClipSynthesis, EnvelopeShapesTheLoudness) {
    // A square wave sits at full level all the time, so its peak follows the envelope directly. In
    // samples the attack ends at 800, the decay at 1600, and the release runs from 6400 to 8000,
    // inside the segment's duration and not after it.
    const auto clip = AudioClip::FromDescription(json::parse(R"({"rate": 8000, "segments": [
        {"wave": "square", "freq": 200, "duration": 1,
         "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}]})"),
                                                 "Env");
    // A quarter of the way through the attack the level is about 200 / 800 = 0.25.
    EXPECT_LT(Peak(*clip, 0, 200), 0.3f) << "rising over the attack";
    EXPECT_NEAR(Peak(*clip, 780, 820), 1.0f, 0.03f) << "full at the end of the attack";
    EXPECT_NEAR(Peak(*clip, 2000, 6000), 0.5f, 0.01f) << "held at the sustain level";
    // With 100 of the 1600 release samples left, the level is about 0.5 * 100 / 1600 = 0.03.
    EXPECT_LT(Peak(*clip, 7900, 8000), 0.05f) << "faded out by the end";
}

TEST(ClipSynthesis, LoopNotesRestsHoldsVoicesAndRepeats) {
    // 120 per minute, half a beat per word: a quarter second per step.
    const auto clip = AudioClip::FromDescription(json::parse(R"({"rate": 16000, "loop": {
        "tempo": 120, "beat": 0.5, "repeat": 2,
        "voices": [
          {"wave": "sine", "volume": 0.5, "sustain": 1, "notes": "A4 - A5 _"},
          {"wave": "sine", "volume": 0.5, "notes": "-:2"}
        ]}})"),
                                                 "Tune");
    // The second voice has only two steps, so the longest voice sets the length of a pass.
    EXPECT_NEAR(clip->Length(), 2.0f, 1e-4f) << "4 steps of 0.25 s, twice";
    EXPECT_NEAR(MeasuredHz(*clip, 0.02f, 0.2f), 440, 10);
    // A step is 4000 samples, so the rest covers 4000 to 8000. The "-" word is silent, while "_"
    // stretches the note before it.
    EXPECT_EQ(Peak(*clip, 4100, 7900), 0.0f) << "the rest";
    EXPECT_NEAR(MeasuredHz(*clip, 0.55f, 0.95f), 880, 10) << "held over two steps";
    // One pass is 16000 samples, so these two lie at the same place in the first and second pass.
    EXPECT_FLOAT_EQ(clip->Sample(100, 0), clip->Sample(16100, 0)) << "the second pass repeats";

    // The single-voice form, with a word lengthened by ":N" and a sharp.
    const auto one = AudioClip::FromDescription(
        json::parse(R"({"loop": {"tempo": 60, "wave": "sine", "notes": "C#4:3 Bb3"}})"), "One");
    EXPECT_NEAR(one->Length(), 2.0f, 1e-3f);
    EXPECT_NEAR(MeasuredHz(*one, 0.1f, 1.4f), 277.2f, 5);
    EXPECT_NEAR(MeasuredHz(*one, 1.55f, 1.95f), 233.1f, 6);
}

TEST(ClipSynthesis, MalformedDescriptionsNameTheClipAndTheEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Segments and voices are counted from 0 in the messages, but words in a note string from 1.
    // The frequency limit is half the sample rate, so 5000 Hz fails at rate 8000. Length limits
    // apply to the finished clip: "C4:99" at tempo 60 lasts 99 * 0.5 = 49.5 s, and three repeats
    // make 148.5 s. A start time given by "at" counts towards the length too.
    const Case cases[] = {
        {R"([1])", "root: expected an object"},
        {R"({})", "root: needs segments or a loop"},
        {R"({"segment": []})", "root: unknown field 'segment'"},
        {R"({"rate": 4000, "segments": []})", "rate: must be within 8000..48000"},
        {R"({"segments": [{"wave": "sine2", "freq": 440, "duration": 1}]})",
         "segments[0].wave: unknown wave \"sine2\""},
        {R"({"segments": [{"freq": 440, "duration": 1}]})", "segments[0]: missing wave"},
        {R"({"segments": [{"wave": "sine", "duration": 1}]})", "segments[0]: missing freq"},
        {R"({"segments": [{"wave": "sine", "freq": 440, "duration": -0.5}]})",
         "segments[0].duration: must be positive"},
        {R"({"segments": [{"wave": "sine", "freq": 440}]})", "segments[0]: missing duration"},
        {R"({"segments": [{"wave": "sine", "freq": 440, "duration": 1, "volum": 1}]})",
         "segments[0]: unknown field 'volum'"},
        {R"({"rate": 8000, "segments": [{"wave": "sine", "freq": 5000, "duration": 1}]})",
         "segments[0].freq: 5000 is over the limit of 4000"},
        {R"({"segments": [{"wave": "sine", "freq": 440, "duration": 1, "sustain": 2}]})",
         "segments[0].sustain: must be within 0..1"},
        {R"({"segments": [{"rest": 0.1}, {"wave": "saw", "freq": 440, "duration": 1,
             "tremolo": {"rate": 5}}]})",
         "segments[1].tremolo: needs rate and depth"},
        {R"({"segments": [{"rest": 0.1, "wave": "sine"}]})", "segments[0]: unknown field 'wave'"},
        {R"({"segments": [{"wave": "sine", "freq": 440, "duration": 121}]})",
         "length: 121.0 s is over the limit of 120 s"},
        {R"({"segments": [{"at": 1e8, "wave": "sine", "freq": 440, "duration": 1}]})",
         "is over the limit of 120 s"},
        {R"({"loop": {"tempo": 120, "notes": "C5 H5"}})", "loop.notes word 2: bad note 'H5'"},
        {R"({"loop": {"tempo": 120, "notes": "C9"}})", "loop.notes word 1: bad note 'C9'"},
        {R"({"loop": {"tempo": 120, "notes": "_ C5"}})", "'_' has no note before it to hold"},
        {R"({"loop": {"tempo": 120, "notes": "C5:0"}})", "loop.notes word 1: bad length"},
        {R"({"loop": {"tempo": 120, "notes": "   "}})", "loop.notes: no notes"},
        {R"({"loop": {"tempo": 0, "notes": "C5"}})", "loop.tempo: must be within 20..400"},
        {R"({"loop": {"notes": "C5"}})", "loop: missing tempo"},
        {R"({"loop": {"tempo": 60, "repeat": 3, "notes": "C4:99"}})",
         "length: 148.5 s is over the limit"},
        {R"({"loop": {"tempo": 90, "voices": [{"notes": "C4"}, {"wave": "hum", "notes": "C4"}]}})",
         "loop.voices[1].wave: unknown wave"},
        {R"({"loop": {"tempo": 90, "notes": "C4", "voices": []}})",
         "loop: give either voices or notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // A row whose text is not valid JSON would throw the parser's own exception type,
            // which the handler does not catch, so each row must at least parse.
            AudioClip::FromDescription(json::parse(c.text), "Bad");
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("audio clip 'Bad': "), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST(ClipData, RejectsDataThatIsNotWholeFrames) {
    // Three values can't be split into frames of two channels, and one value can't fill a frame of
    // three. A rate of 0 is refused as well, since the length in seconds is frames divided by
    // rate.
    EXPECT_THROW(AudioClip("x", {0, 0, 0}, 2, 8000), std::invalid_argument);
    EXPECT_THROW(AudioClip("x", {0}, 3, 8000), std::invalid_argument);
    EXPECT_THROW(AudioClip("x", {0}, 1, 0), std::invalid_argument);
    // Channels are interleaved: four values make two frames, which last 0.5 s at 4 per second.
    // Frame 1, channel 1 is value 1 * 2 + 1 = 3, the 0.4.
    const AudioClip stereo("s", {0.1f, 0.2f, 0.3f, 0.4f}, 2, 4);
    EXPECT_EQ(stereo.Samples(), 2);
    EXPECT_FLOAT_EQ(stereo.Length(), 0.5f);
    EXPECT_FLOAT_EQ(stereo.Sample(1, 1), 0.4f);
}

// Clips by resource path, from a scratch asset folder.
class ClipLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before SetRoot below replaces it, or TearDown would have nothing to go back
        // to.
        mOldRoot = Assets::Root();
        mRoot =
            std::filesystem::temp_directory_path() /
            ("puppy-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Opening a file for writing does not create its folders, so they have to exist before the
        // first Write.
        std::filesystem::create_directories(mRoot / "resources/Audio/Ui");
        Write("Ui/Click", R"({"segments": [{"wave": "square", "freq": 900, "duration": 0.05}]})");
        Write("Broken", R"({"segments": [{"wave": "kazoo", "freq": 900, "duration": 0.05}]})");
        Write("NotJson", "{ segments");
        Assets::SetRoot(mRoot);
    }
    void TearDown() override {
        // Put back before the folder is deleted, so the asset root never names a folder that is
        // gone.
        Assets::SetRoot(mOldRoot);
        std::filesystem::remove_all(mRoot);
    }
    // Takes the name relative to resources/Audio, without its extension. The stream is a
    // temporary, so the file is flushed and closed by the end of the statement and can be loaded
    // straight away.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(mRoot / "resources/Audio" / (name + ".json")) << text;
    }
    static size_t LinesAbout(const LogCapture& log, std::string_view text) {
        // Kept in a local so that begin and end belong to the same list.
        const auto lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [text](const LogCapture::Line& l) {
            return l.text.find(text) != std::string::npos;
        });
    }

    std::filesystem::path mOldRoot, mRoot;
};

TEST_F(ClipLoading, LoadsByPathAndNamesTheClipAfterItsLastPart) {
    const auto clip = Resources::Load<AudioClip>("Audio/Ui/Click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Click");
    EXPECT_NEAR(clip->Length(), 0.05f, 1e-3f);
    // Compares pointers: a second load has to return the same object, not an equal copy.
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/Ui/Click"), clip) << "cached";
}

TEST_F(ClipLoading, MissingAndBrokenClipsAreLoggedOncePerPath) {
    LogCapture log;
    // The three paths fail in different ways: no file, valid JSON with an unknown wave, and text
    // that is not JSON. Asking three times shows that a failure is remembered, because each path
    // may appear in only one log line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Resources::Load<AudioClip>("Audio/Missing"), nullptr);
        EXPECT_EQ(Resources::Load<AudioClip>("Audio/Broken"), nullptr);
        EXPECT_EQ(Resources::Load<AudioClip>("Audio/NotJson"), nullptr);
    }
    EXPECT_EQ(LinesAbout(log, "Audio/Missing"), 1u);
    EXPECT_EQ(LinesAbout(log, "Audio/Broken"), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "segments[0].wave: unknown wave"));
    EXPECT_EQ(LinesAbout(log, "Audio/NotJson"), 1u);
    EXPECT_EQ(Resources::Load<AudioClip>("../outside"), nullptr) << "refused, no crash";
}

// Runs without the scratch folder and reads the sample assets under the normal root, so changing
// the length of either sample means changing the numbers here.
TEST(ClipAssets, TheSampleDescriptionsLoad) {
    const auto pop = Resources::Load<AudioClip>("Audio/Samples/Pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_NEAR(pop->Length(), 0.08f, 1e-3f);
    const auto tune = Resources::Load<AudioClip>("Audio/Samples/Tune");
    ASSERT_NE(tune, nullptr);
    // 8 * 60 / 132 is about 3.64 s.
    EXPECT_NEAR(tune->Length(), 8 * 60.0f / 132, 1e-3f) << "eight beats at 132 per minute";
}

}  // namespace

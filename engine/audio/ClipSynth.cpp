// Clips synthesised from their text descriptions (the format is in AudioClip.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

using nlohmann::json;

// All but Noise are computed from the phase by Oscillate; Noise has no formula, and Render draws
// it from a generator.
enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A slow sine modulation: rate in Hz, depth as a fraction. Vibrato swings the frequency by up to
// depth either way, tremolo dips the volume by up to depth, and a depth of 0 turns it off in
// Render.
struct Wobble {
    float rate = 0;
    float depth = 0;
};

// How one segment or one note sounds.
struct Tone {
    Wave wave = Wave::Sine;
    float from = 440, to = 440;  // Hz; 0 for noise that changes every sample
    float volume = 1;
    // Attack, decay and release are seconds, sustain a level relative to volume. The short default
    // attack and release ramp both edges, so a plain tone does not start or stop with a jump.
    float attack = 0.005f, decay = 0, sustain = 1, release = 0.01f;
    // The part of a square wave's cycle spent high; the other waves ignore it.
    float duty = 0.5f;
    Wobble vibrato, tremolo;
};

// One sound placed in time, in seconds: from the start of the clip for a segment, from the start
// of the pass for a loop note.
struct Event {
    double start = 0;
    double duration = 0;
    Tone tone;
    // First state of Render's noise generator. It comes from the note's place in the description,
    // so the same text gives the same samples.
    uint32_t seed = 1;
};

// Checked access to the JSON. It carries the clip's name for error texts and the sample rate for
// the frequency limit. Bad input leaves through Fail as an exception, so callers use what the
// methods return without testing it again.
class Reader {
public:
    Reader(std::string clip, int rate) : mClip(std::move(clip)), mRate(rate) {}

    // The noreturn matters: ReadWave ends in a call to this and has no return after it.
    [[noreturn]] void Fail(const std::string& where, const std::string& why) const {
        throw std::invalid_argument("audio clip '" + mClip + "': " + where + ": " + why);
    }

    double Number(const json& j, const std::string& where, double lo, double hi) const {
        if (!j.is_number()) Fail(where, "expected a number, got " + j.dump());
        const double v = j.get<double>();
        // Both bounds are allowed. The test is negated so that a NaN, which fails both
        // comparisons, is refused too.
        if (!(v >= lo && v <= hi))
            Fail(where, fmt::format("must be within {}..{}, got {}", lo, hi, v));
        return v;
    }

    double Positive(const json& j, const std::string& where, double hi) const {
        if (!j.is_number()) Fail(where, "expected a number, got " + j.dump());
        const double v = j.get<double>();
        // Zero is refused, and so is NaN by the negation; only then is the plain comparison with
        // the limit enough.
        if (!(v > 0)) Fail(where, fmt::format("must be positive, got {}", v));
        if (v > hi) Fail(where, fmt::format("{} is over the limit of {}", v, hi));
        return v;
    }

    float Frequency(const json& j, const std::string& where) const {
        // Half the sample rate is the highest pitch the samples can carry; above it a tone would
        // fold back to a lower one. At 22050 the limit is 11025 Hz.
        const double f = Positive(j, where, mRate / 2.0);
        return static_cast<float>(f);
    }

    // Unknown fields are typos in a hand-written file: refuse them.
    void Only(const json& obj, const std::string& where,
              std::initializer_list<const char*> allowed) const {
        for (const auto& [key, value] : obj.items()) {
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&key](const char* a) { return key == a; }))
                Fail(where, "unknown field '" + key + "'");
        }
    }

    Wave ReadWave(const json& j, const std::string& where) const {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if (s == "sine") return Wave::Sine;
            if (s == "square") return Wave::Square;
            if (s == "saw") return Wave::Saw;
            if (s == "triangle") return Wave::Triangle;
            if (s == "noise") return Wave::Noise;
        }
        // Reached by an unknown name and by a value that is not a string alike; dump can print
        // either.
        Fail(where, "unknown wave " + j.dump() + " (sine, square, saw, triangle, noise)");
    }

    Wobble ReadWobble(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "expected {\"rate\": Hz, \"depth\": amount}");
        Only(j, where, {"rate", "depth"});
        if (!j.contains("rate") || !j.contains("depth")) Fail(where, "needs rate and depth");
        Wobble w;
        w.rate = static_cast<float>(Number(j["rate"], where + ".rate", 0, 100));
        // A depth of at most 1 keeps the vibrato and tremolo factors in Render from going below
        // zero, so the phase never runs backwards.
        w.depth = static_cast<float>(Number(j["depth"], where + ".depth", 0, 1));
        return w;
    }

    // The fields a segment and a loop voice share; `where` names the object.
    void ReadShape(const json& j, const std::string& where, Tone& t) const {
        // A missing field leaves the tone as it came, so the caller's defaults stand: Tone's own
        // for a segment, ReadLoop's for a voice. Set defaults before calling this, not after.
        if (j.contains("volume"))
            t.volume = static_cast<float>(Number(j["volume"], where + ".volume", 0, 1));
        if (j.contains("attack"))
            t.attack = static_cast<float>(Number(j["attack"], where + ".attack", 0, 60));
        if (j.contains("decay"))
            t.decay = static_cast<float>(Number(j["decay"], where + ".decay", 0, 60));
        if (j.contains("sustain"))
            t.sustain = static_cast<float>(Number(j["sustain"], where + ".sustain", 0, 1));
        if (j.contains("release"))
            t.release = static_cast<float>(Number(j["release"], where + ".release", 0, 60));
        if (j.contains("duty"))
            t.duty = static_cast<float>(Number(j["duty"], where + ".duty", 0.01, 0.99));
        if (j.contains("vibrato")) t.vibrato = ReadWobble(j["vibrato"], where + ".vibrato");
        if (j.contains("tremolo")) t.tremolo = ReadWobble(j["tremolo"], where + ".tremolo");
    }

    int Rate() const { return mRate; }

private:
    std::string mClip;
    int mRate;
};

// Past what any sound of the game needs (a few voices, a handful of segments); the sound
// time summed over every note is capped too, so no description costs more than a few
// clips' worth of rendering.
constexpr size_t kMaxVoices = 16;
constexpr size_t kMaxSegments = 1024;
constexpr size_t kMaxNotes = 20000;
// In seconds. The counts alone would not bound the work, since "at" lets 1024 segments overlap,
// each as long as the clip.
constexpr double kMaxSoundTime = kMaxVoices * AudioClip::kMaxLength;

// Start times are kept apart from the cap check: a huge "at" must fail, not allocate.
void ReadSegments(const Reader& r, const json& list, std::vector<Event>& out, double& end) {
    if (!list.is_array()) r.Fail("segments", "expected a list");
    if (list.size() > kMaxSegments)
        r.Fail("segments",
               fmt::format("{} segments is over the limit of {}", list.size(), kMaxSegments));
    // Where the next segment starts unless it has its own "at", which moves the cursor for those
    // after it as well. Durations of 0.2, then 0.3 with "at" 1, put a third segment at 1.3.
    double cursor = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "segments[" + std::to_string(i) + "]";
        const json& s = list[i];
        if (!s.is_object()) r.Fail(where, "expected an object");
        double start = cursor;
        if (s.contains("at")) start = r.Number(s["at"], where + ".at", 0, 1e9);
        // A rest makes no event but still moves the cursor and the end, so a rest in last place
        // leaves silence at the end of the clip.
        if (s.contains("rest")) {
            r.Only(s, where, {"rest", "at"});
            cursor = start + r.Positive(s["rest"], where + ".rest", 1e9);
            end = std::max(end, cursor);
            continue;
        }
        r.Only(s, where,
               {"wave", "freq", "to", "duration", "volume", "attack", "decay", "sustain", "release",
                "duty", "vibrato", "tremolo", "at"});
        if (!s.contains("wave")) r.Fail(where, "missing wave");
        Event e;
        e.tone.wave = r.ReadWave(s["wave"], where + ".wave");
        if (s.contains("freq")) {
            e.tone.from = r.Frequency(s["freq"], where + ".freq");
        } else if (e.tone.wave == Wave::Noise) {
            // At 0 the phase never advances, and Render takes a new random value for every sample.
            e.tone.from = 0;
        } else {
            r.Fail(where, "missing freq");
        }
        e.tone.to = s.contains("to") ? r.Frequency(s["to"], where + ".to") : e.tone.from;
        // Only noise gets here without freq, so this refuses noise that has "to" alone.
        if (e.tone.from == 0 && e.tone.to != 0) r.Fail(where + ".to", "a glide needs freq");
        if (!s.contains("duration")) r.Fail(where, "missing duration");
        e.duration = r.Positive(s["duration"], where + ".duration", 1e9);
        r.ReadShape(s, where, e.tone);
        e.start = start;
        // The product wraps at 32 bits. As the multiplier is odd, different indices give different
        // seeds, so two noise segments do not start alike.
        e.seed = static_cast<uint32_t>(i) * 2654435761u + 1;
        cursor = start + e.duration;
        end = std::max(end, cursor);
        out.push_back(e);
    }
}

// "C5" -> its MIDI number; -1 when it is not a pitch.
int ParsePitch(std::string_view word) {
    // Semitones above C, indexed from 'A': A is 9, B is 11 and C is 0, because octave numbers
    // change at C.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (word.size() < 2 || word.size() > 3) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semitone = kSemitone[letter - 'A'];
    size_t at = 1;
    // Only the letter ignores case, so "bb3" is B flat 3 while "b3" is B natural.
    if (word[at] == '#' || word[at] == 'b') {
        semitone += word[at] == '#' ? 1 : -1;
        ++at;
    }
    // Exactly one octave digit must be left. The size test comes first, so "C#" is refused before
    // reading past its end.
    if (at + 1 != word.size() || word[at] < '0' || word[at] > '8') return -1;
    // C4 gives 12 * 5 + 0 = 60 and A4 gives 69. The lowest result is 11, for Cb0, so no pitch can
    // be mistaken for the -1 of a failure.
    return 12 * (word[at] - '0' + 1) + semitone;
}

// A pitch or rest and its length, counted in steps of its voice's beat.
struct Step {
    int midi;  // -1: rest
    int steps;
};

// Splits the text at white space; each word is a pitch, "-" or "_" with an optional ":count".
// "C5:2 - _" gives {72, 2} and {-1, 2}. The result is never empty, though it may hold nothing but
// rests.
std::vector<Step> ParseNotes(const Reader& r, const json& j, const std::string& where) {
    if (!j.is_string()) r.Fail(where, "expected text like \"C5 E5 G5 -\"");
    const std::string text = j.get<std::string>();
    std::vector<Step> out;
    size_t pos = 0;
    int index = 0;
    while (true) {
        pos = text.find_first_not_of(" \t\n", pos);
        if (pos == std::string::npos) break;
        // The last word has no space after it; min turns the npos of that search into the end of
        // the text.
        const size_t stop = std::min(text.find_first_of(" \t\n", pos), text.size());
        const std::string word = text.substr(pos, stop - pos);
        pos = stop;
        const std::string at = where + " word " + std::to_string(++index);
        std::string_view base = word;
        int steps = 1;
        if (const size_t colon = word.find(':'); colon != std::string::npos) {
            base = std::string_view(word).substr(0, colon);
            const std::string count = word.substr(colon + 1);
            // The order matters: stoi runs only on one or two digits, so it can neither throw nor
            // overflow. Then "0" and "00" are refused as less than 1.
            if (count.empty() || count.size() > 2 ||
                !std::all_of(count.begin(), count.end(),
                             [](char c) { return c >= '0' && c <= '9'; }) ||
                std::stoi(count) < 1)
                r.Fail(at, "bad length in '" + word + "' (':1' to ':99')");
            steps = std::stoi(count);
        }
        if (base == "_") {
            // Holding lengthens the previous entry, whether it is a note or a rest.
            if (out.empty()) r.Fail(at, "'_' has no note before it to hold");
            out.back().steps += steps;
        } else if (base == "-") {
            out.push_back({-1, steps});
        } else {
            const int midi = ParsePitch(base);
            if (midi < 0) r.Fail(at, "bad note '" + word + "' (like C5, F#4, Bb3, -, _)");
            out.push_back({midi, steps});
        }
    }
    if (out.empty()) r.Fail(where, "no notes");
    return out;
}

float MidiHz(int midi) {
    // Twelve semitones double the frequency from A4: 69 gives 440 Hz, 81 gives 880 Hz and 60 about
    // 261.6 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// One pass of the loop, its voices from 0; sets `length` to its longest voice.
void ReadLoop(const Reader& r, const json& loop, std::vector<Event>& out, double& length,
              int& repeat) {
    if (!loop.is_object()) r.Fail("loop", "expected an object");
    r.Only(loop, "loop",
           {"tempo", "beat", "repeat", "voices", "notes", "wave", "volume", "attack", "decay",
            "sustain", "release", "duty", "vibrato", "tremolo"});
    if (!loop.contains("tempo")) r.Fail("loop", "missing tempo");
    const double tempo = r.Number(loop["tempo"], "loop.tempo", 20, 400);
    const double beat = loop.contains("beat") ? r.Positive(loop["beat"], "loop.beat", 16) : 0.5;
    repeat = 1;
    if (loop.contains("repeat")) {
        // Tested before Number, which would accept 2.5 and leave the cast to cut it to 2.
        if (!loop["repeat"].is_number_integer()) r.Fail("loop.repeat", "expected a whole number");
        repeat = static_cast<int>(r.Number(loop["repeat"], "loop.repeat", 1, 1000));
    }
    // Each voice's name for error texts, with a pointer into the caller's JSON. Without "voices"
    // the loop object is itself the only voice, and the comparisons with &loop below tell the two
    // cases apart.
    std::vector<std::pair<std::string, const json*>> voices;
    if (loop.contains("voices")) {
        if (loop.contains("notes")) r.Fail("loop", "give either voices or notes, not both");
        const json& list = loop["voices"];
        if (!list.is_array() || list.empty()) r.Fail("loop.voices", "expected a list of voices");
        if (list.size() > kMaxVoices)
            r.Fail("loop.voices",
                   fmt::format("{} voices is over the limit of {}", list.size(), kMaxVoices));
        for (size_t i = 0; i < list.size(); ++i)
            voices.emplace_back("loop.voices[" + std::to_string(i) + "]", &list[i]);
    } else {
        if (!loop.contains("notes")) r.Fail("loop", "missing notes (or voices)");
        voices.emplace_back("loop", &loop);
    }
    length = 0;
    for (size_t v = 0; v < voices.size(); ++v) {
        const auto& [where, voice] = voices[v];
        if (!voice->is_object()) r.Fail(where, "expected an object");
        // The loop object has passed its own field check, and its tempo and repeat would fail this
        // one.
        if (voice != &loop)
            r.Only(*voice, where,
                   {"notes", "beat", "wave", "volume", "attack", "decay", "sustain", "release",
                    "duty", "vibrato", "tremolo"});
        if (!voice->contains("notes")) r.Fail(where, "missing notes");
        Tone tone;
        tone.wave = Wave::Triangle;
        tone.volume = 0.3f;
        tone.attack = 0.01f;
        tone.decay = 0.08f;
        tone.sustain = 0.6f;
        tone.release = 0.04f;
        if (voice->contains("wave")) tone.wave = r.ReadWave((*voice)["wave"], where + ".wave");
        r.ReadShape(*voice, where, tone);
        double voiceBeat = beat;
        if (voice != &loop && voice->contains("beat"))
            voiceBeat = r.Positive((*voice)["beat"], where + ".beat", 16);
        // The beat is the share of a beat that one step lasts: tempo 120 with beat 0.5 gives 0.5 *
        // 60 / 120 = 0.25 s.
        const double stepSeconds = voiceBeat * 60.0 / tempo;
        const auto steps = ParseNotes(r, (*voice)["notes"], where + ".notes");
        int at = 0;
        for (const Step& s : steps) {
            if (s.midi >= 0) {
                Event e;
                e.tone = tone;
                e.tone.from = e.tone.to = MidiHz(s.midi);
                // In a noise voice the pitch only marks where a sound falls. Clearing it before
                // the limit check also means that no noise note is refused for its pitch.
                if (tone.wave == Wave::Noise) e.tone.from = e.tone.to = 0;
                // ParseNotes knows nothing of the rate, so the limit is applied here: C8, about
                // 4186 Hz, fails at a rate of 8000.
                if (e.tone.from > r.Rate() / 2.0f)
                    r.Fail(where + ".notes", "a note is above half the sample rate");
                e.start = at * stepSeconds;
                e.duration = s.steps * stepSeconds;
                // The voice number is mixed in so that two noise voices sounding on the same step
                // do not get the same samples.
                e.seed = static_cast<uint32_t>(v * 7919 + at) * 2654435761u + 1;
                out.push_back(e);
                if (out.size() > kMaxNotes)
                    r.Fail(where + ".notes",
                           fmt::format("more than {} notes in the loop", kMaxNotes));
            }
            // Rests count too. Start times come from this whole number of steps, so rounding does
            // not build up from note to note.
            at += s.steps;
        }
        // Rests at the end count. A voice shorter than the longest stays silent for the remainder
        // of the pass; it does not start over by itself.
        length = std::max(length, at * stepSeconds);
    }
}

// Takes a phase in cycles, from 0 up to but not including 1, and returns -1 to 1. The triangle
// starts at its top: 1 at phase 0, -1 at 0.5.
float Oscillate(Wave wave, double phase, float duty) {
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2 * std::numbers::pi * phase));
        case Wave::Square:
            return phase < duty ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2 * phase - 1);
        case Wave::Triangle:
            return static_cast<float>(4 * std::abs(phase - 0.5) - 1);
        case Wave::Noise:
            break;
    }
    return 0;
}

// Adds one event to what is already in the buffer. The offset must not be past the end, or the
// subtraction below wraps; the callers check this. A sound running over the end is cut there.
void Render(std::vector<float>& out, int rate, size_t offset, const Event& e) {
    const Tone& t = e.tone;
    const size_t count =
        std::min(static_cast<size_t>(std::llround(e.duration * rate)), out.size() - offset);
    const double dur = e.duration;
    // An envelope longer than its sound is squeezed to fit.
    double attack = t.attack, release = t.release;
    if (attack + release > dur) {
        // An attack of 0.3 and a release of 0.1 in a sound of 0.2 s give k = 0.5, so 0.15 and
        // 0.05.
        const double k = dur / (attack + release);
        attack *= k;
        release *= k;
    }
    // Decay gets at most the time left between attack and release.
    const double decay = std::min<double>(t.decay, dur - attack - release);
    uint32_t noise = e.seed;
    auto nextNoise = [&noise] {
        // Unsigned arithmetic, so the overflow is a defined wrap that the generator relies on.
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and map to -1 up to just under 1.
        return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
    };
    float held = nextNoise();
    double phase = 0;
    const double twoPi = 2 * std::numbers::pi;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / rate;
        double env = t.sustain;
        // Attack or decay of zero length never meets its condition, so neither division can be by
        // zero.
        if (time < attack) {
            env = time / attack;
        } else if (time < attack + decay) {
            env = 1 - (1 - t.sustain) * (time - attack) / decay;
        }
        // The release is the last part of the duration, not added after it, so a note is over when
        // its time is.
        if (time > dur - release) env *= std::max(0.0, (dur - time) / release);
        double amp = env * t.volume;
        // The factor runs between 1 - depth and 1: a depth of 0.4 moves the volume between 60% and
        // 100%.
        if (t.tremolo.depth > 0)
            amp *= 1 - t.tremolo.depth * (0.5 + 0.5 * std::sin(twoPi * t.tremolo.rate * time));

        double freq = t.from + (t.to - t.from) * (time / dur);
        if (t.vibrato.depth > 0)
            freq *= 1 + t.vibrato.depth * std::sin(twoPi * t.vibrato.rate * time);

        float value;
        // Noise with a frequency holds each random value for one cycle, so a lower frequency
        // sounds coarser.
        if (t.wave == Wave::Noise) {
            if (freq <= 0) held = nextNoise();
            value = held;
        } else {
            value = Oscillate(t.wave, phase, t.duty);
        }
        // The phase is summed sample by sample, not computed from the time, so a glide or vibrato
        // bends the wave without jumps.
        phase += freq / rate;
        if (phase >= 1) {
            // Keeps the fraction past the cycle's end; restarting at 0 would round each cycle to
            // whole samples and put the pitch off.
            phase -= std::floor(phase);
            if (t.wave == Wave::Noise) held = nextNoise();
        }
        out[offset + i] += static_cast<float>(value * amp);
    }
}

}  // namespace

// Reads and checks the whole description before any sample buffer is made, then mixes the segments
// and the loop into one buffer. Bad input throws std::invalid_argument.
std::shared_ptr<AudioClip> AudioClip::FromDescription(const json& j, std::string name) {
    // The frequency limit depends on the rate, so this first reader serves only until the rate is
    // known.
    const Reader probe(name, 22050);
    if (!j.is_object()) probe.Fail("root", "expected an object");
    probe.Only(j, "root", {"rate", "volume", "segments", "loop"});
    int rate = 22050;
    if (j.contains("rate")) {
        if (!j["rate"].is_number_integer()) probe.Fail("rate", "expected a whole number");
        rate = static_cast<int>(probe.Number(j["rate"], "rate", 8000, 48000));
    }
    const Reader r(name, rate);
    const float gain =
        j.contains("volume") ? static_cast<float>(r.Number(j["volume"], "volume", 0, 2)) : 1.0f;
    if (!j.contains("segments") && !j.contains("loop")) r.Fail("root", "needs segments or a loop");

    std::vector<Event> events;
    double end = 0;
    if (j.contains("segments")) ReadSegments(r, j["segments"], events, end);
    std::vector<Event> loopEvents;
    double loopLength = 0;
    int repeat = 1;
    if (j.contains("loop")) ReadLoop(r, j["loop"], loopEvents, loopLength, repeat);
    // Segments and loop both start at 0 and sound together; the longer one sets the length.
    end = std::max(end, loopLength * repeat);
    if (end > kMaxLength)
        r.Fail("length", fmt::format("{:.1f} s is over the limit of {} s", end, kMaxLength));
    // An empty list of segments without a loop ends here.
    if (end <= 0) r.Fail("length", "the clip is empty");

    // What rendering will cost: each note up to the end of its clip or pass.
    double soundTime = 0;
    for (const Event& e : events) soundTime += std::max(0.0, std::min(e.duration, end - e.start));
    for (const Event& e : loopEvents)
        soundTime += std::max(0.0, std::min(e.duration, loopLength - e.start));
    if (soundTime > kMaxSoundTime)
        r.Fail("length", fmt::format("{:.0f} s of notes in all is over the limit of {:.0f} s",
                                     soundTime, kMaxSoundTime));

    std::vector<float> data(static_cast<size_t>(std::ceil(end * rate)), 0.0f);
    for (const Event& e : events) {
        const auto offset = static_cast<size_t>(std::llround(e.start * rate));
        // A start close to the end can round up to the buffer's size; such a sound has no sample
        // left to fill.
        if (offset < data.size()) Render(data, rate, offset, e);
    }
    if (!loopEvents.empty()) {
        // Render one pass and lay it down `repeat` times: the notes end inside their steps.
        std::vector<float> pass(
            std::min(data.size(), static_cast<size_t>(std::ceil(loopLength * rate))), 0.0f);
        for (const Event& e : loopEvents) {
            const auto offset = static_cast<size_t>(std::llround(e.start * rate));
            if (offset < pass.size()) Render(pass, rate, offset, e);
        }
        const auto period = static_cast<size_t>(std::llround(loopLength * rate));
        for (int k = 0; k < repeat; ++k) {
            // The period is rounded but the pass is rounded up, so passes may overlap by one
            // sample, which the addition below allows. Rounded periods can also run past the
            // buffer: 10 passes of 100.6 samples need 1006, but the last one ends at 1010.
            const size_t base = static_cast<size_t>(k) * period;
            for (size_t i = 0; i < pass.size() && base + i < data.size(); ++i)
                data[base + i] += pass[i];
        }
    }
    // Overlapping sounds, or a gain of up to 2, can go beyond full scale, so the limit is applied
    // to the final sum.
    for (float& s : data) s = std::clamp(s * gain, -1.0f, 1.0f);
    return std::make_shared<AudioClip>(std::move(name), std::move(data), 1, rate);
}

}  // namespace engine

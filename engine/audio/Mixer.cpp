#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine::detail {

namespace {

// Distance between two clip positions, the short way round for a looping clip.
double Gap(double a, double b, double frames, bool loop) {
    const double d = std::abs(a - b);
    return loop ? std::min(d, frames - d) : d;
}

}  // namespace

void Mixer::Submit(const void* owner, std::vector<MixVoice> voices) {
    std::lock_guard lock(mMutex);
    auto group = std::find_if(mGroups.begin(), mGroups.end(),
                              [owner](const Group& g) { return g.owner == owner; });
    if (group == mGroups.end()) {
        mGroups.push_back({owner, {}});
        group = mGroups.end() - 1;
    }
    for (MixVoice& v : voices) {
        v.cursor = v.position;
        v.ended = false;
        const auto old = std::find_if(group->voices.begin(), group->voices.end(),
                                      [&v](const MixVoice& o) { return o.id == v.id; });
        if (old == group->voices.end() || old->generation != v.generation || old->clip != v.clip)
            continue;
        // The same playback: keep the callback's cursor so the sound runs on without a
        // click, unless the frames and the device have drifted too far apart.
        const double frames = v.clip->Samples();
        if (Gap(old->cursor, v.position, frames, v.loop) <= kDriftSeconds * v.clip->Frequency()) {
            v.cursor = old->cursor;
            v.ended = old->ended && !v.loop;  // looping again after it ran out
        }
    }
    // The old list leaves with `voices` and is freed after the lock is released.
    std::swap(group->voices, voices);
}

void Mixer::Remove(const void* owner) {
    std::vector<MixVoice> dropped;
    std::lock_guard lock(mMutex);
    for (auto it = mGroups.begin(); it != mGroups.end(); ++it) {
        if (it->owner == owner) {
            dropped.swap(it->voices);
            mGroups.erase(it);
            break;
        }
    }
}

void Mixer::Mix(float* out, int frames, int outputRate) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    const float master = volume.load(std::memory_order_relaxed);
    if (paused.load(std::memory_order_relaxed) || outputRate <= 0) return;
    std::lock_guard lock(mMutex);
    for (Group& g : mGroups) {
        for (MixVoice& v : g.voices) {
            if (v.ended || !v.clip) continue;
            const AudioClip& clip = *v.clip;
            const int length = clip.Samples();
            if (length == 0) {
                v.ended = true;
                continue;
            }
            const double step = v.rate / outputRate;
            const float gl = v.left * master, gr = v.right * master;
            // Still advance a silent voice, so it stays in time.
            const bool audible = gl != 0 || gr != 0;
            for (int i = 0; i < frames; ++i) {
                if (v.cursor >= length) {
                    if (!v.loop) {
                        v.ended = true;
                        break;
                    }
                    v.cursor = std::fmod(v.cursor, length);
                }
                if (audible) {
                    const int a = static_cast<int>(v.cursor);
                    const int b = a + 1 < length ? a + 1 : (v.loop ? 0 : a);
                    const float f = static_cast<float>(v.cursor - a);
                    const float l = clip.Sample(a, 0) + (clip.Sample(b, 0) - clip.Sample(a, 0)) * f;
                    const float r = clip.Sample(a, 1) + (clip.Sample(b, 1) - clip.Sample(a, 1)) * f;
                    out[2 * i] += l * gl;
                    out[2 * i + 1] += r * gr;
                }
                v.cursor += step;
            }
        }
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

Mixer& TheMixer() {
    static Mixer mixer;
    return mixer;
}

uint64_t NextVoiceId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

}  // namespace engine::detail

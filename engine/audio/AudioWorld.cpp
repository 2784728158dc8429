/*
 * Holds the sources and listeners of one World and carries their state to the mixer once a frame.
 * The Input hook runs Advance, which moves every live source by unscaled time; the EndOfFrame hook
 * runs Publish, which works out left and right gains and submits a fresh list of voices. Of adds
 * both hooks on its first call for a World, so registration has to go through it. FindCurrent is
 * for callers that can do without the audio state.
 */
#include "engine/audio/AudioWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine::detail {

namespace {
// Before the frame's input and scene loads; after everything else has had its say.
constexpr int kAdvanceOrder = -1000;
constexpr int kPublishOrder = 1000;
}  // namespace

AudioWorld::~AudioWorld() {
    // Voices are submitted under this pointer, so they must be withdrawn before the object is
    // gone.
    TheMixer().Remove(this);
}

AudioWorld& AudioWorld::Of(World& world) {
    AudioWorld& a = world.GetModule<AudioWorld>();
    // Hooking twice would advance each source twice a frame, playing at double speed.
    if (!a.mHooked) {
        a.mHooked = true;
        // The hooks go with the World, and this state is destroyed with it too.
        AudioWorld* self = &a;
        world.AddHook(
            FramePhase::Input, [self] { self->Advance(); }, kAdvanceOrder);
        world.AddHook(
            FramePhase::EndOfFrame, [self] { self->Publish(); }, kPublishOrder);
    }
    return a;
}

AudioWorld* AudioWorld::FindCurrent() {
    World* w = World::TryCurrent();
    return w ? w->FindModule<AudioWorld>() : nullptr;
}

void AudioWorld::AddSource(AudioSource* source) {
    // Keeps a source in the list once; a duplicate would be advanced and published twice.
    RemoveSource(source);
    mSources.emplace_back(source);
}

void AudioWorld::RemoveSource(AudioSource* source) {
    std::erase_if(mSources, [source](const Ref<AudioSource>& r) { return r.Raw() == source; });
}

void AudioWorld::AddListener(AudioListener* listener) {
    // A listener added again moves to the end, so another one already in the list is heard through
    // first.
    RemoveListener(listener);
    mListeners.emplace_back(listener);
    if (mListeners.size() > 1 && !mWarnedManyListeners) {
        mWarnedManyListeners = true;
        Log::WarningF("Audio: {} audio listeners in the scene; only the first one hears",
                      mListeners.size());
    }
}

void AudioWorld::RemoveListener(AudioListener* listener) {
    std::erase_if(mListeners,
                  [listener](const Ref<AudioListener>& r) { return r.Raw() == listener; });
}

AudioListener* AudioWorld::Listener() const {
    // The earliest added live listener wins; when it goes, the next takes over.
    for (const auto& r : mListeners)
        if (AudioListener* l = r.Get()) return l;
    return nullptr;
}

float AudioWorld::Attenuation(const AudioSource& s) const {
    const AudioListener* listener = Listener();
    if (!listener || s.Mute) return 0;
    const float volume = std::clamp(s.Volume, 0.0f, 1.0f);
    const float blend = std::clamp(s.SpatialBlend, 0.0f, 1.0f);
    if (blend <= 0) return volume;
    const float d = glm::length(s.GetTransform().Position() - listener->GetTransform().Position());
    const float roll = AudioSource::RolloffGain(s.Rolloff, d, s.MinDistance, s.MaxDistance);
    // Volume 0.8, blend 0.5 and roll-off 0.4 give 0.8 * (0.5 + 0.2) = 0.56.
    return volume * (1 - blend + blend * roll);
}

std::pair<float, float> AudioWorld::Gains(const AudioSource& s) const {
    const float gain = Attenuation(s);
    const float blend = std::clamp(s.SpatialBlend, 0.0f, 1.0f);
    // Must come before Listener() is dereferenced: with no listener the gain is 0, so the code
    // below has one.
    if (gain <= 0 || blend <= 0) return {gain, gain};
    const Transform& ears = Listener()->GetTransform();
    const Vec3 toSource = s.GetTransform().Position() - ears.Position();
    const float d = glm::length(toSource);
    // At the listener's own position there is no direction, and the division below would be by
    // zero.
    if (d < 1e-4f) return {gain, gain};
    // Balance rather than constant power: a centred 3D sound is as loud as a 2D one.
    const float pan = std::clamp(glm::dot(toSource / d, ears.Right()), -1.0f, 1.0f) * blend;
    // A source straight to the right at blend 0.5 has pan 0.5: the left gets half the gain and the
    // right, capped at 1, all of it.
    return {gain * std::min(1.0f, 1 - pan), gain * std::min(1.0f, 1 + pan)};
}

void AudioWorld::Advance() {
    // Only Advance stops on pause; Publish still runs, with positions unchanged.
    if (AudioListener::Pause()) return;
    const double dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    std::erase_if(mSources, [](const Ref<AudioSource>& r) { return !r; });
    // A source may add or remove sources as it advances: walk a copy, kept between frames.
    mAdvancing.assign(mSources.begin(), mSources.end());
    // Get is tested again, as a source may be destroyed by one advanced before it.
    for (const auto& r : mAdvancing)
        if (AudioSource* s = r.Get()) s->Advance(dt);
    mAdvancing.clear();
}

void AudioWorld::Publish() {
    std::vector<MixVoice> voices;
    const bool hearing = Listener() != nullptr;
    bool playing = false;
    for (const auto& r : mSources) {
        const AudioSource* s = r.Get();
        if (!s) continue;
        // Without a listener voices are still submitted, with zero gain, and keep their positions.
        const auto [left, right] = hearing ? Gains(*s) : std::pair{0.0f, 0.0f};
        const double pitch = std::clamp(s->Pitch, 0.0f, 3.0f);
        s->ForEachVoice([&](uint64_t id, uint32_t generation,
                            const std::shared_ptr<AudioClip>& clip, double position, float scale,
                            bool loop) {
            playing = true;
            MixVoice v;
            v.id = id;
            v.generation = generation;
            v.clip = clip;
            v.position = position;
            // Clip frames per second: 22050 Hz at pitch 1.5 gives 33075.
            v.rate = clip->Frequency() * pitch;
            v.left = left * scale;
            v.right = right * scale;
            v.loop = loop;
            voices.push_back(std::move(v));
        });
    }
    // Warns only once something plays, so a silent scene without a listener logs nothing.
    if (playing && !hearing && !mWarnedNoListener) {
        mWarnedNoListener = true;
        Log::Warning("Audio: no audio listener in the scene, nothing is heard");
    }
    // Submitted even when empty, since nothing else here tells the mixer that the last voice has
    // ended.
    TheMixer().Submit(this, std::move(voices));
}

}  // namespace engine::detail

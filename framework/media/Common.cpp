/*
 * Turns sound keys into playing sounds. A key's table row gives colon-separated clip names, one of
 * which is drawn at random, and the default delay, loop flag and volume. The 2D calls meet in the
 * six-argument PlaySoundEffect, which records the effect id per key; stop, pause, resume and query
 * by key go through that record. 3D sounds play on the object's own audio sources and are not
 * recorded, so they are stopped by source index instead.
 */
#include "framework/media/Common.h"

#include <algorithm>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/SceneModule.h"
#include "framework/media/Sound2D.h"
#include "framework/util/AutoDestroy.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/SoundTemplate.h"

using namespace engine;
using game_model::SoundTemplate;

namespace {

// An unknown key is logged and gives null; the play methods then do nothing more and return -1
// where they return an id.
const SoundTemplate* FindRow(const std::string& soundKey) {
    const SoundTemplate* row = SoundTemplate::Tem(soundKey);
    if (!row) Log::Info("not found SoundEffect key:" + soundKey);
    return row;
}

// Splits at each colon and keeps empty pieces. The result has at least one entry, even for an
// empty string, so a random index into it has something to pick.
std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = names.find(':', start);
        // After the last colon the count is far larger than the rest of the string, and substr
        // cuts it to what is left.
        parts.push_back(names.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return parts;
}

// The i-th of the colon-separated names, and how many there are.
size_t CountNames(std::string_view names) {
    return size_t(std::count(names.begin(), names.end(), ':')) + 1;
}
// Skips i colons, then cuts at the next one: for "a:b:c" and i = 1, start is 2, the next colon is
// at 3 and the result is "b". i must be below CountNames, or the search runs out of colons and
// starts again at the front. The view points into the caller's text.
std::string_view NameAt(std::string_view names, size_t i) {
    size_t start = 0;
    for (; i > 0; --i) start = names.find(':', start) + 1;
    const size_t colon = names.find(':', start);
    return names.substr(start, colon == std::string_view::npos ? colon : colon - start);
}

}  // namespace

int Common::PlaySoundEffect(const std::string& soundKey) {
    const SoundTemplate* row = FindRow(soundKey);
    if (!row) return -1;
    return PlaySoundEffect(soundKey, row->Delay, row->IsLoop, row->Volume, false, row);
}

int Common::PlaySoundEffect(const std::string& soundKey, float delay, bool isLoop, float volume,
                            bool bOneShot, const SoundTemplate* st) {
    // Callers that already hold the row pass it in to save a second table lookup; the interval
    // overload passes null.
    const SoundTemplate* row = st ? st : FindRow(soundKey);
    if (!row) return -1;
    // Sounds play on collisions and taps many times a second: no list, and the path's room
    // is kept.
    const size_t count = CountNames(row->Name);
    const std::string_view part =
        NameAt(row->Name, static_cast<size_t>(Random::Range(0, int(count))));
    // An empty row name or a doubled colon gives an empty part, which would otherwise ask for the
    // bare path "Audio/".
    if (part.empty()) return -1;
    thread_local std::string path;
    path.assign("Audio/").append(part);
    // A one-shot has no id, so it cannot be stopped by key, and the delay and loop arguments do
    // not reach it.
    if (bOneShot) {
        Sound2D::PlayEffectOneShot(path, volume);
        return -1;
    }
    const int id = Sound2D::PlayEffect(path, isLoop, volume, delay);
    if (id == -1) return -1;
    // Only the newest id is kept per key: when two plays overlap, stopping by key reaches the
    // second. A failed start above leaves the earlier id in place.
    s_soundIds[soundKey] = id;
    return id;
}

void Common::PlaySoundEffectOneShot(const std::string& soundKey) {
    const SoundTemplate* row = FindRow(soundKey);
    if (!row) return;
    PlaySoundEffect(soundKey, row->Delay, row->IsLoop, row->Volume, true, row);
}

int Common::PlaySoundEffectByInterval(const std::string& soundKey, float interval) {
    const SoundTemplate* row = FindRow(soundKey);
    if (!row) return -1;
    return PlaySoundEffectByInterval(soundKey, interval, row->Delay, row->IsLoop, row->Volume);
}

int Common::PlaySoundEffectByInterval(const std::string& soundKey, float interval, float delay,
                                      bool isLoop, float volume) {
    const float now = Time::RealtimeSinceStartup();
    auto it = mSoundLastPlayTime.find(soundKey);
    // With a last play at 10.0 and an interval of 0.5, a call at 10.5 is refused and one at 10.6
    // goes through. Refused calls do not move the stored time, so steady calling cannot block the
    // sound for good.
    if (it != mSoundLastPlayTime.end() && now <= it->second + interval) return -1;
    mSoundLastPlayTime[soundKey] = now;
    return PlaySoundEffect(soundKey, delay, isLoop, volume, false, nullptr);
}

// Ids stay recorded after a sound stops, so a result other than -1 does not mean it is still
// playing; IsPlaySoundEffect asks Sound2D for that.
int Common::LastSoundId(const std::string& soundKey) {
    auto it = s_soundIds.find(soundKey);
    return it == s_soundIds.end() ? -1 : it->second;
}

void Common::StopSoundEffect(const std::string& soundKey) {
    if (const int id = LastSoundId(soundKey); id >= 0) Sound2D::StopEffect(id);
}
void Common::StopSoundEffect(int soundId) {
    Sound2D::StopEffect(soundId);
}
bool Common::IsPlaySoundEffect(const std::string& soundKey) {
    const int id = LastSoundId(soundKey);
    return id >= 0 && Sound2D::IsPlaying(id);
}
bool Common::IsPlaySoundEffect(int soundId) {
    return Sound2D::IsPlaying(soundId);
}
void Common::PauseEffect(const std::string& soundKey) {
    if (const int id = LastSoundId(soundKey); id >= 0) Sound2D::PauseEffect(id);
}
void Common::PauseEffect(int soundId) {
    Sound2D::PauseEffect(soundId);
}
void Common::ResumeEffect(const std::string& soundKey) {
    if (const int id = LastSoundId(soundKey); id >= 0) Sound2D::ResumeEffect(id);
}
void Common::ResumeEffect(int soundId) {
    Sound2D::ResumeEffect(soundId);
}

void Common::PlaySoundEffect3D(GameObject* go, const std::string& soundKey, bool isloop,
                               float minDis, float maxDis, float volume, float delay,
                               int audioSourceIndex) {
    if (!go) return;
    const std::vector<AudioSource*> sources = go->GetComponents<AudioSource>();
    AudioSource* source = nullptr;
    // An index outside the object's sources, such as -1, gets a new source of its own, so sounds
    // already playing on the others are not cut off.
    if (audioSourceIndex >= 0 && audioSourceIndex < int(sources.size())) {
        source = sources[size_t(audioSourceIndex)];
    } else {
        source = go->AddComponent<AudioSource>();
        source->PlayOnAwake = false;
    }
    const SoundTemplate* row = FindRow(soundKey);
    if (!row) return;
    const std::vector<std::string> parts = SplitNames(row->Name);
    source->SetClip(Resources::Load<AudioClip>(
        "Audio/" + parts[size_t(ToolUtils::RandomInt(int(parts.size())))]));
    source->Loop = isloop;
    source->Volume = volume;
    source->SpatialBlend = 1;
    source->Rolloff = RolloffMode::Linear;
    source->MinDistance = minDis;
    source->MaxDistance = maxDis;
    if (delay > 0) {
        source->PlayDelayed(delay);
    } else {
        source->Play();
    }
}

void Common::PlaySoundEffect3D(GameObject* go, const std::string& soundKey, int audioSourceIndex) {
    const SoundTemplate* row = FindRow(soundKey);
    if (!row) return;
    PlaySoundEffect3D(go, soundKey, row->IsLoop, 1, 50, row->Volume, row->Delay, audioSourceIndex);
}

void Common::StopSoundEffect3D(GameObject* go, int audioSourceIndex) {
    if (!go) return;
    const std::vector<AudioSource*> sources = go->GetComponents<AudioSource>();
    // -1 stops every source on the object, whoever started it; other indexes out of range do
    // nothing.
    if (audioSourceIndex == -1) {
        for (AudioSource* s : sources) s->Stop();
    } else if (audioSourceIndex >= 0 && audioSourceIndex < int(sources.size())) {
        sources[size_t(audioSourceIndex)]->Stop();
    }
}

ParticleSystem* Common::ShowParticles(const std::string& name, GameObject* parent,
                                      float destroyDelay) {
    // Each effect's prefab sits in a folder of the same name: "Smoke" loads
    // "Particles/Smoke/Smoke".
    GameObject* fx = ToolUtils::InstantiatePrefab("Particles/" + name + "/" + name, parent, true);
    if (!fx) return nullptr;
    // With a delay of zero or less nothing is attached to remove the effect, and that is left to
    // the caller.
    if (destroyDelay > 0) fx->AddComponent<AutoDestroy>()->Delay = destroyDelay;
    return fx->GetComponentInChildren<ParticleSystem>(true);
}

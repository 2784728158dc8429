/*
 * Plays music and sound effects and keeps the mute setting. The static calls reach the live
 * manager through s_instance, which the first Awake sets and that manager's OnDestroy clears.
 * Music has one source, and playing by name remembers the name so that asking for the same tune
 * again lets it run on. An effect gets its id from PlayNewEffect, which reuses an idle source
 * before adding one; pausing, resuming, stopping and queries look that id up in m_allEffectDict.
 * Start sets off a repeating sweep that removes idle sources beyond the pooled ones.
 */
#include "framework/media/Sound2D.h"

#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"

using namespace engine;

ENGINE_REGISTER(Sound2D)

void Sound2D::Describe(TypeBuilder<Sound2D>& t) {
    t.Method("CheckEffectAudioSource", &Sound2D::CheckEffectAudioSource);
}

bool Sound2D::Mute() {
    return PrefStore::Default().GetInt(kMuteKey, 0) == 1;
}

void Sound2D::SetMute(bool value) {
    PrefStore& store = PrefStore::Default();
    store.SetInt(kMuteKey, value ? 1 : 0);
    store.Save();
    // The listener's volume covers every source at once, so muting leaves each source's own volume
    // and playback as they were.
    AudioListener::SetVolume(value ? 0.0f : 1.0f);
    if (!OnMuteCallback.Empty()) OnMuteCallback.Raise(value);
}

std::shared_ptr<AudioClip> Sound2D::LoadClip(const std::string& path) {
    auto clip = Resources::Load<AudioClip>(path);
    if (!clip) Log::Info("Sound2D: not found audio clip " + path);
    return clip;
}

void Sound2D::Awake() {
    if (s_instance) return;  // a second manager stays inert
    s_instance = this;
    // Start and OnDestroy test this flag, so an inert second manager neither runs the sweep nor
    // clears the shared state.
    mRegistered = true;
    InitAudioListener();
    AudioListener::SetVolume(Mute() ? 0.0f : 1.0f);
    auto* music = GetGameObject().AddComponent<AudioSource>();
    music->PlayOnAwake = false;
    music->Loop = true;
    m_bgAudioSource = music;
}

void Sound2D::Start() {
    if (mRegistered) InvokeRepeating(&Sound2D::CheckEffectAudioSource, 1.0f, 1.0f);
}

void Sound2D::OnDestroy() {
    if (!mRegistered || s_instance.Get() != this) return;
    s_instance = nullptr;
    // The tune died with this manager's source; the next manager must start it again.
    s_lastPlayingBgMusicName.clear();
}

void Sound2D::InitAudioListener() {
    if (m_audioListener) return;
    auto* existing = GetGameObject().GetComponent<AudioListener>();
    m_audioListener = existing ? existing : GetGameObject().AddComponent<AudioListener>();
}

void Sound2D::DeleteAudioListener() {
    if (AudioListener* l = m_audioListener.Get()) Object::Destroy(l);
    m_audioListener = nullptr;
}

void Sound2D::CreateAudioListener() {
    if (Sound2D* s = Instance()) s->InitAudioListener();
}

void Sound2D::RemoveAudioListener() {
    if (Sound2D* s = Instance()) s->DeleteAudioListener();
}

void Sound2D::PlayBackgroundMusic(const std::string& audioClip, float volume) {
    if (audioClip == s_lastPlayingBgMusicName) return;
    auto clip = LoadClip(audioClip);
    if (!clip) return;
    // Recorded only once the clip has loaded, so a failed load can be tried again under the same
    // name.
    s_lastPlayingBgMusicName = audioClip;
    PlayBackgroundMusic(std::move(clip), volume);
}

void Sound2D::PlayBackgroundMusic(std::shared_ptr<AudioClip> clip, float volume) {
    Sound2D* s = Instance();
    if (!s || !s->m_bgAudioSource) return;
    AudioSource* music = s->m_bgAudioSource.Get();
    music->SetClip(std::move(clip));
    music->Volume = volume;
    music->Loop = true;
    music->Play();
}

void Sound2D::PauseBackgroundMusic() {
    if (Sound2D* s = Instance(); s && s->m_bgAudioSource) s->m_bgAudioSource->Pause();
}

void Sound2D::ResumeBackgroundMusic() {
    if (Sound2D* s = Instance(); s && s->m_bgAudioSource) s->m_bgAudioSource->Play();
}

int Sound2D::PlayEffect(const std::string& audioClip, bool loop, float volume, float delay) {
    auto clip = LoadClip(audioClip);
    if (!clip) return -1;
    return PlayEffect(std::move(clip), loop, volume, delay);
}

int Sound2D::PlayEffect(std::shared_ptr<AudioClip> clip, bool loop, float volume, float delay) {
    Sound2D* s = Instance();
    if (!s) return -1;
    return s->PlayNewEffect(std::move(clip), loop, volume, delay);
}

void Sound2D::PlayEffectOneShot(const std::string& audioClip, float volume) {
    if (!Instance()) return;
    auto clip = LoadClip(audioClip);
    if (clip) PlayEffectOneShot(std::move(clip), volume);
}

void Sound2D::PlayEffectOneShot(std::shared_ptr<AudioClip> clip, float volume) {
    Sound2D* s = Instance();
    if (!s || !s->m_bgAudioSource || !clip) return;
    // A one-shot goes through the music source and gets no table entry or id, so it cannot be
    // stopped through StopEffect.
    s->m_bgAudioSource->PlayOneShot(std::move(clip), volume);
}

void Sound2D::StopEffect(int effectId) {
    // The PlayEffect calls return -1 when nothing was started, so callers may pass their result
    // here unchecked.
    if (effectId < 0) return;
    if (Sound2D* s = Instance()) s->StopEffectImmediate(effectId);
}

void Sound2D::StopAllEffect() {
    if (Sound2D* s = Instance()) s->StopAllEffectImmediate();
}

bool Sound2D::IsPlaying(int effectId) {
    const PlayingEffectInfo* e = FindEffect(effectId);
    return e && e->Source && e->Source->IsPlaying();
}

void Sound2D::PauseEffect(int effectId) {
    Sound2D* s = Instance();
    if (!s) return;
    auto it = s->m_allEffectDict.find(effectId);
    if (it == s->m_allEffectDict.end()) return;
    if (it->second.Source) it->second.Source->Pause();
    // A paused source does not report playing; this flag keeps PlayNewEffect and the sweep from
    // taking it for an idle one.
    it->second.IsPause = true;
}

void Sound2D::ResumeEffect(int effectId) {
    Sound2D* s = Instance();
    if (!s) return;
    auto it = s->m_allEffectDict.find(effectId);
    if (it == s->m_allEffectDict.end()) return;
    if (it->second.Source) it->second.Source->Play();
    it->second.IsPause = false;
}

const Sound2D::PlayingEffectInfo* Sound2D::FindEffect(int effectId) {
    Sound2D* s = Instance();
    return s ? s->QueryEffect(effectId) : nullptr;
}

// The pointer leads into the map and holds only until that entry is erased, which a stop, the
// sweep or a reuse in PlayNewEffect can do. Look it up again rather than keep it.
const Sound2D::PlayingEffectInfo* Sound2D::QueryEffect(int effectId) const {
    auto it = m_allEffectDict.find(effectId);
    return it == m_allEffectDict.end() ? nullptr : &it->second;
}

int Sound2D::PlayNewEffect(std::shared_ptr<AudioClip> clip, bool loop, float volume, float delay) {
    const float now = Time::RealtimeSinceStartup();
    PlayingEffectInfo entry;
    bool found = false;
    for (auto it = m_allEffectDict.begin(); it != m_allEffectDict.end(); ++it) {
        const PlayingEffectInfo& e = it->second;
        if (!e.Source) continue;
        // The time test spares a source that has only just been started. One started at 10.00 s is
        // passed over at 10.05 s, and can be reused at 10.20 s if it is neither playing nor
        // paused.
        if (!e.Source->IsPlaying() && !e.IsPause && now - e.StartTime > EFFECT_MIN_PLAY_TIME) {
            // Copied before the erase, because e refers into the node that is about to go.
            entry = e;
            m_allEffectDict.erase(it);
            found = true;
            break;
        }
    }
    if (!found) {
        auto* source = GetGameObject().AddComponent<AudioSource>();
        source->PlayOnAwake = false;
        // Pool membership is fixed when the source is made: with 0 or 1 entries in the table the
        // new source is pooled, with 2 or more it is an extra that gets destroyed later.
        entry = PlayingEffectInfo(source, now,
                                  m_allEffectDict.size() < size_t(EFFECT_SOURCE_POOL_SIZE), 0);
    }
    entry.StartTime = now;
    entry.IsPause = false;
    // A reused source also gets a new id, the first ever being 1025. An id kept from the earlier
    // sound then finds nothing and cannot stop the new one.
    entry.KeyEffectId = ++m_lastEffectId;
    AudioSource* source = entry.Source.Get();
    source->Loop = loop;
    source->SetClip(std::move(clip));
    source->Volume = volume;
    if (delay > 0) {
        source->PlayDelayed(delay);
    } else {
        source->Play();
    }
    m_allEffectDict.emplace(entry.KeyEffectId, entry);
    return entry.KeyEffectId;
}

void Sound2D::StopEffectImmediate(int effectId) {
    auto it = m_allEffectDict.find(effectId);
    if (it == m_allEffectDict.end()) return;
    PlayingEffectInfo& e = it->second;
    e.IsPause = false;
    if (AudioSource* src = e.Source.Get()) {
        src->Stop();
        src->SetClip(nullptr);
        if (!e.IsInPool) Object::Destroy(src);
    }
    // A pooled entry stays under its old id, without a clip, until PlayNewEffect takes it over.
    // The erase comes last because e refers into the map.
    if (!e.IsInPool) m_allEffectDict.erase(it);
}

void Sound2D::StopAllEffectImmediate() {
    for (auto it = m_allEffectDict.begin(); it != m_allEffectDict.end();) {
        PlayingEffectInfo& e = it->second;
        e.IsPause = false;
        if (AudioSource* src = e.Source.Get()) {
            src->Stop();
            src->SetClip(nullptr);
            if (!e.IsInPool) Object::Destroy(src);
        }
        it = e.IsInPool ? std::next(it) : m_allEffectDict.erase(it);
    }
}

void Sound2D::CheckEffectAudioSource() {
    if (m_allEffectDict.size() <= size_t(EFFECT_SOURCE_POOL_SIZE)) return;
    const float now = Time::RealtimeSinceStartup();
    for (auto it = m_allEffectDict.begin(); it != m_allEffectDict.end();) {
        const PlayingEffectInfo& e = it->second;
        AudioSource* src = e.Source.Get();
        const bool idle =
            !src || (!src->IsPlaying() && !e.IsPause && now - e.StartTime > EFFECT_MIN_PLAY_TIME);
        // An extra whose source is already gone counts as idle too, so its entry does not linger.
        // Pooled entries stay whatever their state.
        if (!e.IsInPool && idle) {
            if (src) Object::Destroy(src);
            it = m_allEffectDict.erase(it);
        } else {
            ++it;
        }
    }
}

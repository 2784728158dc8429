#pragma once
// The audio manager on the persistent library object: one looping music source, a table of
// effect sources by effect id (two pooled sources kept for the process, extra ones destroyed
// once idle), the audio listener and the saved mute flag. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

class Sound2D : public engine::Component {
    ENGINE_COMPONENT(Sound2D, engine::Component)
public:
    static constexpr int EFFECT_SOURCE_POOL_SIZE = 2;
    static constexpr float EFFECT_MIN_PLAY_TIME = 0.1f;
    static constexpr const char* kMuteKey = "isSound2DMute";

    struct PlayingEffectInfo {
        engine::Ref<engine::AudioSource> Source;
        float StartTime = 0;
        bool IsInPool = false;
        int KeyEffectId = 0;
        bool IsPause = false;
        PlayingEffectInfo() = default;
        PlayingEffectInfo(engine::AudioSource* source, float startTime, bool isInPool, int effectId)
            : Source(source), StartTime(startTime), IsInPool(isInPool), KeyEffectId(effectId) {}
    };

    using OnMuteDelegate = std::function<void(bool isMute)>;
    static inline engine::Event<void(bool)> OnMuteCallback;

    static Sound2D* Instance() { return s_instance.Get(); }

    // Saved in the preference store; works without an instance.
    static bool Mute();
    static void SetMute(bool value);

    static void PlayBackgroundMusic(const std::string& audioClip, float volume);
    static void PlayBackgroundMusic(std::shared_ptr<engine::AudioClip> clip, float volume);
    static void PauseBackgroundMusic();
    static void ResumeBackgroundMusic();
    static const std::string& LastPlayingBgMusicName() { return s_lastPlayingBgMusicName; }

    static int PlayEffect(const std::string& audioClip, bool loop, float volume, float delay);
    static int PlayEffect(std::shared_ptr<engine::AudioClip> clip, bool loop, float volume,
                          float delay);
    static void PlayEffectOneShot(const std::string& audioClip, float volume);
    static void PlayEffectOneShot(std::shared_ptr<engine::AudioClip> clip, float volume);
    static void StopEffect(int effectId);
    static void StopAllEffect();
    static bool IsPlaying(int effectId);
    static void PauseEffect(int effectId);
    static void ResumeEffect(int effectId);
    static const PlayingEffectInfo* FindEffect(int effectId);
    static void CreateAudioListener();
    static void RemoveAudioListener();

    void InitAudioListener();
    void DeleteAudioListener();
    const PlayingEffectInfo* QueryEffect(int effectId) const;
    int PlayNewEffect(std::shared_ptr<engine::AudioClip> clip, bool loop, float volume,
                      float delay);
    void StopEffectImmediate(int effectId);
    void StopAllEffectImmediate();
    // Destroys idle extra sources while more than the pooled two exist; runs every second.
    void CheckEffectAudioSource();

    const std::map<int, PlayingEffectInfo>& Effects() const { return m_allEffectDict; }
    engine::AudioSource* MusicSource() const { return m_bgAudioSource.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<Sound2D>& t);

private:
    static std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path);

    static inline engine::Ref<Sound2D> s_instance;
    static inline std::string s_lastPlayingBgMusicName;

    bool mRegistered = false;
    engine::Ref<engine::AudioListener> m_audioListener;
    engine::Ref<engine::AudioSource> m_bgAudioSource;
    int m_lastEffectId = 1024;
    std::map<int, PlayingEffectInfo> m_allEffectDict;
};

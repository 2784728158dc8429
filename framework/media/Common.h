#pragma once
// Sounds by table key ("Common:button"): picks one of the row's clips, plays it through
// Sound2D and remembers the effect id per key so the key can be stopped or asked about.
// Also plays keys on 3D sources and spawns particle effects by name. Main thread only.
#include <map>
#include <string>

#include "engine/core/Core.h"

namespace engine {
class ParticleSystem;
}
namespace game_model {
class SoundTemplate;
}

class Common {
public:
    static int PlaySoundEffect(const std::string& soundKey);
    static int PlaySoundEffect(const std::string& soundKey, float delay, bool isLoop, float volume,
                               bool bOneShot, const game_model::SoundTemplate* st);
    static void PlaySoundEffectOneShot(const std::string& soundKey);
    static int PlaySoundEffectByInterval(const std::string& soundKey, float interval);
    static int PlaySoundEffectByInterval(const std::string& soundKey, float interval, float delay,
                                         bool isLoop, float volume);
    static void StopSoundEffect(const std::string& soundKey);
    static void StopSoundEffect(int soundId);
    static bool IsPlaySoundEffect(const std::string& soundKey);
    static bool IsPlaySoundEffect(int soundId);
    static void PauseEffect(const std::string& soundKey);
    static void PauseEffect(int soundId);
    static void ResumeEffect(const std::string& soundKey);
    static void ResumeEffect(int soundId);
    static void PlaySoundEffect3D(engine::GameObject* go, const std::string& soundKey, bool isloop,
                                  float minDis, float maxDis, float volume, float delay,
                                  int audioSourceIndex);
    // Plays the row's loop flag, volume and delay over 1 to 50 units.
    static void PlaySoundEffect3D(engine::GameObject* go, const std::string& soundKey,
                                  int audioSourceIndex);
    static void StopSoundEffect3D(engine::GameObject* go, int audioSourceIndex);
    static engine::ParticleSystem* ShowParticles(const std::string& name,
                                                 engine::GameObject* parent, float destroyDelay);

    // The id last started for a key, -1 when none.
    static int LastSoundId(const std::string& soundKey);

private:
    static inline std::map<std::string, int> s_soundIds;
    static inline std::map<std::string, float> mSoundLastPlayTime;
};

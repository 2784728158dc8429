/*
 * Keeps volume and pause in the one mixer, so they hold even with no listener, while enabling or
 * disabling an instance adds it to or removes it from the current World's audio state.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioWorld.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER(AudioListener)

float AudioListener::Volume() {
    return detail::TheMixer().volume.load();
}

void AudioListener::SetVolume(float volume) {
    detail::TheMixer().volume.store(std::clamp(volume, 0.0f, 1.0f));
}

bool AudioListener::Pause() {
    return detail::TheMixer().paused.load();
}

void AudioListener::SetPause(bool paused) {
    detail::TheMixer().paused.store(paused);
}

void AudioListener::OnEnable() {
    detail::AudioWorld::Of(World::Current()).AddListener(this);
}

void AudioListener::OnDisable() {
    // FindCurrent can return null, for instance with no current World.
    if (auto* a = detail::AudioWorld::FindCurrent()) a->RemoveListener(this);
}

}  // namespace engine

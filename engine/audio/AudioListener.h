#pragma once
// The ears of the scene: 3D sources are heard from its object's position, panned by its
// right-hand direction. With no listener nothing is heard. Its volume and pause are the
// whole game's: the game mutes by setting the volume to 0, and everything keeps running.
#include "engine/core/Component.h"

namespace engine {

class AudioListener final : public Component {
    ENGINE_COMPONENT(AudioListener, Component)
public:
    // 0..1, over every sound; applied at once, without waiting for a frame.
    static float Volume();
    static void SetVolume(float volume);
    // While paused every source holds its place and nothing is heard.
    static bool Pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

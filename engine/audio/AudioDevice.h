#pragma once
// The sound output: one SDL audio device (48 kHz stereo float) whose callback mixes what the
// game's sources play. Without an output device (headless runs, CI) the "dummy" driver is
// used, or nothing at all: the game runs the same, it is only silent.
#include <span>
#include <string>

namespace engine {

class Audio {
public:
    // Opens the output on a thread of its own and returns at once; the first AudioSource
    // does it too. Safe to call again. With SDL_AUDIODRIVER set, that driver is used; when
    // the device cannot be opened, logs "Audio: no output device, playing silently" once
    // (an information line) and falls back to the dummy driver. ALSA's own complaints are
    // silenced.
    static void Init();
    // Closes the output. Safe to call again, and Init may follow.
    static void Shutdown();
    static bool IsInitialized();
    // The SDL driver in use ("pulseaudio", "alsa", "dummy"), empty with no device at all.
    // Waits for the opening to finish.
    static std::string DriverName();
    // Samples per second of the output (48000 when nothing is open).
    static int OutputFrequency();

    // Mixes the next block of interleaved stereo frames as the device would, moving the
    // same playback cursors. For tests and offline checks.
    static void MixBlock(std::span<float> stereo);
};

}  // namespace engine

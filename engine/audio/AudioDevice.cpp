#include "engine/audio/AudioDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <SDL.h>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kDefaultRate = 48000;

struct Device {
    std::mutex mutex;  // Init / Shutdown from any thread
    bool initialized = false;
    // Opening waits for the sound library's device thread (a tenth of a second without a
    // sound card), so it happens on a thread of its own; the game mixes nothing until then.
    std::thread opener;
    // Set by the opener; read once it is joined.
    bool subsystem = false;
    SDL_AudioDeviceID id = 0;
    std::atomic<int> rate{kDefaultRate};  // read by the callback
    std::string driver;
    bool warnedSilent = false;

    ~Device() {
        std::lock_guard lock(mutex);
        Close();
    }

    void Join() {
        if (opener.joinable()) opener.join();
    }

    void Close() {
        Join();
        if (id != 0) SDL_CloseAudioDevice(id);  // waits for a running callback
        id = 0;
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
        driver.clear();
        rate = kDefaultRate;
        initialized = false;
    }
};

Device& TheDevice() {
    // The mixer is made first so that it outlives the device, whose callback reads it.
    detail::TheMixer();
    static Device device;
    return device;
}

void SDLCALL Callback(void* /*userdata*/, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    detail::TheMixer().Mix(reinterpret_cast<float*>(stream), frames, TheDevice().rate);
}

// ALSA prints its own complaints to stderr when there is no sound card; ours is one line in
// the log. Its handler is set through the library SDL itself loads, when it is there.
void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(QuietAlsaHandler);
        return true;  // the library stays loaded, as SDL would keep it
    }();
    (void)done;
}

bool Open(Device& d) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    d.subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kDefaultRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec got{};
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d.id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.subsystem = false;
        return false;
    }
    d.rate = got.freq;
    const char* name = SDL_GetCurrentAudioDriver();
    d.driver = name ? name : "";
    SDL_PauseAudioDevice(d.id, 0);
    return true;
}

void OpenOrFallBack(Device& d) {
    SilenceAlsa();
    if (Open(d)) return;
    const std::string why = SDL_GetError();
    if (!d.warnedSilent) {
        d.warnedSilent = true;
        // Expected on a machine without a sound card: the log file, not the console.
        Log::InfoF("Audio: no output device, playing silently ({})", why);
    }
    // The dummy driver keeps a callback running at the real rate, as a device would. The
    // override outranks SDL_AUDIODRIVER, which named the driver that just failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool dummy = Open(d);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!dummy) {
        d.driver.clear();
        d.rate = kDefaultRate;
    }
}

}  // namespace

void Audio::Init() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.initialized) return;
    d.initialized = true;
    d.opener = std::thread([&d] { OpenOrFallBack(d); });
}

void Audio::Shutdown() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    d.Close();
}

bool Audio::IsInitialized() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    return d.initialized;
}

std::string Audio::DriverName() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    d.Join();
    return d.driver;
}

int Audio::OutputFrequency() {
    return TheDevice().rate.load();
}

void Audio::MixBlock(std::span<float> stereo) {
    detail::TheMixer().Mix(stereo.data(), static_cast<int>(stereo.size() / 2), OutputFrequency());
}

}  // namespace engine

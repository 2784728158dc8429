/*
 * Checks the sample data of a clip and turns JSON descriptions into clips by two routes: FromFile
 * for a direct path, and a loader registered with Resources. Both read the JSON, hand it to
 * FromDescription, and turn an exception into a logged error and a null pointer. The resource
 * route logs at most once per path, through a mutex-guarded set, while FromFile logs each failure.
 */
#include "engine/audio/AudioClip.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/DataFile.h"
#include "engine/scene/Resources.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : mName(std::move(name)), mData(std::move(data)), mChannels(channels), mFrequency(frequency) {
    // Messages use mName because name was already moved from in the initialiser list.
    if (channels < 1 || channels > 2)
        throw std::invalid_argument("audio clip '" + mName + "': " + std::to_string(channels) +
                                    " channels (1 or 2)");
    if (frequency < 1 || frequency > 192000)
        throw std::invalid_argument("audio clip '" + mName + "': sample rate " +
                                    std::to_string(frequency) + " out of range");
    // Comes after the channel check, which keeps 0 from being the divisor; 5 samples in stereo are
    // refused here.
    if (mData.size() % static_cast<size_t>(channels) != 0)
        throw std::invalid_argument("audio clip '" + mName +
                                    "': sample count is not a whole number of frames");
}

float AudioClip::Length() const {
    // The cast avoids integer division: 11025 frames at 22050 Hz give 0.5, not 0.
    return static_cast<float>(static_cast<double>(Samples()) / mFrequency);
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                               std::string name) {
    try {
        return FromDescription(DataFile::ReadJson(file, file.string()), std::move(name));
    } catch (const std::exception& e) {
        Log::ErrorF("AudioClip: {}: {}", file.string(), e.what());
        return nullptr;
    }
}

namespace {

// A page asking for a missing sound every frame must not flood the log.
bool FirstMiss(std::string_view path) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> missed;
    std::lock_guard lock(mutex);
    // True only when the path was newly inserted; missing and malformed clips share this set.
    return missed.emplace(path).second;
}

}  // namespace

void RegisterAudioClipLoader() {
    Resources::RegisterLoader<AudioClip>([](std::string_view path) {
        const auto file = Resources::PathOf(path, ".json");  // refuses paths that escape
        if (file.empty()) return std::shared_ptr<AudioClip>();
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link is not taken for a missing clip
        // and goes on to the read.
        if (std::filesystem::symlink_status(file, ec).type() ==
            std::filesystem::file_type::not_found) {
            if (FirstMiss(path)) Log::WarningF("Audio: no clip at '{}'", path);
            return std::shared_ptr<AudioClip>();
        }
        const std::string fileName = "resources/" + std::string(path) + ".json";
        try {
            // Named by the last part of its path, as the sound table names clips.
            const std::string_view name = path.substr(path.find_last_of('/') + 1);
            return AudioClip::FromDescription(DataFile::ReadJson(file, fileName),
                                              std::string(name));
        } catch (const std::exception& e) {
            if (FirstMiss(path))
                Log::ErrorF("Audio: clip '{}' not loaded ({}): {}", path, fileName, e.what());
            return std::shared_ptr<AudioClip>();
        }
    });
}

namespace {
// The comma gives the void call a value, so a static initialiser can run it.
[[maybe_unused]] const bool kAudioClipLoaderRegistered = (RegisterAudioClipLoader(), true);
}

}  // namespace engine

#pragma once
// Reading the game's data files safely. Every resource file goes through here: only regular
// files are opened (a FIFO or a device would block or never end), reads stop at a size
// limit, and JSON nesting is capped, so a damaged or hostile file ends in a LoadError that
// names it, in bounded time and memory.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"  // LoadError

namespace engine {

class DataFile {
public:
    // Far past any art of the game (the largest data file is tens of kilobytes).
    static constexpr size_t kMaxTextBytes = size_t(16) << 20;
    // Deeper than any object tree or setting needs; the JSON tool keeps the same limit.
    static constexpr int kMaxJsonDepth = 256;

    // The whole file. Throws LoadError "NAME: reason" when it is missing, no regular file,
    // unreadable or larger than maxBytes.
    static std::string Read(const std::filesystem::path& file, std::string_view name,
                            size_t maxBytes = kMaxTextBytes);
    // Parses JSON text; malformed text, a number out of range or nesting past
    // kMaxJsonDepth is a LoadError naming the file (and the key where it can).
    static nlohmann::json ParseJson(std::string_view text, std::string_view name);
    // Read + ParseJson.
    static nlohmann::json ReadJson(const std::filesystem::path& file, std::string_view name,
                                   size_t maxBytes = kMaxTextBytes);
};

}  // namespace engine

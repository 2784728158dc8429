/*
 * Reads a test model as raw bytes and takes a .glb apart into JSON and binary data, so that a test
 * can change either and put the container together again. Split takes for granted a complete file
 * with the JSON chunk first and the binary one behind it; Pack works out the lengths afresh.
 */
#pragma once
// The glTF test models (written by data/make_models.py) and a way to damage them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Render.h"

namespace engine::test {

inline std::string ModelDataDir() {
    return PUPPY_MODEL_DATA_DIR;
}

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> StickBytes() {
    return ReadBytes(ModelDataDir() + "/SkinnedStick.glb");
}

// A .glb split into its JSON and binary chunks, and packed back.
struct GlbParts {
    nlohmann::json json;
    std::vector<uint8_t> bin;

    static GlbParts Split(const std::vector<uint8_t>& glb) {
        uint32_t jsonLength, binLength;
        // A 12-byte file header comes first, then a length and a type of 4 bytes each. The JSON
        // therefore starts at byte 20, and the next chunk's length follows it directly.
        std::memcpy(&jsonLength, glb.data() + 12, 4);
        std::memcpy(&binLength, glb.data() + 20 + jsonLength, 4);
        GlbParts p;
        p.json = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength);
        const auto bin = glb.begin() + 28 + jsonLength;
        p.bin.assign(bin, bin + binLength);
        return p;
    }
    std::vector<uint8_t> Pack() const {
        // Spaces fill the JSON up to a multiple of four, as glTF requires: 401 bytes become 404.
        std::string js = json.dump();
        while (js.size() % 4) js += ' ';
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            const auto* b = reinterpret_cast<const uint8_t*>(&v);
            out.insert(out.end(), b, b + 4);
        };
        u32(0x46546C67);
        u32(2);
        u32(uint32_t(12 + 8 + js.size() + 8 + bin.size()));
        u32(uint32_t(js.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), js.begin(), js.end());
        u32(uint32_t(bin.size()));
        u32(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }
};

}  // namespace engine::test

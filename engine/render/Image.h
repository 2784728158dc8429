#pragma once
// CPU pixels: RGBA8, rows top-down (row 0 is the top), the layout of PNG files and of
// screenshots. Textures keep GPU order (row 0 at the bottom) and convert at the edge.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h, Color fill = Color::Clear());

    bool Empty() const { return width <= 0 || height <= 0; }
    // Transparent black outside the image.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);

    bool SavePng(const std::string& path) const;
    bool SaveJpeg(const std::string& path, int quality = 90) const;
    std::vector<uint8_t> EncodePng() const;
    std::vector<uint8_t> EncodeJpeg(int quality = 90) const;
    // PNG, JPEG, BMP, TGA...; nullopt (and a logged line) when unreadable.
    static std::optional<Image> LoadFile(const std::string& path);
    static std::optional<Image> Decode(const uint8_t* data, size_t size);
};

}  // namespace engine

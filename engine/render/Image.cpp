/*
 * Holds the pixel work of Image and compiles the stb readers and writers into this one source
 * file, as a second copy would clash at link time. Files and memory blocks are decoded to four
 * channels whatever they store, and encoding goes to a byte vector first, which WriteAll then puts
 * on disk.
 */
#include "engine/render/Image.h"

#include <cstring>

#include "engine/core/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_GIF
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// The stb writers may call this several times for one picture, so it appends; context is the
// output vector.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

// Negative sizes become 0 and leave an empty image. The product is taken in size_t so that large
// sides do not overflow int.
Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes a pixel, row by row: at width 10, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::SetPixel(int x, int y, const Color& c) {
    // Writes outside the image are dropped, so callers may draw past the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

std::vector<uint8_t> Image::EncodePng() const {
    std::vector<uint8_t> out;
    // The fields are public and can disagree, so the buffer is measured before stb reads it. An
    // empty result means failure.
    if (Empty() || rgba.size() < size_t(width) * height * 4) return out;
    stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<uint8_t> Image::EncodeJpeg(int quality) const {
    std::vector<uint8_t> out;
    if (Empty() || rgba.size() < size_t(width) * height * 4) return out;
    // JPEG has no alpha, so the fourth channel is lost.
    stbi_write_jpg_to_func(AppendBytes, &out, width, height, 4, rgba.data(),
                           std::clamp(quality, 1, 100));
    return out;
}

namespace {
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A failed encode stops here, before "wb" would empty an existing file.
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::ErrorF("Cannot write image '{}'", path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes, so a
    // late disk error counts as failure.
    return std::fclose(f) == 0 && ok;
}
}  // namespace

bool Image::SavePng(const std::string& path) const {
    return WriteAll(path, EncodePng());
}

bool Image::SaveJpeg(const std::string& path, int quality) const {
    return WriteAll(path, EncodeJpeg(quality));
}

std::optional<Image> Image::Decode(const uint8_t* data, size_t size) {
    // stb takes the length as an int, so larger blocks are refused before the cast.
    if (!data || size == 0 || size > size_t(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) return std::nullopt;
    Image img;
    img.width = w;
    img.height = h;
    // Copied out because px belongs to stb and is freed next.
    img.rgba.assign(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
    return img;
}

std::optional<Image> Image::LoadFile(const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        Log::ErrorF("Cannot read image '{}': {}", path, stbi_failure_reason());
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
    return img;
}

}  // namespace engine

// Resource loaders for the render module's asset types. The art is procedural: a texture
// is a PNG under assets/resources, or a JSON description drawn into pixels.
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/GltfModel.h"
#include "engine/render/Render.h"
#include "engine/scene/DataFile.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

// Takes a hex string or an array of three or more numbers; [1, 0.5, 0] gets alpha 1. Bad hex, a
// shorter array or another JSON type gives the fallback, but an array entry that is not a number
// makes the JSON library throw.
Color ParseColor(const nlohmann::json& j, Color fallback) {
    Color c = fallback;
    if (j.is_string()) {
        if (!Color::FromHex(j.get<std::string>(), c)) return fallback;
    } else if (j.is_array() && j.size() >= 3) {
        c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
             j.size() > 3 ? j[3].get<float>() : 1.0f};
    }
    return c;
}

float Coverage(float d, float soft) {
    // d: signed distance outside the shape in pixels.
    if (soft <= 0) return d <= 0 ? 1.0f : 0.0f;
    // A linear ramp centred on the edge: with soft 8, d = -4 gives 1, d = 0 gives 0.5, d = 2 gives
    // 0.25 and d = 4 gives 0. A softness of 0 skips the ramp, which would divide by zero.
    return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
}

// Lays c over the pixel, with a as extra opacity on top of its own alpha.
void Blend(Image& img, int x, int y, const Color& c, float a) {
    if (a <= 0) return;
    const Color d = img.GetPixel(x, y);
    // Colours are stored without alpha multiplied in, so the mix is divided by the resulting
    // alpha. Half-covered white on clear black gives oa 0.5 and (1 * 0.5 + 0) / 0.5 = 1: still
    // white, not grey.
    const float sa = c.a * a, oa = sa + d.a * (1 - sa);
    auto ch = [&](float s, float dst) {
        return oa > 0 ? (s * sa + dst * d.a * (1 - sa)) / oa : 0.0f;
    };
    img.SetPixel(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), oa});
}

// {"width":64,"height":64,"fill":"#ffffff00","shapes":[{"type":"circle","center":[32,32],
//  "radius":30,"color":"#000000","softness":8}, {"type":"rect","rect":[x,y,w,h],...},
//  {"type":"gradient","from":"#..","to":"#..","vertical":true}]} (pixels, top-left origin)
// Faults throw LoadError naming the file and the key.
constexpr int kMaxTextureSide = 4096;
// Drawing work per texture, in shape pixels: a few full passes over the largest texture.
constexpr int64_t kMaxDrawPixels = int64_t(4) * kMaxTextureSide * kMaxTextureSide;
// Coordinates far outside any texture are no art.
constexpr float kMaxCoordinate = 1e5f;

// Checks the description and paints its shapes in list order, later ones over earlier ones.
// Nothing is returned on a fault, as the throw discards the half-drawn image.
Image DrawDescription(const nlohmann::json& j, const std::string& file) {
    const auto fail = [&](const std::string& key, const std::string& why) {
        return LoadError(fmt::format("{}: key '{}': {}", file, key, why));
    };
    const auto number = [&](const nlohmann::json& v, const std::string& key, float lo, float hi) {
        if (!v.is_number()) throw fail(key, "expected a number, got " + v.dump());
        const double d = v.get<double>();
        // Compared as a double, before narrowing to float could lose the excess. Written as a
        // negated range so that NaN would be refused too.
        if (!(d >= lo && d <= hi)) throw fail(key, fmt::format("must be within {}..{}", lo, hi));
        return static_cast<float>(d);
    };
    const auto numbers = [&](const nlohmann::json& v, const std::string& key, size_t n,
                             const char* shape) {
        if (!v.is_array() || v.size() != n) throw fail(key, fmt::format("expected {}", shape));
        std::vector<float> out;
        // The coordinate limit also keeps the sums made later small enough for the casts to int in
        // area().
        for (const auto& e : v) out.push_back(number(e, key, -kMaxCoordinate, kMaxCoordinate));
        return out;
    };
    const auto side = [&](const char* key) {
        if (!j.contains(key)) return 64;
        const auto& v = j[key];
        // 64.0 is refused because it is not stored as an integer. An unsigned value too big for
        // int64_t turns negative and fails the first test.
        if (!v.is_number_integer() || v.get<int64_t>() <= 0 || v.get<int64_t>() > kMaxTextureSide)
            throw fail(key,
                       fmt::format("expected a whole number of pixels, 1..{}", kMaxTextureSide));
        return static_cast<int>(v.get<int64_t>());
    };
    if (!j.is_object()) throw fail("", "a texture description must be a JSON object");
    const int w = side("width"), h = side("height");
    Image img(w, h, ParseColor(j.value("fill", nlohmann::json("#ffffffff")), Color::White()));
    // Without shapes the texture is one flat colour, opaque white unless fill says otherwise.
    if (!j.contains("shapes")) return img;
    const auto& shapes = j["shapes"];
    if (!shapes.is_array()) throw fail("shapes", "expected a list of shapes");
    int64_t work = 0;
    // The pixels a shape may touch, clipped to the image; counted against the work limit.
    const auto area = [&](const std::string& key, float x0, float y0, float x1, float y1) {
        // Rounds outwards, then clips to a half-open range. In a 64 pixel image, a circle at 32
        // with radius 30 and softness 8 has reach 5, so -3..67 becomes 0..64.
        const int ix0 = std::clamp(static_cast<int>(std::floor(x0)), 0, w);
        const int iy0 = std::clamp(static_cast<int>(std::floor(y0)), 0, h);
        const int ix1 = std::clamp(static_cast<int>(std::ceil(x1)), 0, w);
        const int iy1 = std::clamp(static_cast<int>(std::ceil(y1)), 0, h);
        // The extra 1 charges shapes that lie wholly off the image too, so an endless list of them
        // still meets the limit. The check comes before the shape is drawn.
        work += 1 + int64_t(std::max(0, ix1 - ix0)) * std::max(0, iy1 - iy0);
        if (work > kMaxDrawPixels)
            throw fail(key, fmt::format("the shapes draw more than {} pixels; use fewer or "
                                        "smaller shapes",
                                        kMaxDrawPixels));
        return std::array<int, 4>{ix0, iy0, ix1, iy1};
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        const std::string at = fmt::format("shapes[{}]", i);
        const auto& s = shapes[i];
        if (!s.is_object()) throw fail(at, "a shape must be a JSON object");
        // Checked here so that the error names the shape; s.value would throw the library's own
        // error for a type that is not text. A missing type becomes empty text and ends in the
        // warning below.
        if (s.contains("type") && !s["type"].is_string()) throw fail(at + ".type", "expected text");
        const std::string type = s.value("type", "");
        const Color c = ParseColor(s.value("color", nlohmann::json("#000000ff")), Color::Black());
        const float soft =
            s.contains("softness") ? number(s["softness"], at + ".softness", 0, 4096) : 1.0f;
        // Coverage reaches 0 at half the softness outside the edge.
        const float reach = soft * 0.5f + 1;
        if (type == "circle") {
            const auto ctr = s.contains("center")
                                 ? numbers(s["center"], at + ".center", 2, "[x, y]")
                                 : std::vector<float>{w / 2.0f, h / 2.0f};
            // The default radius touches the nearer sides of the image.
            const float r = s.contains("radius")
                                ? number(s["radius"], at + ".radius", 0, kMaxCoordinate)
                                : std::min(w, h) / 2.0f;
            const auto [x0, y0, x1, y1] = area(at, ctr[0] - r - reach, ctr[1] - r - reach,
                                               ctr[0] + r + reach, ctr[1] + r + reach);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Measured from the pixel's centre, hence the half. With centre (32, 32) and
                    // radius 30, pixel (61, 31) has d of about -0.5 and is almost fully covered at
                    // softness 1; pixel (62, 31) has about 0.5 and gets nothing.
                    const float d = std::hypot(x + 0.5f - ctr[0], y + 0.5f - ctr[1]) - r;
                    Blend(img, x, y, c, Coverage(d, soft));
                }
        } else if (type == "rect") {
            const auto r = s.contains("rect") ? numbers(s["rect"], at + ".rect", 4, "[x, y, w, h]")
                                              : std::vector<float>{0, 0, float(w), float(h)};
            const auto [x0, y0, x1, y1] =
                area(at, r[0] - reach, r[1] - reach, r[0] + r[2] + reach, r[1] + r[3] + reach);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Distance past the nearer side, negative inside. For x 10 and width 20, pixel
                    // 8 gives max(1.5, -21.5) = 1.5 and pixel 15 gives max(-5.5, -14.5) = -5.5.
                    const float dx = std::max(r[0] - (x + 0.5f), (x + 0.5f) - (r[0] + r[2]));
                    const float dy = std::max(r[1] - (y + 0.5f), (y + 0.5f) - (r[1] + r[3]));
                    // The larger of the two decides, so a pixel must be inside on both axes, and
                    // soft corners stay square instead of rounding.
                    Blend(img, x, y, c, Coverage(std::max(dx, dy), soft));
                }
        } else if (type == "gradient") {
            const Color a = ParseColor(s.value("from", nlohmann::json("#ffffff")), Color::White());
            const Color b = ParseColor(s.value("to", nlohmann::json("#000000")), Color::Black());
            const bool vertical = s.value("vertical", true);
            // Called only to charge a full image against the work limit; the gradient always
            // covers everything.
            area(at, 0, 0, float(w), float(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Dividing by the side less one makes the last row or column reach exactly 1:
                    // at height 64, row 63 gives 63 / 63. The max keeps a one-pixel side from
                    // dividing by zero.
                    const float t =
                        vertical ? float(y) / std::max(h - 1, 1) : float(x) / std::max(w - 1, 1);
                    // Replaces the pixel instead of blending, so a gradient wipes out the shapes
                    // listed before it.
                    img.SetPixel(x, y, Color::Lerp(a, b, t));
                }
        } else {
            // An unknown shape is skipped and the rest are still drawn, unlike a bad value, which
            // throws.
            Log::WarningF("{}: key '{}.type': unknown shape '{}'", file, at, type);
        }
    }
    return img;
}

// Turns a load error into a log line and nullopt, so the loaders need only test the result.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, const std::string& name) {
    try {
        return DataFile::ReadJson(file, name);
    } catch (const LoadError& e) {
        Log::Error(e.what());
        return std::nullopt;
    }
}

// The name shown in messages, such as resources/Textures/grass.json; the file itself is opened
// through Resources::PathOf.
std::string FileName(std::string_view path, std::string_view ext) {
    return fmt::format("resources/{}{}", path, ext);
}

// Something is there (a file, a link, a FIFO...): it is read, or refused with a reason.
bool Present(const std::filesystem::path& file) {
    // symlink_status does not follow links, so a dangling link counts as present and the read
    // reports it. ec is tested last because the call before it fills it in.
    std::error_code ec;
    return !file.empty() &&
           std::filesystem::symlink_status(file, ec).type() !=
               std::filesystem::file_type::not_found &&
           !ec;
}

// Tries .png, then .jpg, then a .json description. A picture that cannot be read ends the search
// with nullptr, while one that reads but does not decode lets the next kind have its turn.
std::shared_ptr<Texture> LoadTexture(std::string_view path) {
    // Far past any picture of the game; a bigger file is no art of ours.
    constexpr size_t kMaxPictureBytes = size_t(64) << 20;
    for (const char* ext : {".png", ".jpg"}) {
        const auto file = Resources::PathOf(path, ext);
        if (!Present(file)) continue;
        std::string bytes;
        try {
            bytes = DataFile::Read(file, FileName(path, ext), kMaxPictureBytes);
        } catch (const LoadError& e) {
            Log::Error(e.what());
            return nullptr;
        }
        if (auto img =
                Image::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            auto t = Texture::FromImage(*img);
            t->Name = std::string(path);
            return t;
        }
    }
    const auto file = Resources::PathOf(path, ".json");
    if (!Present(file)) return nullptr;
    const std::string name = FileName(path, ".json");
    auto j = ReadJson(file, name);
    if (!j) return nullptr;
    Image img;
    try {
        img = DrawDescription(*j, name);
    } catch (const std::exception& e) {
        Log::ErrorF("Texture description {}", e.what());
        return nullptr;
    }
    auto t = Texture::FromImage(img);
    t->Name = std::string(path);
    // value() needs an object, and DrawDescription has already refused everything else.
    if (j->value("clamp", false)) t->WrapMode = TextureWrapMode::Clamp;
    if (j->value("point", false)) t->Filter = FilterMode::Point;
    return t;
}

// {"shader":"Mobile/Diffuse","color":"#ff8800","texture":"Textures/grass","queue":3000,
//  "floats":{"_HueFactor":1},"vectors":{"_ShadowPlane":[0,0.5,0,0.1]},"tiling":[2,2]}
std::shared_ptr<Material> LoadMaterial(std::string_view path) {
    const auto file = Resources::PathOf(path, ".mat.json");
    std::error_code ec;
    // A missing material gives nullptr without a log line, where a missing model is logged.
    if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
    auto j = ReadJson(file, FileName(path, ".mat.json"));
    if (!j || !j->is_object()) return nullptr;
    auto m = Material::Create(j->value("shader", "Standard"));
    m->Name = std::string(path);
    if (j->contains("color")) m->SetColor(ParseColor((*j)["color"], Color::White()));
    if (j->contains("texture"))
        m->SetMainTexture(Resources::Load<Texture>((*j)["texture"].get<std::string>()));
    if (j->contains("queue")) m->SetRenderQueue((*j)["queue"].get<int>());
    if (j->contains("tiling")) {
        const auto t = (*j)["tiling"].get<std::vector<float>>();
        // Fewer than two numbers leave the scale as it was, and extra ones are ignored.
        if (t.size() >= 2) m->SetMainTextureScale({t[0], t[1]});
    }
    if (j->contains("floats"))
        for (const auto& [k, v] : (*j)["floats"].items()) m->SetFloat(k, v.get<float>());
    if (j->contains("vectors"))
        for (const auto& [k, v] : (*j)["vectors"].items()) {
            const auto f = v.get<std::vector<float>>();
            // Starts at zero so that short lists are filled up: [0, 0.5] becomes (0, 0.5, 0, 0).
            // Entries after the fourth are dropped.
            Vec4 vec(0);
            for (size_t i = 0; i < std::min<size_t>(4, f.size()); ++i) vec[int(i)] = f[i];
            m->SetVector(k, vec);
        }
    return m;
}

// "Entities/Puppy/Dog" reads resources/Entities/Puppy/Dog.glb; files it names sit beside it.
std::shared_ptr<Model> LoadModel(std::string_view path) {
    const auto file = Resources::PathOf(path, ".glb");
    std::error_code ec;
    if (file.empty()) return nullptr;
    // The error_code form reports trouble as false instead of throwing, so an unreadable path
    // takes the same way out as a missing one.
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::ErrorF("Resources: no model at '{}'", path);
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    // For "Entities/Puppy/Dog" this is "Entities/Puppy"; a path without a slash gives an empty
    // folder.
    const std::string folder(slash == std::string_view::npos ? "" : path.substr(0, slash));
    try {
        // ModelError becomes a log line and nullptr; other exceptions pass through to the caller.
        return Model::ParseFile(file, "resources/" + std::string(path) + ".glb", folder);
    } catch (const ModelError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

// Runs the registration while the program's statics are set up. The comma yields true only to give
// the constant a value.
[[maybe_unused]] const bool kRegistered = (RegisterRenderLoaders(), true);

}  // namespace

// Ties each asset type to the function that loads it, so a new type with a loader needs its line
// here. The texture, material and model loaders take a path without an extension and return
// nullptr when there is nothing to load.
void RegisterRenderLoaders() {
    Resources::RegisterLoader<Texture>(LoadTexture);
    Resources::RegisterLoader<Material>(LoadMaterial);
    Resources::RegisterLoader<Model>(LoadModel);
    Resources::RegisterLoader<Font>([](std::string_view path) { return Font::Load(path); });
}

}  // namespace engine

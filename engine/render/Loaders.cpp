// Resource loaders for the render module's asset types. The art is procedural: a texture
// is a PNG under assets/resources, or a JSON description drawn into pixels.
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/GltfModel.h"
#include "engine/render/Render.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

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
    return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
}

void Blend(Image& img, int x, int y, const Color& c, float a) {
    if (a <= 0) return;
    const Color d = img.GetPixel(x, y);
    const float sa = c.a * a, oa = sa + d.a * (1 - sa);
    auto ch = [&](float s, float dst) {
        return oa > 0 ? (s * sa + dst * d.a * (1 - sa)) / oa : 0.0f;
    };
    img.SetPixel(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), oa});
}

// {"width":64,"height":64,"fill":"#ffffff00","shapes":[{"type":"circle","center":[32,32],
//  "radius":30,"color":"#000000","softness":8}, {"type":"rect","rect":[x,y,w,h],...},
//  {"type":"gradient","from":"#..","to":"#..","vertical":true}]} (pixels, top-left origin)
std::optional<Image> DrawDescription(const nlohmann::json& j) {
    const int w = j.value("width", 64), h = j.value("height", 64);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return std::nullopt;
    Image img(w, h, ParseColor(j.value("fill", nlohmann::json("#ffffffff")), Color::White()));
    if (!j.contains("shapes")) return img;
    for (const auto& s : j["shapes"]) {
        const std::string type = s.value("type", "");
        const Color c = ParseColor(s.value("color", nlohmann::json("#000000ff")), Color::Black());
        const float soft = s.value("softness", 1.0f);
        if (type == "circle") {
            const auto ctr = s.value("center", std::vector<float>{w / 2.0f, h / 2.0f});
            const float r = s.value("radius", std::min(w, h) / 2.0f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float d = std::hypot(x + 0.5f - ctr[0], y + 0.5f - ctr[1]) - r;
                    Blend(img, x, y, c, Coverage(d, soft));
                }
        } else if (type == "rect") {
            const auto r = s.value("rect", std::vector<float>{0, 0, float(w), float(h)});
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float dx = std::max(r[0] - (x + 0.5f), (x + 0.5f) - (r[0] + r[2]));
                    const float dy = std::max(r[1] - (y + 0.5f), (y + 0.5f) - (r[1] + r[3]));
                    Blend(img, x, y, c, Coverage(std::max(dx, dy), soft));
                }
        } else if (type == "gradient") {
            const Color a = ParseColor(s.value("from", nlohmann::json("#ffffff")), Color::White());
            const Color b = ParseColor(s.value("to", nlohmann::json("#000000")), Color::Black());
            const bool vertical = s.value("vertical", true);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float t =
                        vertical ? float(y) / std::max(h - 1, 1) : float(x) / std::max(w - 1, 1);
                    img.SetPixel(x, y, Color::Lerp(a, b, t));
                }
        } else {
            Log::WarningF("Texture description: unknown shape '{}'", type);
        }
    }
    return img;
}

std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Log::ErrorF("'{}' is not valid JSON", file.string());
        return std::nullopt;
    }
    return j;
}

std::shared_ptr<Texture> LoadTexture(std::string_view path) {
    std::error_code ec;
    for (const char* ext : {".png", ".jpg"}) {
        const auto file = Resources::PathOf(path, ext);
        if (!file.empty() && std::filesystem::exists(file, ec))
            if (auto img = Image::LoadFile(file.string())) {
                auto t = Texture::FromImage(*img);
                t->Name = std::string(path);
                return t;
            }
    }
    const auto file = Resources::PathOf(path, ".json");
    if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
    auto j = ReadJson(file);
    if (!j) return nullptr;
    auto img = DrawDescription(*j);
    if (!img) {
        Log::ErrorF("Texture description '{}' has a bad size", std::string(path));
        return nullptr;
    }
    auto t = Texture::FromImage(*img);
    t->Name = std::string(path);
    if (j->value("clamp", false)) t->WrapMode = TextureWrapMode::Clamp;
    if (j->value("point", false)) t->Filter = FilterMode::Point;
    return t;
}

// {"shader":"Mobile/Diffuse","color":"#ff8800","texture":"Textures/grass","queue":3000,
//  "floats":{"_HueFactor":1},"vectors":{"_ShadowPlane":[0,0.5,0,0.1]},"tiling":[2,2]}
std::shared_ptr<Material> LoadMaterial(std::string_view path) {
    const auto file = Resources::PathOf(path, ".mat.json");
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
    auto j = ReadJson(file);
    if (!j || !j->is_object()) return nullptr;
    auto m = Material::Create(j->value("shader", "Standard"));
    m->Name = std::string(path);
    if (j->contains("color")) m->SetColor(ParseColor((*j)["color"], Color::White()));
    if (j->contains("texture"))
        m->SetMainTexture(Resources::Load<Texture>((*j)["texture"].get<std::string>()));
    if (j->contains("queue")) m->SetRenderQueue((*j)["queue"].get<int>());
    if (j->contains("tiling")) {
        const auto t = (*j)["tiling"].get<std::vector<float>>();
        if (t.size() >= 2) m->SetMainTextureScale({t[0], t[1]});
    }
    if (j->contains("floats"))
        for (const auto& [k, v] : (*j)["floats"].items()) m->SetFloat(k, v.get<float>());
    if (j->contains("vectors"))
        for (const auto& [k, v] : (*j)["vectors"].items()) {
            const auto f = v.get<std::vector<float>>();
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
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::ErrorF("Resources: no model at '{}'", path);
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder(slash == std::string_view::npos ? "" : path.substr(0, slash));
    try {
        return Model::ParseFile(file, "resources/" + std::string(path) + ".glb", folder);
    } catch (const ModelError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

[[maybe_unused]] const bool kRegistered = (RegisterRenderLoaders(), true);

}  // namespace

void RegisterRenderLoaders() {
    Resources::RegisterLoader<Texture>(LoadTexture);
    Resources::RegisterLoader<Material>(LoadMaterial);
    Resources::RegisterLoader<Model>(LoadModel);
    Resources::RegisterLoader<Font>([](std::string_view path) { return Font::Load(path); });
}

}  // namespace engine

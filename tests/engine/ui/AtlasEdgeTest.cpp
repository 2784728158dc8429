// Atlas sprites drawn with linear filtering: what a sample at or near a sprite's edge reads
// must come from the sprite alone, never from the padding around it or from the colour of
// texels nobody sees.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"

namespace engine {
namespace {

using Rgba = std::array<float, 4>;

struct Texel {
    Rgba c;
};

// Straight-alpha RGBA8 as the GPU filters it: each channel weighted alike, with the
// texels outside a region clamped to its edge.
class Sampler {
public:
    Sampler(const UIAtlas& atlas, int x0, int y0, int x1, int y1)
        : mAtlas(atlas), mX0(x0), mY0(y0), mX1(x1), mY1(y1) {}

    Rgba TexelAt(int x, int y) const {
        x = std::clamp(x, mX0, mX1 - 1);
        y = std::clamp(y, mY0, mY1 - 1);
        const uint8_t* p = &mAtlas.Pixels()[(size_t(y) * mAtlas.Width() + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }

    // At (fx, fy) in pixels from the atlas's top-left; texel centres sit at i + 0.5.
    // `premultiplied` weighs colour by alpha, which is what the eye should see.
    Rgba Sample(float fx, float fy, bool premultiplied = false) const {
        const float gx = fx - 0.5f, gy = fy - 0.5f;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        const float tx = gx - ix, ty = gy - iy;
        Rgba sum{0, 0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const float w = (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty);
                const Rgba t = TexelAt(ix + dx, iy + dy);
                const float cw = premultiplied ? w * t[3] : w;
                for (int k = 0; k < 3; ++k) sum[k] += cw * t[k];
                sum[3] += w * t[3];
            }
        if (premultiplied && sum[3] > 0)
            for (int k = 0; k < 3; ++k) sum[k] /= sum[3];
        return sum;
    }

private:
    const UIAtlas& mAtlas;
    int mX0, mY0, mX1, mY1;
};

// Checks every sprite of an atlas; returns the worst faults found, for the message.
struct EdgeReport {
    float worstEdge = 0;  // atlas sample vs the sprite alone, on the sprite's border
    float worstLeak = 0;  // colour of unseen texels showing through, weighted by coverage
    std::string where;
};

// `leaks` picks the sprites whose unseen-colour leak is judged too (default: all).
EdgeReport Check(const UIAtlas& atlas,
                 const std::function<bool(const std::string&)>& only = nullptr,
                 const std::function<bool(const std::string&)>& leaks = nullptr) {
    EdgeReport r;
    const Sampler whole(atlas, 0, 0, atlas.Width(), atlas.Height());
    for (const auto& s : atlas.Sprites()) {
        if (only && !only(s.name)) continue;
        const bool judgeLeak = !leaks || leaks(s.name);
        const Sampler alone(atlas, s.x, s.y, s.x + s.width, s.y + s.height);
        // Texel corners mix four texels alike: the worst case of linear filtering.
        for (int y = s.y; y <= s.y + s.height; ++y)
            for (int x = s.x; x <= s.x + s.width; ++x) {
                const Rgba got = whole.Sample(float(x), float(y));
                const bool border =
                    x == s.x || y == s.y || x == s.x + s.width || y == s.y + s.height;
                if (border) {
                    const Rgba want = alone.Sample(float(x), float(y));
                    for (int k = 0; k < 4; ++k)
                        if (std::abs(got[k] - want[k]) > r.worstEdge) {
                            r.worstEdge = std::abs(got[k] - want[k]);
                            r.where = s.name + " edge at " + std::to_string(x - s.x) + "," +
                                      std::to_string(y - s.y);
                        }
                }
                if (!judgeLeak) continue;
                const Rgba seen = whole.Sample(float(x), float(y), true);
                for (int k = 0; k < 3; ++k) {
                    const float leak = got[3] * std::abs(got[k] - seen[k]);
                    if (leak > r.worstLeak) {
                        r.worstLeak = leak;
                        r.where = s.name + " leak at " + std::to_string(x - s.x) + "," +
                                  std::to_string(y - s.y);
                    }
                }
            }
    }
    return r;
}

// Two texel steps of 8 bits: rounding, never a visible band or fringe.
constexpr float kTolerance = 2.5f / 255.0f;

TEST(AtlasEdges, AFilledSpriteAndAnOutlinedShapeDoNotBleed) {
    // A sprite filled to its edge (stretched, it showed a dark band along its top and bottom),
    // a white-outlined rounded box (it showed a grey fringe round its corners) and a ring
    // round a clear middle (its inner edge paled to the clear fill's white).
    std::string err;
    auto atlas = UIAtlas::FromJson(nlohmann::json::parse(R"({"padding": 2, "sprites": [
        {"name": "fill", "size": [16, 8], "draw": [{"shape": "rect", "color": "#bfe8ff",
                                                   "gradient": "#7cc6f2"}]},
        {"name": "banner", "size": [40, 20], "draw": [{"shape": "roundrect", "radius": 8,
            "color": "#ff9f43", "outline": 3, "outlineColor": "#ffffff"}]},
        {"name": "dot", "size": [9, 9], "draw": [{"shape": "ellipse", "color": "#2e9e3a"}]},
        {"name": "ring", "size": [32, 32], "draw": [{"shape": "circle", "color": "#ffffff00",
                                                    "outline": 5, "outlineColor": "#66bb6a"}]}]})"),
                                   "edges", &err);
    ASSERT_TRUE(atlas) << err;
    const EdgeReport r = Check(*atlas);
    EXPECT_LE(r.worstEdge, kTolerance) << r.where;
    EXPECT_LE(r.worstLeak, kTolerance) << r.where;

    // The filled sprite's padding holds its own edge: opaque, its colour.
    const UISpriteData* fill = atlas->GetSprite("fill");
    ASSERT_TRUE(fill);
    const uint8_t* above = &atlas->Pixels()[(size_t(fill->y - 1) * atlas->Width() + fill->x) * 4];
    EXPECT_EQ(above[3], 255);
}

// Sprites whose emoji or picture stands on clear texels: its rim is partly clear and of many
// colours, and straight-alpha filtering weighs those colours unlike the eye does there (a
// fringe of a few levels that no padding or fill can remove without recolouring what shows).
// Their padding is judged like every sprite's; the rest of the atlas in full.
std::set<std::string> PicturesOnClear(const char* atlas) {
    std::set<std::string> names;
    const auto j = nlohmann::json::parse(std::ifstream(Resources::PathOf(atlas, ".json")));
    const auto opaque = [](const nlohmann::json& shape) {
        Color c = Color::White();
        if (shape.contains("color") && shape["color"].is_string())
            Color::FromHex(shape["color"].get<std::string>(), c);
        return c.a >= 1;
    };
    for (const auto& s : j["sprites"]) {
        bool backed = false;
        for (const auto& shape : s.value("draw", nlohmann::json::array())) {
            const std::string kind = shape.value("shape", "rect");
            if (kind == "emoji" || kind == "image") {
                if (!backed) names.insert(s["name"].get<std::string>());
                break;
            }
            backed |= kind != "glyph" && opaque(shape);
        }
    }
    return names;
}

class GameAtlasEdges : public ::testing::TestWithParam<const char*> {};

TEST_P(GameAtlasEdges, NoSpriteBleeds) {
    Log::SetConsole(false);
    Assets::SetRoot(PUPPY_GAME_ASSETS);
    auto atlas = UIAtlas::Load(GetParam());
    Log::SetConsole(true);
    ASSERT_TRUE(atlas);
    const std::set<std::string> pictures = PicturesOnClear(GetParam());
    const EdgeReport r =
        Check(*atlas, nullptr, [&](const std::string& name) { return !pictures.contains(name); });
    EXPECT_LE(r.worstEdge, kTolerance) << r.where;
    EXPECT_LE(r.worstLeak, kTolerance) << r.where;
    Resources::DropAll();
}

// Every atlas of the game.
INSTANTIATE_TEST_SUITE_P(Game, GameAtlasEdges,
                         ::testing::Values("UI/Title/TitleAtlas", "UI/Base/Atlas/Base",
                                           "UI/Base/Atlas/Snapshot", "UI/Game/Atlas/Building",
                                           "UI/Game/Atlas/DressUp", "UI/Game/Atlas/Game",
                                           "UI/Game/Atlas/GameAtlas", "UI/Game/Atlas/P003",
                                           "UI/Game/Atlas/P005", "UI/Game/Atlas/P006",
                                           "UI/Game/Atlas/P007", "UI/Game/Atlas/P008",
                                           "UI/Game/Atlas/Popups"));

// The yard editor's round buttons stand on a solid lip: a see-through dark shadow beside the
// white rim filtered to a grey seam. All twelve are there (the four operate buttons also in
// their greyed form), their emoji judged in full.
TEST(AtlasEdges, TheEditorButtonsHaveNoSeam) {
    Log::SetConsole(false);
    Assets::SetRoot(PUPPY_GAME_ASSETS);
    auto atlas = UIAtlas::Load("UI/Game/Atlas/Building");
    Log::SetConsole(true);
    ASSERT_TRUE(atlas);
    int buttons = 0;
    const EdgeReport r = Check(*atlas, [&](const std::string& name) {
        const bool button =
            name.starts_with("op_") || name == "goback" || name == "tab_on" || name == "tab_off";
        buttons += button;
        return button;
    });
    EXPECT_EQ(buttons, 12);
    EXPECT_LE(r.worstEdge, kTolerance) << r.where;
    EXPECT_LE(r.worstLeak, kTolerance) << r.where;
    Resources::DropAll();
}

// The packer widens the atlas for a long thin sprite; only a sprite past the largest atlas,
// or sprites that cannot all fit, are refused, by name.
TEST(AtlasPacking, LongSpritesFitAndOversizedOnesAreNamed) {
    std::string err;
    auto wide = UIAtlas::FromJson(
        nlohmann::json::parse(R"({"sprites": [{"name": "bar", "size": [1000, 4]}]})"), "w", &err);
    ASSERT_TRUE(wide) << err;
    EXPECT_GE(wide->Width(), 1004);
    for (
        const auto& [text, says] : std::initializer_list<std::pair<const char*, const char*>>{
            {R"({"sprites": [{"name": "big", "size": [5000, 4]}]})", "sprite 'big', key 'size'"},
            {R"({"sprites": [{"name": "a", "size": [3000, 3000]}, {"name": "b", "size": [3000, 3000]}]})",
             "sprite 'b', key 'size'"},
            {R"({"sprites": [{"name": "c", "size": [8, 8], "border": [1, 2, 3]}]})",
             "sprite 'c', key 'border'"},
            {R"({"sprites": [{"name": "d", "draw": [{"shape": "glyph", "size": 1e9}]}]})",
             "sprite 'd', key 'draw[0].size'"}}) {
        err.clear();
        EXPECT_FALSE(UIAtlas::FromJson(nlohmann::json::parse(text), "t", &err)) << text;
        EXPECT_NE(err.find(says), std::string::npos) << err;
    }
}

// Shapes get a one-texel ramp across their edge at any size, even long thin ellipses
// (their old distance guess gave them a ramp many texels wide along the long side).
TEST(AtlasEdges, ShapeEdgesAreSmoothAndOneTexelWide) {
    std::string err;
    auto atlas = UIAtlas::FromJson(nlohmann::json::parse(R"({"padding": 0, "sprites": [
        {"name": "thin", "size": [64, 8], "draw": [{"shape": "ellipse", "color": "#ffffff"}]}]})"),
                                   "aa", &err);
    ASSERT_TRUE(atlas) << err;
    const UISpriteData* s = atlas->GetSprite("thin");
    ASSERT_TRUE(s);
    // Along the middle row, from the left tip inwards: partial texels, then full.
    const int row = s->y + 3;
    int partial = 0;
    for (int x = s->x; x < s->x + 32; ++x) {
        const int a = atlas->Pixels()[(size_t(row) * atlas->Width() + x) * 4 + 3];
        if (a > 0 && a < 255) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 3);
    // Across the top edge at the middle column: a ramp of at most two texels.
    int across = 0;
    for (int y = s->y; y < s->y + 4; ++y) {
        const int a = atlas->Pixels()[(size_t(y) * atlas->Width() + s->x + 32) * 4 + 3];
        if (a > 0 && a < 255) ++across;
    }
    EXPECT_LE(across, 2);
}

// A rendered picture drawn into a sprite: scaled into its box over what is already there, its
// clear texels lending no colour (unweighted filtering darkened the edge of every icon), and
// tinted by the shape's colour. A bad or missing picture is refused by sprite and key.
TEST(AtlasImages, APictureScalesIntoItsBoxWithoutAFringe) {
    const auto root =
        std::filesystem::temp_directory_path() /
        ("atlas-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "resources" / "Art");
    Image half(4, 2, Color::Clear());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) half.SetPixel(x, y, Color(1, 0, 0, 1));
    ASSERT_TRUE(half.SavePng((root / "resources" / "Art" / "Half.png").string()));
    Assets::SetRoot(root);

    std::string err;
    auto atlas = UIAtlas::FromJson(nlohmann::json::parse(R"({"padding": 0, "sprites": [
        {"name": "pic", "size": [16, 4], "draw": [{"shape": "rect", "color": "#ffffff"},
                                                  {"shape": "image", "image": "Art/Half"}]},
        {"name": "faded", "size": [8, 4], "draw": [{"shape": "rect", "color": "#ffffff"},
            {"shape": "image", "image": "Art/Half", "color": "#ffffff80", "box": [0, 0, 8, 4]}]}]})"),
                                   "pics", &err);
    ASSERT_TRUE(atlas) << err;
    const auto px = [&](const char* sprite, int x, int y) {
        const UISpriteData* s = atlas->GetSprite(sprite);
        return &atlas->Pixels()[(size_t(s->y + y) * atlas->Width() + s->x + x) * 4];
    };
    EXPECT_EQ(px("pic", 0, 1)[1], 0);     // red on the left
    EXPECT_EQ(px("pic", 15, 1)[1], 255);  // the white under it on the right
    int lastGreen = -1;
    for (int x = 0; x < 16; ++x) {
        const uint8_t* p = px("pic", x, 1);
        // red over white: full red all along, the edge a blend of the two and nothing darker
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[1], p[2]) << x;
        EXPECT_GE(int(p[1]), lastGreen) << x;
        lastGreen = p[1];
    }
    EXPECT_NEAR(px("faded", 0, 1)[1], 127, 2);

    for (const auto& [image, says] : std::initializer_list<std::pair<const char*, const char*>>{
             {R"({"shape": "image"})", "resource path"},
             {R"({"shape": "image", "image": "../Art/Half"})", "leaves its folder"},
             {R"({"shape": "image", "image": "Art/Missing"})", "Art/Missing.png"}}) {
        err.clear();
        Log::SetConsole(false);
        const auto bad = UIAtlas::FromJson(
            nlohmann::json{
                {"sprites", {{{"name", "s"}, {"draw", {nlohmann::json::parse(image)}}}}}},
            "bad", &err);
        Log::SetConsole(true);
        EXPECT_FALSE(bad) << image;
        EXPECT_NE(err.find("sprite 's', key 'draw[0].image'"), std::string::npos) << err;
        EXPECT_NE(err.find(says), std::string::npos) << err;
    }
    Assets::SetRoot(PUPPY_GAME_ASSETS);
    Resources::DropAll();
    std::filesystem::remove_all(root);
}

// The shop's icons are pictures of the models: the atlas loads only when every one is there.
TEST(AtlasImages, TheShopIconsAreAllThere) {
    Assets::SetRoot(PUPPY_GAME_ASSETS);
    auto atlas = UIAtlas::Load("UI/Game/Atlas/Building");
    ASSERT_TRUE(atlas);
    const UISpriteData* hut = atlas->GetSprite("Hut_01");
    ASSERT_TRUE(hut);
    // the middle of the tile shows the model, not the bare tile (#ffd8b0 to #fff6e6)
    const uint8_t* mid = &atlas->Pixels()[(size_t(hut->y + hut->height / 2) * atlas->Width() +
                                           hut->x + hut->width / 2) *
                                          4];
    EXPECT_GT(std::abs(mid[0] - 255) + std::abs(mid[1] - 231) + std::abs(mid[2] - 203), 60)
        << int(mid[0]) << "," << int(mid[1]) << "," << int(mid[2]);
    Resources::DropAll();
}

}  // namespace
}  // namespace engine

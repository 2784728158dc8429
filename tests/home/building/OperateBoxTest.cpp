// The operate box's buttons as a player sees them when they cannot act: a greyed picture of
// their own, light and friendly, with no darkening tint over it.
#include <algorithm>
#include <string>

#include "BuildingFixture.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"

namespace {

using building_test::BuildingFixture;

struct OperateBox : BuildingFixture {};

// The mean colour of a sprite's opaque texels as drawn with `tint`.
engine::Color DrawnMean(const engine::UIAtlas& atlas, const engine::UISpriteData& s,
                        const engine::Color& tint) {
    const auto tex = atlas.GetTexture();
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // sprite rectangles are top-down, texture pixels bottom-up
            const engine::Color c = tex->GetPixel(s.x + x, tex->Height() - 1 - (s.y + y));
            if (c.a < 0.5f) continue;
            r += c.r, g += c.g, b += c.b, n += 1;
        }
    if (n == 0) return engine::Color(0, 0, 0, 0);
    return engine::Color(float(r / n) * tint.r, float(g / n) * tint.g, float(b / n) * tint.b, 1);
}

TEST_F(OperateBox, DisabledButtonsReadAsGreyedNotDark) {
    engine::GameObject* box = engine::Instantiate("UI/Game/Prefabs/BuildOperateBox");
    ASSERT_NE(box, nullptr);
    for (const char* name : {"Rotate", "Copy", "Remove", "Place"}) {
        SCOPED_TRACE(name);
        engine::GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(box, name);
        ASSERT_NE(go, nullptr);
        auto* button = go->GetComponent<engine::UIButton>();
        auto* sprite = go->GetComponent<engine::UISprite>();
        ASSERT_TRUE(button && sprite && sprite->Atlas());
        const std::string normal = sprite->SpriteName();
        const auto chroma = [](const engine::Color& c) {
            return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        };
        const engine::UISpriteData* live = sprite->Atlas()->GetSprite(normal);
        ASSERT_NE(live, nullptr);
        const float liveChroma = chroma(DrawnMean(*sprite->Atlas(), *live, sprite->GetColor()));
        button->SetIsEnabled(false);
        // a picture of its own, not the shared blank disc
        EXPECT_NE(sprite->SpriteName(), normal);
        const engine::UISpriteData* off = sprite->Atlas()->GetSprite(sprite->SpriteName());
        ASSERT_NE(off, nullptr) << sprite->SpriteName();
        const engine::Color mean = DrawnMean(*sprite->Atlas(), *off, sprite->GetColor());
        // light, not the near-black a dark tint over a grey disc gives
        EXPECT_GT(0.299f * mean.r + 0.587f * mean.g + 0.114f * mean.b, 0.7f);
        // and greyed: well under the colour the live button has
        EXPECT_LT(chroma(mean), 0.5f * liveChroma);
        button->SetIsEnabled(true);
        EXPECT_EQ(sprite->SpriteName(), normal);
    }
}

}  // namespace

/*
 * Checks the UI layer through its public results: fill geometry, label markup and wrapping, panel
 * batching and redraw, root scaling, tweens, scrolling and JSON atlases. Tests that need objects
 * create a World first, build GameObjects with components in it, then either ask for results
 * directly (Geometry, Refresh) or advance time with Tick. Expected numbers follow from small round
 * sizes, so a changed size or offset usually means recomputing the expectations beside it. Where a
 * field is assigned directly instead of through a setter, several tests call MarkAsChanged or
 * Refresh before reading again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// One row of the fill table. `inside` is compared with the centroid of the filled area, within 5
// units on each axis; a NaN x skips that check for shapes whose centre is not worth stating.
struct FillCase {
    UIFillDirection dir;
    float amount;
    bool invert;
    float area;   // fraction of the 100 x 100 rect
    Vec2 inside;  // a point that must be covered (centroid test below), or NaN
};

// Centre of mass of the filled triangles.
Vec2 Centroid(const UIGeometry& g) {
    // Sums triangle centroids weighted by triangle area, then divides by the total area, so large
    // and small pieces count in proportion.
    Vec2 sum(0);
    float total = 0;
    // Vertices come four to a quad. Testing q + 3 rather than subtracting from size() keeps the
    // unsigned arithmetic from wrapping when the list is empty.
    for (size_t q = 0; q + 3 < g.verts.size(); q += 4) {
        // Splits the quad along its 0-2 diagonal. A quad with two equal corners, as a radial fill
        // may need for a triangle, still works because the collapsed half has zero area and adds
        // nothing.
        for (auto [a, b, c] : {std::tuple{0, 1, 2}, std::tuple{2, 3, 0}}) {
            const Vec3 A = g.verts[q + a], B = g.verts[q + b], C = g.verts[q + c];
            // Half the cross product of two edges; the absolute value makes the result independent
            // of winding. For (0,0), (30,0), (30,100) it is 0.5 * 30 * 100 = 1500.
            const float ar =
                std::fabs(0.5f * ((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)));
            sum += Vec2((A + B + C) / 3.0f) * ar;
            total += ar;
        }
    }
    // An empty fill, such as amount 0, has no area, so the division is skipped and the origin
    // returned.
    return total > 0 ? sum / total : Vec2(0);
}

}  // namespace

// Area alone cannot tell a fill from its mirror image, so the centroid shows which side was kept.
// Horizontal 0.3 covers x 0..30 with centre 15; inverted it covers 70..100 with centre 85. Y grows
// upwards, which is why the top-right quarter is centred on (75, 75).
TEST(SpriteFill, AreasAndSides) {
    const float nan = std::nanf("");
    const FillCase cases[] = {
        {UIFillDirection::Horizontal, 0.3f, false, 0.3f, {15, 50}},
        {UIFillDirection::Horizontal, 0.3f, true, 0.3f, {85, 50}},
        {UIFillDirection::Vertical, 0.25f, false, 0.25f, {50, 12.5f}},
        {UIFillDirection::Radial90, 0.5f, false, 0.5f, {nan, nan}},
        {UIFillDirection::Radial180, 0.5f, false, 0.5f, {25, 50}},  // left half first
        {UIFillDirection::Radial180, 0.5f, true, 0.5f, {75, 50}},
        {UIFillDirection::Radial360, 0.25f, false, 0.25f, {75, 75}},  // top-right quarter
        {UIFillDirection::Radial360, 0.25f, true, 0.25f, {25, 75}},
        {UIFillDirection::Radial360, 0.5f, false, 0.5f, {75, 50}},
        {UIFillDirection::Radial360, 0.75f, false, 0.75f, {nan, nan}},
        {UIFillDirection::Radial360, 0.0f, false, 0.0f, {nan, nan}},
        {UIFillDirection::Radial360, 1.0f, false, 1.0f, {50, 50}},
    };
    for (const auto& c : cases) {
        UIGeometry g;
        FillRect(g, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::White(), c.dir, c.amount, c.invert);
        SCOPED_TRACE(testing::Message() << int(c.dir) << " " << c.amount << " " << c.invert);
        // The rect is 100 x 100, so a fraction of 0.3 means 3000 square units, with one unit of
        // tolerance.
        EXPECT_NEAR(g.Area(), c.area * 10000.0f, 1.0f);
        if (!std::isnan(c.inside.x)) {
            const Vec2 ct = Centroid(g);
            EXPECT_NEAR(ct.x, c.inside.x, 5.0f);
            EXPECT_NEAR(ct.y, c.inside.y, 5.0f);
        }
        // uvs follow positions on a unit uv rect
        for (size_t i = 0; i < g.verts.size(); ++i) {
            // The uv rect is 0..1 over the same 100 units, so a vertex at x = 30 must have u =
            // 0.3. A cut that moved positions without moving uvs would stretch the texture and
            // fail here.
            EXPECT_NEAR(g.uvs[i].x, g.verts[i].x / 100.0f, 1e-4f);
            EXPECT_NEAR(g.uvs[i].y, g.verts[i].y / 100.0f, 1e-4f);
        }
    }
}

// Slicing makes a 3 x 3 grid: four corners, four edges and a centre. With 8-unit borders on a 200
// x 100 widget the centre measures 184 x 84.
TEST(SpriteFill, SlicedKeepsBordersAndSkipsCentre) {
    World w;
    auto atlas = std::make_shared<UIAtlas>("a", 64, 64);
    UISpriteData d;
    d.name = "box";
    d.width = d.height = 32;
    d.borderLeft = d.borderRight = d.borderTop = d.borderBottom = 8;
    atlas->AddSprite(d);
    auto* go = GameObject::Create("s");
    auto* s = go->AddComponent<UISprite>();
    s->SetAtlas(atlas);
    s->SetSpriteName("box");
    s->SetType(UISpriteType::Sliced);
    s->SetDimensions(200, 100);
    EXPECT_EQ(s->Geometry().QuadCount(), 9u);
    EXPECT_NEAR(s->Geometry().Area(), 200.0f * 100.0f, 0.5f);
    s->FillCenter = false;
    // FillCenter was assigned directly, so the sprite is told by hand that its geometry is out of
    // date.
    s->MarkAsChanged();
    EXPECT_EQ(s->Geometry().QuadCount(), 8u);
    // Without the centre, 20000 - 15456 = 4544 square units of border remain, in eight quads.
    EXPECT_NEAR(s->Geometry().Area(), 200.0f * 100.0f - 184.0f * 84.0f, 0.5f);
    // Drops the 200 x 100 size and takes the sprite's own 32 x 32 from the atlas.
    s->MakePixelPerfect();
    EXPECT_EQ(s->Width(), 32);
    EXPECT_EQ(s->Height(), 32);
}

TEST(LabelText, MarkupAndUtf8) {
    // The alpha of 0.5 is checked on each character below: a colour tag replaces red, green and
    // blue but must keep the alpha of the base colour.
    const Color base(1, 1, 1, 0.5f);
    struct Case {
        const char* text;
        std::u32string chars;
        std::vector<uint32_t> rgb;  // per char, 0xRRGGBB
    };
    // Colours behave as a stack: a tag pushes and [-] pops, so in the third row the second r is
    // red again after the green g. The "a\xff" literal is split before "b" because a hex escape
    // takes as many hex digits as follow, and b is one.
    const Case cases[] = {
        {"ab", U"ab", {0xffffff, 0xffffff}},
        {"[ff0000]r[-]w", U"rw", {0xff0000, 0xffffff}},
        {"[ff0000]r[00ff00]g[-]r[-]w", U"rgrw", {0xff0000, 0x00ff00, 0xff0000, 0xffffff}},
        {"[-]x", U"x", {0xffffff}},                                       // stray pop is ignored
        {"[zz0000]x", U"[zz0000]x", std::vector<uint32_t>(9, 0xffffff)},  // not a colour
        {"小狗[0000ff]汪[-]", U"小狗汪", {0xffffff, 0xffffff, 0x0000ff}},
        {"a\xff"
         "b",
         U"a\uFFFD"
         "b",
         {0xffffff, 0xffffff, 0xffffff}},  // invalid byte
        // One replacement per broken sequence, as the renderer's glyph look-up decodes.
        {"\xe5\xb0[0000ff]x", U"\uFFFDx", {0xffffff, 0x0000ff}},  // truncated, markup kept
        {"\xc0\xaf", U"\uFFFD", {0xffffff}},                      // overlong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto out = ParseMarkup(c.text, base);
        // This must stop the test on a mismatch, since the loop indexes the expected characters
        // and colours by the output's length.
        ASSERT_EQ(out.size(), c.chars.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].ch, c.chars[i]);
            // Packs the float channels back into 0xRRGGBB. Rounding instead of truncating keeps a
            // channel such as 254.9999 from dropping to 254.
            const uint32_t rgb = (uint32_t(std::lround(out[i].color.r * 255)) << 16) |
                                 (uint32_t(std::lround(out[i].color.g * 255)) << 8) |
                                 uint32_t(std::lround(out[i].color.b * 255));
            EXPECT_EQ(rgb, c.rgb[i]);
            EXPECT_FLOAT_EQ(out[i].color.a, 0.5f);
        }
    }
    EXPECT_EQ(StripMarkup("[ff0000]小[-]狗"), "小狗");
    // With markup switched off the tags are plain text: 8 characters for [ff0000], 1 for x and 3
    // for [-] make 12.
    EXPECT_EQ(ParseMarkup("[ff0000]x[-]", base, false).size(), 12u);
    // The round trip includes three-byte characters and a four-byte emoji outside the basic plane.
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("小狗 🐶")), "小狗 🐶");
}

TEST(LabelLayout, WrapsAndShrinks) {
    World w;
    auto* go = GameObject::Create("l");
    auto* l = go->AddComponent<UILabel>();
    // Every glyph is `size` wide.
    l->SetGlyphSource([](char32_t, int size, UIGlyphInfo& g) {
        g.advance = float(size);
        g.rect = {0, 0, float(size), float(size)};
        return true;
    });
    // At size 10 each word is 40 wide and the whole text 90, so a width of 50 forces a break at
    // the space: two lines, 20 high.
    l->SetFontSize(10);
    l->SetDimensions(50, 100);
    l->Overflow = UILabelOverflow::ClampContent;
    l->SetText("aaaa aaaa");
    // The returned geometry is ignored; the text is laid out here before its printed size is read.
    l->Geometry();
    EXPECT_NEAR(l->PrintedSize().y, 20.0f, 0.01f);
    l->Overflow = UILabelOverflow::ShrinkContent;
    // Two lines of size 10 no longer fit in a height of 10, so the font has to shrink. At size 5,
    // for example, the nine glyphs take 45 on one line.
    l->SetDimensions(50, 10);
    l->MarkAsChanged();
    l->Geometry();
    EXPECT_LT(l->FinalFontSize(), 10.0f);
    EXPECT_LE(l->PrintedSize().y, 10.0f);
}

TEST(Panel, BatchesByTextureAndDepthAndCullsOutsideClip) {
    World w;
    auto* root = GameObject::Create("Panel");
    auto* panel = root->AddComponent<UIPanel>();
    auto a1 = std::make_shared<UIAtlas>("a1", 8, 8), a2 = std::make_shared<UIAtlas>("a2", 8, 8);
    // Adds a 20 x 20 sprite under the panel. Callers pass depths out of order, so creation order
    // cannot pass for depth order.
    auto add = [&](const char* name, int depth, Vec3 pos) {
        auto* g = GameObject::Create(name, &root->GetTransform());
        g->GetTransform().SetLocalPosition(pos);
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(20, 20);
        s->SetDepth(depth);
        return s;
    };
    add("c", 3, {0, 0, 0});
    add("a", 1, {0, 0, 0});
    add("b", 2, {0, 0, 0});
    add("far", 4, {500, 0, 0});
    // Refresh rebuilds the draw calls at once, without a world tick.
    panel->Refresh();
    // Without textures everything shares one batch, in depth order.
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    EXPECT_EQ(panel->DrawCalls()[0].widgets.size(), 4u);
    EXPECT_EQ(panel->DrawCalls()[0].widgets[0]->GetGameObject().Name(), "a");
    // One quad per sprite, drawn as two triangles, gives 4 * 6 = 24 indices.
    EXPECT_EQ(panel->DrawCalls()[0].indices.size(), 4u * 6u);
    // Sprites are centred on their position, so a 20 x 20 sprite at the origin starts at (-10,
    // -10).
    EXPECT_EQ(panel->DrawCalls()[0].verts[0], Vec3(-10, -10, 0));

    panel->Clipping = UIClipping::SoftClip;
    // The region is a centre followed by a size, so it spans -50..50 on both axes. The sprite at x
    // = 500 lies well outside.
    panel->BaseClipRegion = {0, 0, 100, 100};
    panel->Refresh();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    EXPECT_EQ(panel->DrawCalls()[0].widgets.size(), 3u);  // "far" is culled
    // The clip offset moves the window: now only "far" is inside.
    panel->ClipOffset = {500, 0};
    // With the offset the window spans x 450..550. It holds "far" at 490..510, and the three
    // sprites at the origin drop out.
    panel->Refresh();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    EXPECT_EQ(panel->DrawCalls()[0].widgets[0]->GetGameObject().Name(), "far");
    EXPECT_TRUE(panel->IsVisible(Vec3(500, 0, 0)));
    EXPECT_FALSE(panel->IsVisible(Vec3(0, 0, 0)));

    // A nested panel draws its own widgets; the outer panel leaves them alone.
    panel->Clipping = UIClipping::None;
    auto* inner = GameObject::Create("Inner", &root->GetTransform());
    inner->AddComponent<UIPanel>();
    GameObject::Create("x", &inner->GetTransform())->AddComponent<UISprite>();
    panel->Refresh();
    // The count stays at the four sprites added first: "x" sits below Inner, whose own panel
    // claims it.
    EXPECT_EQ(panel->Widgets().size(), 4u);
    (void)a1, (void)a2;
}

TEST(Panel, AlphaFoldsIntoWidgetColours) {
    World w;
    auto* root = GameObject::Create("Panel");
    auto* panel = root->AddComponent<UIPanel>();
    auto* s = GameObject::Create("s", &root->GetTransform())->AddComponent<UISprite>();
    s->SetAlpha(0.5f);
    panel->SetAlpha(0.5f);
    panel->Refresh();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    // Panel and widget alpha multiply in the vertex colour: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(panel->DrawCalls()[0].cols[0].a, 0.25f);
}

// Counts what the panel named "Panel" hands to the renderer and keeps its first vertex.
struct CountingPresenter final : UIPanel::Presenter {
    // The results live with the test, because the presenter itself is handed over to UIPanel. The
    // three targets must outlive it.
    int* presents;
    Vec3* firstVert;
    size_t* widgets;
    CountingPresenter(int* p, Vec3* v, size_t* w) : presents(p), firstVert(v), widgets(w) {}
    void Present(UIPanel& panel, const std::vector<UIDrawCall>& calls, int) override {
        // Other panels present too, such as the nested one added in a case below, and must not
        // disturb the counts.
        if (panel.GetGameObject().Name() != "Panel") return;
        ++*presents;
        *widgets = 0;
        // Widgets are summed over all draw calls of this present. An empty list leaves a count of
        // 0 and a NaN vertex, which a real position cannot be mistaken for.
        for (const UIDrawCall& c : calls) *widgets += c.widgets.size();
        *firstVert = calls.empty() ? Vec3(NAN) : calls[0].verts[0];
    }
    void Forget(UIPanel&) override {}
};

// A panel keeps what it showed while nothing it was built from changed, and shows anew as
// soon as something did, whether it was told (colour) or not (poses, clip fields).
TEST(Panel, ShowsAgainOnlyWhenSomethingItDrawsChanged) {
    struct Case {
        const char* what;
        // Runs after the panel has settled and before the tick under test. `widgets` and
        // `firstVert` describe the last present, so they hold the original values when nothing is
        // shown again.
        std::function<void(GameObject& root, GameObject& holder, UISprite& s)> change;
        bool showsAgain;
        size_t widgets;
        Vec3 firstVert;
    };
    // The sprite's first vertex starts at (-10, -10, 0). Moving the holder by 30 takes it to x =
    // 20, and scrolling the window to 450..550 leaves no widget to draw.
    const std::vector<Case> cases = {
        {"nothing", [](GameObject&, GameObject&, UISprite&) {}, false, 1, {-10, -10, 0}},
        {"an unrelated object moves",
         [](GameObject&, GameObject&, UISprite&) {
             GameObject::Create("other")->GetTransform().SetPosition({5, 5, 5});
         },
         false,
         1,
         {-10, -10, 0}},
        {"the plain object holding the widget moves",
         [](GameObject&, GameObject& h, UISprite&) {
             h.GetTransform().SetLocalPosition({30, 0, 0});
         },
         true,
         1,
         {20, -10, 0}},
        {"the widget changes colour",
         [](GameObject&, GameObject&, UISprite& s) { s.SetColor(Color(1, 0, 0, 1)); },
         true,
         1,
         {-10, -10, 0}},
        {"the clip window scrolls away",
         [](GameObject& r, GameObject&, UISprite&) {
             r.GetComponent<UIPanel>()->ClipOffset = {500, 0};
         },
         true, 0, Vec3(NAN)},
        {"the holder goes inactive",
         [](GameObject&, GameObject& h, UISprite&) { h.SetActive(false); }, true, 0, Vec3(NAN)},
        {"a nested panel takes the widget",
         [](GameObject&, GameObject& h, UISprite&) { h.AddComponent<UIPanel>(); }, true, 0,
         Vec3(NAN)},
        {"the panel changes layer",
         [](GameObject& r, GameObject&, UISprite&) { r.SetLayer(5); },
         true,
         1,
         {-10, -10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int presents = 0;
        Vec3 first(0);
        size_t widgets = 0;
        // The presenter is shared by all panels, so the one in place is kept and put back once the
        // case is finished.
        auto previous =
            UIPanel::SetPresenter(std::make_unique<CountingPresenter>(&presents, &first, &widgets));
        {
            // The inner block destroys the world and its panels while the counting presenter is
            // still installed.
            World w;
            auto* root = GameObject::Create("Panel");
            auto* panel = root->AddComponent<UIPanel>();
            panel->Clipping = UIClipping::SoftClip;
            panel->BaseClipRegion = {0, 0, 100, 100};
            auto* holder = GameObject::Create("holder", &root->GetTransform());
            auto* s = GameObject::Create("s", &holder->GetTransform())->AddComponent<UISprite>();
            s->SetDimensions(20, 20);
            // The first tick presents; the second, with nothing changed, must not. Hence the count
            // of 1 afterwards.
            w.Tick(0.016f);
            w.Tick(0.016f);
            ASSERT_EQ(presents, 1);
            c.change(*root, *holder, *s);
            w.Tick(0.016f);
            EXPECT_EQ(presents, c.showsAgain ? 2 : 1);
            EXPECT_EQ(widgets, c.widgets);
            // NaN never compares equal, even to itself, so an expected empty present needs its own
            // test.
            if (std::isnan(c.firstVert.x))
                EXPECT_TRUE(std::isnan(first.x));
            else
                EXPECT_EQ(first, c.firstVert);
        }
        UIPanel::SetPresenter(std::move(previous));
    }
}

TEST(Root, PixelSizeAdjustmentFollowsScreenHeight) {
    World w;
    auto* go = GameObject::Create("UI Root");
    auto* r = go->AddComponent<UIRoot>();
    r->ManualHeight = 640;
    // A manual height of 640 on a 720-high screen gives 640 / 720, about 0.89 UI units per pixel;
    // on a 320-high screen it gives 2. The root's scale stays at 2 / 640 in both cases.
    for (auto [sw, sh] : {std::pair{1280, 720}, std::pair{800, 320}}) {
        Screen::SetSize(sw, sh);
        w.Tick(0.02f);
        EXPECT_FLOAT_EQ(r->PixelSizeAdjustment(), 640.0f / float(sh));
        EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().y, 2.0f / 640.0f);
        // The static form starts from a child object and must arrive at the same factor as its
        // root.
        auto* child = GameObject::Create("c", &go->GetTransform());
        EXPECT_FLOAT_EQ(UIRoot::GetPixelSizeAdjustment(*child), 640.0f / float(sh));
    }
    // Pixel-perfect mode ignores ManualHeight: the active height is that of the last screen set,
    // 320, and one unit is one pixel. No tick is needed for the change to be seen.
    r->ScalingStyle = UIScaling::PixelPerfect;
    EXPECT_EQ(r->ActiveHeight(), 320);
    EXPECT_FLOAT_EQ(r->PixelSizeAdjustment(), 1.0f);
}

TEST(Tweener, OncePingPongAndFinishedList) {
    World w;
    auto* go = GameObject::Create("t");
    int finished = 0;
    auto* tp = TweenPosition::Begin(*go, 1.0f, Vec3(10, 0, 0));
    EventDelegate::Add(tp->OnFinished, [&] { ++finished; });
    // The first tick only starts the tween, so a one-second tween needs five ticks of 0.25 s, not
    // four.
    for (int i = 0; i < 5; ++i) w.Tick(0.25f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().x, 10.0f);
    EXPECT_FALSE(tp->Enabled());
    EXPECT_EQ(finished, 1);
    // Playing backwards switches the finished tween on again and returns it to its start. The
    // callback stays registered and fires a second time.
    tp->PlayReverse();
    for (int i = 0; i < 5; ++i) w.Tick(0.25f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_EQ(finished, 2);

    auto* ts = go->AddComponent<TweenScale>();
    ts->From = Vec3(1);
    ts->To = Vec3(2);
    ts->Style = UITweenStyle::PingPong;
    ts->Duration = 1;
    for (int i = 0; i < 7; ++i) w.Tick(0.25f);  // start frame + 1.5 s: back at the middle
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.5f, 1e-4f);
    // Ping-pong turns round at each end instead of finishing, so the component stays enabled.
    EXPECT_TRUE(ts->Enabled());
}

TEST(ScrollView, MomentumCarriesOnAndSpringsBackInsideBounds) {
    World w;
    auto* go = GameObject::Create("List");
    auto* panel = go->AddComponent<UIPanel>();
    panel->Clipping = UIClipping::SoftClip;
    panel->BaseClipRegion = {0, 0, 100, 100};
    auto* sv = go->AddComponent<UIScrollView>();
    sv->Movement = UIScrollMovement::Horizontal;
    for (int i = 0; i < 5; ++i) {  // content 0..500 wide starting at the view's left
        auto* item = GameObject::Create("i", &go->GetTransform());
        // Items are centred at 0, 100, ... 400 and 100 wide, so the content spans -50..450 while
        // the view spans -50..50.
        item->GetTransform().SetLocalPosition({-50 + 50 + i * 100.0f, 0, 0});
        item->AddComponent<UISprite>()->SetDimensions(100, 100);
    }
    sv->ResetPosition();
    EXPECT_NEAR(glm::length(sv->CalculateConstrainOffset()), 0.0f, 0.01f);
    // Rest position of the object that scrolling moves; both parts below measure against it.
    const float x0 = go->GetTransform().LocalPosition().x;

    // Fling left: the content keeps moving after release, then stops.
    sv->Press(true);
    // Five drags of 20 move the content by exactly 100. It then spans -150..350 and still covers
    // the view, so nothing holds the drag back.
    for (int i = 0; i < 5; ++i) sv->DragBy({-20, 0, 0});
    sv->Press(false);
    const float released = go->GetTransform().LocalPosition().x;
    EXPECT_NEAR(released, x0 - 100, 0.01f);
    // Two seconds of frames, long enough for the momentum to run out and a spring to settle.
    for (int i = 0; i < 120; ++i) w.Tick(1 / 60.0f);
    EXPECT_LT(go->GetTransform().LocalPosition().x, released - 1);
    EXPECT_NEAR(glm::length(sv->Momentum()), 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(sv->CalculateConstrainOffset()), 0.0f, 0.2f);

    // Pull past the left edge: it moves at half speed and springs back to the start.
    sv->ResetPosition();
    sv->Press(true);
    sv->DragBy({60, 0, 0});
    // The content's left edge now lies to the right of the view's, so the correction has a
    // negative x.
    EXPECT_LT(sv->CalculateConstrainOffset().x, 0.0f);  // must move back left
    sv->Press(false);
    for (int i = 0; i < 120; ++i) w.Tick(1 / 60.0f);
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, x0, 0.2f);
    EXPECT_NEAR(glm::length(sv->CalculateConstrainOffset()), 0.0f, 0.2f);
}

TEST(Atlas, DescribedSpritesAreDrawnAndBadOnesRejected) {
    std::string err;
    auto atlas = UIAtlas::FromJson(nlohmann::json::parse(R"({"sprites": [
        {"name": "dot", "size": [16, 16], "draw": [{"shape": "circle", "color": "#ff0000"}]},
        {"name": "bar", "size": [40, 10], "border": [2, 2, 2, 2], "draw": [{"shape": "roundrect", "radius": 4}]}]})"),
                                   "t", &err);
    // Stops here on failure, with the parser's message, because the atlas is dereferenced next.
    ASSERT_TRUE(atlas) << err;
    const UISpriteData* dot = atlas->GetSprite("dot");
    ASSERT_TRUE(dot);
    // Address of a pixel in the row-by-row buffer, four bytes each: red first, alpha last.
    // Coordinates are those of the atlas, so a sprite's own x and y must be added.
    auto px = [&](int x, int y) { return &atlas->Pixels()[(size_t(y) * atlas->Width() + x) * 4]; };
    const uint8_t* centre = px(dot->x + 8, dot->y + 8);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(px(dot->x, dot->y)[3], 0);  // outside the circle
    EXPECT_EQ(atlas->GetSprite("bar")->borderLeft, 2);

    // One fault per input: a missing name, a zero width, an unknown shape and no sprite list.
    for (const char* bad :
         {R"({"sprites": [{"size": [4, 4]}]})", R"({"sprites": [{"name": "x", "size": [0, 4]}]})",
          R"({"sprites": [{"name": "x", "draw": [{"shape": "star"}]}]})", R"({"nope": 1})"}) {
        // Cleared each time so that a message left by the previous input cannot satisfy the check
        // below.
        err.clear();
        EXPECT_FALSE(UIAtlas::FromJson(nlohmann::json::parse(bad), "t", &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

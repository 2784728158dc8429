// Anchored widgets after a live resize: run-once anchors placed again, those under inactive
// objects when they come back, and anchors gone before the resize left alone.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// A 720-line root seen by an orthographic UI camera on layer 5.
struct Resize : testing::Test {
    World w;
    UIRoot* root = nullptr;
    // Static UI and input state is cleared before any object exists, and the closing tick runs the
    // new root and camera once at 1280x720 before a test adds anchors.
    void SetUp() override {
        UICamera::Reset();
        Input::Reset();
        Input::Install(w);
        Screen::SetSize(1280, 720);
        auto* r = GameObject::Create("UI Root");
        r->SetLayer(5);
        root = r->AddComponent<UIRoot>();
        // The root stays 720 units high in any window, so its width in units is 720 * w / h.
        root->ManualHeight = 720;
        auto* cg = GameObject::Create("Camera", &r->GetTransform());
        cg->SetLayer(5);
        auto* cam = cg->AddComponent<Camera>();
        cam->Orthographic = true;
        cam->OrthographicSize = 1;
        cam->NearClipPlane = -10;
        cam->FarClipPlane = 10;
        cam->CullingMask = 1u << 5;
        cg->AddComponent<UICamera>();
        w.Tick(0.016f);
    }
    void TearDown() override {
        UICamera::Reset();
        // The screen size is static and outlives the fixture, so it is put back for whatever test
        // runs next.
        Screen::SetSize(1280, 720);
    }
    // Side is set before the next tick, which does the placing. RunOnlyOnce keeps its default, so
    // the anchor disables itself once placed.
    UIAnchor* Anchor(const char* name, UIAnchorSide side, Transform* parent = nullptr) {
        auto* g = GameObject::Create(name, parent ? parent : &root->GetTransform());
        g->SetLayer(5);
        auto* a = g->AddComponent<UIAnchor>();
        a->Side = side;
        return a;
    }
    static Vec2 Local(const UIAnchor* a) {
        return Vec2(a->GetGameObject().GetTransform().LocalPosition());
    }
};

TEST_F(Resize, EveryCornerFollowsEachNewWindowShape) {
    // Local units under a 720-line root: half the width at the sides, 360 at top and bottom.
    const UIAnchorSide sides[] = {UIAnchorSide::TopLeft, UIAnchorSide::TopRight,
                                  UIAnchorSide::BottomLeft, UIAnchorSide::BottomRight};
    std::vector<UIAnchor*> anchors;
    for (UIAnchorSide s : sides) anchors.push_back(Anchor("Corner", s));
    // Places and disables the anchors at the starting size, so the loop below checks placing again
    // rather than first placing.
    w.Tick(0.016f);
    struct Size {
        int w, h;
        float halfWidthUnits;
    };
    // Half the width in units is 360 * w / h: 960x720 gives 480, while 1920x1080 gives 640 again
    // because only the shape counts, not the pixel count. The last entry returns to the starting
    // shape.
    const Size sizes[] = {{1280, 720, 640}, {960, 720, 480}, {1920, 1080, 640}, {1280, 720, 640}};
    for (const Size& sz : sizes) {
        SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h);
        Screen::SetSize(sz.w, sz.h);
        w.Tick(0.016f);
        for (size_t i = 0; i < anchors.size(); ++i) {
            // Follows the order of sides: odd indices are the right corners, and the first two are
            // the top ones.
            const Vec2 f = i % 2 ? Vec2(1, 0) : Vec2(-1, 0);
            const float y = i < 2 ? 360.0f : -360.0f;
            EXPECT_NEAR(Local(anchors[i]).x, f.x * sz.halfWidthUnits, 0.6f);
            EXPECT_NEAR(Local(anchors[i]).y, y, 0.6f);
            EXPECT_FALSE(anchors[i]->Enabled());
        }
    }
}

TEST_F(Resize, AnAnchorUnderAnInactiveObjectIsPlacedWhenItComesBack) {
    auto* page = GameObject::Create("Page", &root->GetTransform());
    page->SetLayer(5);
    // The page is never moved from the root's origin, so positions local to it read as root units.
    UIAnchor* a = Anchor("Close", UIAnchorSide::TopRight, &page->GetTransform());
    w.Tick(0.016f);
    EXPECT_NEAR(Local(a).x, 640, 0.6f);
    page->SetActive(false);
    Screen::SetSize(960, 720);
    w.Tick(0.016f);
    EXPECT_NEAR(Local(a).x, 640, 0.6f) << "nothing to place while hidden";
    page->SetActive(true);
    // Activating the page is not expected to place the anchor by itself; the check comes after the
    // next tick.
    w.Tick(0.016f);
    EXPECT_NEAR(Local(a).x, 480, 0.6f);
}

TEST_F(Resize, AnAnchorDestroyedBeforeTheResizeIsLeftAlone) {
    UIAnchor* keep = Anchor("Keep", UIAnchorSide::Right);
    UIAnchor* gone = Anchor("Gone", UIAnchorSide::Left);
    auto* hidden = GameObject::Create("Hidden", &root->GetTransform());
    UIAnchor* staleThenGone = Anchor("Stale", UIAnchorSide::Top, &hidden->GetTransform());
    w.Tick(0.016f);
    hidden->SetActive(false);
    Screen::SetSize(1000, 720);
    w.Tick(0.016f);  // the hidden one waits to be placed
    // The first of these was placed again by the last resize, while the second is still waiting
    // under its inactive parent. Neither pointer is used after this.
    Object::DestroyImmediate(&gone->GetGameObject());
    Object::DestroyImmediate(&staleThenGone->GetGameObject());
    Screen::SetSize(1100, 720);
    w.Tick(0.016f);
    // A second frame gives work put off past the resize a chance to run before the check.
    w.Tick(0.016f);
    // Half of 1100, since the window is 720 lines high and a pixel is one unit.
    EXPECT_NEAR(Local(keep).x, 550, 0.6f);
}

}  // namespace

// The kit against the real renderer and physics: anchors from the camera's view, touches
// through real colliders, clipped panels drawn headless, Chinese labels, and the second UI
// layer.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/StateDump.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

class Recorder : public Component {
    ENGINE_COMPONENT(Recorder, Component)
public:
    std::vector<std::string> log;
    void OnPress(bool down) override { log.push_back(down ? "press" : "release"); }
    void OnClick() override { log.push_back("click"); }
    void OnDragStart() override { log.push_back("dragstart"); }
    void OnDragEnd() override { log.push_back("dragend"); }
    int enter = 0, exit = 0;
    void OnHover(bool over) override { (over ? enter : exit)++; }
    static void Describe(TypeBuilder<Recorder>&) {}
};

// A root whose UI units are screen pixels at 720 lines, seen by an orthographic UI camera on
// layer 5, in front of a perspective main camera looking down +Z.
struct UIScene : testing::Test {
    World w;
    UIRoot* root = nullptr;
    Camera* uiCam = nullptr;
    Camera* mainCam = nullptr;
    void SetUp() override {
        UICamera::Reset();
        Input::Reset();
        Input::Install(w);
        Screen::SetSize(1280, 720);
        auto* main = GameObject::Create("Main Camera");
        mainCam = main->AddComponent<Camera>();
        mainCam->CullingMask = 1u << 0;
        mainCam->Depth = 0;
        main->AddComponent<UICamera>()->EventType = UIEventType::World;
        auto* r = GameObject::Create("UI Root");
        r->SetLayer(5);
        root = r->AddComponent<UIRoot>();
        root->ManualHeight = 720;
        auto* cg = GameObject::Create("Camera", &r->GetTransform());
        cg->SetLayer(5);
        uiCam = cg->AddComponent<Camera>();
        uiCam->Orthographic = true;
        uiCam->OrthographicSize = 1;
        uiCam->NearClipPlane = -10;
        uiCam->FarClipPlane = 10;
        uiCam->CullingMask = 1u << 5;
        uiCam->ClearFlags = CameraClearFlags::Depth;
        uiCam->Depth = 1;
        cg->AddComponent<UICamera>();
        r->AddComponent<UIPanel>();
        w.Tick(0.016f);
    }
    void TearDown() override { UICamera::Reset(); }
    GameObject* Child(const char* name, Vec2 pos, GameObject* parent = nullptr) {
        auto* g =
            GameObject::Create(name, &(parent ? parent : &root->GetGameObject())->GetTransform());
        g->SetLayer(5);
        g->GetTransform().SetLocalPosition(Vec3(pos, 0));
        return g;
    }
    // A sprite with a widget collider; local units are pixels at 1280x720.
    Recorder* Button(const char* name, int depth, Vec2 pos, int size = 100) {
        auto* g = Child(name, pos);
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(size, size);
        s->SetDepth(depth);
        UIWidget::AddWidgetCollider(*g);
        return g->AddComponent<Recorder>();
    }
    // Pixel position of a point given in root units (origin at the screen centre).
    static Vec2 Px(Vec2 units) { return units + Vec2(640, 360); }
};

TEST_F(UIScene, AnchorsFollowTheViewAtEveryWindowSize) {
    struct Case {
        UIAnchorSide side;
        Vec2 pixelOffset, relative;
        Vec2 at1280, at640;  // local position under the root at 1280x720 and 640x360
    };
    // At 640x360 each screen pixel is two UI units, pixel offsets included.
    const Case cases[] = {
        {UIAnchorSide::TopRight, {-10, -20}, {0, 0}, {630, 340}, {620, 320}},
        {UIAnchorSide::BottomLeft, {0, 0}, {0, 0}, {-640, -360}, {-640, -360}},
        {UIAnchorSide::Left, {5, 0}, {0.25f, 0}, {-315, 0}, {-310, 0}},
        {UIAnchorSide::Center, {0, 0}, {0, -0.5f}, {0, -360}, {0, -360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        Screen::SetSize(1280, 720);
        w.Tick(0.016f);
        auto* g = Child("Anchor", {0, 0});
        auto* a = g->AddComponent<UIAnchor>();
        a->Side = c.side;
        a->PixelOffset = c.pixelOffset;
        a->RelativeOffset = c.relative;
        w.Tick(0.016f);
        EXPECT_NEAR(g->GetTransform().LocalPosition().x, c.at1280.x, 0.01f);
        EXPECT_NEAR(g->GetTransform().LocalPosition().y, c.at1280.y, 0.01f);
        EXPECT_FALSE(a->Enabled()) << "runs once by default";
        EXPECT_FLOAT_EQ(root->PixelSizeAdjustment(), 1.0f);

        // A smaller window: the run-once anchor follows at once and stays disabled.
        Screen::SetSize(640, 360);
        w.Tick(0.016f);
        EXPECT_FALSE(a->Enabled());
        EXPECT_FLOAT_EQ(root->PixelSizeAdjustment(), 2.0f);
        EXPECT_NEAR(g->GetTransform().LocalPosition().x, c.at640.x, 0.01f);
        EXPECT_NEAR(g->GetTransform().LocalPosition().y, c.at640.y, 0.01f);
        Object::DestroyImmediate(g);
    }
}

TEST_F(UIScene, AnchorToAContainerWidgetEveryFrame) {
    auto* box = Child("Box", {100, 50});
    box->AddComponent<UISprite>()->SetDimensions(200, 100);
    auto* g = Child("Pin", {0, 0});
    auto* a = g->AddComponent<UIAnchor>();
    a->Side = UIAnchorSide::TopLeft;
    a->Container = box;
    a->RunOnlyOnce = false;
    w.Tick(0.016f);
    EXPECT_NEAR(g->GetTransform().LocalPosition().x, 0, 0.01f);
    EXPECT_NEAR(g->GetTransform().LocalPosition().y, 100, 0.01f);
    box->GetTransform().SetLocalPosition({300, 0, 0});
    w.Tick(0.016f);
    EXPECT_NEAR(g->GetTransform().LocalPosition().x, 200, 0.01f);
    EXPECT_TRUE(a->Enabled());
}

TEST_F(UIScene, TouchesReachTheDeepestWidgetThroughRealColliders) {
    Recorder* low = Button("Low", 1, {0, 0}, 200);
    Recorder* high = Button("High", 5, {50, 0}, 100);
    // Overlap: the higher depth wins even though both colliders are hit.
    const Vec2 p = Px({60, 0});
    UIHit hit;
    ASSERT_TRUE(UICamera::Raycast(p, hit));
    EXPECT_EQ(hit.object, &high->GetGameObject());
    RaycastHit ph;
    EXPECT_TRUE(Physics::Raycast(uiCam->ScreenPointToRay(p), ph, 100, 1u << 5));

    UICamera::ProcessTouch(0, UITouchPhase::Began, p);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
    EXPECT_EQ(high->log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_TRUE(low->log.empty());

    // Only the low widget under this point; a drag past the threshold is no click.
    const Vec2 q = Px({-80, 0});
    UICamera::ProcessTouch(1, UITouchPhase::Began, q);
    UICamera::ProcessTouch(1, UITouchPhase::Moved, q + Vec2(30, 0));
    UICamera::ProcessTouch(1, UITouchPhase::Ended, q + Vec2(30, 0));
    EXPECT_EQ(low->log, (std::vector<std::string>{"press", "dragstart", "dragend", "release"}));

    // A widget made smaller moves its collider with it.
    high->GetGameObject().GetComponent<UISprite>()->AutoResizeBoxCollider = true;
    high->GetGameObject().GetComponent<UISprite>()->SetDimensions(10, 10);
    ASSERT_TRUE(UICamera::Raycast(p, hit));
    EXPECT_EQ(hit.object, &low->GetGameObject());
}

TEST_F(UIScene, AThreeDColliderBehindTheWidgetsIsReachedThroughTheMainCamera) {
    Button("Widget", 1, {-400, 0});
    auto* cube = GameObject::Create("Cube");
    cube->GetTransform().SetPosition({0, 0, 10});
    cube->AddComponent<BoxCollider>()->Size = Vec3(2);
    auto* rec = cube->AddComponent<Recorder>();
    const Vec2 centre(640, 360);
    UIHit hit;
    Camera* cam = nullptr;
    ASSERT_TRUE(UICamera::Raycast(centre, hit, &cam));
    EXPECT_EQ(hit.object, cube);
    EXPECT_EQ(cam, mainCam);
    EXPECT_FALSE(UICamera::IsOverUI(centre));
    EXPECT_TRUE(UICamera::IsOverUI(Px({-400, 0})));
    UICamera::ProcessTouch(0, UITouchPhase::Began, centre);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, centre);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"press", "release", "click"}));
    // A widget put in front takes the touch.
    Recorder* cover = Button("Cover", 2, {0, 0});
    UICamera::ProcessTouch(0, UITouchPhase::Began, centre);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, centre);
    EXPECT_EQ(rec->log.size(), 3u);
    EXPECT_EQ(cover->log.size(), 3u);
}

TEST_F(UIScene, HoverFollowsTheMouse) {
    Recorder* a = Button("A", 1, {-200, 0});
    Recorder* h = a;
    Input::QueueMouseMove(Px({-200, 0}));
    w.Tick(0.016f);
    EXPECT_EQ(UICamera::HoveredObject.Get(), &a->GetGameObject());
    Input::QueueMouseMove(Px({300, 300}));
    w.Tick(0.016f);
    EXPECT_EQ(h->enter, 1);
    EXPECT_EQ(h->exit, 1);
    EXPECT_EQ(UICamera::HoveredObject.Get(), nullptr);
}

TEST_F(UIScene, ScrollViewSpringsBackAfterARealDrag) {
    auto* view = Child("View", {0, 0});
    auto* panel = view->AddComponent<UIPanel>();
    panel->Clipping = UIClipping::SoftClip;
    panel->BaseClipRegion = {0, 0, 400, 100};
    auto* sv = view->AddComponent<UIScrollView>();
    sv->Movement = UIScrollMovement::Horizontal;
    for (int i = 0; i < 6; ++i) {
        auto* item = Child("Item", {-155.0f + float(i) * 100, 0}, view);
        item->AddComponent<UISprite>()->SetDimensions(90, 90);
        UIWidget::AddWidgetCollider(*item);
        item->AddComponent<UIDragScrollView>()->ScrollView = sv;
    }
    w.Tick(0.016f);
    const float x0 = view->GetTransform().LocalPosition().x;
    // Pull the list right, past its left edge, and let go.
    Vec2 p = Px({-150, 0});
    UICamera::ProcessTouch(0, UITouchPhase::Began, p);
    for (int i = 0; i < 10; ++i) {
        p.x += 15;
        UICamera::ProcessTouch(0, UITouchPhase::Moved, p);
        w.Tick(0.016f);
    }
    EXPECT_GT(view->GetTransform().LocalPosition().x, x0 + 50);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
    for (int i = 0; i < 120; ++i) w.Tick(0.016f);
    EXPECT_NEAR(view->GetTransform().LocalPosition().x, x0, 1.0f);
    EXPECT_NEAR(sv->CalculateConstrainOffset().x, 0, 1.0f);
}

TEST_F(UIScene, SecondLayerButtonClickAndFillAmount) {
    auto* canvasGo = Child("Canvas", {0, 0});
    canvasGo->AddComponent<gui::Canvas>();
    auto* es = GameObject::Create("EventSystem")->AddComponent<gui::EventSystem>();
    auto* btnGo = Child("Buy", {100, 0}, canvasGo);
    auto* img = btnGo->AddComponent<gui::Image>();
    img->SetDimensions(120, 40);
    img->SetColor(Color(0.6f, 0.6f, 0.6f, 1));
    auto* btn = btnGo->AddComponent<gui::Button>();
    std::vector<std::string> seen;
    btn->OnClickEvent.Add([&] { seen.push_back("click"); });
    btn->PointerDown.Add([&] { seen.push_back("down"); });
    btn->PointerUp.Add([&] { seen.push_back("up"); });
    w.Tick(0.016f);

    const Vec2 p = Px({100, 0});
    UICamera::ProcessTouch(0, UITouchPhase::Began, p);
    EXPECT_EQ(es->CurrentSelectedGameObject(), btnGo);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    // The press tint leaves the colour the game set alone.
    EXPECT_EQ(img->GetColor(), Color(0.6f, 0.6f, 0.6f, 1));

    btn->SetInteractable(false);
    UICamera::ProcessTouch(0, UITouchPhase::Began, p);
    UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
    EXPECT_EQ(seen.size(), 3u);

    // Fill amount: the drawn area follows it, for bars and clocks alike.
    auto* fillGo = Child("FillAmount", {0, 100}, canvasGo);
    auto* fill = fillGo->AddComponent<gui::Image>();
    fill->SetDimensions(100, 100);
    fill->SetType(gui::ImageType::Filled);
    for (gui::FillMethod m : {gui::FillMethod::Horizontal, gui::FillMethod::Radial360}) {
        fill->SetFillMethod(m);
        for (float amount : {1.0f, 0.25f, 0.0f}) {
            SCOPED_TRACE(amount);
            fill->SetFillAmount(amount);
            EXPECT_NEAR(fill->Geometry().Area(), 10000 * amount, 1.0f);
        }
    }
    fill->SetFillAmount(2);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
}

TEST_F(UIScene, StateDumpReadsLabelAndTextContent) {
    auto* l = Child("Label", {0, 0});
    l->AddComponent<UILabel>()->SetText("[ff0000]SCORE[-] 12");
    auto* t = Child("TextScore", {0, 0});
    t->AddComponent<gui::Text>()->SetText("HIGH SCORE 40");
    EXPECT_EQ(StateDump::ReadText(*l), std::optional<std::string>("SCORE 12"));
    EXPECT_EQ(StateDump::ReadText(*t), std::optional<std::string>("HIGH SCORE 40"));
    EXPECT_EQ(StateDump::ReadText(root->GetGameObject()), std::nullopt);
}

// Headless drawing; skipped when no GL can be had.
struct Drawn : UIScene {
    void SetUp() override {
        DisplayOptions o;
        o.width = 320;
        o.height = 180;
        o.headless = true;
        Display::Open(o);
        if (Display::IsNull()) GTEST_SKIP() << "no GL";
        UIScene::SetUp();
        Screen::SetSize(320, 180);
        root->ManualHeight = 180;
        mainCam->ClearFlags = CameraClearFlags::SolidColor;
        mainCam->BackgroundColor = Color(0, 0, 0, 1);
        Display::AttachToWorld();
    }
    void TearDown() override {
        UIScene::TearDown();
        Display::Close();
    }
    // Pixel at screen (x, y) from the bottom-left.
    static Color At(const Image& img, int x, int y) { return img.GetPixel(x, img.height - 1 - y); }
    static testing::AssertionResult Close(const Color& a, const Color& b) {
        const float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        if (d <= 0.03f) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") vs ("
                                           << b.r << ", " << b.g << ", " << b.b << ")";
    }
};

TEST_F(Drawn, ClippedPanelShowsOnlyInsideItsRectangle) {
    auto* view = Child("View", {0, 0});
    auto* panel = view->AddComponent<UIPanel>();
    panel->Clipping = UIClipping::HardClip;
    panel->BaseClipRegion = {0, 0, 100, 100};
    // A red square from x = 0 to 100 (root units = pixels): half inside the clip.
    auto* s = Child("Red", {50, 0}, view)->AddComponent<UISprite>();
    s->SetDimensions(100, 60);
    s->SetColor(Color(1, 0, 0, 1));
    w.Tick(0.016f);
    const Image img = Display::ReadPixels();
    ASSERT_EQ(img.width, 320);
    const int cy = 90;
    EXPECT_GT(At(img, 160 + 25, cy).r, 0.9f) << "inside";
    EXPECT_LT(At(img, 160 + 75, cy).r, 0.1f) << "outside the clip";
    EXPECT_LT(At(img, 160 - 25, cy).r, 0.1f) << "left of the widget";

    panel->Clipping = UIClipping::None;
    w.Tick(0.016f);
    EXPECT_GT(At(Display::ReadPixels(), 160 + 75, cy).r, 0.9f) << "unclipped";
}

// A panel that did not change keeps its last draw calls on screen instead of rebuilding them;
// they come back when something else destroyed them (a scene change does), and a scroll of
// the clip window alone still shows.
TEST_F(Drawn, StillPanelKeepsShowingAndComesBackWhenItsDrawObjectsGo) {
    auto* view = Child("View", {0, 0});
    auto* panel = view->AddComponent<UIPanel>();
    panel->Clipping = UIClipping::HardClip;
    panel->BaseClipRegion = {0, 0, 100, 100};
    auto* s = Child("Red", {0, 0}, view)->AddComponent<UISprite>();
    s->SetDimensions(60, 60);
    s->SetColor(Color(1, 0, 0, 1));
    const int cx = 160, cy = 90;
    w.Tick(0.016f);
    w.Tick(0.016f);
    EXPECT_GT(At(Display::ReadPixels(), cx, cy).r, 0.9f) << "still panel, second frame";

    // Hidden from the hierarchy, so found through the renderer's list.
    std::vector<GameObject*> drawObjects;
    for (Renderer* r : RenderSystem::Renderers())
        if (r->GetGameObject().Name() == "_UIDrawCall") drawObjects.push_back(&r->GetGameObject());
    ASSERT_FALSE(drawObjects.empty());
    for (GameObject* g : drawObjects) Object::Destroy(g);
    w.Tick(0.016f);
    w.Tick(0.016f);
    EXPECT_GT(At(Display::ReadPixels(), cx, cy).r, 0.9f) << "draw objects destroyed";

    panel->ClipOffset = {500, 0};
    w.Tick(0.016f);
    EXPECT_LT(At(Display::ReadPixels(), cx, cy).r, 0.1f) << "clip scrolled away";
}

// A lit model standing among the widgets of the UI camera, as the title page's puppy does:
// huge local scale under the tiny root, in front of a full-screen background.
TEST_F(Drawn, LitModelAmongWidgetsIsLitOpaqueAndInFrontOfTheWidgetsBehindIt) {
    auto* bg = Child("Background", {0, 0})->AddComponent<UISprite>();
    bg->SetDimensions(320, 180);
    bg->SetColor(Color(0, 0, 1, 1));
    bg->SetDepth(0);
    // A widget drawn after the model but lying behind it, and one in front of it.
    auto* behind = Child("Behind", {-60, 40})->AddComponent<UISprite>();
    behind->SetDimensions(40, 40);
    behind->SetColor(Color(1, 0, 0, 1));
    behind->SetDepth(5);
    auto* front = Child("Front", {-60, -40})->AddComponent<UISprite>();
    front->GetTransform().SetLocalPosition({-60, -40, -200});
    front->SetDimensions(40, 40);
    front->SetColor(Color(1, 1, 0, 1));
    front->SetDepth(6);

    auto* model = Child("Model", {-60, 0});
    model->GetTransform().SetLocalPosition({-60, 0, -100});
    model->GetTransform().SetLocalScale({80, 140, 30});
    model->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Box));
    auto diffuse = Material::Create("Mobile/Diffuse");
    const Color albedo(0.6f, 0.4f, 0.2f, 1);
    diffuse->SetColor(albedo);
    model->AddComponent<MeshRenderer>()->SetSharedMaterial(diffuse);
    // The sun shines along the view, straight onto the face the camera sees.
    GameObject::Create("Sun")->AddComponent<Light>();

    w.Tick(0.016f);
    const Image img = Display::ReadPixels();
    // Root units are pixels here, from the screen centre.
    auto at = [&](int x, int y) { return At(img, 160 + x, 90 + y); };
    const Color amb = RenderSettings::AmbientLight;
    const Color lit(albedo.r * (amb.r + 1), albedo.g * (amb.g + 1), albedo.b * (amb.b + 1), 1);
    EXPECT_TRUE(Close(at(-60, 0), lit)) << "lit, with nothing over it";
    EXPECT_TRUE(Close(at(-60, 40), lit)) << "in front of the later widget";
    EXPECT_TRUE(Close(at(-60, -40), Color(1, 1, 0, 1))) << "the widget in front covers it";
    EXPECT_TRUE(Close(at(0, 0), Color(0, 0, 1, 1))) << "the background elsewhere";
}

TEST_F(Drawn, ChineseLabelShowsVisibleGlyphs) {
    auto* l = Child("Label", {0, 0})->AddComponent<UILabel>();
    l->SetDimensions(300, 60);
    l->SetFontSize(40);
    l->SetText("小狗汪汪");
    w.Tick(0.016f);
    EXPECT_EQ(l->Geometry().QuadCount(), 4u);
    const Image img = Display::ReadPixels();
    int lit = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 60; x < 260; ++x) lit += At(img, x, y).r > 0.5f ? 1 : 0;
    EXPECT_GT(lit, 200) << "white strokes on black";
}

}  // namespace

/*
 * Turns changes of size, pivot, colour and depth into a redraw by the nearest panel. Apart from
 * depth, the setters end in MarkAsChanged, which sets mChanged and dirties that panel, while the
 * refill itself waits for the next Geometry() call. Corners and collider are both derived from
 * DrawingDimensions, so they follow size and pivot together.
 */
#include "engine/ui/UIWidget.h"

#include "engine/ui/UIPanel.h"
#ifdef PUPPY_UI_HAVE_PHYSICS
#include "engine/physics/Physics.h"
#endif

namespace engine {

ENGINE_REGISTER(UIWidget)

void UIWidget::Describe(TypeBuilder<UIWidget>& t) {
    t.Property("Depth", &UIWidget::SetDepth)
        .Property("Width", &UIWidget::SetWidth)
        .Property("Height", &UIWidget::SetHeight)
        .Enum("Pivot", &UIWidget::mPivot,
              {{"TopLeft", UIPivot::TopLeft},
               {"Top", UIPivot::Top},
               {"TopRight", UIPivot::TopRight},
               {"Left", UIPivot::Left},
               {"Center", UIPivot::Center},
               {"Right", UIPivot::Right},
               {"BottomLeft", UIPivot::BottomLeft},
               {"Bottom", UIPivot::Bottom},
               {"BottomRight", UIPivot::BottomRight}})
        .Setting("Color", &UIWidget::mColor)
        .Setting("AutoResizeBoxCollider", &UIWidget::AutoResizeBoxCollider)
        .Method("MakePixelPerfect", &UIWidget::MakePixelPerfect)
        .Method("MarkAsChanged", &UIWidget::MarkAsChanged);
}

void UIWidget::SetDepth(int depth) {
    if (mDepth == depth) return;
    mDepth = depth;
    // Depth alters the order and not the shape, so mChanged stays as it is and the cached geometry
    // is kept.
    if (UIPanel* p = Panel()) p->SetDirty();
}

void UIWidget::SetWidth(int w) {
    SetDimensions(w, mHeight);
}
void UIWidget::SetHeight(int h) {
    SetDimensions(mWidth, h);
}
void UIWidget::SetDimensions(int w, int h) {
    // Clamping comes before the comparison: -5 on a widget already 0 wide counts as no change and
    // marks nothing.
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == mWidth && h == mHeight) return;
    mWidth = w;
    mHeight = h;
    MarkAsChanged();
    if (AutoResizeBoxCollider) ResizeCollider();
}

void UIWidget::SetPivot(UIPivot p) {
    if (p == mPivot) return;
    mPivot = p;
    MarkAsChanged();
    if (AutoResizeBoxCollider) ResizeCollider();
}

void UIWidget::SetColor(const engine::Color& c) {
    if (c == mColor) return;
    mColor = c;
    MarkAsChanged();
}

void UIWidget::SetTint(const engine::Color& c) {
    if (c == mTint) return;
    mTint = c;
    MarkAsChanged();
}

void UIWidget::SetAlpha(float a) {
    engine::Color c = mColor;
    c.a = a;
    SetColor(c);
}

float UIWidget::FinalAlpha() const {
    const UIPanel* p = Panel();
    // Without a panel the factor is 1. An own alpha of 0.8 under a panel alpha of 0.5 gives 0.4.
    return mColor.a * (p ? p->FinalAlpha() : 1.0f);
}

engine::Color UIWidget::DrawColor() const {
    engine::Color c = mColor;
    c.a = FinalAlpha();
    // The tint scales alpha as well, after the panels: 0.4 from FinalAlpha with a tint alpha of
    // 0.5 draws at 0.2.
    return {c.r * mTint.r, c.g * mTint.g, c.b * mTint.b, c.a * mTint.a};
}

Vec4 UIWidget::DrawingDimensions() const {
    const Vec2 po = PivotOffset();
    // The pivot is the local origin, so the rectangle starts at minus the offset: 100 x 40 with
    // offset (0.5, 0.5) gives (-50, -20, 50, 20).
    const float x0 = -po.x * float(mWidth);
    const float y0 = -po.y * float(mHeight);
    return {x0, y0, x0 + float(mWidth), y0 + float(mHeight)};
}

std::array<Vec3, 4> UIWidget::LocalCorners() const {
    const Vec4 d = DrawingDimensions();
    return {Vec3(d.x, d.y, 0), Vec3(d.x, d.w, 0), Vec3(d.z, d.w, 0), Vec3(d.z, d.y, 0)};
}

std::array<Vec3, 4> UIWidget::WorldCorners() const {
    auto c = LocalCorners();
    const Transform& t = GetTransform();
    for (auto& v : c) v = t.TransformPoint(v);
    return c;
}

UIPanel* UIWidget::Panel() const {
    return UIPanel::Find(GetTransform());
}

void UIWidget::MarkAsChanged() {
    mChanged = true;
    if (UIPanel* p = Panel()) p->SetDirty();
}

const UIGeometry& UIWidget::Geometry() {
    // Alpha comes from panels too, so the panel asks for new geometry when its alpha moves.
    if (mChanged || GeometryStale()) {
        // The same geometry object is reused, so old content must go before OnFill. The flag drops
        // after the fill, so a MarkAsChanged made inside OnFill does not cause another one.
        mGeometry.Clear();
        OnFill(mGeometry);
        mChanged = false;
    }
    return mGeometry;
}

void UIWidget::ResizeCollider() {
#ifdef PUPPY_UI_HAVE_PHYSICS
    if (auto* box = GetGameObject().GetComponent<BoxCollider>()) {
        const Vec4 d = DrawingDimensions();
        // The box is centred on the rectangle, not the pivot: (0, -40, 100, 0) gives centre (50,
        // -20) and size 100 x 40. The centre's z is kept.
        box->Center = Vec3((d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, box->Center.z);
        box->Size = Vec3(d.z - d.x, d.w - d.y, 0.0f);
    }
#endif
}

void UIWidget::AddWidgetCollider(GameObject& go) {
#ifdef PUPPY_UI_HAVE_PHYSICS
    // A collider of another kind already on the object is left in place, and ResizeCollider then
    // finds no box to fit.
    if (!go.GetComponent<Collider>()) go.AddComponent<BoxCollider>();
    if (auto* w = go.GetComponent<UIWidget>()) w->ResizeCollider();
#else
    (void)go;
    Log::Warning("Widget colliders need the physics module");
#endif
}

void UIWidget::OnEnable() {
    InstallUIHooks();
    MarkAsChanged();
    if (AutoResizeBoxCollider) ResizeCollider();
}

void UIWidget::OnDisable() {
    // Only the panel has to hear of this; OnEnable marks the widget itself for a refill when it
    // returns.
    if (UIPanel* p = Panel()) p->SetDirty();
}

}  // namespace engine

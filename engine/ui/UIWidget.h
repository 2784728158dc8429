#pragma once
// Base of everything the widget kit draws: a rectangle of Width x Height around its pivot,
// with a depth (higher draws on top and wins touches), a colour and the geometry it fills.
#include <array>
#include <memory>

#include "engine/core/Core.h"
#include "engine/ui/UIGeometry.h"

namespace engine {

class Texture;
class UIPanel;

class UIWidget : public Component {
    ENGINE_COMPONENT(UIWidget, Component)
public:
    int Depth() const { return mDepth; }
    void SetDepth(int depth);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void SetWidth(int w);
    void SetHeight(int h);
    void SetDimensions(int w, int h);
    UIPivot Pivot() const { return mPivot; }
    void SetPivot(UIPivot p);
    Vec2 PivotOffset() const { return engine::PivotOffset(mPivot); }

    const engine::Color& GetColor() const { return mColor; }
    void SetColor(const engine::Color& c);
    // Multiplies the colour when drawn (button states), leaving GetColor as set.
    const engine::Color& Tint() const { return mTint; }
    void SetTint(const engine::Color& c);
    float Alpha() const { return mColor.a; }
    void SetAlpha(float a);
    // Own alpha times the alpha of every panel above.
    float FinalAlpha() const;

    // Keep a BoxCollider on the object sized to the widget (when physics is built in).
    bool AutoResizeBoxCollider = false;

    // Rectangle in local units: (left, bottom, right, top).
    Vec4 DrawingDimensions() const;
    // Corners in local / world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> LocalCorners() const;
    std::array<Vec3, 4> WorldCorners() const;
    Vec2 LocalSize() const { return {float(mWidth), float(mHeight)}; }

    // The nearest panel above (self included), or null.
    UIPanel* Panel() const;
    // Asks for new geometry on the next panel update.
    void MarkAsChanged();
    bool Changed() const { return mChanged; }
    // Whether the next Geometry() call builds anew.
    bool NeedsFill() const { return mChanged || GeometryStale(); }

    // Geometry in the widget's local space, rebuilt when marked changed.
    const UIGeometry& Geometry();
    virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }
    // Sizes the widget to its content's natural pixel size (sprites, textures).
    virtual void MakePixelPerfect() {}

    // Fits a BoxCollider to the widget now (the widget kit's "widget collider").
    void ResizeCollider();
    static void AddWidgetCollider(GameObject& go);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<UIWidget>& t);

protected:
    // True when cached geometry went stale without a MarkAsChanged (a font atlas was rebuilt).
    virtual bool GeometryStale() const { return false; }
    // Fills geometry in local space; colours already carry the widget's colour.
    virtual void OnFill(UIGeometry& /*geom*/) {}
    // The widget colour with the panels' alpha folded in.
    engine::Color DrawColor() const;
    void SetDepthRaw(int d) { mDepth = d; }

    int mDepth = 0;
    int mWidth = 100;
    int mHeight = 100;
    UIPivot mPivot = UIPivot::Center;
    engine::Color mColor = engine::Color::White();
    engine::Color mTint = engine::Color::White();

private:
    UIGeometry mGeometry;
    bool mChanged = true;
};

}  // namespace engine

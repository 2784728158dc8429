/*
 * Turns one sprite of an atlas into quads and triangles. The setters store state and mark the
 * widget changed; OnFill reads that state, looks the sprite up by name and emits geometry for the
 * chosen type. Filled sprites go through FillRect, which crops a single quad for straight fills
 * and passes partial radial ones to FillWedge, where the rectangle is clipped to a wedge and split
 * into triangles. Fills cut positions and uvs by the same proportions, so the image is uncovered
 * rather than squeezed.
 */
#include "engine/ui/UISprite.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER(UISprite)

void UISprite::Describe(TypeBuilder<UISprite>& t) {
    // Atlas, SpriteName, FillAmount and Invert are bound to their setters, so described values get
    // the same handling as calls from code, such as the 0..1 clamp of FillAmount.
    t.Property("Atlas", &UISprite::SetAtlasPath)
        .Property("SpriteName", &UISprite::SetSpriteName)
        .Enum("Type", &UISprite::mType,
              {{"Simple", UISpriteType::Simple},
               {"Sliced", UISpriteType::Sliced},
               {"Filled", UISpriteType::Filled}})
        .Enum("FillDirection", &UISprite::mFillDirection,
              {{"Horizontal", UIFillDirection::Horizontal},
               {"Vertical", UIFillDirection::Vertical},
               {"Radial90", UIFillDirection::Radial90},
               {"Radial180", UIFillDirection::Radial180},
               {"Radial360", UIFillDirection::Radial360}})
        .Property("FillAmount", &UISprite::SetFillAmount)
        .Property("Invert", &UISprite::SetInvert)
        .Setting("FillCenter", &UISprite::FillCenter);
}

void UISprite::SetAtlasPath(AssetPath path) {
    // An empty path clears the atlas instead of trying to load one.
    SetAtlas(path.Empty() ? nullptr : UIAtlas::Load(path.path));
}

void UISprite::SetAtlas(std::shared_ptr<UIAtlas> atlas) {
    mAtlas = std::move(atlas);
    MarkAsChanged();
}

void UISprite::SetSpriteName(std::string name) {
    if (name == mSpriteName) return;
    mSpriteName = std::move(name);
    MarkAsChanged();
}

const UISpriteData* UISprite::GetSpriteData() const {
    // Looked up on each call rather than cached, so atlas and name may be set in either order.
    // Callers must handle null, which is the result when there is no atlas.
    return mAtlas ? mAtlas->GetSprite(mSpriteName) : nullptr;
}

void UISprite::SetType(UISpriteType t) {
    mType = t;
    MarkAsChanged();
}
void UISprite::SetFillDirection(UIFillDirection d) {
    mFillDirection = d;
    MarkAsChanged();
}
void UISprite::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on a sprite already at 1 changes nothing and
    // does not mark the widget.
    amount = math::Clamp01(amount);
    if (amount == mFillAmount) return;
    mFillAmount = amount;
    MarkAsChanged();
}
void UISprite::SetInvert(bool invert) {
    mInvert = invert;
    MarkAsChanged();
}

void UISprite::MakePixelPerfect() {
    // Without a sprite there is no pixel size to take, so the current dimensions stay.
    if (const UISpriteData* s = GetSpriteData()) SetDimensions(s->width, s->height);
}

std::shared_ptr<Texture> UISprite::MainTexture() const {
    return mAtlas ? mAtlas->GetTexture() : nullptr;
}

namespace {

using Poly = std::vector<Vec2>;

// Keeps the part of a convex polygon where dot(n, p - o) >= 0.
Poly ClipHalfPlane(const Poly& in, Vec2 o, Vec2 n) {
    // Walks the edges in order, keeping inside corners and adding a point where an edge crosses
    // the line, so the result stays convex and keeps its winding. Empty input gives empty output.
    Poly out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % in.size()];
        const float da = glm::dot(n, a - o), db = glm::dot(n, b - o);
        if (da >= 0) out.push_back(a);
        // The signed distances give the crossing point: with da = 3 and db = -1 it lies 3 / 4 of
        // the way from a to b. The divisor cannot be zero here, because the two ends are on
        // different sides.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

Vec2 Dir(float degrees) {
    return {std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad)};
}

// The rectangle's part inside the wedge from angle lo counter-clockwise to hi around c.
void FillWedge(UIGeometry& g, Vec4 r, Vec4 uv, const Color& col, Vec2 c, float lo, float hi) {
    if (hi - lo <= 0.0f) return;
    // Two half-planes intersect in a wedge of at most 180 degrees, so a wider one is halved first.
    // A sweep from -180 to 90 becomes -180 to -45 and -45 to 90.
    if (hi - lo > 180.0f) {
        const float mid = (lo + hi) * 0.5f;
        FillWedge(g, r, uv, col, c, lo, mid);
        FillWedge(g, r, uv, col, c, mid, hi);
        return;
    }
    Poly p{{r.x, r.y}, {r.x, r.w}, {r.z, r.w}, {r.z, r.y}};
    const Vec2 dl = Dir(lo), dh = Dir(hi);
    // The first clip keeps what lies counter-clockwise of the lo edge, the second what lies
    // clockwise of the hi edge; the wedge is what survives both.
    p = ClipHalfPlane(p, c, {-dl.y, dl.x});
    p = ClipHalfPlane(p, c, {dh.y, -dh.x});
    // Fewer than three points enclose no area, as when the wedge misses the rectangle.
    if (p.size() < 3) return;
    // Gives a clipped corner the uv at the same relative place in the full rectangle. A rectangle
    // without width or height maps to the low uv edge instead of dividing by zero.
    auto map = [&](Vec2 v) {
        const float tx = r.z > r.x ? (v.x - r.x) / (r.z - r.x) : 0.0f;
        const float ty = r.w > r.y ? (v.y - r.y) / (r.w - r.y) : 0.0f;
        return Vec2(uv.x + (uv.z - uv.x) * tx, uv.y + (uv.w - uv.y) * ty);
    };
    // A fan from the first corner covers the polygon because clipping kept it convex: five corners
    // give three triangles.
    for (size_t i = 1; i + 1 < p.size(); ++i)
        g.AddTriangle(p[0], p[i], p[i + 1], map(p[0]), map(p[i]), map(p[i + 1]), col);
}

}  // namespace

void FillRect(UIGeometry& g, Vec4 r, Vec4 uv, const Color& c, UIFillDirection dir, float amount,
              bool invert) {
    amount = math::Clamp01(amount);
    if (amount <= 0.0f) return;
    switch (dir) {
        case UIFillDirection::Horizontal: {
            // For a width of 200 and an amount of 0.25, w is 50: the left 50 units are kept, or
            // the right 50 when inverted, with the matching quarter of the uv range.
            const float w = (r.z - r.x) * amount, uw = (uv.z - uv.x) * amount;
            if (invert) {
                r.x = r.z - w;
                uv.x = uv.z - uw;
            } else {
                r.z = r.x + w;
                uv.z = uv.x + uw;
            }
            g.AddQuad({r.x, r.y}, {r.z, r.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
            return;
        }
        case UIFillDirection::Vertical: {
            const float h = (r.w - r.y) * amount, uh = (uv.w - uv.y) * amount;
            if (invert) {
                r.y = r.w - h;
                uv.y = uv.w - uh;
            } else {
                r.w = r.y + h;
                uv.w = uv.y + uh;
            }
            g.AddQuad({r.x, r.y}, {r.z, r.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
            return;
        }
        case UIFillDirection::Radial90:
        case UIFillDirection::Radial180:
        case UIFillDirection::Radial360: {
            // A full radial fill is the whole rectangle, so one quad replaces the clipped
            // triangles.
            if (amount >= 1.0f) {
                g.AddQuad({r.x, r.y}, {r.z, r.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
                return;
            }
            // Angles are in degrees, counter-clockwise from the right. The start edge depends on
            // the direction for the quarter and half fills, since both must stay on the
            // rectangle's side of the pivot; a full turn starts at the top either way.
            Vec2 centre;
            float start, span;
            if (dir == UIFillDirection::Radial90) {
                centre = {r.x, r.y};
                start = invert ? 0.0f : 90.0f;
                span = 90.0f;
            } else if (dir == UIFillDirection::Radial180) {
                centre = {(r.x + r.z) * 0.5f, r.y};
                start = invert ? 0.0f : 180.0f;
                span = 180.0f;
            } else {
                centre = {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
                start = 90.0f;
                span = 360.0f;
            }
            // For example, Radial360 at 0.25 sweeps 90 degrees, covering 0 to 90 normally and 90
            // to 180 when inverted.
            const float sweep = span * amount;
            // Clockwise from the start edge, or counter-clockwise when inverted.
            if (invert)
                FillWedge(g, r, uv, c, centre, start, start + sweep);
            else
                FillWedge(g, r, uv, c, centre, start - sweep, start);
            return;
        }
    }
}

void UISprite::OnFill(UIGeometry& g) {
    const UISpriteData* s = GetSpriteData();
    // Stays the full uv range when no sprite is found, so a quad is still emitted.
    Vec4 uv{0, 0, 1, 1};
    if (s && mAtlas)
        mAtlas->PixelRectToUV(float(s->x), float(s->y), float(s->x + s->width),
                              float(s->y + s->height), uv.x, uv.y, uv.z, uv.w);
    const Vec4 d = DrawingDimensions();
    const Color c = DrawColor();
    switch (mType) {
        case UISpriteType::Simple:
            g.AddQuad({d.x, d.y}, {d.z, d.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
            break;
        case UISpriteType::Filled:
            FillRect(g, d, uv, c, mFillDirection, mFillAmount, mInvert);
            break;
        case UISpriteType::Sliced: {
            if (!s || !s->HasBorder()) {
                g.AddQuad({d.x, d.y}, {d.z, d.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
                break;
            }
            // Borders shrink together when the widget is smaller than both of them.
            float bl = float(s->borderLeft), br = float(s->borderRight);
            float bb = float(s->borderBottom), bt = float(s->borderTop);
            const float w = d.z - d.x, h = d.w - d.y;
            // With a width of 30 and borders of 20 and 40, k is 0.5 and they become 10 and 20.
            // They then fill the width exactly and leave no room for a middle column.
            if (bl + br > w && bl + br > 0) {
                const float k = w / (bl + br);
                bl *= k;
                br *= k;
            }
            if (bb + bt > h && bb + bt > 0) {
                const float k = h / (bb + bt);
                bb *= k;
                bt *= k;
            }
            // The uv size of one sprite pixel; the max guards against dividing by a zero width or
            // height.
            const float du = (uv.z - uv.x) / float(std::max(s->width, 1));
            const float dv = (uv.w - uv.y) / float(std::max(s->height, 1));
            const float xs[4] = {d.x, d.x + bl, d.z - br, d.z};
            const float ys[4] = {d.y, d.y + bb, d.w - bt, d.w};
            // Uvs use the original border sizes, not the shrunken ones, so a narrow widget shows
            // its whole border art scaled down instead of cropped.
            const float us[4] = {uv.x, uv.x + float(s->borderLeft) * du,
                                 uv.z - float(s->borderRight) * du, uv.z};
            const float vs[4] = {uv.y, uv.y + float(s->borderBottom) * dv,
                                 uv.w - float(s->borderTop) * dv, uv.w};
            for (int iy = 0; iy < 3; ++iy)
                for (int ix = 0; ix < 3; ++ix) {
                    // Only the middle cell depends on FillCenter; the frame around it is drawn
                    // regardless.
                    if (ix == 1 && iy == 1 && !FillCenter) continue;
                    // Skips cells without area, such as the column of a zero border or a middle
                    // squeezed out by the shrinking above.
                    if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
                    g.AddQuad({xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, {us[ix], vs[iy]},
                              {us[ix + 1], vs[iy + 1]}, c);
                }
            break;
        }
    }
}

}  // namespace engine

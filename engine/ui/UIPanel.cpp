#include "engine/ui/UIPanel.h"

#include <algorithm>

#include "engine/ui/UIKit.h"
#include "engine/ui/UIWidget.h"

namespace engine {

ENGINE_REGISTER(UIPanel)

namespace {
std::vector<UIPanel*>& Panels() {
    static std::vector<UIPanel*> panels;
    return panels;
}
// Grows when a panel starts or stops drawing: a nested panel takes its widgets from the one
// above, which must collect again.
uint64_t gPanelSetChanges = 0;
std::unique_ptr<UIPanel::Presenter>& ThePresenter() {
    static std::unique_ptr<UIPanel::Presenter> p;
    return p;
}
}  // namespace

void UIPanel::Describe(TypeBuilder<UIPanel>& t) {
    t.Property("Alpha", &UIPanel::SetAlpha)
        .Property("Depth", &UIPanel::SetDepth)
        .Enum("Clipping", &UIPanel::Clipping,
              {{"None", UIClipping::None},
               {"SoftClip", UIClipping::SoftClip},
               {"HardClip", UIClipping::HardClip},
               {"ConstrainButDontClip", UIClipping::ConstrainButDontClip}})
        .Setting("BaseClipRegion", &UIPanel::BaseClipRegion)
        .Setting("ClipSoftness", &UIPanel::ClipSoftness)
        .Setting("ClipOffset", &UIPanel::ClipOffset)
        .Setting("RenderQueueStart", &UIPanel::RenderQueueStart)
        .Method("Refresh", &UIPanel::Refresh);
}

std::unique_ptr<UIPanel::Presenter> UIPanel::SetPresenter(std::unique_ptr<Presenter> p) {
    std::swap(ThePresenter(), p);
    return p;
}

void UIPanel::SetAlpha(float a) {
    a = math::Clamp01(a);
    if (a == mAlpha) return;
    mAlpha = a;
    // Every widget below folds panel alpha into its colours.
    GetGameObject().Visit([](GameObject& g) {
        for (auto* w : g.GetComponents<UIWidget>()) w->MarkAsChanged();
        return true;
    });
    mDirty = true;
}

float UIPanel::FinalAlpha() const {
    float a = mAlpha;
    const Transform* parent = GetTransform().Parent();
    if (parent)
        if (const UIPanel* up = Find(*parent)) a *= up->FinalAlpha();
    return a;
}

void UIPanel::SetDepth(int d) {
    mDepth = d;
}

Vec4 UIPanel::FinalClipRegion() const {
    return {BaseClipRegion.x + ClipOffset.x, BaseClipRegion.y + ClipOffset.y, BaseClipRegion.z,
            BaseClipRegion.w};
}

std::array<Vec3, 4> UIPanel::WorldCorners() const {
    const Vec4 r = FinalClipRegion();
    const float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f;
    const float y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    const Transform& t = GetTransform();
    return {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x0, y1, 0}),
            t.TransformPoint({x1, y1, 0}), t.TransformPoint({x1, y0, 0})};
}

bool UIPanel::IsVisible(const Vec3& worldPoint) const {
    if (!HasClipRect()) return true;
    const Vec3 p = GetTransform().InverseTransformPoint(worldPoint);
    const Vec4 r = FinalClipRegion();
    return std::fabs(p.x - r.x) <= r.z * 0.5f && std::fabs(p.y - r.y) <= r.w * 0.5f;
}

bool UIPanel::IsVisible(const UIWidget& w) const {
    if (!IsClipping()) return true;
    const Vec4 r = FinalClipRegion();
    const Mat4 toPanel =
        GetTransform().WorldToLocalMatrix() * w.GetTransform().LocalToWorldMatrix();
    float mnx = INFINITY, mny = INFINITY, mxx = -INFINITY, mxy = -INFINITY;
    for (const Vec3& c : w.LocalCorners()) {
        const Vec4 p = toPanel * Vec4(c, 1);
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
    }
    return mxx >= r.x - r.z * 0.5f && mnx <= r.x + r.z * 0.5f && mxy >= r.y - r.w * 0.5f &&
           mny <= r.y + r.w * 0.5f;
}

UIPanel* UIPanel::Find(const Transform& t) {
    for (const GameObject* g = &t.GetGameObject(); g; g = g->Parent())
        if (auto* p = g->GetComponent<UIPanel>()) return p;
    return nullptr;
}

namespace {
// The active panels by depth, in order of making among equals, into `out`. An insertion sort:
// there are few panels, and stable_sort would take a buffer from the heap every frame.
void ListInto(const std::vector<UIPanel*>& panels, std::vector<UIPanel*>& out) {
    out.clear();
    for (UIPanel* p : panels)
        if (p->IsActiveAndEnabled()) out.push_back(p);
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->Depth() < out[j - 1]->Depth(); --j)
            std::swap(out[j], out[j - 1]);
}
}  // namespace

std::vector<UIPanel*> UIPanel::List() {
    std::vector<UIPanel*> out;
    ListInto(Panels(), out);
    return out;
}

void UIPanel::Collect(GameObject& g, std::vector<UIWidget*>& out) {
    if (!g.ActiveInHierarchy()) return;
    if (&g != &GetGameObject() && g.GetComponent<UIPanel>()) return;  // its own panel draws it
    // Not GetComponents, which makes a list at every rebuild.
    for (const auto& c : g.Components())
        if (auto* w = dynamic_cast<UIWidget*>(c.get()); w && w->Enabled()) out.push_back(w);
    for (const auto& child : g.Children()) Collect(*child, out);
}

void UIPanel::Refresh() {
    mShown = false;  // rebuilt here, shown by the next UpdateAll
    mWidgets.clear();
    Collect(GetGameObject(), mWidgets);
    // Stable by depth. An insertion sort, as widgets come mostly in order and stable_sort
    // would take a buffer from the heap at every rebuild.
    for (size_t i = 1; i < mWidgets.size(); ++i)
        for (size_t j = i; j > 0 && mWidgets[j]->Depth() < mWidgets[j - 1]->Depth(); --j)
            std::swap(mWidgets[j], mWidgets[j - 1]);
    // The draw calls keep their buffers from the last build: a large panel would otherwise
    // fetch fresh pages for them every time.
    size_t used = 0;
    mPlacements.assign(mWidgets.size(), Placement{});
    ++mRebuilds;
    const Mat4 toPanel = GetTransform().WorldToLocalMatrix();
    UIDrawCall* dc = nullptr;
    for (size_t i = 0; i < mWidgets.size(); ++i) {
        UIWidget* w = mWidgets[i];
        if (!IsVisible(*w)) continue;
        const UIGeometry& g = w->Geometry();
        if (g.Empty()) continue;
        auto tex = w->MainTexture();
        if (!dc || dc->texture != tex) {
            if (used == mDrawCalls.size()) mDrawCalls.emplace_back();
            dc = &mDrawCalls[used++];
            dc->verts.clear();
            dc->uvs.clear();
            dc->cols.clear();
            dc->indices.clear();
            dc->widgets.clear();
            dc->texture = tex;
            dc->depth = w->Depth();
        }
        const Mat4 m = toPanel * w->GetTransform().LocalToWorldMatrix();
        const uint32_t first = static_cast<uint32_t>(dc->verts.size());
        mPlacements[i] = {static_cast<uint32_t>(used - 1), first, true};
        for (const Vec3& v : g.verts) dc->verts.push_back(Vec3(m * Vec4(v, 1)));
        dc->uvs.insert(dc->uvs.end(), g.uvs.begin(), g.uvs.end());
        dc->cols.insert(dc->cols.end(), g.cols.begin(), g.cols.end());
        UIGeometry::AppendIndices(dc->indices, first, g.QuadCount());
        dc->widgets.push_back(w);
    }
    mDrawCalls.resize(used);
    mDirty = false;
}

void UIPanel::ClipChain(std::vector<ClipState>& out) const {
    out.clear();
    for (const UIPanel* p = this; p;) {
        out.push_back({p, p->GetTransform().LocalToWorldMatrix(), p->Clipping, p->FinalClipRegion(),
                       p->ClipSoftness});
        const Transform* parent = p->GetTransform().Parent();
        p = parent ? Find(*parent) : nullptr;
    }
}

UIPanel::Shown UIPanel::CheckShown(int renderQueue) {
    if (!mShown || mDirty || renderQueue != mShownQueue || GetGameObject().Layer() != mShownLayer ||
        Transform::HierarchyChangeCount() != mShownHierarchy || gPanelSetChanges != mShownPanels)
        return Shown::Stale;
    // Clip settings are plain fields, so they are compared rather than told.
    ClipChain(mClipScratch);
    if (mClipScratch.size() != mShownClips.size()) return Shown::Stale;
    for (size_t i = 0; i < mClipScratch.size(); ++i) {
        const ClipState& a = mClipScratch[i];
        const ClipState& b = mShownClips[i];
        if (a.panel != b.panel || a.clipping != b.clipping || a.region != b.region ||
            a.softness != b.softness || a.world != b.world)
            return Shown::Stale;
    }
    for (const UIWidget* w : mWidgets)
        if (w->NeedsFill()) return Shown::Stale;
    if (const auto& pr = ThePresenter(); pr && !pr->StillShowing(*this)) return Shown::Stale;
    if (Transform::ChangeCount() == mShownMoves) return Shown::Holds;
    // Something moved somewhere: only our widgets' poses matter.
    mMovedScratch.clear();
    for (size_t i = 0; i < mWidgets.size(); ++i)
        if (mWidgets[i]->GetTransform().LocalToWorldMatrix() != mShownPoses[i])
            mMovedScratch.push_back(i);
    if (!mMovedScratch.empty()) return Shown::Moved;
    mShownMoves = Transform::ChangeCount();  // every pose was read above and is as shown
    return Shown::Holds;
}

bool UIPanel::MoveWidgets() {
    const Mat4 toPanel = GetTransform().WorldToLocalMatrix();
    for (const size_t i : mMovedScratch) {
        UIWidget& w = *mWidgets[i];
        const Placement& at = mPlacements[i];
        // Moving into or out of the clip area changes what is drawn.
        if (IsClipping() && IsVisible(w) != at.drawn) return false;
        if (!at.drawn) continue;
        const UIGeometry& g = w.Geometry();  // cached: the widget did not change
        UIDrawCall& dc = mDrawCalls[at.call];
        if (at.first + g.verts.size() > dc.verts.size()) return false;
        const Mat4 m = toPanel * w.GetTransform().LocalToWorldMatrix();
        for (size_t k = 0; k < g.verts.size(); ++k)
            dc.verts[at.first + k] = Vec3(m * Vec4(g.verts[k], 1));
    }
    ++mMoves;
    return true;
}

void UIPanel::RememberShown(int renderQueue) {
    mShown = true;
    mShownQueue = renderQueue;
    mShownLayer = GetGameObject().Layer();
    mShownHierarchy = Transform::HierarchyChangeCount();
    mShownPanels = gPanelSetChanges;
    ClipChain(mShownClips);
    mShownPoses.clear();
    for (const UIWidget* w : mWidgets)
        mShownPoses.push_back(w->GetTransform().LocalToWorldMatrix());
    // Read after the poses: reading a moved matrix settles it without counting a change.
    mShownMoves = Transform::ChangeCount();
}

void UIPanel::UpdateAll() {
    int queue = 0;
    static std::vector<UIPanel*> ordered;  // its buffer is kept between frames
    ListInto(Panels(), ordered);
    for (UIPanel* p : ordered) {
        const int start = std::max(p->RenderQueueStart, 3000 + queue);
        // Transforms move without telling anyone, so what the panel showed last is checked
        // against the poses it was built from; widget geometry itself is cached until the
        // widget changes.
        // A panel whose widgets only moved keeps its draw calls and moves their vertices.
        const Shown shown = p->CheckShown(start);
        if (shown != Shown::Holds) {
            if (shown == Shown::Stale || !p->MoveWidgets()) p->Refresh();
            if (auto& pr = ThePresenter()) pr->Present(*p, p->mDrawCalls, start);
            p->RememberShown(start);
        }
        queue = start - 3000 + static_cast<int>(p->mDrawCalls.size());
    }
}

void UIPanel::OnEnable() {
    InstallUIHooks();
    Panels().push_back(this);
    ++gPanelSetChanges;
    mDirty = true;
}

void UIPanel::OnDisable() {
    std::erase(Panels(), this);
    ++gPanelSetChanges;
    mShown = false;
    if (auto& pr = ThePresenter()) pr->Forget(*this);
}

void UIPanel::OnDestroy() {
    std::erase(Panels(), this);
}

}  // namespace engine

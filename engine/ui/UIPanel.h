#pragma once
// A panel gathers the widgets below it (up to the next panel), sorts them by depth and
// batches runs of the same texture into draw calls. A clipping panel culls widgets that lie
// wholly outside its clip rectangle; the renderer clips the rest by shader.
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UIGeometry.h"
#include "engine/ui/UIKit.h"

namespace engine {

class Texture;
class UIWidget;

enum class UIClipping { None, SoftClip, HardClip, ConstrainButDontClip };

struct UIDrawCall {
    std::shared_ptr<Texture> texture;
    int depth = 0;  // of its first widget
    // In the panel's local space.
    std::vector<Vec3> verts;
    std::vector<Vec2> uvs;
    std::vector<Color> cols;
    std::vector<uint32_t> indices;
    std::vector<UIWidget*> widgets;
};

class UIPanel : public Component {
    ENGINE_COMPONENT(UIPanel, Component)
public:
    float Alpha() const { return mAlpha; }
    void SetAlpha(float a);
    // Own alpha times the alpha of the panels above.
    float FinalAlpha() const;
    int Depth() const { return mDepth; }
    void SetDepth(int d);

    UIClipping Clipping = UIClipping::None;
    // Centre x, centre y, width, height in local units.
    Vec4 BaseClipRegion{0, 0, 300, 200};
    Vec2 ClipSoftness{4, 4};
    Vec2 ClipOffset{0, 0};
    int RenderQueueStart = 3000;

    bool IsClipping() const {
        return Clipping == UIClipping::SoftClip || Clipping == UIClipping::HardClip;
    }
    bool HasClipRect() const { return Clipping != UIClipping::None; }
    // The clip region moved by the clip offset: centre x, centre y, width, height.
    Vec4 FinalClipRegion() const;
    // The clipping corners in world space (BL, TL, TR, BR); the screen area when not clipping.
    std::array<Vec3, 4> WorldCorners() const;
    // Whether a world point lies inside the clip area (always true without clipping).
    bool IsVisible(const Vec3& worldPoint) const;
    // Whether any of the widget lies inside the clip area.
    bool IsVisible(const UIWidget& w) const;

    // Rebuilds the draw calls now (normally once a frame before rendering).
    void Refresh();
    const std::vector<UIDrawCall>& DrawCalls() const { return mDrawCalls; }
    // Widgets drawn by this panel, by depth, from the last refresh.
    const std::vector<UIWidget*>& Widgets() const { return mWidgets; }
    void SetDirty() { mDirty = true; }
    // How often the draw calls were built from scratch, and how often only moved widgets'
    // vertices were placed again (debug counters).
    uint64_t RebuildCount() const { return mRebuilds; }
    uint64_t MoveCount() const { return mMoves; }

    // The nearest panel at or above t.
    static UIPanel* Find(const Transform& t);
    // Enabled panels ordered by depth.
    static std::vector<UIPanel*> List();
    // Refreshes every panel; runs as a render hook before the cameras draw.
    static void UpdateAll();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<UIPanel>& t);

    // The renderer bridge: shows draw calls as meshes. Installed by the render glue.
    struct Presenter {
        virtual ~Presenter() = default;
        virtual void Present(UIPanel& panel, const std::vector<UIDrawCall>& calls,
                             int renderQueue) = 0;
        virtual void Forget(UIPanel& panel) = 0;
        // Whether what it last showed for the panel is still up (a scene change may have
        // destroyed it), so the panel can skip showing it again.
        virtual bool StillShowing(const UIPanel& /*panel*/) const { return true; }
    };
    // Returns the one it replaces.
    static std::unique_ptr<Presenter> SetPresenter(std::unique_ptr<Presenter> p);

private:
    void Collect(GameObject& g, std::vector<UIWidget*>& out);
    // What the last shown draw calls were built from; while it all holds, the panel keeps
    // them instead of rebuilding every frame.
    struct ClipState {
        const UIPanel* panel;
        Mat4 world;
        UIClipping clipping;
        Vec4 region;
        Vec2 softness;
    };
    enum class Shown { Holds, Moved, Stale };
    // Whether what was shown still holds, or holds but for widgets that moved (their indices
    // in mMovedScratch).
    Shown CheckShown(int renderQueue);
    // Places the moved widgets' vertices again; false when that is not enough.
    bool MoveWidgets();
    void RememberShown(int renderQueue);
    void ClipChain(std::vector<ClipState>& out) const;

    float mAlpha = 1;
    int mDepth = 0;
    bool mDirty = true;
    std::vector<UIWidget*> mWidgets;
    std::vector<UIDrawCall> mDrawCalls;
    bool mShown = false;
    int mShownQueue = 0, mShownLayer = 0;
    uint64_t mShownMoves = 0, mShownHierarchy = 0, mShownPanels = 0;
    std::vector<ClipState> mShownClips;
    std::vector<Mat4> mShownPoses;  // of mWidgets
    // Where each of mWidgets sits in the draw calls.
    struct Placement {
        uint32_t call = 0, first = 0;
        bool drawn = false;
    };
    std::vector<Placement> mPlacements;
    std::vector<size_t> mMovedScratch;
    uint64_t mRebuilds = 0, mMoves = 0;
    mutable std::vector<ClipState> mClipScratch;
};

}  // namespace engine

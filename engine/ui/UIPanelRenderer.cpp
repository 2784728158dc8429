// Shows each panel's draw calls as dynamic meshes drawn by MeshRenderers on the panel's
// layer, with the widget shader that clips by the panel (and the clipping panels above it).
#include <array>
#include <map>
#include <string>

#include "engine/render/Render.h"
#include "engine/ui/UIPanel.h"

namespace engine {

namespace {

// One mesh per draw call. The draw objects sit at the scene root with an identity transform
// and world-space vertices, so they never show up among a panel's children.
struct DrawObject {
    Ref<GameObject> object;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

// Clip rectangles from the innermost clipping panel outwards, in world space.
// At most three clipping panels count (the shaders have three slots); kept in place, as
// panels are presented every time they move.
struct Clips {
    std::array<Vec4, 3> rects;
    std::array<Vec2, 3> softness;
    size_t count = 0;
};

Clips ClipRects(const UIPanel& panel) {
    Clips out;
    for (const UIPanel* p = &panel; p && out.count < out.rects.size();) {
        if (p->IsClipping()) {
            const auto c = p->WorldCorners();
            const Vec2 lo(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y));
            const Vec2 hi(std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y));
            out.rects[out.count] =
                Vec4((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, hi.x - lo.x, hi.y - lo.y);
            // Softness is given in the panel's units; scale it like the rectangle.
            const Vec4 region = p->FinalClipRegion();
            const float sx = region.z > 0 ? (hi.x - lo.x) / region.z : 1.0f;
            const float sy = region.w > 0 ? (hi.y - lo.y) / region.w : 1.0f;
            out.softness[out.count] =
                Vec2(p->Clipping == UIClipping::SoftClip ? p->ClipSoftness.x * sx : 0,
                     p->Clipping == UIClipping::SoftClip ? p->ClipSoftness.y * sy : 0);
            ++out.count;
        }
        const Transform* parent = p->GetTransform().Parent();
        p = parent ? UIPanel::Find(*parent) : nullptr;
    }
    return out;
}

// Names made once: a present builds none.
std::string_view ShaderFor(const UIPanel& panel, size_t clips) {
    static constexpr std::string_view kSoft[] = {
        "Unlit/Transparent Colored", "Unlit/Transparent Colored 1", "Unlit/Transparent Colored 2",
        "Unlit/Transparent Colored 3"};
    static constexpr std::string_view kHard[] = {
        "Unlit/Transparent Colored", "Unlit/Transparent Colored Hard 1",
        "Unlit/Transparent Colored Hard 2", "Unlit/Transparent Colored Hard 3"};
    clips = std::min<size_t>(clips, 3);
    return clips > 0 && panel.Clipping == UIClipping::HardClip ? kHard[clips] : kSoft[clips];
}

constexpr std::string_view kClipRange[] = {"_ClipRange0", "_ClipRange1", "_ClipRange2"};
constexpr std::string_view kClipArgs[] = {"_ClipArgs0", "_ClipArgs1", "_ClipArgs2"};

class MeshPresenter final : public UIPanel::Presenter {
public:
    void Present(UIPanel& panel, const std::vector<UIDrawCall>& calls, int queue) override {
        auto& objs = mPanels[&panel];
        const Clips clips = ClipRects(panel);
        const std::shared_ptr<Shader> shader = Shader::Find(ShaderFor(panel, clips.count));
        const Mat4 toWorld = panel.GetTransform().LocalToWorldMatrix();
        const int layer = panel.GetGameObject().Layer();
        if (objs.size() < calls.size()) objs.resize(calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            const UIDrawCall& dc = calls[i];
            DrawObject& d = objs[i];
            if (!d.object) {
                GameObject* g = GameObject::Create("_UIDrawCall");
                g->SetHideInHierarchy(true);
                g->AddComponent<MeshFilter>();
                g->AddComponent<MeshRenderer>();
                d.object = g;
                if (!d.mesh) {
                    d.mesh = Mesh::Create();
                    d.mesh->MarkDynamic();
                }
                if (!d.material) d.material = std::make_shared<Material>(shader);
                g->GetComponent<MeshFilter>()->SetMesh(d.mesh);
                g->GetComponent<MeshRenderer>()->SetSharedMaterial(d.material);
            }
            GameObject& g = *d.object;
            g.SetLayer(layer);
            if (!g.ActiveSelf()) g.SetActive(true);
            Fill(*d.mesh, dc, toWorld);
            Material& m = *d.material;
            if (m.Shader() != shader) m.SetShader(shader);
            // No texture draws the vertex colours as they are, without a sample per pixel.
            if (m.MainTexture() != dc.texture) m.SetMainTexture(dc.texture);
            if (m.RenderQueue() != queue + int(i)) m.SetRenderQueue(queue + int(i));
            for (size_t k = 0; k < clips.count; ++k) {
                const Vec4& c = clips.rects[k];
                const Vec2& soft = clips.softness[k];
                const Vec2 half(std::max(c.z * 0.5f, 1e-4f), std::max(c.w * 0.5f, 1e-4f));
                // The shader maps a point p to p * zw + xy, -1..1 over the rectangle.
                const Vec4 range(-c.x / half.x, -c.y / half.y, 1 / half.x, 1 / half.y);
                // Alpha ramps over `softness` units inside the edge; no softness is a sharp edge.
                const Vec4 args(soft.x > 0 ? half.x / soft.x : 1000,
                                soft.y > 0 ? half.y / soft.y : 1000, 0, 1);
                if (m.GetVector(kClipRange[k]) != range) m.SetVector(kClipRange[k], range);
                if (m.GetVector(kClipArgs[k]) != args) m.SetVector(kClipArgs[k], args);
            }
        }
        // Draw calls no longer needed are hidden, kept for when the panel grows again.
        for (size_t i = calls.size(); i < objs.size(); ++i)
            if (GameObject* g = objs[i].object.Get(); g && g->ActiveSelf()) g->SetActive(false);
    }

    bool StillShowing(const UIPanel& panel) const override {
        const auto it = mPanels.find(&panel);
        if (it == mPanels.end() || it->second.size() < panel.DrawCalls().size()) return false;
        for (size_t i = 0; i < panel.DrawCalls().size(); ++i) {
            const GameObject* g = it->second[i].object.Get();
            if (!g || !g->ActiveSelf()) return false;
        }
        return true;
    }

    void Forget(UIPanel& panel) override {
        auto it = mPanels.find(&panel);
        if (it == mPanels.end()) return;
        for (DrawObject& d : it->second)
            if (GameObject* g = d.object.Get()) Object::Destroy(g);
        mPanels.erase(it);
    }

private:
    static void Fill(Mesh& mesh, const UIDrawCall& dc, const Mat4& toWorld) {
        // Kept between calls, and copied into the mesh's own buffers: a panel that moves
        // every frame takes nothing from the heap once its sizes are reached.
        static std::vector<Vec3> verts;
        verts.clear();
        for (const Vec3& v : dc.verts) verts.push_back(Vec3(toWorld * Vec4(v, 1)));
        // Unchanged geometry keeps its GPU buffers.
        if (verts == mesh.vertices && dc.uvs == mesh.uv && dc.cols == mesh.colors &&
            dc.indices == mesh.triangles)
            return;
        mesh.vertices.assign(verts.begin(), verts.end());
        mesh.uv = dc.uvs;
        mesh.colors = dc.cols;
        mesh.triangles = dc.indices;
        mesh.normals.assign(mesh.vertices.size(), Vec3(0, 0, -1));
        mesh.MarkChanged();
    }

    std::map<const UIPanel*, std::vector<DrawObject>> mPanels;
};

const bool kInstalled = (UIPanel::SetPresenter(std::make_unique<MeshPresenter>()), true);

}  // namespace

}  // namespace engine

#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Device.h"
#include "engine/render/Frustum.h"
#include "engine/render/GraphicsState.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

Camera*& CurrentCamera() {
    static Camera* c = nullptr;
    return c;
}

struct Item {
    Renderer* renderer;
    const Mesh* mesh;
    int subMesh;
    const Material* material;
    Mat4 model;
    int queue;
    int sortingOrder;
    float distance;
    Bounds bounds;
    int layer;
    size_t order;  // position as listed
    detail::LightSet lights = detail::kAllLights;
};

bool DepthSorted(const Material& m) {
    const ShaderState& s = m.Shader() ? m.Shader()->State() : ShaderState{};
    return s.zTest && s.zWrite && s.blend == BlendMode::Opaque;
}

// A run of sorted items that draws as one batch.
struct Batch {
    size_t start, end;
    int queue;
    float nearest;
};

// Per-camera lists kept between frames; one set per nesting level, since a camera may
// render another from inside its own PreRender or PostRender.
struct FrameScratch {
    std::vector<Item> items, reordered;
    std::vector<Batch> batches;
    std::vector<detail::DrawItem> draws;
    std::vector<detail::DrawItem> decals;
    detail::PassState pass;
    std::array<detail::LightSet, 32> lightsByLayer{};
};
int gDepth = 0;

FrameScratch& ScratchAt(int depth) {
    static std::vector<std::unique_ptr<FrameScratch>> pool;
    while (pool.size() <= size_t(depth)) pool.push_back(std::make_unique<FrameScratch>());
    return *pool[size_t(depth)];
}

// Opaque batches (one material, mesh and sub-mesh each) go out nearest first, so what they
// hide is turned away by the depth test before it is shaded: a ground under everything is
// drawn last. The batches stay whole, as splitting them costs more draws than it saves.
// Opaque materials that leave depth alone keep their place, first in their queue.
void OrderBatchesNearFirst(FrameScratch& scratch) {
    std::vector<Item>& items = scratch.items;
    const auto sameBatch = [](const Item& a, const Item& b) {
        return a.queue == b.queue && a.material == b.material &&
               (!DepthSorted(*a.material) ||
                (a.mesh == b.mesh && a.subMesh == b.subMesh && a.lights == b.lights));
    };
    auto& batches = scratch.batches;
    batches.clear();
    size_t opaqueEnd = 0;
    while (opaqueEnd < items.size() && items[opaqueEnd].queue <= 2500) {
        const size_t start = opaqueEnd;
        while (opaqueEnd < items.size() && sameBatch(items[start], items[opaqueEnd])) ++opaqueEnd;
        // Depth-sorted batches are near first inside, so their first item is the nearest.
        const float nearest = DepthSorted(*items[start].material)
                                  ? items[start].distance
                                  : -std::numeric_limits<float>::max();
        batches.push_back({start, opaqueEnd, items[start].queue, nearest});
    }
    if (batches.size() < 2) return;
    std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        return a.start < b.start;
    });
    std::vector<Item>& out = scratch.reordered;
    out.clear();
    for (const Batch& b : batches)
        out.insert(out.end(), items.begin() + std::ptrdiff_t(b.start),
                   items.begin() + std::ptrdiff_t(b.end));
    out.insert(out.end(), items.begin() + std::ptrdiff_t(opaqueEnd), items.end());
    items.swap(out);
}

const Material& DefaultMaterial() {
    static const std::shared_ptr<Material> m = Material::Create("Standard");
    return *m;
}

// The first lights of the scene, directional ones first, and for each layer the set of them
// whose culling mask takes it in.
void CollectLights(std::vector<detail::LightData>& out, std::array<detail::LightSet, 32>& byLayer) {
    out.clear();
    byLayer.fill(0);
    std::array<const Light*, detail::kMaxLights> picked{};
    size_t count = 0;
    for (const Light* l : RenderSystem::Lights()) {
        if (!l->IsActiveAndEnabled()) continue;
        picked[count++] = l;
        if (count == detail::kMaxLights) break;
    }
    for (const bool directional : {true, false}) {
        for (size_t k = 0; k < count; ++k) {
            const Light& l = *picked[k];
            if ((l.Type == LightType::Directional) != directional) continue;
            const Transform& t = l.GetTransform();
            const Vec3 rgb = Vec3(l.Color.r, l.Color.g, l.Color.b) * l.Intensity;
            if (directional)
                out.push_back({Vec4(-t.Forward(), 0), Vec4(rgb, 0)});
            else
                out.push_back({Vec4(t.Position(), 1), Vec4(rgb, l.Range)});
            const auto bit = detail::LightSet(1u << (out.size() - 1));
            for (size_t layer = 0; layer < byLayer.size(); ++layer)
                if (l.CullingMask & (1u << layer)) byLayer[layer] |= bit;
        }
    }
}

// The screen pixels a projector's box can reach: its eight corners seen by the camera, one
// pixel of slack each way, inside `px`. The whole of `px` when a corner is behind the eye;
// empty when the box is off the screen.
Rect ProjectorScreenRect(const Mat4& projectorViewProj, const Mat4& cameraViewProj,
                         const Rect& px) {
    const Mat4 toCamera = cameraViewProj * glm::inverse(projectorViewProj);
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        const Vec4 corner(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
        const Vec4 c = toCamera * corner;
        if (!(c.w > 1e-5f)) return px;
        const Vec2 ndc = Vec2(c) / c.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    const float x0 = std::max(px.x, std::floor(px.x + (lo.x * 0.5f + 0.5f) * px.width) - 1);
    const float y0 = std::max(px.y, std::floor(px.y + (lo.y * 0.5f + 0.5f) * px.height) - 1);
    const float x1 =
        std::min(px.x + px.width, std::ceil(px.x + (hi.x * 0.5f + 0.5f) * px.width) + 1);
    const float y1 =
        std::min(px.y + px.height, std::ceil(px.y + (hi.y * 0.5f + 0.5f) * px.height) + 1);
    if (!(x1 > x0 && y1 > y0)) return {px.x, px.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

void RaiseOnComponents(GameObject& g, bool visible) {
    // Kept between calls; taken out while in use, as a handler may raise again.
    thread_local std::vector<Component*> spare;
    std::vector<Component*> comps = std::move(spare);
    comps.clear();
    for (const auto& c : g.Components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (visible)
            World::Guard(c, "OnBecameVisible", [c] { c->OnBecameVisible(); });
        else
            World::Guard(c, "OnBecameInvisible", [c] { c->OnBecameInvisible(); });
    }
    spare = std::move(comps);
}

}  // namespace

const Mesh& RenderSystem::StandIn(const Camera& cam, const Mesh& mesh, const Mat4& model,
                                  const Bounds& world) {
    if (mesh.Lods().empty()) return mesh;
    // proj[1][1] is 1 / tan(fov / 2) (1 / half-height for orthographic); a perspective view
    // divides by the depth of the box's near side.
    const float halfHeightPx = 0.5f * cam.PixelRect().height * cam.ProjectionMatrix()[1][1];
    const float scale = std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    float depth = 1;
    if (!cam.Orthographic) {
        const Transform& eye = cam.GetTransform();
        depth = std::max(
            glm::dot(world.center - eye.Position(), eye.Forward()) - glm::length(world.extents),
            1e-3f);
    }
    return mesh.ForPixelsPerUnit(halfHeightPx * scale / depth);
}

Bounds RenderSystem::WorldBounds(const Bounds& local, const Mat4& m) {
    // Transform the box's centre and the absolute axes for a tight world box.
    const Vec3 c = Vec3(m * Vec4(local.center, 1));
    const glm::mat3 a(m);
    Vec3 e(0);
    for (int i = 0; i < 3; ++i)
        e[i] = std::abs(a[0][i]) * local.extents.x + std::abs(a[1][i]) * local.extents.y +
               std::abs(a[2][i]) * local.extents.z;
    return {c, e};
}

std::vector<Camera*>& RenderSystem::Cameras() {
    static std::vector<Camera*> v;
    return v;
}
std::vector<Renderer*>& RenderSystem::Renderers() {
    static std::vector<Renderer*> v;
    return v;
}
std::vector<Light*>& RenderSystem::Lights() {
    static std::vector<Light*> v;
    return v;
}
std::vector<Projector*>& RenderSystem::Projectors() {
    static std::vector<Projector*> v;
    return v;
}
std::vector<RenderSystem::QueuedMesh>& RenderSystem::Queued() {
    static std::vector<QueuedMesh> v;
    return v;
}
uint64_t RenderSystem::NextOrder() {
    static uint64_t n = 0;
    return ++n;
}
uint64_t& RenderSystem::TrianglesListed() {
    static uint64_t n = 0;
    return n;
}
Camera* RenderSystem::Current() {
    return CurrentCamera();
}

void RenderSystem::Forget(Renderer& r) {
    std::erase(Renderers(), &r);
}

void RenderSystem::RenderCamera(Camera& cam) {
    Camera* const previous = CurrentCamera();
    CurrentCamera() = &cam;
    const bool gl = detail::GlReady();
    RenderTexture* const target = cam.TargetTexture.get();
    detail::BindTarget(target);
    const Rect px = cam.PixelRect();
    detail::SetViewport(px);
    switch (cam.ClearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            Color bg = cam.BackgroundColor;
            if (!target) bg.a = 1;  // the screen image is opaque
            detail::Clear(true, true, bg, px);
            break;
        }
        case CameraClearFlags::Depth:
            detail::Clear(false, true, {}, px);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    const Mat4 view = cam.WorldToCameraMatrix();
    const Mat4 proj = cam.ProjectionMatrix();
    const Vec3 eye = cam.GetTransform().Position();
    const Vec3 forward = cam.GetTransform().Forward();
    FrameScratch& scratch = ScratchAt(gDepth++);
    detail::PassState& pass = scratch.pass;
    pass.view = view;
    pass.proj = proj;
    pass.eye = eye;
    const Color amb = RenderSettings::AmbientLight;
    pass.ambient = {amb.r, amb.g, amb.b};
    const Color sky = RenderSettings::AmbientSkyColor, ground = RenderSettings::AmbientGroundColor;
    pass.ambientSky = {sky.r, sky.g, sky.b};
    pass.ambientGround = {ground.r, ground.g, ground.b};
    CollectLights(pass.lights, scratch.lightsByLayer);
    detail::BeginPass(pass);
    graphics_state::BeginCamera(view, proj, px);

    World::Guard(&cam, "Camera.PreRender", [&] { cam.PreRender.Raise(cam); });

    const Frustum planes = CalculateFrustumPlanes(proj * view);
    std::vector<Item>& items = scratch.items;
    items.clear();
    auto distanceOf = [&](const Vec3& p) {
        return cam.Orthographic ? glm::dot(p - eye, forward) : glm::length(p - eye);
    };
    for (Renderer* r : Renderers()) {
        if (!r->IsActiveAndEnabled()) continue;
        const int layer = r->GetGameObject().Layer() & 31;
        if (!(cam.CullingMask & (1u << layer))) continue;
        Mesh* mesh = r->DrawMesh();
        if (!mesh) continue;
        // Asked once: a sprite rebuilds its quad on every DrawMesh call.
        const Mat4 model = r->DrawMatrix();
        const Bounds b = WorldBounds(mesh->Bounds(), model);
        if (!TestPlanesAABB(planes, b)) continue;
        r->mSeenThisFrame = true;
        const Mesh* draw = &StandIn(cam, *mesh, model, b);
        const auto& mats = r->SharedMaterials();
        for (int i = 0; i < mesh->SubMeshCount(); ++i) {
            const Material* mat =
                mats.empty() ? nullptr : mats[std::min(size_t(i), mats.size() - 1)].get();
            if (!mat) mat = &DefaultMaterial();
            if (!(mat = cam.Replaced(*mat))) continue;
            items.push_back({r, draw, i, mat, model, mat->RenderQueue(), r->SortingOrder,
                             distanceOf(b.center), b, layer});
            TrianglesListed() += draw->GetSubMesh(i).count / 3;
        }
    }
    for (const QueuedMesh& q : Queued()) {
        if (!q.mesh || !(cam.CullingMask & (1u << (q.layer & 31)))) continue;
        const Material* mat = cam.Replaced(q.material ? *q.material : DefaultMaterial());
        if (!mat) continue;
        const Vec3 c = Vec3(q.matrix * Vec4(q.mesh->Bounds().center, 1));
        items.push_back({nullptr,
                         q.mesh.get(),
                         0,
                         mat,
                         q.matrix,
                         mat->RenderQueue(),
                         0,
                         distanceOf(c),
                         {c, Vec3(0)},
                         q.layer});
    }
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].order = i;
        items[i].lights = scratch.lightsByLayer[size_t(items[i].layer & 31)];
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue > 2500) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance;  // back to front
        } else {
            if (a.material != b.material) return a.material < b.material;  // fewer state changes
            // Same mesh next to each other draws as one instanced batch. Only where the depth
            // test settles overlaps, so the order among them cannot show.
            if (DepthSorted(*a.material)) {
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
                if (a.lights != b.lights) return a.lights < b.lights;
                // Near first inside a batch, so the depth test turns hidden pixels away early.
                if (a.distance != b.distance) return a.distance < b.distance;
            }
        }
        return a.order < b.order;  // as listed: stable without stable_sort's buffer
    });
    OrderBatchesNearFirst(scratch);

    if (gl) {
        std::vector<detail::DrawItem>& draws = scratch.draws;
        std::vector<detail::DrawItem>& decals = scratch.decals;
        draws.clear();
        for (const Item& it : items)
            draws.push_back({it.mesh, it.subMesh, it.material, &it.model, it.lights});
        // Decals land on the opaque receivers before anything blended goes over them, so a
        // widget or glass in front is not darkened by a shadow meant for what is behind it.
        const auto firstBlended = std::partition_point(
            items.begin(), items.end(), [](const Item& it) { return it.queue <= 2500; });
        const auto split = draws.begin() + (firstBlended - items.begin());
        detail::DrawList({draws.begin(), split});
        cam.RunCommandBuffers(CameraEvent::BeforeImageEffectsOpaque);
        // Projected decals: a second pass over the receivers inside each projector's box,
        // cut to the box's rectangle on the screen: a ground under everything is otherwise
        // shaded again over the whole screen for every shadow.
        const Mat4 viewProj = proj * view;
        for (Projector* p : Projectors()) {
            if (!p->IsActiveAndEnabled() || !p->Material) continue;
            const Mat4 pvp = p->ViewProjection();
            const Rect reach = ProjectorScreenRect(pvp, viewProj, px);
            if (reach.width <= 0 || reach.height <= 0) continue;
            const Frustum pplanes = CalculateFrustumPlanes(pvp);
            decals.clear();
            for (auto it = items.begin(); it != firstBlended; ++it) {
                if (!it->renderer) continue;
                if (p->IgnoreLayers & (1u << it->layer)) continue;
                if (!TestPlanesAABB(pplanes, it->bounds)) continue;
                decals.push_back({it->mesh, it->subMesh, p->Material.get(), &it->model});
            }
            if (decals.empty()) continue;
            detail::SetScissor(&reach);
            detail::DrawList(decals, &pvp);
        }
        detail::SetScissor(nullptr);
        detail::DrawPlanarShadows(draws);
        detail::DrawList({split, draws.end()});
    }
    World::Guard(&cam, "Camera.PostRender", [&] { cam.PostRender.Raise(cam); });
    graphics_state::EndCamera();
    --gDepth;

    CurrentCamera() = previous;
    if (previous) {
        detail::BindTarget(previous->TargetTexture.get());
        detail::SetViewport(previous->PixelRect());
        // The camera this one was drawn from inside takes its own pass back.
        detail::BeginPass(ScratchAt(gDepth - 1).pass);
    } else {
        detail::BindTarget(RenderTexture::Active());
        const Vec2 size = detail::BoundTargetSize();
        detail::SetViewport({0, 0, size.x, size.y});
    }
}

void RenderSystem::RenderAll() {
    for (Renderer* r : Renderers()) r->mSeenThisFrame = false;
    // Kept between frames; a camera enabled while rendering waits for the next frame.
    static std::vector<Camera*> cameras;
    Camera::AllCameras(cameras);
    for (Camera* cam : cameras) RenderCamera(*cam);
    Queued().clear();
    // Renderers that left every view, or came into one. Handlers may add or destroy
    // renderers, so they are raised from a copy, taken only when there is something to raise.
    const auto changed = [](const Renderer* r) { return r->mSeenThisFrame != r->mVisible; };
    if (std::none_of(Renderers().begin(), Renderers().end(), changed)) return;
    thread_local std::vector<Renderer*> spare;  // the copy's buffer, kept between frames
    std::vector<Renderer*> list = std::move(spare);
    list.assign(Renderers().begin(), Renderers().end());
    for (Renderer* r : list) {
        if (r->mSeenThisFrame == r->mVisible) continue;
        // An earlier handler may have destroyed it.
        if (std::find(Renderers().begin(), Renderers().end(), r) == Renderers().end()) continue;
        r->mVisible = r->mSeenThisFrame;
        RaiseOnComponents(r->GetGameObject(), r->mVisible);
    }
    spare = std::move(list);
}

}  // namespace engine

/*
 * Turns mesh paths, materials, sprites and projected shadows into what the cameras draw. While
 * enabled, renderers and projectors keep raw pointers to themselves in the RenderSystem lists,
 * which are walked later, so enable and disable calls must pair up. A renderer answers with a mesh
 * from DrawMesh, a matrix from DrawMatrix and its materials, which it copies before the first edit
 * so that shared assets stay as they were. A projector supplies a view-projection matrix, or, on a
 * layer it ignores, scans the renderer list after the fact and queues a soft disc as an extra
 * mesh.
 */
#include "engine/render/Renderers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

namespace engine {

ENGINE_REGISTER(MeshFilter)
ENGINE_REGISTER(Renderer)
ENGINE_REGISTER(MeshRenderer)
ENGINE_REGISTER(SpriteRenderer)
ENGINE_REGISTER(Projector)

namespace {
// Exact, case-sensitive lookup. Two names, "Box" and "Cube", give the same type; an unknown name
// gives nullopt, which lets the caller report it.
std::optional<PrimitiveType> PrimitiveByName(std::string_view name) {
    static const std::pair<std::string_view, PrimitiveType> kNames[] = {
        {"Box", PrimitiveType::Box},           {"Cube", PrimitiveType::Box},
        {"Sphere", PrimitiveType::Sphere},     {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Cone", PrimitiveType::Cone},
        {"Torus", PrimitiveType::Torus},       {"Plane", PrimitiveType::Plane},
        {"Quad", PrimitiveType::Quad}};
    for (const auto& [n, t] : kNames)
        if (n == name) return t;
    return std::nullopt;
}
}  // namespace

// --- MeshFilter --------------------------------------------------------------------------

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Property("Mesh", &MeshFilter::SetMeshPath);
}

// An empty path clears the mesh. An unknown primitive name logs an error and keeps the mesh set
// before.
void MeshFilter::SetMeshPath(AssetPath path) {
    if (path.Empty()) {
        mMesh = nullptr;
        return;
    }
    constexpr std::string_view kPrefix = "Primitive/";
    if (path.path.starts_with(kPrefix)) {
        // "Primitive/Cube" leaves "Cube", which maps to Box. A path with this prefix is never
        // tried as a resource, even when the name is unknown.
        if (auto type = PrimitiveByName(std::string_view(path.path).substr(kPrefix.size()))) {
            // Primitives are shared: nobody edits them in place.
            static std::map<PrimitiveType, std::shared_ptr<engine::Mesh>> cache;
            // operator[] inserts a null pointer on first use, so null means not built yet. The key
            // is the type and not the name, so "Box" and "Cube" share one mesh.
            auto& m = cache[*type];
            if (!m) m = Mesh::Primitive(*type);
            mMesh = m;
            return;
        }
        Log::ErrorF("Unknown primitive mesh '{}'", path.path);
        return;
    }
    mMesh = Resources::Load<engine::Mesh>(path.path);
}

// --- Renderer ----------------------------------------------------------------------------

Renderer::Renderer() = default;
Renderer::~Renderer() {
    RenderSystem::Forget(*this);
}

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.Setting("SortingOrder", &Renderer::SortingOrder)
        .Property("Shader", &Renderer::SetShaderName)
        .Property("Color", &Renderer::SetColorSetting)
        .Property("Texture", &Renderer::SetTexturePath);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>&) {}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    return mMaterials.empty() ? nullptr : mMaterials.front();
}

// Replaces the first slot only and leaves later ones. Clearing its flag marks the material as
// shared, so the next GetMaterial copies it instead of editing the asset.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (mMaterials.empty()) {
        mMaterials.push_back(std::move(m));
        mInstanced.push_back(false);
    } else {
        mMaterials.front() = std::move(m);
        mInstanced.front() = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    mMaterials = std::move(m);
    // The flags run parallel to mMaterials and must keep the same length, since GetMaterials
    // indexes both with one counter.
    mInstanced.assign(mMaterials.size(), false);
}

// Copies on first use: the flag records that the slot already holds a private material, so later
// calls return the same object. An empty list or a null slot gets a fresh "Standard" material. The
// slot owns the result, and SharedMaterial returns this same copy from then on.
Material* Renderer::GetMaterial() {
    if (mMaterials.empty()) {
        mMaterials.push_back(Material::Create("Standard"));
        mInstanced.push_back(true);
    }
    if (!mInstanced.front()) {
        if (mMaterials.front())
            mMaterials.front() = Material::Copy(*mMaterials.front());
        else
            mMaterials.front() = Material::Create("Standard");
        mInstanced.front() = true;
    }
    return mMaterials.front().get();
}

// Same copying for each slot, but an empty list stays empty here, where GetMaterial would add a
// material.
std::vector<Material*> Renderer::GetMaterials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < mMaterials.size(); ++i) {
        if (!mInstanced[i]) {
            mMaterials[i] =
                mMaterials[i] ? Material::Copy(*mMaterials[i]) : Material::Create("Standard");
            mInstanced[i] = true;
        }
        out.push_back(mMaterials[i].get());
    }
    return out;
}

// This and the two setters below go through GetMaterial, so they edit the private copy. A later
// SetSharedMaterial replaces that copy along with these settings.
void Renderer::SetShaderName(std::string name) {
    GetMaterial()->SetShader(Shader::Find(name));
}

void Renderer::SetColorSetting(engine::Color c) {
    GetMaterial()->SetColor(c);
}

void Renderer::SetTexturePath(AssetPath path) {
    GetMaterial()->SetMainTexture(path.Empty() ? nullptr : Resources::Load<Texture>(path.path));
}

Mat4 Renderer::DrawMatrix() const {
    return GetTransform().LocalToWorldMatrix();
}

engine::Bounds Renderer::Bounds() const {
    // DrawMesh is not const because a subclass may rebuild its mesh in it, as SpriteRenderer does;
    // asking for the bounds can therefore trigger that rebuild.
    auto* self = const_cast<Renderer*>(this);
    engine::Mesh* mesh = self->DrawMesh();
    const Mat4 m = DrawMatrix();
    // With no mesh the result is a box of zero size at the matrix's translation, its fourth
    // column.
    if (!mesh) return {Vec3(m[3]), Vec3(0)};
    return RenderSystem::WorldBounds(mesh->Bounds(), m);
}

void Renderer::OnEnable() {
    RenderSystem::Renderers().push_back(this);
}

void Renderer::OnDisable() {
    std::erase(RenderSystem::Renderers(), this);
    if (mVisible) {
        // Cleared before the callbacks, so a handler that reads IsVisible already gets false. The
        // message goes to the components of the whole game object, not just this renderer.
        mVisible = false;
        for (const auto& c : GetGameObject().Components()) {
            Component* comp = c.get();
            World::Guard(comp, "OnBecameInvisible", [comp] { comp->OnBecameInvisible(); });
        }
    }
}

// The filter is looked up on every call, so a mesh swapped on it shows at the next draw. The
// returned pointer is borrowed from the filter.
engine::Mesh* MeshRenderer::DrawMesh() {
    auto* f = GetGameObject().GetComponent<MeshFilter>();
    return f ? f->Mesh().get() : nullptr;
}

// --- SpriteRenderer ----------------------------------------------------------------------

SpriteRenderer::SpriteRenderer() {
    SetSharedMaterial(Material::Create("Sprites/Default"));
    // Each sprite owns its quad, because DrawMesh overwrites the vertices in place.
    mQuad = std::make_shared<engine::Mesh>();
    mQuad->MarkDynamic();
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Property("Sprite", &SpriteRenderer::SetSpritePath)
        .Setting("SpriteRect", &SpriteRenderer::SpriteRect)
        .Setting("PixelsPerUnit", &SpriteRenderer::PixelsPerUnit)
        .Setting("Pivot", &SpriteRenderer::Pivot)
        .Setting("Color", &SpriteRenderer::Color)
        .Setting("FlipX", &SpriteRenderer::FlipX)
        .Setting("FlipY", &SpriteRenderer::FlipY);
}

void SpriteRenderer::SetSprite(std::shared_ptr<Texture> t) {
    mSprite = std::move(t);
}

void SpriteRenderer::SetSpritePath(AssetPath path) {
    SetSprite(path.Empty() ? nullptr : Resources::Load<Texture>(path.path));
}

// Rebuilds the quad from the public fields on every call, so changing them needs no notification.
// A 200 by 100 texture with the full rect at 100 pixels per unit gives w = 2 and h = 1; the centre
// pivot then puts the lower left corner at (-1, -0.5). The floor on PixelsPerUnit avoids a
// division by zero.
engine::Mesh* SpriteRenderer::DrawMesh() {
    if (!mSprite) return nullptr;
    const float w = mSprite->Width() * SpriteRect.width / std::max(PixelsPerUnit, 1e-3f);
    const float h = mSprite->Height() * SpriteRect.height / std::max(PixelsPerUnit, 1e-3f);
    const float x0 = -Pivot.x * w, y0 = -Pivot.y * h;
    float u0 = SpriteRect.x, u1 = SpriteRect.x + SpriteRect.width;
    float v0 = SpriteRect.y, v1 = SpriteRect.y + SpriteRect.height;
    // Flipping swaps texture coordinates and not corners, so the outline, the pivot and the
    // winding stay the same.
    if (FlipX) std::swap(u0, u1);
    if (FlipY) std::swap(v0, v1);
    auto& m = *mQuad;
    m.vertices = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
    m.normals.assign(4, Vec3(0, 0, -1));
    m.uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    m.colors.assign(4, Color);
    // This order winds both triangles to agree with the -Z normals set above.
    m.triangles = {0, 2, 1, 0, 3, 2};
    // Comparing first means the material is touched only when the sprite has changed. The first
    // such change gives this renderer its own material, so sprites sharing one don't overwrite
    // each other's texture.
    if (auto mat = SharedMaterial(); mat && mat->MainTexture() != mSprite)
        GetMaterial()->SetMainTexture(mSprite);
    m.MarkChanged();
    return mQuad.get();
}

// --- Projector ---------------------------------------------------------------------------

void Projector::Describe(TypeBuilder<Projector>& t) {
    t.Setting("Orthographic", &Projector::Orthographic)
        .Setting("OrthographicSize", &Projector::OrthographicSize)
        .Setting("AspectRatio", &Projector::AspectRatio)
        .Setting("FieldOfView", &Projector::FieldOfView)
        .Setting("NearClipPlane", &Projector::NearClipPlane)
        .Setting("FarClipPlane", &Projector::FarClipPlane)
        .Setting("IgnoreLayers", &Projector::IgnoreLayers)
        .Property("Material", &Projector::SetMaterialPath);
}

void Projector::SetMaterialPath(AssetPath path) {
    Material = path.Empty() ? nullptr : Resources::Load<engine::Material>(path.path);
}

// Left-handed, with clip depth from -1 to 1. OrthographicSize is half the height: size 1 with
// aspect 2 gives a box 4 wide and 2 high. The far plane is kept beyond the near one so the depth
// range can't be zero, and the perspective near plane is kept above zero.
Mat4 Projector::ProjectionMatrix() const {
    const float n = NearClipPlane, f = std::max(FarClipPlane, NearClipPlane + 1e-4f);
    if (Orthographic) {
        const float h = OrthographicSize, w = h * AspectRatio;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), AspectRatio, std::max(n, 1e-4f), f);
}

Mat4 Projector::ViewProjection() const {
    const Transform& t = GetTransform();
    // Only position and rotation go in, so the transform's scale doesn't change the box. LayBlob
    // builds its own matrix because it does need the scale.
    const Mat4 toWorld = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return ProjectionMatrix() * glm::inverse(toWorld);
}

// Returns a new vector, so a caller may enable or disable projectors while walking it.
std::vector<Projector*> Projector::All() {
    std::vector<Projector*> out;
    for (Projector* p : RenderSystem::Projectors())
        if (p->IsActiveAndEnabled()) out.push_back(p);
    return out;
}

void Projector::OnEnable() {
    RenderSystem::Projectors().push_back(this);
}

void Projector::OnDisable() {
    std::erase(RenderSystem::Projectors(), this);
}

namespace {

// The projected texture with the same fall-off towards the edge as the projector pass, so
// a texture whose soft halo runs to its border still ends softly.
std::shared_ptr<Texture> SoftBlob(const Texture* source) {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at texel centres, so u and v stay below 1 and the scaled indices stay inside
            // the source.
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            // Used when there is no source or it has no size: half-transparent black.
            Color c(0, 0, 0, 0.5f);
            if (source && source->Width() > 0 && source->Height() > 0)
                c = source->GetPixel(int(u * float(source->Width())),
                                     int(v * float(source->Height())));
            // r is 0 at the centre, 1 at the middle of an edge and about 1.41 in a corner. Alpha
            // is untouched up to 0.45, halved at 0.725 and zero from 1 on, which makes a round
            // disc out of a square texture.
            const float r = glm::length(Vec2(u, v) * 2.0f - 1.0f);
            c.a *= 1 - glm::smoothstep(0.45f, 1.0f, r);
            uint8_t* p = &px[(size_t(y) * kSize + size_t(x)) * 4];
            // Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 becomes 128.
            p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = uint8_t(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    auto t = Texture::FromPixels(kSize, kSize, px);
    t->WrapMode = TextureWrapMode::Clamp;
    t->Name = "Soft shadow";
    return t;
}

}  // namespace

void Projector::LateUpdate() {
    // The mask keeps the shift below within 0 to 31. Layer 5, for example, tests bit value 32 of
    // IgnoreLayers.
    const int layer = GetGameObject().Layer() & 31;
    if (Material && (IgnoreLayers & (1u << layer))) LayBlob();
}

// Finds the renderers standing in the box, takes their farthest reach along the projection as the
// foot, then queues a camera-facing quad there, pushed back behind them.
void Projector::LayBlob() {
    const int layer = GetGameObject().Layer() & 31;
    // The camera that shows this layer, the one drawn last when several do.
    Camera* cam = Camera::LastShowing(layer);
    if (!cam) return;
    // What stands in the box on this layer: its lowest point along the projection is the foot.
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position(), down = t.Forward();
    // A character shown by a UI camera is scaled up to widget units: its box scales with it
    // (an orthographic box scaled is the projection of the unscaled view).
    const Vec3 ls = glm::abs(t.LossyScale());
    // The mean of the three axis scales, so 1, 2 and 3 give 2. The floor keeps 1 / s finite.
    const float s = std::max((ls.x + ls.y + ls.z) / 3.0f, 1e-6f);
    // Dividing view space by s enlarges an orthographic box s times: with s = 100 and half height
    // 1, a point 80 units up lands at 0.8, inside.
    const Mat4 vp = ProjectionMatrix() * glm::scale(Mat4(1), Vec3(1.0f / s)) *
                    glm::inverse(glm::translate(Mat4(1), origin) * glm::mat4_cast(t.Rotation()));
    const Vec3 view = cam->GetTransform().Forward();
    // A foot of -1 stands for nothing found; it also remains when everything found ends behind the
    // origin. Starting behind at 0 keeps the disc from moving in front of the foot point.
    float foot = -1, behind = 0;
    std::vector<engine::Bounds> stand;
    for (Renderer* r : RenderSystem::Renderers()) {
        if (!r->IsActiveAndEnabled() || (r->GetGameObject().Layer() & 31) != layer) continue;
        // Solid things that cast shadows: the widgets around are blended and stay out.
        const auto mat = r->SharedMaterial();
        if (!r->CastShadows || !mat || mat->RenderQueue() > 2500) continue;
        engine::Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->vertices.empty()) continue;
        const engine::Bounds b = r->Bounds();
        // Inside the box: the centre projects within it.
        const Vec4 c = vp * Vec4(b.center, 1);
        // Comparing with w tests the clip box without dividing. In the perspective case w is the
        // distance along the forward axis, so w <= 0 rejects points behind the projector.
        if (c.w <= 0 || std::abs(c.x) > c.w || std::abs(c.y) > c.w || std::abs(c.z) > c.w) continue;
        foot =
            std::max(foot, glm::dot(b.center - origin, down) + glm::dot(b.extents, glm::abs(down)));
        stand.push_back(b);
    }
    if (foot < 0) return;
    // foot is in world units, so the clip planes are scaled by s to match.
    foot = std::clamp(foot, NearClipPlane * s, FarClipPlane * s);
    const Vec3 at = origin + down * foot;
    // Behind all of it, seen from the camera, so the character covers its shadow.
    for (const engine::Bounds& b : stand)
        behind =
            std::max(behind, glm::dot(b.center - at, view) + glm::dot(b.extents, glm::abs(view)));
    // Ground seen edge-on still reads as a flat soft oval.
    const Vec3 right = glm::normalize(glm::cross(cam->GetTransform().Up(), view));
    const Vec3 up = glm::normalize(glm::cross(view, right));
    // The cosine between projection and view direction: 1 for a camera looking straight along the
    // projection, 0.5 at 60 degrees to it.
    const float flat = std::max(std::abs(glm::dot(down, view)), 0.3f);
    const float halfW = OrthographicSize * AspectRatio * s, halfH = OrthographicSize * flat * s;
    Mat4 m(1);
    // The quad's corners are at -1 and 1, so half sizes as axis columns give the full width and
    // height.
    m[0] = Vec4(right * halfW, 0);
    m[1] = Vec4(up * halfH, 0);
    m[2] = Vec4(view, 0);
    // The small extra step, scaled with s, keeps the disc from sharing a depth with the rearmost
    // box.
    m[3] = Vec4(at + view * (behind + 1e-3f * s), 1);
    // Built once, since size, place and facing all come from the matrix.
    if (!mBlob) {
        mBlob = engine::Mesh::Create();
        mBlob->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mBlob->normals.assign(4, Vec3(0, 0, -1));
        mBlob->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mBlob->colors.assign(4, engine::Color::White());
        mBlob->triangles = {0, 2, 1, 0, 3, 2};
        mBlob->MarkChanged();
    }
    // Compares the material pointer, so the texture is baked once per assigned material and not on
    // each call; its colour and texture are read at that moment.
    if (mBlobSource != Material.get() || !mBlobMaterial) {
        mBlobSource = Material.get();
        // Unlit, blended, both sides, over the widgets it stands on.
        mBlobMaterial = engine::Material::Create("Unlit/Transparent Colored");
        auto tex = Material->GetTexture("_ShadowTex");
        mBlobMaterial->SetMainTexture(SoftBlob(tex ? tex.get() : Material->MainTexture().get()));
        mBlobMaterial->SetColor(Material->Color());
        mBlobMaterial->SetRenderQueue(4000);
    }
    // The queue entry shares ownership of mesh and material, so they outlive this projector if it
    // goes away before the draw.
    RenderSystem::Queued().push_back({mBlob, m, mBlobMaterial, layer});
}

}  // namespace engine

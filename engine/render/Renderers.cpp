#include "engine/render/Renderers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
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

void MeshFilter::SetMeshPath(AssetPath path) {
    if (path.Empty()) {
        mMesh = nullptr;
        return;
    }
    constexpr std::string_view kPrefix = "Primitive/";
    if (path.path.starts_with(kPrefix)) {
        if (auto type = PrimitiveByName(std::string_view(path.path).substr(kPrefix.size()))) {
            // Primitives are shared: nobody edits them in place.
            static std::map<PrimitiveType, std::shared_ptr<engine::Mesh>> cache;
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
    mInstanced.assign(mMaterials.size(), false);
}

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
    auto* self = const_cast<Renderer*>(this);
    engine::Mesh* mesh = self->DrawMesh();
    const Mat4 m = DrawMatrix();
    if (!mesh) return {Vec3(m[3]), Vec3(0)};
    return RenderSystem::WorldBounds(mesh->Bounds(), m);
}

void Renderer::OnEnable() {
    RenderSystem::Renderers().push_back(this);
}

void Renderer::OnDisable() {
    std::erase(RenderSystem::Renderers(), this);
    if (mVisible) {
        mVisible = false;
        for (const auto& c : GetGameObject().Components()) {
            Component* comp = c.get();
            World::Guard(comp, "OnBecameInvisible", [comp] { comp->OnBecameInvisible(); });
        }
    }
}

engine::Mesh* MeshRenderer::DrawMesh() {
    auto* f = GetGameObject().GetComponent<MeshFilter>();
    return f ? f->Mesh().get() : nullptr;
}

// --- SpriteRenderer ----------------------------------------------------------------------

SpriteRenderer::SpriteRenderer() {
    SetSharedMaterial(Material::Create("Sprites/Default"));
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

engine::Mesh* SpriteRenderer::DrawMesh() {
    if (!mSprite) return nullptr;
    const float w = mSprite->Width() * SpriteRect.width / std::max(PixelsPerUnit, 1e-3f);
    const float h = mSprite->Height() * SpriteRect.height / std::max(PixelsPerUnit, 1e-3f);
    const float x0 = -Pivot.x * w, y0 = -Pivot.y * h;
    float u0 = SpriteRect.x, u1 = SpriteRect.x + SpriteRect.width;
    float v0 = SpriteRect.y, v1 = SpriteRect.y + SpriteRect.height;
    if (FlipX) std::swap(u0, u1);
    if (FlipY) std::swap(v0, v1);
    auto& m = *mQuad;
    m.vertices = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
    m.normals.assign(4, Vec3(0, 0, -1));
    m.uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    m.colors.assign(4, Color);
    m.triangles = {0, 2, 1, 0, 3, 2};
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
    const Mat4 toWorld = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return ProjectionMatrix() * glm::inverse(toWorld);
}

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

}  // namespace engine

/*
 * Puts particles and vector lines on screen through the mesh renderers. Particles are pulled:
 * DrawMesh rebuilds the quads for the viewing camera when asked, and DrawMatrix places them. Lines
 * are pushed: the drawn event copies a line into the mesh of a hidden object, found in a map keyed
 * by the line's address, and the destroyed event removes both. InstallVectorLineDrawing connects
 * those events and the camera source, and runs as the library loads.
 */
#include "engine/fx/FxRender.h"

#include <array>
#include <cmath>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/VectorLine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

namespace engine {

ENGINE_REGISTER(ParticleSystemRenderer)

namespace {

Camera* ViewingCamera() {
    if (Camera* c = Camera::Current()) return c;
    return Camera::Main();
}

template <typename V>
void CopyInto(std::vector<V>& to, const std::vector<V>& from) {
    // Grown to the source's room at once, not to each new size.
    if (to.capacity() < from.size()) to.reserve(from.capacity());
    to.assign(from.begin(), from.end());
}

// One hidden object per line, kept across scene loads like the lines themselves.
struct LineHolder {
    // Null once the hidden object has been destroyed elsewhere; the next draw then builds a new
    // one.
    Ref<GameObject> object;
    std::shared_ptr<Mesh> mesh;
    std::array<std::string, 3> textures;
};

std::map<const VectorLine*, LineHolder>& Holders() {
    static std::map<const VectorLine*, LineHolder> holders;
    return holders;
}

std::shared_ptr<Material> LineMaterial(const std::string& texture) {
    auto m = Material::Create("Particles/Alpha Blended");
    if (!texture.empty()) m->SetMainTexture(Resources::Load<Texture>(texture));
    return m;
}

void OnLineDrawn(VectorLine& line) {
    if (!World::TryCurrent()) return;
    LineHolder& h = Holders()[&line];
    if (!h.object) {
        GameObject* g = GameObject::Create("VectorLine " + line.Name());
        GameObject::DontDestroyOnLoad(g);
        h.mesh = Mesh::Create();
        h.mesh->MarkDynamic();
        g->AddComponent<MeshFilter>()->SetMesh(h.mesh);
        g->AddComponent<MeshRenderer>();
        h.object = g;
        // Differs from the empty name of an untextured line, so the comparison below fails once
        // and the materials get made.
        h.textures = {"\x01", "\x01", "\x01"};  // none loaded yet
    }
    const LineMesh& lm = line.Mesh();
    Mesh& m = *h.mesh;
    CopyInto(m.vertices, lm.vertices);
    CopyInto(m.uv, lm.uv);
    CopyInto(m.colors, lm.colors);
    m.normals.clear();
    m.triangles.clear();
    m.subMeshes.clear();
    // Sub-meshes are start and count in one index list: 12 line, 6 front and 0 back indices give
    // {0, 12}, {12, 6}, {18, 0}. An empty part keeps its entry, so sub-meshes stay in step with
    // the three materials.
    for (const auto* part : {&lm.lineTriangles, &lm.frontCapTriangles, &lm.backCapTriangles}) {
        m.subMeshes.push_back(
            {static_cast<uint32_t>(m.triangles.size()), static_cast<uint32_t>(part->size())});
        m.triangles.insert(m.triangles.end(), part->begin(), part->end());
    }
    m.MarkChanged();
    // Compared in place: a line redrawn every frame builds no strings.
    const auto caps = line.CapTextures();
    if (h.textures[0] != line.Texture() || h.textures[1] != caps[0] || h.textures[2] != caps[1]) {
        h.textures = {line.Texture(), std::string(caps[0]), std::string(caps[1])};
        std::vector<std::shared_ptr<Material>> materials;
        for (const auto& t : h.textures) materials.push_back(LineMaterial(t));
        h.object->GetComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
    }
}

// The entry must go with the line: a later line at the same address would otherwise take over the
// old holder.
void OnLineDestroyed(VectorLine& line) {
    auto it = Holders().find(&line);
    if (it == Holders().end()) return;
    if (it->second.object) Object::Destroy(it->second.object.Get());
    Holders().erase(it);
}

// Pixel size from the main camera, so widths stay in screen pixels.
std::optional<LineCamera> MainLineCamera() {
    Camera* c = Camera::Main();
    if (!c || c->PixelHeight() <= 0) return std::nullopt;
    LineCamera lc;
    const Transform& t = c->GetTransform();
    lc.position = t.Position();
    lc.forward = t.Forward();
    lc.orthographic = c->Orthographic;
    const float h = static_cast<float>(c->PixelHeight());
    // An orthographic size of 5 on 1000 pixels gives 0.01 units per pixel. The perspective value
    // holds at distance 1: a 90 degree view on 1000 pixels gives 0.002.
    lc.unitsPerPixel = c->Orthographic ? 2.0f * c->OrthographicSize / h
                                       : 2.0f * std::tan(c->FieldOfView * 0.5f * kDeg2Rad) / h;
    return lc;
}

[[maybe_unused]] const bool kInstalled = (InstallVectorLineDrawing(), true);

}  // namespace

void InstallVectorLineDrawing() {
    static bool done = false;
    // A second registration would run the handlers twice for one event.
    if (done) return;
    done = true;
    VectorLine::Drawn().Add(OnLineDrawn);
    VectorLine::Destroyed().Add(OnLineDestroyed);
    VectorLine::SetCameraSource(MainLineCamera);
}

void ParticleSystemRenderer::Awake() {
    if (!SharedMaterial()) SetSharedMaterial(Material::Create("Particles/Additive"));
}

Mesh* ParticleSystemRenderer::DrawMesh() {
    const auto* ps = GetComponent<ParticleSystem>();
    if (!ps || ps->ParticleCount() == 0) return nullptr;
    Vec3 right(1, 0, 0), up(0, 1, 0);
    if (Camera* cam = ViewingCamera()) {
        right = cam->GetTransform().Right();
        up = cam->GetTransform().Up();
    }
    // DrawMatrix will apply the object's transform to local particles, so the camera axes are
    // first taken into local space; otherwise the quads would turn with the object.
    if (ps->SimulationSpace == ParticleSystem::Space::Local) {
        right = GetTransform().InverseTransformDirection(right);
        up = GetTransform().InverseTransformDirection(up);
    }
    BuildBillboards(ps->Particles(), right, up, mQuads);
    if (!mMesh) {
        mMesh = Mesh::Create();
        mMesh->MarkDynamic();
    }
    CopyInto(mMesh->vertices, mQuads.vertices);
    CopyInto(mMesh->uv, mQuads.uv);
    CopyInto(mMesh->colors, mQuads.colors);
    CopyInto(mMesh->triangles, mQuads.triangles);
    mMesh->MarkChanged();
    return mMesh.get();
}

// Must agree with the space used in DrawMesh: world particles already hold final positions, so
// they get the identity.
Mat4 ParticleSystemRenderer::DrawMatrix() const {
    const auto* ps = GetComponent<ParticleSystem>();
    if (ps && ps->SimulationSpace == ParticleSystem::Space::World) return Mat4(1.0f);
    return GetTransform().LocalToWorldMatrix();
}

}  // namespace engine

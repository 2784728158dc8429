// Camera passes beyond its own object list: the replacement shader and command buffers.
#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Device.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderers.h"

namespace engine {

void CommandBuffer::DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material,
                                 int subMesh) {
    // A released buffer refuses new draws here, so it stays empty for good; Clear() keeps it
    // usable.
    if (mReleased || !renderer || !material) return;
    mDraws.push_back({renderer, std::move(material), subMesh});
}

void CommandBuffer::Release() {
    mDraws.clear();
    mDraws.shrink_to_fit();
    mReleased = true;
}

void Camera::SetReplacementShader(std::shared_ptr<engine::Shader> shader, std::string tag) {
    if (!shader) {
        ResetReplacementShader();
        return;
    }
    // The value to match comes from the replacement shader's own tag and is read once, here.
    // Replaced() then compares it with the same tag on each object's shader.
    mReplacementValue = tag.empty() ? std::string() : std::string(shader->Tag(tag));
    mReplacementTag = std::move(tag);
    // Setting the same shader again keeps the material already made, along with whatever was set
    // on it.
    if (!mReplacementMaterial || mReplacementMaterial->Shader() != shader)
        mReplacementMaterial = Material::Create(shader);
    mReplacement = std::move(shader);
}

void Camera::ResetReplacementShader() {
    mReplacement.reset();
    mReplacementMaterial.reset();
    mReplacementTag.clear();
    mReplacementValue.clear();
}

// Gives the object's own material without a replacement, the shared replacement material on a
// match, and null when the object's shader is missing or carries another tag value. With an empty
// tag everything matches.
const Material* Camera::Replaced(const Material& own) {
    if (!mReplacement) return &own;
    if (!mReplacementTag.empty()) {
        const auto& shader = own.Shader();
        if (!shader || shader->Tag(mReplacementTag) != mReplacementValue) return nullptr;
    }
    return mReplacementMaterial.get();
}

void Camera::AddCommandBuffer(CameraEvent evt, std::shared_ptr<CommandBuffer> buffer) {
    if (!buffer) return;
    // A buffer is held once per event; adding the same pair again would otherwise draw it twice.
    for (const auto& [e, b] : mCommandBuffers)
        if (e == evt && b == buffer) return;
    mCommandBuffers.emplace_back(evt, std::move(buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent evt, const std::shared_ptr<CommandBuffer>& buffer) {
    std::erase_if(mCommandBuffers,
                  [&](const auto& entry) { return entry.first == evt && entry.second == buffer; });
}

void Camera::RemoveCommandBuffers(CameraEvent evt) {
    std::erase_if(mCommandBuffers, [&](const auto& entry) { return entry.first == evt; });
}

void Camera::RemoveAllCommandBuffers() {
    mCommandBuffers.clear();
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent evt) const {
    std::vector<std::shared_ptr<CommandBuffer>> out;
    for (const auto& [e, b] : mCommandBuffers)
        if (e == evt) out.push_back(b);
    return out;
}

void Camera::RunCommandBuffers(CameraEvent evt) {
    if (mCommandBuffers.empty() || !detail::GlReady()) return;
    // Kept between renders; the draw list points into the matrices.
    thread_local std::vector<Mat4> models;
    thread_local std::vector<detail::DrawItem> draws;
    thread_local std::vector<std::pair<const Mesh*, const CommandBuffer::Draw*>> meshes;
    for (const auto& [e, buffer] : mCommandBuffers) {
        if (e != evt || buffer->Released()) continue;
        models.clear();
        draws.clear();
        meshes.clear();
        // The capacity is taken up front, so the reference to the last matrix and the pointers
        // handed out later are not moved by growth.
        models.reserve(buffer->DrawCount());
        for (const CommandBuffer::Draw& d : buffer->Draws()) {
            Renderer* r = d.renderer.Get();
            if (!r || !r->IsActiveAndEnabled()) continue;
            Mesh* mesh = r->DrawMesh();
            if (!mesh) continue;
            models.push_back(r->DrawMatrix());
            // Stand-ins by the rule of the camera's own list.
            const Mat4& model = models.back();
            // Pushed together with its matrix and after the skips, so entry i here belongs to
            // models[i] below.
            meshes.emplace_back(
                &RenderSystem::StandIn(*this, *mesh, model,
                                       RenderSystem::WorldBounds(mesh->Bounds(), model)),
                &d);
        }
        for (size_t i = 0; i < meshes.size(); ++i) {
            const auto [mesh, d] = meshes[i];
            const int count = mesh->SubMeshCount();
            if (d->subMesh >= count) continue;
            // With three sub-meshes, -1 gives the range 0 to 3 and 2 gives 2 to 3, the end
            // excluded.
            const int first = d->subMesh < 0 ? 0 : d->subMesh;
            const int last = d->subMesh < 0 ? count : d->subMesh + 1;
            for (int s = first; s < last; ++s) {
                draws.push_back({mesh, s, d->material.get(), &models[i]});
                RenderSystem::TrianglesListed() += mesh->GetSubMesh(s).count / 3;
            }
        }
        detail::DrawList(draws);
    }
}

}  // namespace engine

namespace engine {

Frustum CalculateFrustumPlanes(const Mat4& m) {
    // Matrices are indexed by column first, so a row is gathered across the four columns.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Row 3 plus row 0
    // dotted with the point is w + x, which is not negative inside the left plane; so all six
    // normals point inward.
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum out{};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        // The floor keeps a degenerate matrix from dividing by zero.
        const float len = std::max(glm::length(n), 1e-12f);
        out[size_t(i)] = {n / len, raw[i].w / len};
    }
    return out;
}

bool TestPlanesAABB(const Frustum& planes, const Bounds& b) {
    for (const FrustumPlane& p : planes) {
        // The box's reach along the normal. With extents (1, 1, 1) and normal (1, 0, 0) it is 1,
        // so a centre 1.5 behind the plane puts the box wholly outside, while one 0.5 behind still
        // crosses it. A box near a corner of the frustum can pass every plane and yet lie outside.
        const float r = glm::dot(b.extents, glm::abs(p.normal));
        if (glm::dot(p.normal, b.center) + p.distance < -r) return false;
    }
    return true;
}

}  // namespace engine

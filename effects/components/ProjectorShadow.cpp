#include "effects/components/ProjectorShadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Render.h"
#include "framework/components/SceneComponents.h"

namespace effects {

using engine::Camera;
using engine::CameraEvent;
using engine::Vec3;

namespace {

// The first collider on the object or below it, as GetComponentInChildren finds it, and the
// renderers as GetComponentsInChildren lists them, without a list made for each unit.
const engine::Collider* FirstCollider(const engine::GameObject& g) {
    if (!g.ActiveInHierarchy()) return nullptr;
    if (const auto* c = g.GetComponent<engine::Collider>()) return c;
    const engine::Transform& t = g.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (const auto* c = FirstCollider(t.GetChild(i)->GetGameObject())) return c;
    return nullptr;
}

void CollectRenderers(const engine::GameObject& g, std::vector<engine::Renderer*>& out) {
    if (!g.ActiveInHierarchy()) return;
    for (const auto& c : g.Components())
        if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) out.push_back(r);
    const engine::Transform& t = g.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) CollectRenderers(t.GetChild(i)->GetGameObject(), out);
}

}  // namespace

void ProjectorShadow::Describe(engine::TypeBuilder<ProjectorShadow>& t) {
    t.Setting("mProjectorSize", &ProjectorShadow::mProjectorSize)
        .Setting("mRenderTexSize", &ProjectorShadow::mRenderTexSize)
        .Setting("mLayerCaster", &ProjectorShadow::mLayerCaster)
        .Setting("mLayerIgnoreReceiver", &ProjectorShadow::mLayerIgnoreReceiver)
        .Setting("mFollowObj", &ProjectorShadow::mFollowObj)
        .Setting("mUseCommandBuf", &ProjectorShadow::mUseCommandBuf)
        .Setting("mFitView", &ProjectorShadow::mFitView)
        .Method("SwitchCommandBuffer", &ProjectorShadow::SwitchCommandBuffer);
}

void ProjectorShadow::Start() {
    mProjector = GetGameObject().GetComponent<engine::Projector>();
    if (!mProjector) {
        engine::Log::ErrorF("ProjectorShadow on '{}' has no projector", GetGameObject().Name());
        SetEnabled(false);
        return;
    }
    // A size past any texture the renderer can hold would only fail later, and far worse.
    const int size = std::clamp(mRenderTexSize, 1, 8192);
    // Drawn into in turn: the ground reads the one drawn a frame before, which the software
    // rasteriser has finished, so no frame waits for the one before it to be rasterised; a
    // third keeps the next target clear of the frame still reading its texture.
    for (auto& rt : mShadowRing) {
        rt = engine::RenderTexture::Create(size, size, 0, engine::RenderTextureFormat::R8);
        rt->Name = "ShadowRT";
        rt->AntiAliasing = 1;
        rt->Filter = engine::FilterMode::Bilinear;
        rt->WrapMode = engine::TextureWrapMode::Clamp;
    }
    mShadowRT = mShadowRing[0];

    mProjector->Orthographic = true;
    mProjector->OrthographicSize = mProjectorSize;
    mProjector->IgnoreLayers = mLayerIgnoreReceiver;
    // Our own copy: the shared material asset must not carry this scene's texture.
    mProjector->Material = mProjector->Material
                               ? engine::Material::Copy(*mProjector->Material)
                               : engine::Material::Create("ProjectorShadow/ShadowReceiver");
    mProjector->Material->SetTexture("_ShadowTex", mShadowRT);
    // The ground lays the shadow in its own pass ("ProjectorShadow/Diffuse"), from the
    // projector's box and colour: the projector's second pass over it is left off.
    mProjector->SetEnabled(false);

    Camera* cam = GetGameObject().AddComponent<Camera>();
    cam->ClearFlags = engine::CameraClearFlags::SolidColor;
    cam->BackgroundColor = engine::Color(0, 0, 0, 1);
    cam->Orthographic = true;
    cam->OrthographicSize = mProjectorSize;
    cam->Depth = -100;
    cam->NearClipPlane = mProjector->NearClipPlane;
    cam->FarClipPlane = mProjector->FarClipPlane;
    cam->TargetTexture = mShadowRT;
    mShadowCam = cam;

    SwitchCommandBuffer();
}

void ProjectorShadow::SwitchCommandBuffer() {
    Camera* cam = mShadowCam.Get();
    if (!cam) return;
    const auto shader = engine::Shader::Find(kCasterShader);
    if (mUseCommandBuf) {
        cam->CullingMask = 0;
        cam->RemoveAllCommandBuffers();
        if (mCommandBuf) mCommandBuf->Release();
        mCommandBuf = std::make_shared<engine::CommandBuffer>();
        mCommandBuf->Name = "ShadowCasters";
        cam->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, mCommandBuf);
        if (!mReplaceMat) mReplaceMat = engine::Material::Create(shader);
    } else {
        cam->RemoveAllCommandBuffers();
        if (mCommandBuf) mCommandBuf->Release();
        mCommandBuf.reset();
        cam->CullingMask = mLayerCaster;
        cam->SetReplacementShader(shader, "RenderType");
    }
}

void ProjectorShadow::Update() {
    if (engine::Input::GetKeyDown(engine::Input::Key::Space)) {
        mUseCommandBuf = !mUseCommandBuf;
        SwitchCommandBuffer();
    }
    if (mUseCommandBuf) FillCommandBuffer();
}

void ProjectorShadow::FillCommandBuffer() {
    if (!mCommandBuf || !mShadowCam) return;
    mCommandBuf->Clear();
    const auto* units = UnitManager::Instance;
    if (!units) return;
    const engine::Frustum planes = engine::CalculateFrustumPlanes(mShadowCam->ViewProjection());
    for (const auto& ref : units->UnitList()) {
        engine::GameObject* unit = ref.Get();
        if (!unit) continue;
        const auto* collider = FirstCollider(*unit);
        if (!collider || !engine::TestPlanesAABB(planes, collider->Bounds())) continue;
        mUnitRenderers.clear();
        CollectRenderers(*unit, mUnitRenderers);
        for (auto* r : mUnitRenderers) {
            // A unit may carry a coarse outline on the caster layers for the shadow alone:
            // then its full mesh stays out of the small texture.
            if (mLayerCaster && !(mLayerCaster & (1u << (r->GetGameObject().Layer() & 31))))
                continue;
            mCommandBuf->DrawRenderer(r, mReplaceMat);
        }
    }
}

void ProjectorShadow::LateUpdate() {
    if (engine::Transform* follow = mFollowObj.Get()) {
        engine::Transform& t = GetTransform();
        t.SetPosition(follow->Position() - t.Forward() * kFollowDistance);
    }
    if (mFitView) FitView();
    if (!mProjector || !mShadowRT) return;
    // The texture drawn last frame goes to the ground with the box it was drawn in (nothing
    // before the first); this frame's casters go into the next one.
    const auto color = mProjector->Material->Color();
    if (mDrawnBox)
        engine::Shader::SetReceivedShadow({mShadowRT, *mDrawnBox, color});
    else
        engine::Shader::SetReceivedShadow({nullptr, engine::Mat4(1), color});
    mDrawnBox = mProjector->ViewProjection();
    mRingIndex = (mRingIndex + 1) % mShadowRing.size();
    mShadowRT = mShadowRing[mRingIndex];
    mProjector->Material->SetTexture("_ShadowTex", mShadowRT);
    if (Camera* cam = mShadowCam.Get()) cam->TargetTexture = mShadowRT;
}

bool ProjectorShadow::FitView() {
    Camera* view = Camera::Main();
    Camera* cam = mShadowCam.Get();
    engine::Projector* projector = mProjector.Get();
    if (!view || !cam || !projector || view == cam) return false;
    // The corners of the main camera's view, then the parts of its twelve edges between the
    // ground and the units' height: the corners of the view's slice where units can stand.
    std::array<Vec3, 8> c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = view->ViewportToWorldPoint(
            {float(i & 1), float((i >> 1) & 1), i & 4 ? view->FarClipPlane : view->NearClipPlane});
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    engine::Transform& t = GetTransform();
    const engine::Quat rot = t.Rotation();
    const Vec3 right = rot * Vec3(1, 0, 0), up = rot * Vec3(0, 1, 0), forward = rot * Vec3(0, 0, 1);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    const auto add = [&](const Vec3& p) {
        const Vec3 local(glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward));
        lo = glm::min(lo, local);
        hi = glm::max(hi, local);
    };
    const float ground = mFollowObj ? mFollowObj->Position().y : 0.0f;
    const float y0 = ground, y1 = ground + kCasterHeight;
    bool any = false;
    for (const auto& e : kEdges) {
        const Vec3 a = c[size_t(e[0])], b = c[size_t(e[1])];
        float t0 = 0, t1 = 1;
        const float dy = b.y - a.y;
        if (std::abs(dy) < 1e-6f) {
            if (a.y < y0 || a.y > y1) continue;
        } else {
            float ta = (y0 - a.y) / dy, tb = (y1 - a.y) / dy;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        add(a + (b - a) * t0);
        add(a + (b - a) * t1);
        any = true;
    }
    if (!any) return false;
    const float aspect = projector->AspectRatio > 0 ? projector->AspectRatio : 1.0f;
    float half = std::max(hi.y - lo.y, (hi.x - lo.x) / aspect) * 0.5f + kCasterReach;
    // In half-unit steps: a view that pans keeps its size, so the outlines keep their texels.
    half = std::ceil(half * 2) * 0.5f;
    // The middle on whole texels, so outlines do not crawl as the view pans.
    const int texels = mShadowRT ? std::max(mShadowRT->Height(), 1) : 1;
    const float texel = 2 * half / float(texels);
    const float cx = std::round((lo.x + hi.x) * 0.5f / texel) * texel;
    const float cy = std::round((lo.y + hi.y) * 0.5f / texel) * texel;
    const float nearPlane = projector->NearClipPlane;
    const float z0 = lo.z - kCasterReach - nearPlane;
    t.SetPosition(right * cx + up * cy + forward * z0);
    projector->OrthographicSize = cam->OrthographicSize = half;
    // The ground stays short of the box's far end, where the shadow fades out.
    projector->FarClipPlane = cam->FarClipPlane = std::max(
        projector->FarClipPlane, nearPlane + (hi.z + kCasterReach - z0 - nearPlane) / 0.85f);
    return true;
}

void ProjectorShadow::OnDestroy() {
    const auto& shown = engine::Shader::GetReceivedShadow().texture;
    if (shown && std::find(mShadowRing.begin(), mShadowRing.end(), shown) != mShadowRing.end())
        engine::Shader::SetReceivedShadow({});
    if (mCommandBuf) mCommandBuf->Release();
    if (Camera* cam = mShadowCam.Get()) cam->RemoveAllCommandBuffers();
}

}  // namespace effects

ENGINE_REGISTER(effects::ProjectorShadow)

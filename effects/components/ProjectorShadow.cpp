#include "effects/components/ProjectorShadow.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Render.h"
#include "framework/components/SceneComponents.h"

namespace effects {

using engine::Camera;
using engine::CameraEvent;

void ProjectorShadow::Describe(engine::TypeBuilder<ProjectorShadow>& t) {
    t.Setting("mProjectorSize", &ProjectorShadow::mProjectorSize)
        .Setting("mRenderTexSize", &ProjectorShadow::mRenderTexSize)
        .Setting("mLayerCaster", &ProjectorShadow::mLayerCaster)
        .Setting("mLayerIgnoreReceiver", &ProjectorShadow::mLayerIgnoreReceiver)
        .Setting("mFollowObj", &ProjectorShadow::mFollowObj)
        .Setting("mUseCommandBuf", &ProjectorShadow::mUseCommandBuf)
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
    mShadowRT = engine::RenderTexture::Create(size, size, 0, engine::RenderTextureFormat::R8);
    mShadowRT->Name = "ShadowRT";
    mShadowRT->AntiAliasing = 1;
    mShadowRT->Filter = engine::FilterMode::Bilinear;
    mShadowRT->WrapMode = engine::TextureWrapMode::Clamp;

    mProjector->Orthographic = true;
    mProjector->OrthographicSize = mProjectorSize;
    mProjector->IgnoreLayers = mLayerIgnoreReceiver;
    // Our own copy: the shared material asset must not carry this scene's texture.
    mProjector->Material = mProjector->Material
                               ? engine::Material::Copy(*mProjector->Material)
                               : engine::Material::Create("ProjectorShadow/ShadowReceiver");
    mProjector->Material->SetTexture("_ShadowTex", mShadowRT);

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
        const auto* collider = unit->GetComponentInChildren<engine::Collider>();
        if (!collider || !engine::TestPlanesAABB(planes, collider->Bounds())) continue;
        for (auto* r : unit->GetComponentsInChildren<engine::Renderer>()) {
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
}

void ProjectorShadow::OnDestroy() {
    if (mCommandBuf) mCommandBuf->Release();
    if (Camera* cam = mShadowCam.Get()) cam->RemoveAllCommandBuffers();
}

}  // namespace effects

ENGINE_REGISTER(effects::ProjectorShadow)

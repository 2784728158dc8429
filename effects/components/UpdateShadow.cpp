#include "effects/components/UpdateShadow.h"

#include "engine/render/Render.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace effects {

using engine::Vec4;

void UpdateShadow::Describe(engine::TypeBuilder<UpdateShadow>& t) {
    t.Setting("mLight", &UpdateShadow::mLight);
}

void UpdateShadow::Awake() {
    mMatList.clear();
    if (!mLight) mLight = engine::GameObject::FindObjectOfType<engine::Light>();
    for (auto* r : GetGameObject().GetComponentsInChildren<engine::SkinnedMeshRenderer>())
        if (auto* m = r->GetMaterial()) mMatList.push_back({r, m});
    if (mLight) projdir = Vec4(mLight->GetTransform().Forward(), 0);
}

void UpdateShadow::Update() {
    UpdateShader();
}

void UpdateShadow::UpdateShader() {
    const engine::Vec3 pos = GetTransform().Position();
    if (mLight) projdir = Vec4(mLight->GetTransform().Forward(), 0);
    for (const auto& fed : mMatList) {
        if (!fed.renderer) continue;
        fed.material->SetVector("_WorldPos", Vec4(pos.x, 0, pos.z, 0));
        fed.material->SetVector("_ShadowProjDir", projdir);
        fed.material->SetVector("_ShadowPlane", Vec4(0, 0.5f, 0, 0.1f));
        fed.material->SetVector("_ShadowFadeParams", Vec4(0, 1.5f, 0.7f, 0));
        fed.material->SetFloat("_ShadowFalloff", 1.35f);
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::UpdateShadow)

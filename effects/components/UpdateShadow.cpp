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
    // Children of an object being activated are not yet active in the hierarchy while it
    // wakes, so the active ones are those switched on up to this object.
    const engine::GameObject* self = &GetGameObject();
    const auto switchedOn = [self](const engine::GameObject* g) {
        for (; g && g != self; g = g->Parent())
            if (!g->ActiveSelf()) return false;
        return true;
    };
    // Every sub-mesh's material, or a model of several parts would shadow only its first.
    for (auto* r : self->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        if (!switchedOn(&r->GetGameObject())) continue;
        r->GetMaterial();  // one is made when it has none
        for (engine::Material* m : r->GetMaterials()) mMatList.push_back({r, m});
    }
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

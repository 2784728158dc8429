/*
 * On start, swaps the shader of the materials under its object, then sets one clip looping; either
 * step is skipped when its setting is empty.
 */
#include "engine/render/ModelStart.h"

#include "engine/anim/Animation.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"

namespace engine {

ENGINE_REGISTER(ModelStart)

void ModelStart::Describe(TypeBuilder<ModelStart>& t) {
    t.Setting("Shader", &ModelStart::ShaderName).Setting("Clip", &ModelStart::Clip);
}

void ModelStart::Start() {
    if (!ShaderName.empty()) {
        const auto shader = engine::Shader::Find(ShaderName);
        for (Renderer* r : GetGameObject().GetComponentsInChildren<Renderer>())
            for (Material* m : r->GetMaterials()) m->SetShader(shader);
    }
    if (Clip.empty()) return;
    auto* anim = GetGameObject().GetComponent<Animation>();
    if (!anim) return;
    // Looping is set only if the clip has a state; Play runs either way, so a missing clip still
    // reaches its log.
    if (AnimationState* s = anim->GetState(Clip)) s->SetWrapMode(WrapMode::Loop);
    anim->Play(Clip);  // a missing clip is logged
}

}  // namespace engine

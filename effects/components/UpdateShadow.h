#pragma once
// UpdateShadow: feeds a planar-shadow shader on an animated character: every frame its skinned
// meshes' materials get the character's ground position, the light's direction and the fixed
// plane and fade values, so the shader can flatten the mesh along the light onto the ground.
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Light;
class Material;
class Renderer;
}  // namespace engine

namespace effects {

class UpdateShadow : public engine::Component {
    ENGINE_COMPONENT(UpdateShadow, engine::Component)
public:
    engine::Ref<engine::Light> mLight;

    void Awake() override;
    void Update() override;
    void UpdateShader();
    size_t FedMaterials() const { return mMatList.size(); }
    static void Describe(engine::TypeBuilder<UpdateShadow>& t);

private:
    struct Fed {
        engine::Ref<engine::Renderer> renderer;  // owns the material
        engine::Material* material = nullptr;
    };
    std::vector<Fed> mMatList;
    engine::Vec4 projdir{0};
};

}  // namespace effects

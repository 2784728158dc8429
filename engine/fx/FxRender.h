#pragma once
// Drawing of particles and vector lines through engine/render (library engine_fx_render).
#include <memory>

#include "engine/fx/Billboards.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"

namespace engine {

// Draws the ParticleSystem on its object as camera-facing quads, with the material
// "Particles/Additive" unless data or code gives it another.
class ParticleSystemRenderer : public Renderer {
    ENGINE_COMPONENT(ParticleSystemRenderer, Renderer)
public:
    void Awake() override;
    engine::Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override;

private:
    std::shared_ptr<engine::Mesh> mMesh;
    BillboardMesh mQuads;
};

// Lines get a hidden object each, redrawn whenever the line is; loading the library
// installs this, the call is for code that wants to say so.
void InstallVectorLineDrawing();

}  // namespace engine

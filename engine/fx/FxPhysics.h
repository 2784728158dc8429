#pragma once
// Particle collision over engine/physics (library engine_fx_physics). Loading the library
// installs it; the call is for code that wants to say so.
namespace engine {
void InstallParticlePhysics();
}  // namespace engine

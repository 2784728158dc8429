#pragma once
// Scene data gives every shape its own material, so a lane of identical fence posts or a sky
// of white clouds goes out as one draw per shape. Handing such shapes one material again lets
// the renderer batch them.
namespace engine {
class GameObject;
}

// Plain shapes under `root` (objects with nothing beside their mesh, renderer and colliders)
// whose material matches one already handed out take that one. Anything that may change its
// own material in place keeps its copy; a later change through `Renderer::GetMaterial` makes
// a private copy as usual. Returns how many renderers now share.
int ShareLikeMaterials(engine::GameObject& root);

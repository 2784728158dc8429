#pragma once
// The render module's public face: display, cameras, meshes, materials, textures, fonts,
// renderers and immediate drawing.
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Display.h"
#include "engine/render/Frustum.h"
#include "engine/render/Font.h"
#include "engine/render/GltfModel.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PixelPainter.h"
#include "engine/render/Renderers.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

// Registers the Texture, Font, Material, Model and Mesh loaders with Resources (also done when
// the library loads; calling again is harmless).
void RegisterRenderLoaders();

}  // namespace engine

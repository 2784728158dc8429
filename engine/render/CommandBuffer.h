#pragma once
// A camera's command buffers: lists of renderer draws, each with a material of its own,
// that the camera runs at a point of its render. The renderers are held weakly: one that
// is destroyed drops out of the list when it is next run.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Material;
class Renderer;

// Where in a camera's render a command buffer runs.
enum class CameraEvent {
    // After the opaque objects, before projected decals and blended objects.
    BeforeImageEffectsOpaque,
};

class CommandBuffer {
public:
    std::string Name;

    // Draws the renderer's current mesh at its current place with `material`: sub-mesh
    // `subMesh`, or every sub-mesh for -1. A null renderer or material adds nothing.
    void DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material, int subMesh = -1);
    void Clear() { mDraws.clear(); }
    // Frees the list; a released buffer stays empty and draws nothing.
    void Release();
    bool Released() const { return mReleased; }
    size_t DrawCount() const { return mDraws.size(); }

    struct Draw {
        Ref<Renderer> renderer;
        std::shared_ptr<Material> material;
        int subMesh = -1;
    };
    const std::vector<Draw>& Draws() const { return mDraws; }

private:
    std::vector<Draw> mDraws;
    bool mReleased = false;
};

}  // namespace engine

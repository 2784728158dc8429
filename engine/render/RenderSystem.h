#pragma once
// Module-private: the lists of live cameras, renderers, lights and projectors, and the
// frame render that walks them.
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Renderer;
class Light;
class Projector;
class Mesh;
class Material;

struct RenderSystem {
    static std::vector<Camera*>& Cameras();
    static std::vector<Renderer*>& Renderers();
    static std::vector<Light*>& Lights();
    static std::vector<Projector*>& Projectors();
    static uint64_t NextOrder();
    // Triangles of the renderers' meshes (or the stand-ins chosen) put in cameras' lists so
    // far: for measuring.
    static uint64_t& TrianglesListed();

    // Renders every enabled camera (lowest depth first), then raises visibility changes.
    static void RenderAll();
    static void RenderCamera(Camera& cam);
    static Camera* Current();
    // World box of a local box under `matrix`.
    static Bounds WorldBounds(const Bounds& local, const Mat4& matrix);
    // The stand-in a camera draws of `mesh` at `model` (world box `world`): by the screen
    // pixels one local unit may cover at the box's near side.
    static const Mesh& StandIn(const Camera& cam, const Mesh& mesh, const Mat4& model,
                               const Bounds& world);
    // Visibility bookkeeping for a renderer that is going away.
    static void Forget(Renderer& r);

    struct QueuedMesh {
        std::shared_ptr<Mesh> mesh;
        Mat4 matrix;
        std::shared_ptr<Material> material;
        int layer;
    };
    static std::vector<QueuedMesh>& Queued();
};

}  // namespace engine

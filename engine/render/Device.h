#pragma once
// The renderer's GL side, private to the module: programs per shader kind, render-state
// caching, mesh upload, instanced drawing, targets and read-back.
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"

namespace engine {
class Material;
class RenderTexture;
class Texture;
}  // namespace engine

namespace engine::detail {

bool GlReady();
// Bumped whenever a context is made or lost; GL names from older generations are dead.
uint64_t GlGeneration();
// Display: a context became current (compiles the program) or is going away.
bool DeviceStart();
void DeviceStop();

void ReleaseMesh(Mesh::Gpu& gpu);
void ReleaseTexture(unsigned& name, uint64_t generation);

struct LightData {
    Vec4 position;  // w = 0: direction towards the light; w = 1: point
    Vec4 color;     // rgb * intensity, a = range
};
inline constexpr size_t kMaxLights = 4;
// Lights as a set of bits over the pass's list.
using LightSet = uint8_t;
inline constexpr LightSet kAllLights = (1u << kMaxLights) - 1;
struct PassState {
    Mat4 view{1}, proj{1};
    Vec3 eye{0};
    Vec3 ambient{0.2f};  // at the horizon
    Vec3 ambientSky{0.2f}, ambientGround{0.2f};
    std::vector<LightData> lights;  // directional ones first, at most kMaxLights
};
void BeginPass(const PassState& pass);
const PassState& CurrentPass();
struct DrawItem {
    const Mesh* mesh;
    int subMesh;
    const Material* material;
    const Mat4* model;
    LightSet lights = kAllLights;  // which of the pass's lights reach it
};
// Draws the items in order. Neighbours sharing mesh, sub-mesh, material and lights go out as
// one instanced draw. `projector` (world to projector clip space) switches to the
// projected-texture pass.
void DrawList(std::span<const DrawItem> items, const Mat4* projector = nullptr);
// The flat shadows of the items whose shader has a shadow pass (the rest are skipped):
// blended over what is drawn, depth tested, and each pixel darkened once however many
// triangles of the shadows cover it.
void DrawPlanarShadows(std::span<const DrawItem> items);

struct ImmVertex {
    Vec3 pos;
    Color color;
    Vec2 uv;
};
void DrawImmediate(const std::vector<ImmVertex>& verts, GLMode mode, const Mat4& modelview,
                   const Mat4& proj, const Material* material, const Texture* texture);

// Offscreen image of the page, multisampled when `samples` > 1 (resolved when read).
bool CreateScreenTarget(int width, int height, int samples = 0);
void ReleaseScreenTarget();
bool HasScreenTarget();
int ScreenSamples();
// Samples per pixel of offscreen render targets: the device's own, so a camera's target
// smooths its edges as the screen does. Render targets made afterwards take it.
void SetTargetSamples(int samples);
int TargetSamples();
Vec2 ScreenTargetSize();
// Where "the screen" is drawn: the window's own back buffer, with the page's corner at
// (originX, originY) and the page `width` x `height`, or (window false) the offscreen image.
void DrawScreenToWindow(bool window, int originX = 0, int originY = 0, int width = 0,
                        int height = 0);
// Clears the whole bound framebuffer, outside any page rectangle (the letterbox bars).
void ClearAll(const Color& c);
// Edge smoothing of the screen: while on, the screen's draws go to a page-sized image that
// FinishScreen smooths onto the screen at the end of a frame.
void SetEdgeSmoothing(bool on);
bool EdgeSmoothing();
void FinishScreen();
// Ends a frame: waits until the frame before it has been drawn, so at most one frame is
// queued (the software rasteriser would otherwise queue them, and their memory, without end).
void ThrottleFrames();

// Draw target: null is the screen image.
void BindTarget(RenderTexture* target);
RenderTexture* BoundTarget();
Vec2 BoundTargetSize();
void SetViewport(const Rect& pixels);
void Clear(bool color, bool depth, const Color& c, const Rect& pixels, float depthValue = 1);
// Draws land only inside `pixels` (of the bound target) until called with null.
void SetScissor(const Rect* pixels);
// Bottom-up RGBA8 of the bound target.
std::vector<uint8_t> ReadBound(int x, int y, int w, int h);
// Forgets cached GL state (after another module touched GL).
void InvalidateState();

}  // namespace engine::detail

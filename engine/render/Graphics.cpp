/*
 * Draws textured quads, meshes and GL-style vertex batches from one shared set of matrices. The GL
 * calls edit the State held by S(); DrawQuad and GL::End read it and hand their vertices to
 * detail::DrawImmediate at once, while DrawMesh only queues work for RenderSystem. BeginCamera
 * sets the current matrices aside and EndCamera brings them back, so the two must be paired.
 */
#include "engine/render/Graphics.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Device.h"
#include "engine/render/GraphicsState.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// The two matrices and the flag travel together, so a push, a pop or a camera switch also restores
// how DrawTexture rects are read.
struct MatrixState {
    Mat4 modelview{1};
    Mat4 proj{1};
    // Nothing loaded yet: DrawTexture rects are pixels of the target (or camera rect).
    bool pixelDefault = true;
};

// What BeginCamera replaces, kept whole so that camera renders can nest. Material, colour and uv
// are not part of it and carry over.
struct CameraSave {
    MatrixState matrices;
    std::vector<MatrixState> stack;
    Rect pixels;
    bool inCamera;
};

struct State {
    MatrixState current;
    std::vector<MatrixState> stack;
    std::vector<CameraSave> saves;
    Rect cameraPixels{};
    bool inCamera = false;
    // Borrowed, not owned: it must stay alive until the last GL::End that uses it.
    const Material* material = nullptr;
    bool inBegin = false;
    GLMode mode = GLMode::Triangles;
    engine::Color color = engine::Color::White();
    Vec2 uv{0};
    std::vector<detail::ImmVertex> verts;
};

State& S() {
    static State s;
    return s;
}

Rect PixelArea() {
    const State& s = S();
    if (s.inCamera) return s.cameraPixels;
    const Vec2 size = detail::BoundTargetSize();
    return {0, 0, size.x, size.y};
}

void DrawQuad(const Rect& r, const Rect& src, const Texture& tex, const Material* mat,
              const engine::Color& c) {
    const State& s = S();
    // Corners run from bottom-left round to top-right and top-left. src is in texture coordinates:
    // {0.5, 0, 0.5, 1} runs u from 0.5 to 1 and shows the right half.
    const std::vector<detail::ImmVertex> v = {
        {{r.x, r.y, 0}, c, {src.x, src.y}},
        {{r.x + r.width, r.y, 0}, c, {src.x + src.width, src.y}},
        {{r.x + r.width, r.y + r.height, 0}, c, {src.x + src.width, src.y + src.height}},
        {{r.x, r.y + r.height, 0}, c, {src.x, src.y + src.height}},
    };
    Mat4 proj = s.current.proj, mv = s.current.modelview;
    if (s.current.pixelDefault) {
        const Rect a = PixelArea();
        // The projection spans the area in target pixels, not from zero: a camera rect {100, 50,
        // 200, 100} gives 100..300 by 50..150, so a quad at (100, 50) starts in that camera's
        // corner. The current modelview is ignored here.
        proj = glm::ortho(a.x, a.x + a.width, a.y, a.y + a.height, -1.0f, 1.0f);
        mv = Mat4(1);
    }
    detail::DrawImmediate(v, GLMode::Quads, mv, proj, mat, &tex);
}

}  // namespace

namespace graphics_state {

void BeginCamera(const Mat4& view, const Mat4& proj, const Rect& pixels) {
    State& s = S();
    s.saves.push_back({s.current, s.stack, s.cameraPixels, s.inCamera});
    // With an empty stack, a PopMatrix inside the camera cannot reach matrices pushed outside it.
    s.stack.clear();
    // The flag starts true, so textures take screen pixels while GL batches already use view and
    // proj; a GL load of a projection clears it.
    s.current = {view, proj, true};
    s.cameraPixels = pixels;
    s.inCamera = true;
}

void EndCamera() {
    State& s = S();
    if (s.saves.empty()) return;
    s.current = s.saves.back().matrices;
    s.stack = std::move(s.saves.back().stack);
    s.cameraPixels = s.saves.back().pixels;
    s.inCamera = s.saves.back().inCamera;
    s.saves.pop_back();
}

}  // namespace graphics_state

void Graphics::DrawTexture(const Rect& screenRect, const Texture& texture, Color color) {
    DrawQuad(screenRect, {0, 0, 1, 1}, texture, nullptr, color);
}

void Graphics::DrawTexture(const Rect& screenRect, const Texture& texture,
                           const Material& material) {
    DrawQuad(screenRect, {0, 0, 1, 1}, texture, &material, Color::White());
}

void Graphics::DrawTexture(const Rect& screenRect, const Texture& texture, const Rect& sourceRect,
                           const Material* material, Color color) {
    DrawQuad(screenRect, sourceRect, texture, material, color);
}

void Graphics::Blit(Texture& source, RenderTexture* dest, const Material* material) {
    RenderTexture* const keepActive = RenderTexture::Active();
    RenderTexture* const keepBound = detail::BoundTarget();
    // Bind first: the size asked for next is that of the bound target.
    detail::BindTarget(dest);
    const Vec2 size = detail::BoundTargetSize();
    detail::SetViewport({0, 0, size.x, size.y});
    const Mat4 proj = glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    const std::vector<detail::ImmVertex> v = {{{0, 0, 0}, Color::White(), {0, 0}},
                                              {{1, 0, 0}, Color::White(), {1, 0}},
                                              {{1, 1, 0}, Color::White(), {1, 1}},
                                              {{0, 1, 0}, Color::White(), {0, 1}}};
    // Made on the first Blit and shared by the later ones; used when the caller gives no material.
    static const std::shared_ptr<Material> copy = [] {
        auto m = Material::Create("Unlit/Texture");
        return m;
    }();
    detail::DrawImmediate(v, GLMode::Quads, Mat4(1), proj, material ? material : copy.get(),
                          &source);
    (void)keepActive;
    detail::BindTarget(keepBound);
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Mat4& matrix,
                        std::shared_ptr<Material> material, int layer) {
    // A null mesh is dropped here, but a null material is queued as it is.
    if (!mesh) return;
    RenderSystem::Queued().push_back({std::move(mesh), matrix, std::move(material), layer});
}

void GL::PushMatrix() {
    S().stack.push_back(S().current);
}

void GL::PopMatrix() {
    State& s = S();
    // An unmatched pop leaves the current matrices as they were.
    if (s.stack.empty()) {
        Log::Warning("GL.PopMatrix without PushMatrix");
        return;
    }
    s.current = s.stack.back();
    s.stack.pop_back();
}

void GL::LoadPixelMatrix() {
    const Rect a = PixelArea();
    LoadPixelMatrix(a.x, a.x + a.width, a.y, a.y + a.height);
}

void GL::LoadPixelMatrix(float left, float right, float bottom, float top) {
    State& s = S();
    s.current = {Mat4(1), glm::ortho(left, right, bottom, top, -1.0f, 1.0f), false};
}

void GL::LoadOrtho() {
    State& s = S();
    s.current = {Mat4(1), glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f), false};
}

void GL::LoadIdentity() {
    S().current.modelview = Mat4(1);
}

void GL::LoadProjectionMatrix(const Mat4& m) {
    S().current.proj = m;
    // From here DrawQuad uses the loaded matrices instead of the pixel area. LoadIdentity and
    // MultMatrix leave the flag alone.
    S().current.pixelDefault = false;
}

void GL::MultMatrix(const Mat4& m) {
    // Multiplied on the right, so the newest matrix acts on vertices first: a translation followed
    // by a scale scales the vertex, then moves it.
    S().current.modelview = S().current.modelview * m;
}

Mat4 GL::Modelview() {
    return S().current.modelview;
}

Mat4 GL::Projection() {
    return S().current.proj;
}

void GL::SetMaterial(const Material* material) {
    S().material = material;
}

void GL::Begin(GLMode mode) {
    State& s = S();
    s.inBegin = true;
    s.mode = mode;
    // Vertices of a batch that never reached End are thrown away.
    s.verts.clear();
}

// Stamps the vertex with the colour and uv set last, so set those first; they persist into later
// batches. Outside Begin/End the vertex is ignored.
void GL::Vertex(const Vec3& p) {
    State& s = S();
    if (!s.inBegin) return;
    s.verts.push_back({p, s.color, s.uv});
}

void GL::Color(const engine::Color& c) {
    S().color = c;
}

void GL::TexCoord(const Vec2& uv) {
    S().uv = uv;
}

void GL::End() {
    State& s = S();
    if (!s.inBegin) return;
    s.inBegin = false;
    const Texture* tex = nullptr;
    // The raw pointer is good for this draw because the material keeps its texture alive.
    if (s.material && s.material->MainTexture()) tex = s.material->MainTexture().get();
    detail::DrawImmediate(s.verts, s.mode, s.current.modelview, s.current.proj, s.material, tex);
    s.verts.clear();
}

void GL::Clear(bool clearDepth, bool clearColor, const engine::Color& color, float depth) {
    // Clears only the camera's rect inside a camera, else the whole target. The flags change
    // places: colour goes first here.
    detail::Clear(clearColor, clearDepth, color, PixelArea(), depth);
}

}  // namespace engine

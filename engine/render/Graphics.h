#pragma once
// Immediate drawing. Inside a camera's render (or its PostRender) it lands on that camera's
// image with its matrices; elsewhere it draws at once into RenderTexture::Active() (or
// the screen image) with whatever GL matrices were loaded.
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class Texture;
class Material;
class Mesh;
class RenderTexture;

class Graphics {
public:
    // screenRect in the current pixel matrix (bottom-left pixels by default).
    static void DrawTexture(const Rect& screenRect, const Texture& texture,
                            Color color = Color::White());
    static void DrawTexture(const Rect& screenRect, const Texture& texture,
                            const Material& material);
    static void DrawTexture(const Rect& screenRect, const Texture& texture, const Rect& sourceRect,
                            const Material* material, Color color);
    // Draws source over the whole of dest (null: the screen image).
    static void Blit(Texture& source, RenderTexture* dest, const Material* material = nullptr);
    // Drawn once by every camera that sees `layer` this frame.
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const Mat4& matrix,
                         std::shared_ptr<Material> material, int layer = 0);
};

enum class GLMode { Triangles, Quads, Lines };

class GL {
public:
    static void PushMatrix();
    static void PopMatrix();
    // Pixels of the current target, bottom-left origin.
    static void LoadPixelMatrix();
    static void LoadPixelMatrix(float left, float right, float bottom, float top);
    // 0..1 over the target.
    static void LoadOrtho();
    static void LoadIdentity();
    static void LoadProjectionMatrix(const Mat4& m);
    static void MultMatrix(const Mat4& m);
    static Mat4 Modelview();
    static Mat4 Projection();

    // The material used by the following Begin/End and DrawTexture calls (null: unlit,
    // vertex-coloured, blended).
    static void SetMaterial(const Material* material);
    static void Begin(GLMode mode);
    static void Vertex(const Vec3& p);
    static void Vertex3(float x, float y, float z) { Vertex(Vec3(x, y, z)); }
    static void Color(const engine::Color& c);
    static void TexCoord(const Vec2& uv);
    static void TexCoord2(float u, float v) { TexCoord(Vec2(u, v)); }
    static void End();
    static void Clear(bool clearDepth, bool clearColor, const engine::Color& color,
                      float depth = 1.0f);
};

}  // namespace engine

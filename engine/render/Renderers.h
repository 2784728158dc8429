#pragma once
// Components that put things on screen: mesh filter/renderer, sprites, 3D text, lights
// and the projected blob shadow.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Settings.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Texture;
class Font;
class Camera;
class Light;

class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter, Component)
public:
    const std::shared_ptr<engine::Mesh>& Mesh() const { return mMesh; }
    void SetMesh(std::shared_ptr<engine::Mesh> mesh) { mMesh = std::move(mesh); }
    // Data: "Primitive/Box" (any PrimitiveType name) or a mesh resource path.
    void SetMeshPath(AssetPath path);
    static void Describe(TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<engine::Mesh> mMesh;
};

// Base of everything the cameras draw.
class Renderer : public Component {
    ENGINE_COMPONENT(Renderer, Component)
public:
    Renderer();
    ~Renderer() override;

    // The shared material (the asset), one per sub-mesh.
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return mMaterials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copy of its first material, made on first call; changing it
    // leaves other renderers of the same asset alone.
    Material* GetMaterial();
    // Own copies of all materials.
    std::vector<Material*> GetMaterials();

    int SortingOrder = 0;
    bool ReceiveShadows = true;
    bool CastShadows = true;

    // World-space bounds of what it draws.
    engine::Bounds Bounds() const;
    // Seen by any camera in the last rendered frame.
    bool IsVisible() const { return mVisible; }

    // Renderer side: the mesh to draw and its model matrix; null draws nothing.
    virtual engine::Mesh* DrawMesh() { return nullptr; }
    virtual Mat4 DrawMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Renderer>& t);

    // Data shorthands: the first material's shader, colour and main texture.
    void SetShaderName(std::string name);
    void SetColorSetting(Color c);
    void SetTexturePath(AssetPath path);

private:
    friend struct RenderSystem;
    std::vector<std::shared_ptr<Material>> mMaterials;
    std::vector<bool> mInstanced;
    bool mVisible = false;
    bool mSeenThisFrame = false;
};

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)
public:
    engine::Mesh* DrawMesh() override;
    static void Describe(TypeBuilder<MeshRenderer>& t);
};

// Textured quad in XY, PixelsPerUnit pixels per world unit, centred on its pivot.
class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer, Renderer)
public:
    SpriteRenderer();
    std::shared_ptr<Texture> Sprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Texture> t);
    void SetSpritePath(AssetPath path);
    engine::Rect SpriteRect{0, 0, 1, 1};  // uv rect within the texture
    float PixelsPerUnit = 100;
    Vec2 Pivot{0.5f, 0.5f};
    engine::Color Color = engine::Color::White();
    bool FlipX = false;
    bool FlipY = false;

    engine::Mesh* DrawMesh() override;
    static void Describe(TypeBuilder<SpriteRenderer>& t);

private:
    std::shared_ptr<Texture> mSprite;
    std::shared_ptr<engine::Mesh> mQuad;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class TextAlignment { Left, Center, Right };

// Text in the world: FontSize pixels per em, CharacterSize world units per 10 pixels.
class TextMesh : public Renderer {
    ENGINE_COMPONENT(TextMesh, Renderer)
public:
    TextMesh();
    std::string Text;
    int FontSize = 32;
    float CharacterSize = 1;
    float LineSpacing = 1;
    TextAnchor Anchor = TextAnchor::UpperLeft;
    TextAlignment Alignment = TextAlignment::Left;
    engine::Color Color = engine::Color::White();
    const std::shared_ptr<engine::Font>& Font() const { return mFont; }
    void SetFont(std::shared_ptr<engine::Font> f) { mFont = std::move(f); }
    void SetFontPath(AssetPath path);

    engine::Mesh* DrawMesh() override;
    static void Describe(TypeBuilder<TextMesh>& t);

private:
    std::shared_ptr<engine::Font> mFont;
    std::shared_ptr<engine::Mesh> mMesh;
    std::string mBuiltText;
    uint64_t mBuiltKey = 0;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
    ENGINE_COMPONENT(Light, Component)
public:
    LightType Type = LightType::Directional;
    engine::Color Color = engine::Color::White();
    float Intensity = 1;
    float Range = 10;
    float SpotAngle = 30;
    uint32_t CullingMask = 0xffffffffu;

    static std::vector<Light*> All();
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Light>& t);
};

// Scene-wide lighting. Ambient light is AmbientLight on faces turned sideways, shading
// towards AmbientSkyColor on faces turned up and AmbientGroundColor on faces turned down.
//
// UpdateEnvironment works the three out again from the sun, for scenes whose light changes:
// the Daylight colours with the sun high at intensity 1, sinking to the Night colours as the
// sun goes down or dims, tinted towards the sun's colour. Without a sun it changes nothing.
class RenderSettings {
public:
    static Color AmbientLight;
    static Color AmbientSkyColor;
    static Color AmbientGroundColor;

    static Color DaylightEquator, DaylightSky, DaylightGround;
    static Color NightEquator, NightSky, NightGround;
    // The light the environment follows; when unset or gone, the first active directional
    // light.
    static Ref<Light> Sun;
    static void UpdateEnvironment();
    // How much daylight a sun gives (0 at night, 1 with the sun high at intensity 1, more
    // for brighter suns, at most 1.5).
    static float DaylightOf(const Light& sun);
};

// Projects its material's texture ("_ShadowTex", else "_MainTex") along its forward
// axis onto the renderers inside its box, as a second pass over those receivers, fading
// softly towards the edges of the box.
//
// A projector on a layer it ignores (a character on a UI camera, standing on widgets with
// no ground to land on) instead lays its texture as a soft disc at the foot of what stands
// in its box on its layer, drawn on that layer: seen by the camera that shows the
// character, flattened as ground seen from that camera is, and behind the character so the
// character covers it.
class Projector : public Component {
    ENGINE_COMPONENT(Projector, Component)
public:
    std::shared_ptr<engine::Material> Material;
    bool Orthographic = true;
    float OrthographicSize = 1;  // half height of the box
    float AspectRatio = 1;
    float FieldOfView = 30;
    float NearClipPlane = 0.1f;
    float FarClipPlane = 10;
    uint32_t IgnoreLayers = 0;

    Mat4 ProjectionMatrix() const;
    // World to projector clip space.
    Mat4 ViewProjection() const;
    static std::vector<Projector*> All();
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Describe(TypeBuilder<Projector>& t);
    void SetMaterialPath(AssetPath path);

private:
    void LayBlob();
    std::shared_ptr<engine::Mesh> mBlob;
    std::shared_ptr<engine::Material> mBlobMaterial;
    const engine::Material* mBlobSource = nullptr;
};

}  // namespace engine

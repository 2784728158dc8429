/*
 * Declares the material that renderers draw with: a shared shader, three name-keyed property maps,
 * an optional queue override and a change counter. The typed setters and the `_Color` and
 * `_MainTex` shorthands all end in those maps, so a value set one way can be read the other.
 * Readers can walk the maps through const references and use Version() to tell whether what they
 * cached is still current.
 */
#pragma once
// A shader plus named properties. Copy one (Material::Copy) to make a per-renderer instance.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine {

// A forward declaration is enough, since textures are only held and passed by shared_ptr here.
class Texture;

class Material {
public:
    // Null selects the fallback shader rather than leaving the material without one.
    explicit Material(std::shared_ptr<engine::Shader> shader = nullptr);
    static std::shared_ptr<Material> Create(std::string_view shaderName);
    static std::shared_ptr<Material> Create(std::shared_ptr<engine::Shader> shader);
    static std::shared_ptr<Material> Copy(const Material& other);

    std::string Name;

    // Inside the class this name hides the type, hence `engine::Shader` in the declarations around
    // it. The reference is to the member itself, so it shows the new shader after SetShader.
    const std::shared_ptr<engine::Shader>& Shader() const { return mShader; }
    // Keeps the properties; the queue follows the new shader unless one was set.
    void SetShader(std::shared_ptr<engine::Shader> shader);

    void SetColor(std::string_view name, const engine::Color& c);
    // White when unset.
    engine::Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    // Integers share the float map: SetInt(name, 3) reads back as 3.0 from GetFloat. Whole numbers
    // stay exact up to 16777216.
    void SetInt(std::string_view name, int v) { SetFloat(name, float(v)); }
    void SetVector(std::string_view name, const Vec4& v);
    Vec4 GetVector(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTextureOffset(std::string_view name, const Vec2& offset);
    void SetTextureScale(std::string_view name, const Vec2& scale);
    Vec2 GetTextureOffset(std::string_view name) const;
    Vec2 GetTextureScale(std::string_view name) const;
    // Set on this material, or one the shader reads by default (_Color, _MainTex...).
    bool HasProperty(std::string_view name) const;

    // Same entry as SetColor("_Color", ...), so it is white until one is set.
    engine::Color Color() const { return GetColor("_Color"); }
    void SetColor(const engine::Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vec2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vec2& v) { SetTextureOffset("_MainTex", v); }
    Vec2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vec2& v) { SetTextureScale("_MainTex", v); }

    // -1 follows the shader.
    int RenderQueue() const;
    // Any negative value, not just -1, hands the choice back to the shader.
    void SetRenderQueue(int queue) { mQueue = queue; }

    // Bumped on every change; renderers batch by it.
    uint64_t Version() const { return mVersion; }

    // The defaults, no shift and a scale of 1, leave texture coordinates unchanged.
    struct TexSlot {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
    };
    // The maps are sorted by name, so those of two materials can be compared by walking them in
    // step.
    const std::map<std::string, Vec4, std::less<>>& Vectors() const { return mVectors; }
    const std::map<std::string, float, std::less<>>& Floats() const { return mFloats; }
    const std::map<std::string, TexSlot, std::less<>>& Textures() const { return mTextures; }

private:
    std::shared_ptr<engine::Shader> mShader;
    std::map<std::string, Vec4, std::less<>> mVectors;  // colours and vectors
    std::map<std::string, float, std::less<>> mFloats;
    std::map<std::string, TexSlot, std::less<>> mTextures;
    // The override as set; RenderQueue() resolves it against the shader.
    int mQueue = -1;
    // Starts at 1, so a reader that remembers 0 sees a fresh material as changed.
    uint64_t mVersion = 1;
};

}  // namespace engine

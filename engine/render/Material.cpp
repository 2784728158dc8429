/*
 * Keeps a shader and its named properties in three maps: vectors (colours included), floats and
 * texture slots. Storing a property inserts or overwrites it and raises mVersion, the number that
 * tells readers to look again. Getters don't insert; for an absent name they answer a neutral
 * default. HasProperty also consults the shader's state, and RenderQueue falls back to the shader
 * when no override is set.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {

namespace {
// Properties every shader reads, so HasProperty answers as the game expects.
bool IsShaderDefault(const Shader* s, std::string_view name) {
    // These names count even without a shader, so they are tested before the null check.
    if (name == "_Color" || name == "_MainTex" || name == "_TintColor") return true;
    if (!s) return false;
    const ShaderState& st = s->State();
    if (st.model == ShaderModel::HueShift && name == "_HueFactor") return true;
    if (st.model == ShaderModel::Projector && name == "_ShadowTex") return true;
    // A negative cutoff means the shader has none; 0 still counts as a cutoff.
    if (st.alphaCutoff >= 0 && name == "_Cutoff") return true;
    if (st.shadowPass && (name == "_WorldPos" || name.starts_with("_Shadow"))) return true;
    // Only the prefix is compared, so "_ClipRange0" and "_ClipArgs0" both pass once the shader has
    // a clip rect.
    if (st.clipRects > 0 && (name.starts_with("_ClipRange") || name.starts_with("_ClipArgs")))
        return true;
    return false;
}
}  // namespace

// A null shader is replaced by "Unlit/Texture", so a default-made material still asks for
// something to draw with.
Material::Material(std::shared_ptr<engine::Shader> shader)
    : mShader(shader ? std::move(shader) : Shader::Find("Unlit/Texture")) {}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    return std::make_shared<Material>(Shader::Find(shaderName));
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<engine::Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
}

// The copy gets its own maps but shares the shader and the textures, which are held by pointer. An
// mQueue of -1 is copied as it is, so the copy goes on following the shader. The version starts
// afresh at 1.
std::shared_ptr<Material> Material::Copy(const Material& other) {
    auto m = std::make_shared<Material>(other.mShader);
    m->Name = other.Name + " (Instance)";
    m->mVectors = other.mVectors;
    m->mFloats = other.mFloats;
    m->mTextures = other.mTextures;
    m->mQueue = other.mQueue;
    return m;
}

void Material::SetShader(std::shared_ptr<engine::Shader> shader) {
    // Null leaves the current shader and version alone.
    if (!shader) return;
    mShader = std::move(shader);
    ++mVersion;
}

void Material::SetColor(std::string_view name, const engine::Color& c) {
    SetVector(name, c.ToVec4());
}

// Colours live in the vector map, so SetVector("_Color", {1, 0, 0, 1}) reads back here as opaque
// red.
engine::Color Material::GetColor(std::string_view name) const {
    auto it = mVectors.find(name);
    if (it == mVectors.end()) return engine::Color::White();
    return {it->second.x, it->second.y, it->second.z, it->second.w};
}

void Material::SetFloat(std::string_view name, float v) {
    // The map compares keys with a string_view directly, so a string is built only when the name
    // is new.
    auto it = mFloats.find(name);
    if (it == mFloats.end())
        mFloats.emplace(std::string(name), v);
    else
        it->second = v;
    ++mVersion;
}

float Material::GetFloat(std::string_view name) const {
    auto it = mFloats.find(name);
    return it == mFloats.end() ? 0.0f : it->second;
}

void Material::SetVector(std::string_view name, const Vec4& v) {
    auto it = mVectors.find(name);
    if (it == mVectors.end())
        mVectors.emplace(std::string(name), v);
    else
        it->second = v;
    ++mVersion;
}

// An absent name gives zeros here but white from GetColor, though both read the same map.
Vec4 Material::GetVector(std::string_view name) const {
    auto it = mVectors.find(name);
    return it == mVectors.end() ? Vec4(0) : it->second;
}

// Replaces only the texture: an offset or scale set earlier stays. A null texture keeps its slot,
// so HasProperty still answers true.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    auto it = mTextures.find(name);
    if (it == mTextures.end())
        mTextures.emplace(std::string(name), TexSlot{std::move(t)});
    else
        it->second.texture = std::move(t);
    ++mVersion;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto it = mTextures.find(name);
    return it == mTextures.end() ? nullptr : it->second.texture;
}

void Material::SetTextureOffset(std::string_view name, const Vec2& offset) {
    auto it = mTextures.find(name);
    // Offset and scale may be set before the texture; the new slot then holds a null texture.
    if (it == mTextures.end()) it = mTextures.emplace(std::string(name), TexSlot{}).first;
    it->second.offset = offset;
    ++mVersion;
}

void Material::SetTextureScale(std::string_view name, const Vec2& scale) {
    auto it = mTextures.find(name);
    if (it == mTextures.end()) it = mTextures.emplace(std::string(name), TexSlot{}).first;
    it->second.scale = scale;
    ++mVersion;
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
    auto it = mTextures.find(name);
    return it == mTextures.end() ? Vec2(0) : it->second.offset;
}

// The fallback of 1 matches a fresh slot's scale, so an absent texture tiles once.
Vec2 Material::GetTextureScale(std::string_view name) const {
    auto it = mTextures.find(name);
    return it == mTextures.end() ? Vec2(1) : it->second.scale;
}

bool Material::HasProperty(std::string_view name) const {
    return mVectors.contains(name) || mFloats.contains(name) || mTextures.contains(name) ||
           IsShaderDefault(mShader.get(), name);
}

int Material::RenderQueue() const {
    // 0 is a valid override; only negative values defer to the shader.
    if (mQueue >= 0) return mQueue;
    return mShader ? mShader->RenderQueue() : 2000;
}

}  // namespace engine

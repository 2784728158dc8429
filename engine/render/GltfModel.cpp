/*
 * Turns the bytes of a binary glTF file into a Model, then builds that model into scene objects.
 * Parse checks the container and has tinygltf read it through file and image callbacks that apply
 * limits of their own, then runs GltfReader's steps in a fixed order, each using arrays the
 * earlier ones filled. Geometry, poses and key values are mirrored in X on the way in, so they
 * must stay consistent with each other. A problem that stops the conversion is thrown as
 * ModelError. Build creates a fresh object tree per call but hands out the model's shared meshes,
 * materials and clips, and ModelInstance tracks the objects it built so that it can replace them.
 */
#include "engine/render/GltfModel.h"

#include "engine/render/TinyGltf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshSimplify.h"
#include "engine/render/Renderers.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

namespace engine {

ENGINE_REGISTER(ModelInstance)

namespace {
// "Entities/Puppy/Dog#Walk" names the model's clip "Walk", so scene data can pick it as a
// player's default clip.
[[maybe_unused]] const bool kModelClipsRegistered =
    (SetClipSource([](std::string_view model, std::string_view clip) {
         // The model is loaded when a clip is asked for, not when this source is registered. A
         // model that does not load and a clip name that is not found both end in a null clip, and
         // the first clip wins when two share a name.
         const auto m = Resources::Load<Model>(model);
         if (m)
             for (const auto& c : m->Clips())
                 if (c->Name() == clip) return c;
         return std::shared_ptr<AnimationClip>();
     }),
     true);
}  // namespace

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
// Nodes and vertices have limits of their own in Model; accessors and buffer views are capped
// separately in Parse.
constexpr size_t kMaxCount = 4096;  // meshes, materials, images, skins, clips...

// Copies through memcpy because p may sit at any byte address, where reading through a uint32_t
// pointer would be undefined. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// glTF gives colour factors and vertex colours in linear light, while the engine's colours are set
// here in sRGB. Input outside 0..1 is clamped first, so pow never sees a negative base. For
// example 0.5 gives 1.055 * 0.749 - 0.055, about 0.735, and 0.001 takes the straight part and
// gives 0.01292.
float SrgbFromLinear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return float(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// glTF is right-handed; we mirror X.
Vec3 Mirror(const Vec3& v) {
    return {-v.x, v.y, v.z};
}
// A mirror across X keeps the x part of a rotation's axis and turns the y and z parts round, since
// the sense of rotation flips as well. The result is built w first, the order this Quat
// constructor takes.
Quat Mirror(const Quat& q) {
    return {q.w, q.x, -q.y, -q.z};
}
// The mirror is its own inverse, so s * m * s takes a point from our space to the file's, applies
// m, and brings it back. Multiplying on one side alone would leave a reflection inside the matrix,
// and bind poses would no longer agree with the mirrored vertices and nodes.
Mat4 Mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    return s * m * s;
}

// The sub-meshes whose triangles blend over each other in the order given.
detail::KeptOrder Blended(const std::vector<std::shared_ptr<Material>>& materials) {
    // One flag per material, and so per sub-mesh, because ReadMeshes adds the two in step. A
    // missing material or shader counts as opaque, which leaves that sub-mesh's triangles free to
    // be reordered.
    detail::KeptOrder out;
    for (const auto& m : materials)
        out.push_back(m && m->Shader() && m->Shader()->State().blend != BlendMode::Opaque);
    return out;
}

}  // namespace

// One file's conversion. Every check throws with the file's name.
struct GltfReader {
    // The reader holds references, so the name, folder, parsed model and output must outlive it;
    // Parse keeps them on its stack or in its shared pointer for the whole conversion.
    const std::string& name;
    const std::string& folder;
    const tinygltf::Model& m;
    Model& out;

    // Marked noreturn so that callers can go straight on after a failed check without a return of
    // their own.
    [[noreturn]] void Fail(const std::string& why) const { throw ModelError(name + ": " + why); }

    // A window onto an accessor's elements inside a tinygltf buffer. It owns nothing, and neither
    // Get nor Index checks its arguments: Accessor has proved that elements 0 to count - 1 fit,
    // and the caller keeps i and c within count and components.
    struct View {
        const uint8_t* data = nullptr;
        size_t stride = 0, count = 0;
        int components = 0, type = 0;
        bool normalized = false;
        // Reads one component as a float, scaling integers to 0..1 or -1..1 when the accessor says
        // they are normalized. A 32-bit integer above 2^24 may be rounded by the conversion, which
        // is why vertex numbers go through Index instead.
        float Get(size_t i, int c) const {
            const uint8_t* p = data + i * stride;
            switch (type) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    std::memcpy(&f, p + c * 4, 4);
                    return f;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    return normalized ? p[c] / 255.0f : float(p[c]);
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto v = int8_t(p[c]);
                    // Signed bytes run from -128 to 127, so -128 / 127 would come to about -1.008;
                    // the max holds it at -1. The 16-bit case below does the same for -32768.
                    return normalized ? std::max(v / 127.0f, -1.0f) : float(v);
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    std::memcpy(&v, p + c * 2, 2);
                    return normalized ? v / 65535.0f : float(v);
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t v;
                    std::memcpy(&v, p + c * 2, 2);
                    return normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t v;
                    std::memcpy(&v, p + c * 4, 4);
                    return float(v);
                }
            }
            return 0;
        }
        // Reads a whole number exactly, without passing through float. Whatever is not an unsigned
        // byte or short is read as four bytes, so callers must allow no other component types than
        // the unsigned ones when they ask Accessor for the view.
        uint32_t Index(size_t i) const {
            const uint8_t* p = data + i * stride;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return p[0];
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    };

    // Returns 0 for a type it does not know. Accessor compares the component type with the
    // caller's list before it uses the size, so a type outside that list is refused before it
    // reaches the stride arithmetic.
    static int ComponentBytes(int type) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return 1;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return 2;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return 4;
        }
        return 0;
    }

    // The accessor, checked to lie inside its buffer, of `type` (TINYGLTF_TYPE_*) and one of
    // the component types allowed.
    View Accessor(int index, int type, std::initializer_list<int> componentTypes,
                  const std::string& what, size_t maxCount = Model::kMaxVertices * 3) const {
        // The checks run from the outside in: the accessor's number, its description, its buffer
        // view, the view's buffer, then the byte ranges. Each one makes the next lookup valid, so
        // their order matters.
        if (index < 0 || size_t(index) >= m.accessors.size())
            Fail(what + ": accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = m.accessors[size_t(index)];
        const std::string where = what + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) Fail(where + ": sparse accessors are not supported");
        if (a.type != type) Fail(where + ": wrong element type");
        if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) ==
            componentTypes.end())
            Fail(where + ": wrong component type");
        // Refusing an empty accessor here is what keeps a.count - 1 below from wrapping round, and
        // it lets ReadClips take the last key time without asking whether there is one.
        if (a.count == 0 || a.count > maxCount)
            Fail(where + ": count " + std::to_string(a.count) + " is out of range");
        if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
            Fail(where + ": no buffer view");
        const tinygltf::BufferView& bv = m.bufferViews[size_t(a.bufferView)];
        if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size())
            Fail(where + ": its buffer view has no buffer");
        const size_t bufferSize = m.buffers[size_t(bv.buffer)].data.size();
        // The offset is compared first, so the subtraction cannot wrap; adding offset and length
        // instead could overflow and pass. The check of the accessor's own offset further down
        // works the same way.
        if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset)
            Fail(where + ": its buffer view runs past the buffer");
        const int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        const size_t element = size_t(components) * size_t(ComponentBytes(a.componentType));
        // A stride of 0 means the elements are packed. Three float positions then have a stride of
        // 12 and span 2 * 12 + 12 = 36 bytes; interleaved at a stride of 32 they span 2 * 32 + 12
        // = 76, as the last element needs no padding after it.
        const size_t stride = bv.byteStride ? bv.byteStride : element;
        if (stride < element || stride > 252) Fail(where + ": bad byte stride");
        // (count - 1) * stride + element bytes from the offset, without overflow: count and
        // stride are small, so the product fits.
        const size_t span = (a.count - 1) * stride + element;
        if (a.byteOffset > bv.byteLength || span > bv.byteLength - a.byteOffset)
            Fail(where + ": runs past its buffer view");
        View v;
        // Both offsets count: the view's start within the buffer and the accessor's start within
        // the view. The pointer stays good as long as the parsed model's buffers are left
        // unchanged.
        v.data = m.buffers[size_t(bv.buffer)].data.data() + bv.byteOffset + a.byteOffset;
        v.stride = stride;
        v.count = a.count;
        v.components = components;
        v.type = a.componentType;
        v.normalized = a.normalized;
        return v;
    }

    // ---- textures and materials ----

    std::vector<std::shared_ptr<Texture>> textures;
    // One entry per glTF material, in file order, so a primitive's material number indexes it
    // directly. The textures list above is kept in step with the file's textures in the same way.
    std::vector<std::shared_ptr<Material>> materials;

    void ReadTextures() {
        if (m.textures.size() > kMaxCount || m.images.size() > kMaxCount) Fail("too many images");
        std::vector<std::shared_ptr<Texture>> images(m.images.size());
        for (size_t i = 0; i < m.images.size(); ++i) {
            const tinygltf::Image& img = m.images[i];
            // Holds the pixels to the form LoadImage leaves them in, four 8-bit channels and
            // exactly width * height * 4 bytes. A 2 by 2 image must have 16. An image that was
            // never filled in has no positive size and fails here.
            if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
                img.image.size() != size_t(img.width) * size_t(img.height) * 4)
                Fail("image " + std::to_string(i) + " could not be decoded");
            Image pixels;
            pixels.width = img.width;
            pixels.height = img.height;
            pixels.rgba = img.image;
            images[i] = Texture::FromImage(pixels);
            images[i]->Name = name + "/" + (img.name.empty() ? std::to_string(i) : img.name);
        }
        for (size_t i = 0; i < m.textures.size(); ++i) {
            const tinygltf::Texture& t = m.textures[i];
            if (t.source < 0 || size_t(t.source) >= images.size()) {
                // A texture without a usable image still takes its place as null, because
                // materials refer to textures by number. Skipping it would shift every later
                // number by one.
                textures.push_back(nullptr);
                continue;
            }
            std::shared_ptr<Texture> tex = images[size_t(t.source)];
            if (t.sampler >= 0 && size_t(t.sampler) < m.samplers.size()) {
                const tinygltf::Sampler& s = m.samplers[size_t(t.sampler)];
                if (s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE)
                    tex->WrapMode = TextureWrapMode::Clamp;
                if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) tex->Filter = FilterMode::Point;
            }
            textures.push_back(tex);
        }
    }

    // Needs the textures list filled first. Each material starts from a named shader picked by
    // alpha mode, with the double-sided form chosen by adding to the name: BLEND with doubleSided
    // set gives "Model/Transparent Double Sided".
    void ReadMaterials() {
        if (m.materials.size() > kMaxCount) Fail("too many materials");
        for (const tinygltf::Material& mat : m.materials) {
            std::string shader = mat.alphaMode == "BLEND"  ? "Model/Transparent"
                                 : mat.alphaMode == "MASK" ? "Model/Cutout"
                                                           : "Model/Lit";
            if (mat.doubleSided) shader += " Double Sided";
            auto material = Material::Create(shader);
            material->Name = mat.name;
            // The factor is linear light and is converted to sRGB, apart from alpha, which is
            // coverage and not a colour and so is just clamped. A factor without four entries
            // leaves the shader's own colour in place.
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                material->SetColor({SrgbFromLinear(f[0]), SrgbFromLinear(f[1]),
                                    SrgbFromLinear(f[2]), float(std::clamp(f[3], 0.0, 1.0))});
            const int t = mat.pbrMetallicRoughness.baseColorTexture.index;
            if (t >= 0 && size_t(t) < textures.size() && textures[size_t(t)])
                material->SetMainTexture(textures[size_t(t)]);
            if (mat.alphaMode == "MASK") material->SetFloat("_Cutoff", float(mat.alphaCutoff));
            materials.push_back(std::move(material));
        }
    }

    // Makes a new material per call, for primitives that name no material or one that does not
    // exist.
    std::shared_ptr<Material> DefaultMaterial() {
        auto mat = Material::Create("Model/Lit");
        mat->Name = "Default";
        return mat;
    }

    // ---- meshes ----

    // Stand-ins the art tools stored with a mesh (tools/art/bake_standins), finest first:
    // each the mesh's own vertices by number and triangles between them.
    struct StoredLevel {
        // The limit that goes with this level; limits fall strictly from one level to the next.
        float maxPixelsPerUnit = 0;
        // The triangles index into sources, and sources hold the mesh's vertex numbers. With
        // sources 10, 40, 7 the triangle 0, 1, 2 joins mesh vertices 10, 40 and 7. Counts split
        // the triangle list by sub-mesh, in indices and not in triangles.
        std::vector<uint32_t> sources, triangles, counts;
    };
    struct Stored {
        bool present = false;       // the file has them: none made at load
        bool cacheOrdered = false;  // the file's triangles are already in vertex-cache order
        std::vector<StoredLevel> levels;
    };

    // What ReadMeshes makes of one glTF mesh before any skin is known. ReadSkins turns it into one
    // or more of the model's mesh entries, depending on which skins the nodes pair it with.
    struct Geometry {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials;
        int maxBone = -1;  // highest bone number a vertex uses; -1: no skin data
        Stored stored;
    };

    static std::vector<uint32_t> Indices(const View& v) {
        std::vector<uint32_t> out(v.count);
        for (size_t i = 0; i < v.count; ++i) out[i] = v.Index(i);
        return out;
    }

    // The mesh's "extras": {"standIns": {"vertexCount": N, "cacheOrdered": true, "levels":
    // [{"maxPixelsPerUnit": 123.4, "vertices": accessor, "triangles": accessor, "counts":
    // [indices per primitive]}]}}, checked against the mesh read; throws ModelError when
    // they do not fit it.
    Stored ReadStored(const tinygltf::Value& record, const Mesh& mesh,
                      const std::string& what) const {
        Stored out;
        auto refuse = [&](const std::string& why) { Fail(what + ": its stand-ins " + why); };
        if (!record.IsObject()) refuse("are not an object");
        // Refuses a key that is missing or not a number, so the value returned is one the file
        // really gave.
        auto number = [&](const tinygltf::Value& o, const char* key) {
            if (!o.Has(key) || !o.Get(key).IsNumber()) refuse(std::string("lack '") + key + "'");
            return o.Get(key).GetNumberAsDouble();
        };
        if (number(record, "vertexCount") != double(mesh.vertices.size()))
            refuse("were made for another vertex count");
        out.cacheOrdered = record.Has("cacheOrdered") && record.Get("cacheOrdered").IsBool() &&
                           record.Get("cacheOrdered").Get<bool>();
        // The parser drops an empty list: a mesh with no stand-ins worth having.
        static const tinygltf::Value kNone;
        if (record.Has("levels") && !record.Get("levels").IsArray()) refuse("lack 'levels'");
        // An absent list reads as the null value, whose length is 0, so the loop below is skipped
        // and the result is present with no levels.
        const tinygltf::Value& levels = record.Has("levels") ? record.Get("levels") : kNone;
        if (levels.ArrayLen() > 16) refuse("are too many");
        const size_t subMeshes = size_t(mesh.SubMeshCount());
        // Starting from infinity lets the first level have any finite limit above zero. After that
        // each must be smaller than the last: 120, 60, 30 passes, while 60, 60 is refused.
        float lastLimit = std::numeric_limits<float>::infinity();
        for (size_t l = 0; l < levels.ArrayLen(); ++l) {
            const tinygltf::Value& level = levels.Get(int(l));
            if (!level.IsObject()) refuse("have a level that is not an object");
            StoredLevel s;
            s.maxPixelsPerUnit = float(number(level, "maxPixelsPerUnit"));
            if (!std::isfinite(s.maxPixelsPerUnit) || s.maxPixelsPerUnit <= 0 ||
                s.maxPixelsPerUnit >= lastLimit)
                refuse("have limits that do not fall from level to level");
            lastLimit = s.maxPixelsPerUnit;
            const std::initializer_list<int> kinds = {TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT};
            // These accessors go through the same bounds checks as the mesh's own data. Sources
            // are then checked against the mesh's vertices and triangles against the sources, so
            // following both steps cannot leave either array.
            s.sources = Indices(Accessor(int(number(level, "vertices")), TINYGLTF_TYPE_SCALAR,
                                         kinds, what + " stand-in vertices"));
            for (const uint32_t v : s.sources)
                if (v >= mesh.vertices.size()) refuse("use a vertex the mesh does not have");
            s.triangles = Indices(Accessor(int(number(level, "triangles")), TINYGLTF_TYPE_SCALAR,
                                           kinds, what + " stand-in triangles"));
            if (s.triangles.size() % 3) refuse("have a broken triangle");
            for (const uint32_t i : s.triangles)
                if (i >= s.sources.size()) refuse("have an index past their vertices");
            // The file's counter-clockwise fronts turn clockwise, as the mesh's did.
            for (size_t i = 0; i < s.triangles.size(); i += 3)
                std::swap(s.triangles[i + 1], s.triangles[i + 2]);
            if (!level.Has("counts") || !level.Get("counts").IsArray() ||
                level.Get("counts").ArrayLen() != subMeshes)
                refuse("do not have one count per primitive");
            // The counts must add up to the whole list, or some triangles would belong to no
            // sub-mesh. For 30 indices and two sub-meshes, 18 and 12 pass, 18 and 9 miss a
            // triangle, and 17 and 13 break one.
            size_t sum = 0;
            for (size_t c = 0; c < subMeshes; ++c) {
                const tinygltf::Value& n = level.Get("counts").Get(int(c));
                // The range is checked while the number is still a double, so the cast to uint32_t
                // below cannot overflow.
                if (!n.IsNumber() || n.GetNumberAsDouble() < 0 ||
                    n.GetNumberAsDouble() > double(s.triangles.size()))
                    refuse("have a bad count");
                s.counts.push_back(uint32_t(n.GetNumberAsDouble()));
                if (s.counts.back() % 3) refuse("have a broken triangle");
                sum += s.counts.back();
            }
            if (sum != s.triangles.size()) refuse("have counts that miss triangles");
            out.levels.push_back(std::move(s));
        }
        out.present = true;
        return out;
    }
    // One entry per glTF mesh, in file order; nodes look their mesh up here by number.
    std::vector<Geometry> geometry;

    // Joins a glTF mesh's primitives into a single Mesh with one sub-mesh per primitive. The
    // vertex arrays run in parallel, so a primitive that lacks an attribute the mesh keeps must
    // fill its share with a neutral value; otherwise later primitives' data would land on the
    // wrong vertices.
    void ReadMeshes() {
        if (m.meshes.size() > kMaxCount) Fail("too many meshes");
        for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
            const tinygltf::Mesh& src = m.meshes[mi];
            const std::string what = "mesh '" + src.name + "'";
            Geometry g;
            g.mesh = Mesh::Create();
            g.mesh->Name = src.name;
            Mesh& mesh = *g.mesh;
            // Colours and skin data are looked for across all primitives before any is read. When
            // the second primitive has colours and the first does not, the first must already be
            // padded by the time the second adds its own.
            bool anyNormals = true, anyColors = false, anySkin = false;
            for (const tinygltf::Primitive& p : src.primitives) {
                anyColors |= p.attributes.count("COLOR_0") > 0;
                anySkin |= p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0");
            }
            for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = src.primitives[pi];
                const std::string at = what + " primitive " + std::to_string(pi);
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
                    Log::WarningF("{}: {} is not made of triangles; skipped", name, at);
                    continue;
                }
                auto attr = [&](const char* key) {
                    auto it = p.attributes.find(key);
                    return it == p.attributes.end() ? -1 : it->second;
                };
                if (attr("POSITION") < 0) Fail(at + " has no positions");
                const View pos =
                    Accessor(attr("POSITION"), TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT},
                             at + " positions", Model::kMaxVertices);
                // The number of vertices already in the mesh from earlier primitives. The resize
                // calls below fill up to base + n, and this primitive's indices are shifted by it.
                const size_t base = mesh.vertices.size();
                const size_t n = pos.count;
                if (base + n > Model::kMaxVertices) Fail(what + " has too many vertices");
                for (size_t i = 0; i < n; ++i) {
                    const Vec3 v(pos.Get(i, 0), pos.Get(i, 1), pos.Get(i, 2));
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                        Fail(at + ": a position is not a number");
                    mesh.vertices.push_back(Mirror(v));
                }
                // Each attribute must have one element per position. The loops below run to n, the
                // position count, so a shorter attribute would be read past its checked range.
                auto sameCount = [&](const View& v, const std::string& kind) {
                    if (v.count != n) Fail(at + ": " + kind + " and positions differ in count");
                };
                if (attr("NORMAL") >= 0) {
                    const View nv = Accessor(attr("NORMAL"), TINYGLTF_TYPE_VEC3,
                                             {TINYGLTF_COMPONENT_TYPE_FLOAT}, at + " normals");
                    sameCount(nv, "normals");
                    for (size_t i = 0; i < n; ++i)
                        mesh.normals.push_back(
                            Mirror(Vec3(nv.Get(i, 0), nv.Get(i, 1), nv.Get(i, 2))));
                } else {
                    // The upward normal is a placeholder that keeps the array aligned. One
                    // primitive without normals makes the whole mesh recalculate them at the end,
                    // including the parts whose normals came from the file.
                    anyNormals = false;
                    mesh.normals.resize(base + n, Vec3(0, 1, 0));
                }
                if (attr("TEXCOORD_0") >= 0) {
                    const View uv = Accessor(
                        attr("TEXCOORD_0"), TINYGLTF_TYPE_VEC2,
                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                        at + " texture coordinates");
                    sameCount(uv, "texture coordinates");
                    // glTF's texture rows run top-down; ours bottom-up.
                    for (size_t i = 0; i < n; ++i)
                        mesh.uv.emplace_back(uv.Get(i, 0), 1 - uv.Get(i, 1));
                } else {
                    mesh.uv.resize(base + n, Vec2(0));
                }
                if (attr("COLOR_0") >= 0) {
                    const int idx = attr("COLOR_0");
                    // The element type has to be looked at before Accessor is called, as both
                    // three and four channels are accepted. An index past the end is left for
                    // Accessor to refuse; the test here just keeps the peek inside the array.
                    const bool rgba = idx < int(m.accessors.size()) &&
                                      m.accessors[size_t(idx)].type == TINYGLTF_TYPE_VEC4;
                    const View c = Accessor(
                        idx, rgba ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                        at + " colours");
                    sameCount(c, "colours");
                    for (size_t i = 0; i < n; ++i)
                        mesh.colors.push_back(
                            {SrgbFromLinear(c.Get(i, 0)), SrgbFromLinear(c.Get(i, 1)),
                             SrgbFromLinear(c.Get(i, 2)), rgba ? c.Get(i, 3) : 1.0f});
                } else if (anyColors) {
                    // White, because the whole mesh moves to vertex-coloured materials at the end,
                    // including the primitives that came without colours.
                    mesh.colors.resize(base + n, Color::White());
                }
                if (attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0) {
                    const View j = Accessor(attr("JOINTS_0"), TINYGLTF_TYPE_VEC4,
                                            {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                            at + " bone numbers");
                    const View w = Accessor(
                        attr("WEIGHTS_0"), TINYGLTF_TYPE_VEC4,
                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                        at + " bone weights");
                    sameCount(j, "bone numbers");
                    sameCount(w, "bone weights");
                    for (size_t i = 0; i < n; ++i) {
                        Vec4 weight(w.Get(i, 0), w.Get(i, 1), w.Get(i, 2), w.Get(i, 3));
                        glm::u8vec4 bone(0);
                        for (int k = 0; k < 4; ++k) {
                            // Negative or non-finite weights are treated as zero, so they neither
                            // pull on the vertex nor spoil the sum used to scale the others.
                            if (!std::isfinite(weight[k]) || weight[k] < 0) weight[k] = 0;
                            const float b = j.Get(i, k);
                            if (weight[k] == 0) continue;  // unused slots may hold anything
                            if (b >= Model::kMaxVertices) Fail(at + ": bad bone number");
                            // The true number goes into maxBone while the stored one is capped to
                            // fit a byte. Bone 300 is stored as 255 but recorded as 300, and
                            // ReadSkins then refuses it, since a skin has at most kMaxBones bones.
                            g.maxBone = std::max(g.maxBone, int(b));
                            bone[k] = uint8_t(std::min(b, 255.0f));
                        }
                        // Scales the weights to add up to 1: 0.5 and 0.25 become about 0.667 and
                        // 0.333. A vertex with no usable weight is tied wholly to bone 0, which
                        // also avoids dividing by zero, and it does not raise maxBone.
                        const float sum = weight.x + weight.y + weight.z + weight.w;
                        mesh.boneWeights.push_back(sum > 0 ? weight / sum : Vec4(1, 0, 0, 0));
                        mesh.boneIndices.push_back(bone);
                    }
                } else if (anySkin) {
                    // Unskinned primitives of a skinned mesh follow bone 0 at full weight, so that
                    // the weight and index arrays still match the vertices one for one.
                    mesh.boneWeights.resize(base + n, Vec4(1, 0, 0, 0));
                    mesh.boneIndices.resize(base + n, glm::u8vec4(0));
                }
                // Indices, offset to this primitive's vertices.
                std::vector<uint32_t> tris;
                if (p.indices >= 0) {
                    const View iv = Accessor(p.indices, TINYGLTF_TYPE_SCALAR,
                                             {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                                             at + " indices");
                    tris.reserve(iv.count);
                    for (size_t i = 0; i < iv.count; ++i) {
                        const uint32_t k = iv.Index(i);
                        // Compared with this primitive's own vertex count, before the shift. An
                        // index too large for it could otherwise land on another primitive's
                        // vertices and go unnoticed. With base 100, index 2 becomes 102.
                        if (k >= n)
                            Fail(at + ": index " + std::to_string(k) + " past the vertices");
                        tris.push_back(uint32_t(base) + k);
                    }
                } else {
                    // Without an index list the vertices are taken in order, three to a triangle.
                    for (size_t i = 0; i < n; ++i) tris.push_back(uint32_t(base + i));
                }
                // Drops one or two left-over indices, so 11 become 9. The swap below steps by
                // three and relies on this.
                tris.resize(tris.size() / 3 * 3);
                // Mirrored, the file's counter-clockwise fronts must turn clockwise, ours.
                for (size_t i = 0; i < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
                // Noted before the insert, so it marks where this primitive's triangles begin.
                const uint32_t start = uint32_t(mesh.triangles.size());
                mesh.triangles.insert(mesh.triangles.end(), tris.begin(), tris.end());
                mesh.subMeshes.push_back({start, uint32_t(tris.size())});
                // Exactly one material is added for each sub-mesh. A skipped primitive adds
                // neither, so the two lists stay in step.
                if (p.material >= 0 && size_t(p.material) < materials.size())
                    g.materials.push_back(materials[size_t(p.material)]);
                else
                    g.materials.push_back(DefaultMaterial());
            }
            // Runs after all primitives, since one coloured primitive switches the whole mesh.
            if (anyColors)
                for (auto& mat : g.materials) mat = VertexColored(*mat);
            if (!anyNormals) mesh.RecalculateNormals();
            // A single range would just restate the whole triangle list, so it is dropped.
            if (mesh.subMeshes.size() == 1) mesh.subMeshes.clear();
            // With no weight above zero anywhere the skin data says nothing, so the mesh becomes a
            // plain one. ReadSkins tests the same maxBone and then ignores a skin set on its node.
            if (g.maxBone < 0) mesh.boneWeights.clear(), mesh.boneIndices.clear();
            // Read after the vertices and sub-meshes are complete, because the stored data is
            // checked against their final counts.
            if (src.extras.IsObject() && src.extras.Has("standIns")) {
                try {
                    g.stored = ReadStored(src.extras.Get("standIns"), mesh, what);
                } catch (const ModelError& e) {
                    // The full mesh is sound; only its stand-ins are made again.
                    Log::WarningF("{}; they are made again", e.what());
                }
            }
            if (!g.stored.cacheOrdered) detail::OptimizeTriangleOrder(mesh, Blended(g.materials));
            mesh.MarkChanged();
            geometry.push_back(std::move(g));
        }
    }

    std::map<const Material*, std::shared_ptr<Material>> colored;
    // Returns a copy of the material that uses the vertex-coloured form of its shader, made once
    // per source material so that meshes sharing a material share the copy as well. The shader is
    // found by name: "Model/Lit" leads to "Model/Lit Colored". The uncoloured material is left
    // alone for meshes without colours.
    std::shared_ptr<Material> VertexColored(const Material& mat) {
        auto& slot = colored[&mat];
        if (!slot) {
            slot = Material::Copy(mat);
            slot->SetShader(Shader::Find(mat.Shader()->Name() + " Colored"));
        }
        return slot;
    }

    // ---- nodes and skins ----

    std::vector<int> parent;
    // True for nodes reached from the scene's roots. Nodes outside it are given no name, path or
    // object, so ReadSkins and ReadClips test this before they rely on a node.
    std::vector<bool> inScene;

    // Proves that the nodes form a set of trees before anything walks them, then fills in names,
    // paths and poses from the roots down. The walk below and Model::Build have no loop check of
    // their own and depend on this.
    void ReadNodes() {
        if (m.nodes.size() > Model::kMaxNodes) Fail("too many nodes");
        const size_t count = m.nodes.size();
        parent.assign(count, -1);
        for (size_t i = 0; i < count; ++i)
            for (int c : m.nodes[i].children) {
                if (c < 0 || size_t(c) >= count)
                    Fail("node " + std::to_string(i) + " has a missing child");
                // A parent that is already set also catches a child listed twice by the same node,
                // and the second test catches a node that lists itself.
                if (parent[size_t(c)] != -1 || size_t(c) == i)
                    Fail("node " + std::to_string(c) + " has more than one parent");
                parent[size_t(c)] = int(i);
            }
        // No loops: every chain of parents ends within the node count.
        for (size_t i = 0; i < count; ++i) {
            // Having one parent each does not rule out a ring, such as node 1 under 2 and 2 under
            // 1. A chain without a loop ends after fewer steps than there are nodes, so going past
            // that number proves a ring.
            int p = parent[i];
            for (size_t steps = 0; p != -1; ++steps) {
                if (steps > count) Fail("the node tree has a loop");
                p = parent[size_t(p)];
            }
        }
        std::vector<int> roots;
        if (!m.scenes.empty()) {
            // When the file names no default scene, its first one is used. Without any scenes at
            // all, every node without a parent becomes a root.
            const int s = m.defaultScene >= 0 ? m.defaultScene : 0;
            if (size_t(s) >= m.scenes.size()) Fail("the default scene does not exist");
            for (int r : m.scenes[size_t(s)].nodes) {
                if (r < 0 || size_t(r) >= count) Fail("the scene names a missing node");
                if (parent[size_t(r)] != -1) Fail("a scene root has a parent");
                // A root listed twice would be walked and built twice, with the second object
                // taking over the first one's place in Build's table.
                if (std::find(roots.begin(), roots.end(), r) != roots.end())
                    Fail("a scene root is listed twice");
                roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                if (parent[i] == -1) roots.push_back(int(i));
        }
        out.mRoots = roots;
        // Sized for all nodes, not just those in the scene, so that node numbers from the file
        // stay valid as indices.
        out.mNodes.resize(count);
        inScene.assign(count, false);
        // Names and paths from the roots down.
        std::vector<int> stack(roots.rbegin(), roots.rend());
        // Parents come off the stack before their children, so a parent's path is ready when the
        // child adds to it. Roots and children are pushed in reverse to be visited in file order.
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            inScene[size_t(i)] = true;
            const tinygltf::Node& src = m.nodes[size_t(i)];
            Model::Node& node = out.mNodes[size_t(i)];
            node.name = src.name.empty() ? "Node" + std::to_string(i) : src.name;
            // A slash separates the steps of a path, so one inside a name would look like an extra
            // level: "Arm/L" becomes "Arm_L".
            std::replace(node.name.begin(), node.name.end(), '/', '_');
            // Paths begin at the scene root's own name, as in "Body/Arm", and do not include the
            // object the model is built under. ReadClips uses them to say which node a curve
            // moves.
            node.path = parent[size_t(i)] == -1
                            ? node.name
                            : out.mNodes[size_t(parent[size_t(i)])].path + "/" + node.name;
            node.children = src.children;
            for (auto it = src.children.rbegin(); it != src.children.rend(); ++it)
                stack.push_back(*it);
            ReadPose(src, node, i);
        }
    }

    // Fills a node's local pose, mirrored, from either a matrix or separate parts. Whatever the
    // file leaves out keeps the node's default value.
    void ReadPose(const tinygltf::Node& src, Model::Node& node, int index) const {
        auto finite = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
        };
        const std::string what = "node '" + node.name + "' (" + std::to_string(index) + ")";
        if (!finite(src.matrix) || !finite(src.translation) || !finite(src.rotation) ||
            !finite(src.scale))
            Fail(what + ": its transform is not a number");
        if (src.matrix.size() == 16) {
            Mat4 mat;
            // glTF lists a matrix column by column, as glm stores it, so elements 12, 13 and 14
            // are the translation and end up in mat[3].
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) mat[c][r] = float(src.matrix[size_t(c * 4 + r)]);
            mat = Mirror(mat);
            node.position = Vec3(mat[3]);
            // The length of each of the first three columns is the scale along that axis; dividing
            // it out leaves the rotation. With a zero length there is nothing to divide by, and
            // the rotation stays at its default.
            node.scale = {glm::length(Vec3(mat[0])), glm::length(Vec3(mat[1])),
                          glm::length(Vec3(mat[2]))};
            if (node.scale.x > 0 && node.scale.y > 0 && node.scale.z > 0) {
                const glm::mat3 rot{Vec3(mat[0]) / node.scale.x, Vec3(mat[1]) / node.scale.y,
                                    Vec3(mat[2]) / node.scale.z};
                node.rotation = glm::normalize(glm::quat_cast(rot));
            }
            // A matrix stands alone: once one is given, the separate translation, rotation and
            // scale are not looked at.
            return;
        }
        if (src.translation.size() == 3)
            node.position = Mirror(Vec3(float(src.translation[0]), float(src.translation[1]),
                                        float(src.translation[2])));
        if (src.rotation.size() == 4) {
            // The file stores x, y, z, w, while this constructor takes w first.
            Quat q(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]),
                   float(src.rotation[2]));
            // A quaternion of no length cannot be normalized, and dividing by it would spread NaN
            // through the pose.
            if (glm::length(q) < 1e-6f) Fail(what + ": zero rotation");
            node.rotation = Mirror(glm::normalize(q));
        }
        // Scale needs no mirroring: flipping X before and after a scale along the axes cancels
        // out.
        if (src.scale.size() == 3)
            node.scale = {float(src.scale[0]), float(src.scale[1]), float(src.scale[2])};
    }

    // Reads the skins, then settles which mesh each scene node draws. It needs the geometry from
    // ReadMeshes and the inScene flags from ReadNodes.
    void ReadSkins() {
        if (m.skins.size() > kMaxCount) Fail("too many skins");
        std::vector<std::vector<Mat4>> bindPoses;
        for (size_t si = 0; si < m.skins.size(); ++si) {
            const tinygltf::Skin& s = m.skins[si];
            const std::string what = "skin '" + s.name + "'";
            if (s.joints.empty()) Fail(what + " has no bones");
            // The bone palette a skinned draw uploads has room for this many, so a larger skin is
            // refused at load.
            if (s.joints.size() > size_t(detail::kMaxBones))
                Fail(what + " has " + std::to_string(s.joints.size()) + " bones; at most " +
                     std::to_string(detail::kMaxBones) + " are drawn");
            Model::Skin skin;
            for (int j : s.joints) {
                // Build creates objects for scene nodes alone and takes each bone's transform
                // without a null check, so a bone outside the scene has to be refused here.
                if (j < 0 || size_t(j) >= m.nodes.size() || !inScene[size_t(j)])
                    Fail(what + ": a bone is not a node of the scene");
                skin.joints.push_back(j);
            }
            // Without inverse bind matrices each bone gets the identity, as glTF defines it.
            std::vector<Mat4> poses(s.joints.size(), Mat4(1));
            if (s.inverseBindMatrices >= 0) {
                const View v = Accessor(s.inverseBindMatrices, TINYGLTF_TYPE_MAT4,
                                        {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " bind poses");
                // Extra matrices are tolerated and ignored; too few would leave the loop below
                // reading past the view.
                if (v.count < s.joints.size()) Fail(what + ": fewer bind poses than bones");
                for (size_t b = 0; b < poses.size(); ++b) {
                    Mat4 mat;
                    for (int k = 0; k < 16; ++k) {
                        const float f = v.Get(b, k);
                        if (!std::isfinite(f)) Fail(what + ": a bind pose is not a number");
                        // Column first: element 13 goes to column 3, row 1. The mirror is applied
                        // once the whole matrix is in place.
                        mat[k / 4][k % 4] = f;
                    }
                    poses[b] = Mirror(mat);
                }
            }
            bindPoses.push_back(std::move(poses));
            out.mSkins.push_back(std::move(skin));
        }
        // Meshes: plain, or one copy per skin that poses it.
        std::map<std::pair<int, int>, int> entries;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            if (!inScene[i]) continue;
            const tinygltf::Node& src = m.nodes[i];
            if (src.mesh < 0) continue;
            if (size_t(src.mesh) >= geometry.size())
                Fail("node '" + src.name + "' has a missing mesh");
            if (src.skin >= 0 && size_t(src.skin) >= out.mSkins.size())
                Fail("node '" + src.name + "' has a missing skin");
            const Geometry& g = geometry[size_t(src.mesh)];
            // The skin counts only when the mesh has usable weights. Otherwise the node is treated
            // as plain, and -1 is what gets stored in it, so Build gives it an ordinary renderer.
            const int skin = g.maxBone >= 0 ? src.skin : -1;
            // Keyed by mesh and skin together. If three nodes draw mesh 2 with skins 0, 0 and 1,
            // two entries are made and the first two nodes share one. The value is the position
            // the new entry will take once pushed at the end of the block.
            auto [it, fresh] = entries.try_emplace({src.mesh, skin}, int(out.mMeshes.size()));
            if (fresh) {
                Model::MeshEntry e;
                e.materials = g.materials;
                if (skin < 0) {
                    e.mesh = g.mesh;
                } else {
                    // Checked for each pairing, because the same mesh may be posed by skins with
                    // different numbers of bones. It makes every weighted bone number a valid
                    // index into the skin.
                    if (size_t(g.maxBone) >= out.mSkins[size_t(skin)].joints.size())
                        Fail("mesh '" + g.mesh->Name + "' uses a bone its skin does not have");
                    // Bind poses are kept on the mesh, so each skin needs its own copy; writing
                    // them to the shared geometry would overwrite those of another skin.
                    e.mesh = g.mesh->Clone();
                    e.mesh->Name = g.mesh->Name;
                    e.mesh->bindPoses = bindPoses[size_t(skin)];
                }
                // Once per loaded model, shared by every instance.
                if (e.mesh->Lods().empty() && g.stored.present) {
                    std::vector<Mesh::Lod> lods;
                    for (const StoredLevel& l : g.stored.levels)
                        lods.push_back(
                            {detail::StandInFrom(*e.mesh, l.sources, l.triangles, l.counts),
                             l.maxPixelsPerUnit});
                    e.mesh->SetLods(std::move(lods));
                } else if (e.mesh->Lods().empty()) {
                    e.mesh->SetLods(detail::MakeStandIns(*e.mesh, Blended(e.materials)));
                }
                out.mMeshes.push_back(std::move(e));
            }
            out.mNodes[i].mesh = it->second;
            out.mNodes[i].skin = skin;
        }
    }

    // ---- clips ----

    void ReadClips() {
        if (m.animations.size() > kMaxCount) Fail("too many clips");
        for (size_t ai = 0; ai < m.animations.size(); ++ai) {
            const tinygltf::Animation& a = m.animations[ai];
            const std::string clipName = a.name.empty() ? "Clip" + std::to_string(ai) : a.name;
            const std::string what = "clip '" + clipName + "'";
            auto clip = std::make_shared<AnimationClip>(clipName);
            // Grows to the latest key of any channel that is kept, and becomes the clip's length.
            // Channels skipped below do not stretch it.
            float length = 0;
            for (const tinygltf::AnimationChannel& ch : a.channels) {
                if (ch.sampler < 0 || size_t(ch.sampler) >= a.samplers.size())
                    Fail(what + ": a channel has no sampler");
                if (ch.target_node < 0 || size_t(ch.target_node) >= m.nodes.size())
                    Fail(what + ": a channel moves a missing node");
                // A node outside the scene has no path and is never built, so there is nothing for
                // the curve to move.
                if (!inScene[size_t(ch.target_node)]) continue;
                const tinygltf::AnimationSampler& s = a.samplers[size_t(ch.sampler)];
                int width = 0;
                const char* prop = nullptr;
                int type = 0;
                if (ch.target_path == "translation")
                    width = 3, prop = "localPosition.", type = TINYGLTF_TYPE_VEC3;
                else if (ch.target_path == "rotation")
                    width = 4, prop = "localRotation.", type = TINYGLTF_TYPE_VEC4;
                else if (ch.target_path == "scale")
                    width = 3, prop = "localScale.", type = TINYGLTF_TYPE_VEC3;
                else
                    continue;  // morph weights: not drawn
                const bool cubic = s.interpolation == "CUBICSPLINE";
                const bool step = s.interpolation == "STEP";
                const View times = Accessor(s.input, TINYGLTF_TYPE_SCALAR,
                                            {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " times");
                const View values =
                    Accessor(s.output, type,
                             {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE,
                              TINYGLTF_COMPONENT_TYPE_SHORT},
                             what + " values");
                const size_t keys = times.count;
                // A cubic sampler stores three values per key: the incoming tangent, the value and
                // the outgoing tangent. Four keys therefore need 12 values, against 4 for the
                // other kinds.
                if (values.count != keys * (cubic ? 3 : 1))
                    Fail(what + ": times and values differ in count");
                std::vector<float> t(keys);
                for (size_t k = 0; k < keys; ++k) {
                    t[k] = times.Get(k, 0);
                    if (!std::isfinite(t[k]) || t[k] < 0) Fail(what + ": a bad key time");
                    // Times must rise strictly. Two keys at one time would leave no span between
                    // them, and the step case below relies on a gap above zero.
                    if (k > 0 && t[k] <= t[k - 1]) Fail(what + ": key times must increase");
                }
                length = std::max(length, t.back());
                // Values per key (and tangents for cubic), mirrored into our space.
                auto sample = [&](size_t i) {
                    // Applies the same mirror as the Mirror functions, but on a vector in the
                    // file's x, y, z, w order. Tangents go through it too: they are rates of
                    // change of the same components, so their signs flip alike. Scale is passed on
                    // as it is.
                    Vec4 v(0);
                    for (int c = 0; c < width; ++c) {
                        v[c] = values.Get(i, c);
                        if (!std::isfinite(v[c])) Fail(what + ": a value is not a number");
                    }
                    if (width == 4)
                        v = {v.x, -v.y, -v.z, v.w};
                    else if (ch.target_path == "translation")
                        v.x = -v.x;
                    return v;
                };
                std::vector<Vec4> val(keys), in(keys), outT(keys);
                for (size_t k = 0; k < keys; ++k) {
                    if (cubic) {
                        in[k] = sample(k * 3);
                        val[k] = sample(k * 3 + 1);
                        outT[k] = sample(k * 3 + 2);
                    } else {
                        // A quaternion and its negative are the same rotation, but each component
                        // gets its own curve, so a change of sign would send the blend the long
                        // way through values near zero. The comparison is with the previous key as
                        // already adjusted: after (0, 0, 0, 1), the key (0, 0, -0.1, -0.995) is
                        // stored as (0, 0, 0.1, 0.995).
                        val[k] = sample(k);
                        // Rotations the short way from key to key.
                        if (width == 4 && k > 0 && glm::dot(val[k], val[k - 1]) < 0)
                            val[k] = -val[k];
                    }
                }
                const std::string path = out.mNodes[size_t(ch.target_node)].path;
                static const char kAxes[] = {'x', 'y', 'z', 'w'};
                for (int c = 0; c < width; ++c) {
                    std::vector<Keyframe> frames;
                    if (cubic) {
                        for (size_t k = 0; k < keys; ++k)
                            frames.push_back({t[k], val[k][c], in[k][c], outT[k][c]});
                        clip->SetCurve(path, std::string(prop) + kAxes[c], AnimationCurve(frames));
                        continue;
                    }
                    // Steps are imitated with straight lines by adding a second point close to the
                    // next key. Value 1 at time 0 and 2 at 0.5 become the points (0, 1), (0.4999,
                    // 1) and (0.5, 2). For keys less than 0.0002 apart half the gap is used, so
                    // the extra point stays between them.
                    std::vector<std::pair<float, float>> pairs;
                    for (size_t k = 0; k < keys; ++k) {
                        pairs.emplace_back(t[k], val[k][c]);
                        // A step holds its value until just before the next key.
                        if (step && k + 1 < keys)
                            pairs.emplace_back(t[k + 1] - std::min(1e-4f, (t[k + 1] - t[k]) / 2),
                                               val[k][c]);
                    }
                    clip->SetCurve(path, std::string(prop) + kAxes[c],
                                   AnimationCurve::Linear(pairs));
                }
            }
            clip->SetLength(length);
            ReadClipExtras(a.extras, *clip, what);
            out.mClips.push_back(std::move(clip));
        }
    }

    // Optional "extras": {"wrapMode": "Loop", "events": [{"time": 0.5, "function": "OnStep",
    // "string": "left"}]}, as the clip files have them.
    void ReadClipExtras(const tinygltf::Value& extras, AnimationClip& clip,
                        const std::string& what) const {
        // Extras are optional, so a clip without them is left as it is. Once a wrap mode or an
        // event list is given, though, a malformed one fails the whole model.
        if (!extras.IsObject()) return;
        if (extras.Has("wrapMode")) {
            const tinygltf::Value& w = extras.Get("wrapMode");
            bool known = false;
            // The name must match one of the engine's own wrap modes exactly. A value that is not
            // a string matches none and ends in the same error.
            for (WrapMode mode : {WrapMode::Default, WrapMode::Once, WrapMode::Loop,
                                  WrapMode::PingPong, WrapMode::ClampForever})
                if (w.IsString() && w.Get<std::string>() == WrapModeName(mode))
                    clip.SetWrapMode(mode), known = true;
            if (!known) Fail(what + ": unknown wrap mode");
        }
        if (!extras.Has("events")) return;
        const tinygltf::Value& list = extras.Get("events");
        if (!list.IsArray() || list.ArrayLen() > 1024) Fail(what + ": events must be a list");
        for (size_t i = 0; i < list.ArrayLen(); ++i) {
            const tinygltf::Value& e = list.Get(int(i));
            if (!e.IsObject() || !e.Has("time") || !e.Get("time").IsNumber() ||
                !e.Has("function") || !e.Get("function").IsString())
                Fail(what + ": an event needs a time and a function");
            AnimationEvent ev;
            ev.time = float(e.Get("time").GetNumberAsDouble());
            ev.function = e.Get("function").Get<std::string>();
            // Checked after the conversion to float, so a time too large for a float is caught as
            // well. An event time past the clip's last key is not refused here.
            if (!std::isfinite(ev.time) || ev.time < 0 || ev.function.empty())
                Fail(what + ": a bad event");
            // The string is optional; one of another type is ignored and the event is still added.
            if (e.Has("string") && e.Get("string").IsString())
                ev.stringParameter = e.Get("string").Get<std::string>();
            clip.AddEvent(std::move(ev));
        }
    }
};

namespace {

// The container's header and chunks, checked before the parser sees them.
void CheckContainer(std::span<const uint8_t> b, const std::string& name) {
    auto fail = [&](const std::string& why) { throw ModelError(name + ": " + why); };
    if (b.size() > Model::kMaxFileBytes) fail("the file is too large");
    // Twenty bytes are the 12-byte file header plus the first chunk's length and type. The fixed
    // offsets read below depend on this check.
    if (b.size() < 20) fail("the file is truncated");
    if (ReadU32(b.data()) != kGlbMagic) fail("not a binary glTF file");
    if (ReadU32(b.data() + 4) != 2) fail("not glTF version 2");
    const uint32_t length = ReadU32(b.data() + 8);
    // The declared length must equal the real size, so from here on length stands for both. Being
    // at least 20, it also makes length - 20 below sure not to wrap.
    if (length > b.size()) fail("the file is truncated");
    if (length < b.size()) fail("the file has bytes past its end");
    const uint32_t jsonLength = ReadU32(b.data() + 12);
    if (ReadU32(b.data() + 16) != kChunkJson) fail("the first chunk is not JSON");
    if (jsonLength > length - 20) fail("the file is truncated");
    // Where the JSON ends: with 100 bytes of JSON this is 120. A file that ends exactly here has
    // no binary chunk, which is allowed.
    size_t at = 20 + size_t(jsonLength);
    if (at < length) {
        // The second chunk needs 8 bytes for its own length and type. This comes before those are
        // read and before 8 is subtracted again for the data.
        if (length - at < 8) fail("the file is truncated");
        const uint32_t binLength = ReadU32(b.data() + at);
        if (ReadU32(b.data() + at + 4) != kChunkBin) fail("the second chunk is not binary data");
        if (binLength > length - at - 8) fail("the file is truncated");
    }
}

struct FsContext {
    std::string folder;  // resource folder the file names are relative to
    std::string error;
};

// An empty folder means the model may not refer to other files, so each such name is reported as
// missing. The error_code overload keeps a file system problem from throwing inside the parser.
bool FsExists(const std::string& file, void* user) {
    const auto* ctx = static_cast<FsContext*>(user);
    if (ctx->folder.empty() || !Resources::IsSafePath(ctx->folder + "/" + file)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(Resources::PathOf(ctx->folder + "/" + file, ""), ec);
}

std::string FsExpand(const std::string& file, void*) {
    return file;  // never expanded: names are plain relative paths
}

// Repeats the path check of FsExists and does not assume that the parser asked there first. The
// folder is joined on here, which is why Parse gives the parser an empty base directory.
bool FsRead(std::vector<unsigned char>* out, std::string* err, const std::string& file,
            void* user) {
    auto* ctx = static_cast<FsContext*>(user);
    if (ctx->folder.empty() || !Resources::IsSafePath(ctx->folder + "/" + file)) {
        if (err) *err = "file '" + file + "' is not allowed";
        return false;
    }
    const auto path = Resources::PathOf(ctx->folder + "/" + file, "");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is tested before the buffer is resized, so a huge file is refused without first
    // being given memory.
    if (ec || size > Model::kMaxFileBytes) {
        if (err) *err = "file '" + file + "' is missing or too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out->resize(size);
    // Also covers a file that did not open or came up short, since the read fails in both cases.
    if (!in.read(reinterpret_cast<char*>(out->data()), std::streamsize(size))) {
        if (err) *err = "file '" + file + "' could not be read";
        return false;
    }
    return true;
}

// Loading has no need to write, so every attempt is turned down.
bool FsWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Decodes with our image reader. The parser hands over an image's bytes without checking
// that its buffer view lies inside its buffer, so that is checked here first.
bool LoadImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    // The user pointer is the model being loaded, passed by Parse, so the views and buffers
    // checked here are the ones the image refers to.
    const auto& m = *static_cast<const tinygltf::Model*>(user);
    auto refuse = [&](const std::string& why) {
        if (err) *err = "image " + std::to_string(index) + ": " + why;
        return false;
    };
    // An image inside a buffer is checked against that buffer and is not held to the data limit
    // below, which applies to images that came with no buffer view.
    if (image->bufferView >= 0) {
        if (size_t(image->bufferView) >= m.bufferViews.size())
            return refuse("its buffer view does not exist");
        const tinygltf::BufferView& v = m.bufferViews[size_t(image->bufferView)];
        if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size())
            return refuse("its buffer does not exist");
        const size_t length = m.buffers[size_t(v.buffer)].data.size();
        if (v.byteOffset > length || v.byteLength > length - v.byteOffset)
            return refuse("its data runs past its buffer");
    } else if (size_t(size) > Model::kMaxDataUriBytes) {
        return refuse("its data is too large");  // embedded as text, or a file of its own
    }
    // A size of zero or less must be refused before the cast to size_t, which would turn a
    // negative number into a huge one.
    if (size <= 0 || size_t(size) > Model::kMaxFileBytes) return refuse("empty or too large");
    auto img = Image::Decode(bytes, size_t(size));
    if (!img || img->width > Model::kMaxImageSide || img->height > Model::kMaxImageSide) {
        return refuse("cannot be decoded");
    }
    // Fills in the layout ReadTextures insists on: four channels of 8 bits, whatever the encoded
    // image had.
    image->width = img->width;
    image->height = img->height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(img->rgba);
    return true;
}

}  // namespace

// Takes a whole file in memory to a finished Model or throws ModelError. The name appears in error
// messages and gives the model its own name; the folder is where files it refers to are looked up.
std::shared_ptr<Model> Model::Parse(std::span<const uint8_t> bytes, const std::string& name,
                                    const std::string& folder) {
    CheckContainer(bytes, name);
    tinygltf::TinyGLTF loader;
    FsContext fs{folder, {}};
    // The callbacks keep a pointer to fs, and the image loader keeps one to gm, so both must stay
    // alive until the load call returns.
    loader.SetFsCallbacks({&FsExists, &FsExpand, &FsRead, &FsWrite, &fs});
    tinygltf::Model gm;
    loader.SetImageLoader(&LoadImage, &gm);
    std::string err, warn;
    bool loaded = false;
    // An exception from the parser is turned into an ordinary load failure, so the caller sees a
    // ModelError that names the file.
    try {
        loaded =
            loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), unsigned(bytes.size()), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!loaded) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // The parser names a damaged JSON chunk only as "Failed to parse JSON object".
        if (err.find("JSON") != std::string::npos) err = "its JSON is damaged: " + err;
        throw ModelError(name + ": " + (err.empty() ? "cannot be read" : err));
    }
    // Nothing it needs is skipped quietly: compressed or quantised data we cannot read.
    if (!gm.extensionsRequired.empty())
        throw ModelError(name + ": it needs the extension '" + gm.extensionsRequired.front() +
                         "', which is not supported");
    // Bounds the lists the reader steps through by number. Meshes, nodes, skins and the rest are
    // counted by their own read steps.
    if (gm.accessors.size() > 65536 || gm.bufferViews.size() > 65536 ||
        gm.buffers.size() > kMaxCount)
        throw ModelError(name + ": too many accessors or buffers");
    for (const tinygltf::Buffer& buffer : gm.buffers)
        if (buffer.uri.rfind("data:", 0) == 0 && buffer.data.size() > kMaxDataUriBytes)
            throw ModelError(name + ": embedded data is too large");
    auto model = std::make_shared<Model>();
    // Keeps what follows the last slash, so "Entities/Puppy/Dog" becomes "Dog". With no slash,
    // npos + 1 wraps to 0 and the whole name is kept.
    model->mName = name.substr(name.find_last_of('/') + 1);
    if (model->mName.ends_with(".glb")) model->mName.resize(model->mName.size() - 4);
    GltfReader r{name, folder, gm, *model};
    // The order is fixed by what each step reads: materials look up textures, meshes look up
    // materials, skins need the geometry and the scene flags, and clips need the node paths.
    r.ReadTextures();
    r.ReadMaterials();
    r.ReadMeshes();
    r.ReadNodes();
    r.ReadSkins();
    r.ReadClips();
    return model;
}

std::shared_ptr<Model> Model::ParseFile(const std::filesystem::path& file, const std::string& name,
                                        const std::string& folder) {
    std::error_code ec;
    // The size is known and checked before the buffer is allocated, and the whole file is then
    // read in one go.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw ModelError(name + ": cannot read '" + file.string() + "'");
    if (size > kMaxFileBytes) throw ModelError(name + ": the file is too large");
    std::vector<uint8_t> bytes(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        throw ModelError(name + ": cannot read '" + file.string() + "'");
    return Parse(bytes, name, folder);
}

// Adds the model's nodes under root and can be called any number of times; the objects are new
// each time, while meshes, materials and clips are shared with the model. Everything built takes
// root's layer.
void Model::Build(GameObject& root) const {
    // Indexed by node number. Nodes outside the scene stay null, and the second pass skips them.
    std::vector<GameObject*> objects(mNodes.size(), nullptr);
    const int layer = root.Layer();
    std::vector<std::pair<int, Transform*>> stack;
    // Pushed in reverse, here and for children below, so that objects are created in file order
    // and siblings keep it.
    for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
        stack.emplace_back(*it, &root.GetTransform());
    while (!stack.empty()) {
        const auto [i, parent] = stack.back();
        stack.pop_back();
        const Node& n = mNodes[size_t(i)];
        GameObject* g = GameObject::Create(n.name, parent);
        g->SetLayer(layer);
        Transform& t = g->GetTransform();
        t.SetLocalPosition(n.position);
        t.SetLocalRotation(n.rotation);
        t.SetLocalScale(n.scale);
        objects[size_t(i)] = g;
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.emplace_back(*c, &t);
    }
    // Renderers are added in a second pass because a skin may name bones anywhere in the tree,
    // including nodes created after the one that draws the mesh.
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const Node& n = mNodes[i];
        if (n.mesh < 0 || !objects[i]) continue;
        const MeshEntry& e = mMeshes[size_t(n.mesh)];
        // The skin number decides the kind of renderer. ReadSkins set it to -1 for meshes without
        // weights, so a skinned renderer here has a mesh with bind poses for the same bones.
        if (n.skin >= 0) {
            auto* r = objects[i]->AddComponent<SkinnedMeshRenderer>();
            r->SetSharedMesh(e.mesh);
            // Kept in the order of the skin's joints, because the vertices' bone numbers and the
            // mesh's bind poses both count by that order.
            std::vector<Ref<Transform>> bones;
            for (int j : mSkins[size_t(n.skin)].joints)
                bones.emplace_back(&objects[size_t(j)]->GetTransform());
            r->SetBones(std::move(bones));
            r->SetSharedMaterials(e.materials);
        } else {
            objects[i]->AddComponent<MeshFilter>()->SetMesh(e.mesh);
            objects[i]->AddComponent<MeshRenderer>()->SetSharedMaterials(e.materials);
        }
    }
    // The clips' paths start at the model's root nodes, which are direct children of root, so the
    // player has to sit on root itself. One that is already there is used again, and a model
    // without clips adds none.
    if (mClips.empty()) return;
    auto* anim = root.GetComponent<Animation>();
    if (!anim) anim = root.AddComponent<Animation>();
    for (const auto& clip : mClips) anim->AddClip(clip, clip->Name());
}

GameObject* Model::Instantiate(Transform* parent) const {
    GameObject* root = GameObject::Create(mName, parent);
    // Set before Build, which copies root's layer to every object it creates. Without a parent the
    // new object keeps its own layer.
    if (parent) root->SetLayer(parent->GetGameObject().Layer());
    Build(*root);
    return root;
}

// ---- ModelInstance ----

void ModelInstance::Describe(TypeBuilder<ModelInstance>& t) {
    t.Property("Model", &ModelInstance::SetModelPath);
    t.Setting("Attach", &ModelInstance::Attach);
}

// Moves named children of this object onto nodes of the model, as listed in Attach. It depends on
// the model having been built already, since the nodes are looked for among mBuilt.
void ModelInstance::Awake() {
    Transform& self = GetTransform();
    for (const std::string& entry : Attach) {
        // An entry is a child and a node with a colon between them: "Hat:Head" moves the child Hat
        // to the node Head. The split is at the first colon, so a node name may contain another.
        const size_t colon = entry.find(':');
        const std::string child = entry.substr(0, colon);
        const std::string node = colon == std::string::npos ? "" : entry.substr(colon + 1);
        Transform* what = self.Find(child);
        Transform* to = nullptr;
        // Looks through the built roots in order and stops at the first match, trying each root's
        // own name before searching below it. A root that has since been destroyed gives null and
        // is passed over.
        for (const auto& built : mBuilt)
            if (GameObject* g = built.Get(); g && !to)
                to = g->Name() == node ? &g->GetTransform() : g->GetTransform().FindDeep(node);
        if (!what || !to) {
            Log::WarningF("{}: cannot attach '{}' to the model's '{}'", GetGameObject().Path(),
                          child, node);
            // One entry that cannot be matched is logged and the rest are still tried.
            continue;
        }
        what->SetParent(to, true);
    }
}

// Replaces what was built earlier; a null model just removes it. The old objects must go at once
// and not later, since new ones are recognised below by their place in the child list.
void ModelInstance::SetModel(std::shared_ptr<Model> model) {
    for (const auto& g : mBuilt)
        if (GameObject* obj = g.Get()) Object::DestroyImmediate(obj);
    mBuilt.clear();
    mModel = std::move(model);
    if (!mModel) return;
    GameObject& self = GetGameObject();
    // Build puts its root nodes after the children that are already here, so those from this index
    // on are the new ones. With 2 children before and 3 after, child 2 alone is recorded, and the
    // first two survive a later change of model.
    const int before = self.GetTransform().ChildCount();
    mModel->Build(self);
    for (int i = before; i < self.GetTransform().ChildCount(); ++i)
        mBuilt.emplace_back(&self.GetTransform().GetChild(i)->GetGameObject());
}

// An empty path clears the model. Otherwise the new model is loaded before SetModel is called, so
// a failed load throws while the objects built earlier are still in place.
void ModelInstance::SetModelPath(AssetPath path) {
    if (path.Empty()) {
        SetModel(nullptr);
        return;
    }
    auto model = Resources::Load<Model>(path.path);
    // Scene data fails as a whole when its model does not load.
    if (!model) throw std::invalid_argument("cannot load model '" + path.path + "'");
    SetModel(std::move(model));
}

}  // namespace engine

/*
 * Turns lists of meshes, materials and matrices into OpenGL draws, and owns the framebuffers those
 * draws land in. Everything works on one Device object, whose cache remembers the GL state last
 * sent so that repeated settings cost nothing. DeviceStart must succeed first; BeginPass then sets
 * the camera and lights, and DrawList, DrawPlanarShadows or DrawImmediate draw with them. The draw
 * lists gather their instances, upload them in one go, and then set program, uniforms and winding
 * run by run. Screen drawing goes straight to the final framebuffer or, with edge smoothing, to an
 * intermediate image that FinishScreen filters onto it.
 */
#include "engine/render/Device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/Material.h"
#include "engine/render/PlanarShadow.h"
#include "engine/render/Texture.h"

namespace engine::detail {

namespace {

// The interleaved layout of the mesh and immediate vertex buffers: twelve floats, 48 bytes.
// SetupAttribs describes the same layout to GL, so a change to the fields must be made there too.
struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// What GL was last told. The values -1, ~0u and null stand for unknown and match no real setting,
// so a fresh cache makes the next draw send everything. Code that changes GL directly must reset
// the field concerned, or a later draw skips a setting it needs.
struct StateCache {
    int blend = -1, cull = -1, zWrite = -1, zTest = -1, frontFace = -1;
    GlProgram* program = nullptr;
    const Material* material = nullptr;
    uint64_t materialVersion = 0;
    unsigned texture = ~0u;
    bool projector = false;
    bool skinned = false;
};

// One instanced draw: `count` instances from `first` in the instance buffer.
struct Run {
    const Mesh* mesh;
    Mesh::SubMesh range;
    int subMesh;
    const Material* material;
    bool mirrored;
    LightSet lights;
    // An index into the instance list, not a byte offset.
    size_t first, count;
};

// The flat-shadow properties of one item, read once a frame.
struct ShadowParams {
    Vec4 worldPos, projDir, plane, fade;
    float falloff;
};
constexpr std::string_view kWorldPos = "_WorldPos", kShadowProjDir = "_ShadowProjDir",
                           kShadowPlane = "_ShadowPlane", kShadowFadeParams = "_ShadowFadeParams",
                           kShadowFalloff = "_ShadowFalloff";

struct Device {
    bool ready = false;
    // Raised at each start and stop. GPU objects remember the value they were made under, which
    // tells live handles from those of an earlier context.
    uint64_t generation = 0;
    ProgramCache programs;
    GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
    // The single-sampled copy a multisampled screen image is resolved into for reading.
    GLuint resolveFbo = 0, resolveColor = 0;
    int screenW = 0, screenH = 0, screenSamples = 0;
    // The sample count set by SetTargetSamples; 0 means no multisampling.
    int targetSamples = 0;
    // The window's back buffer stands for the screen; the page sits at this corner.
    bool toWindow = false;
    int originX = 0, originY = 0, windowPageW = 0, windowPageH = 0;
    // Edge smoothing: the frame is drawn into `post` and smoothed onto the screen at its end.
    bool smoothing = false;
    GLuint postFbo = 0, postColor = 0, postDepth = 0, smoothProgram = 0, postVao = 0;
    int postW = 0, postH = 0, texelUniform = -1, originUniform = -1;
    void* lastFrame = nullptr;  // the fence after the last frame (a GLsync)
    // The render texture being drawn into, or null for the screen.
    RenderTexture* bound = nullptr;
    PassState pass;
    // The pass's lights that reach what is drawn now, and how many of them of each kind.
    LightSet allLights = 0, activeLights = 0;
    int dirLights = 0, pointLights = 0;
    // The mesh drawn now is skinned: programs pose it by its bone palette.
    bool skinned = false;
    // Compared with the serial each program last synced to. It starts at 1, which lets 0 mark a
    // program as out of date.
    uint64_t passSerial = 1;
    StateCache cache;
    GLuint immVao = 0, immVbo = 0, instanceVbo = 0;
    size_t instanceBytes = 0;
    // Reused every frame so drawing allocates nothing once warm.
    std::vector<Vertex> scratch;
    std::vector<InstanceData> instances;
    std::vector<Run> runs;
    std::vector<ShadowParams> shadowParams;  // one a run of the flat-shadow pass
};

Device& D() {
    static Device d;
    return d;
}

void ReleasePost();

// Needs the VAO and its vertex buffer bound already: GL records the buffer bound at each pointer
// call. The byte offsets are 0, 12, 24 and 32.
void SetupAttribs() {
    constexpr GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// Mesh VAOs read the model and normal matrices per instance; where from is set per draw.
void EnableInstanceAttribs() {
    for (unsigned i = 0; i < 4; ++i) {
        // A matrix takes four attribute slots, one for each column; divisor 1 advances them once
        // an instance instead of once a vertex.
        glEnableVertexAttribArray(kModelAttrib + i);
        glVertexAttribDivisor(kModelAttrib + i, 1);
    }
}

void PointInstanceAttribs(size_t first) {
    constexpr GLsizei stride = sizeof(InstanceData);
    // The draw call used here has no first-instance argument, so the start is built into the
    // pointers. Within an instance the columns lie at bytes 0, 16, 32 and 48.
    const size_t base = first * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, D().instanceVbo);
    for (unsigned i = 0; i < 4; ++i)
        glVertexAttribPointer(kModelAttrib + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
}

void SetFrontFace(bool mirrored) {
    Device& d = D();
    if (d.cache.frontFace == int(mirrored)) return;
    d.cache.frontFace = int(mirrored);
    // Left-handed: clockwise is the front; a mirrored transform flips the winding.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// Sends just the settings that differ from the cache. A projector pass overrides two of them: an
// opaque shader is blended by alpha, and depth is not written, so the surface underneath stays
// visible and its depth is kept.
void ApplyState(const ShaderState& s, bool projector) {
    Device& d = D();
    const int blend =
        projector && s.blend == BlendMode::Opaque ? int(BlendMode::Alpha) : int(s.blend);
    if (d.cache.blend != blend) {
        d.cache.blend = blend;
        switch (BlendMode(blend)) {
            case BlendMode::Opaque:
                glDisable(GL_BLEND);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has factors of its own so that coverage builds up in the target: 0.5 over
                // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would give 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Multiply:
                glEnable(GL_BLEND);
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                break;
        }
    }
    const int cull = int(s.cull);
    if (d.cache.cull != cull) {
        d.cache.cull = cull;
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    const int zw = projector ? 0 : s.zWrite;
    if (d.cache.zWrite != zw) {
        d.cache.zWrite = zw;
        glDepthMask(zw ? GL_TRUE : GL_FALSE);
    }
    if (d.cache.zTest != int(s.zTest)) {
        d.cache.zTest = s.zTest;
        if (s.zTest) {
            // GL also stops writing depth while the test is disabled, so zWrite has an effect just
            // in this branch.
            glEnable(GL_DEPTH_TEST);
            // Equal depth passes, which lets the same geometry be drawn again over itself.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
}

// The cache holds one name, so it is right as long as texture unit 0 stays the active one.
void BindTexture(unsigned name) {
    Device& d = D();
    if (d.cache.texture == name) return;
    d.cache.texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
}

void SetMatrix(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}

// The camera's uniforms, given to each program the first time it draws in a pass.
void SyncPass(GlProgram& p) {
    Device& d = D();
    // The program must already be in use, because the uniform calls below go to the current one. A
    // matching serial means it has this pass's camera and lights.
    if (p.passSerial == d.passSerial) return;
    p.passSerial = d.passSerial;
    const PassState& pass = d.pass;
    SetMatrix(p.viewProj, pass.proj * pass.view);
    // A negative location means the program has no such uniform.
    if (p.ambient >= 0) glUniform3f(p.ambient, pass.ambient.x, pass.ambient.y, pass.ambient.z);
    if (p.ambientSky >= 0) {
        glUniform3f(p.ambientSky, pass.ambientSky.x, pass.ambientSky.y, pass.ambientSky.z);
        glUniform3f(p.ambientGround, pass.ambientGround.x, pass.ambientGround.y,
                    pass.ambientGround.z);
    }
    if (p.lightPos < 0) return;  // unlit, or no lights
    GLint slot = 0;
    for (size_t i = 0; i < pass.lights.size(); ++i) {
        // Active lights are packed into consecutive slots: with lights 0 and 2 active, light 2
        // lands in slot 1. The program was chosen by the number of lights of each kind, so the
        // slots must have no gaps.
        if (!(d.activeLights & (1u << i))) continue;
        glUniform4fv(p.lightPos + slot, 1, &pass.lights[i].position.x);
        glUniform4fv(p.lightColor + slot, 1, &pass.lights[i].color.x);
        ++slot;
    }
}

// Lights only the lights in `set` from here on. Each program takes the new lights (with the
// camera's uniforms) the next time it draws.
void UseLights(LightSet set) {
    Device& d = D();
    // Bits for lights the pass does not have are dropped, so kAllLights can be passed whatever the
    // number of lights.
    set &= d.allLights;
    if (set == d.activeLights) return;
    d.activeLights = set;
    d.dirLights = d.pointLights = 0;
    // A position with w of 0 is a direction; anything else counts as a point light.
    for (size_t i = 0; i < d.pass.lights.size(); ++i)
        if (set & (1u << i)) ++(d.pass.lights[i].position.w == 0 ? d.dirLights : d.pointLights);
    // A new serial makes each program fetch its uniforms again.
    ++d.passSerial;
    // The light counts are part of the program key, so the shortcut in ApplyMaterial must not
    // return the program picked for the old set.
    d.cache.material = nullptr;
}

// Picks and binds the program for the material's shader, then its uniforms; the uniforms
// are skipped when the same material (unchanged) drew last with this program.
GlProgram* ApplyMaterial(const Material& m, bool projector, const Texture* overrideTex,
                         bool immediate) {
    Device& d = D();
    const ShaderState& s = m.Shader()->State();
    // Done before the shortcut below, since the state may have changed between two draws of one
    // material: Clear, for one, turns depth writing on.
    ApplyState(s, projector);
    if (!overrideTex && d.cache.program && d.cache.material == &m &&
        d.cache.materialVersion == m.Version() && d.cache.projector == projector &&
        d.cache.skinned == d.skinned)
        return d.cache.program;
    const Texture* tex = overrideTex;
    // A projector takes its own texture first and falls back to the main one.
    if (!tex && projector) tex = m.GetTexture("_ShadowTex").get();
    if (!tex) tex = m.MainTexture().get();
    // The shared white texture (plain coloured widgets) samples to 1 everywhere: drawn as
    // untextured, without a fetch a fragment.
    static const Texture* const kWhite = Texture::White().get();
    if (tex == kWhite) tex = nullptr;
    ProgramKey key;
    key.model = projector ? ShaderModel::Projector : s.model;
    // Limited to the three rectangles the arrays below can hold; a shader asking for 5 gets 3.
    key.clipRects = projector ? 0 : std::clamp(s.clipRects, 0, 3);
    key.softClip = s.softClip;
    // Immediate vertices carry their colours themselves, so those are used even if the shader does
    // not ask for them.
    key.vertexColor = immediate || s.vertexColor;
    // A negative cutoff means that the shader has no alpha test.
    key.alphaTest = s.alphaCutoff >= 0;
    key.textured = tex != nullptr;
    // These three come from the device, not the material, so UseLights and the skinned flag must
    // be set before this call.
    key.dirLights = d.dirLights;
    key.pointLights = d.pointLights;
    key.skinned = d.skinned;
    GlProgram* prog = d.programs.Get(key);
    // Without a program nothing is bound and the caller has to skip the draw.
    if (!prog) return nullptr;
    if (d.cache.program != prog) {
        glUseProgram(prog->name);
        d.cache.program = prog;
    }
    SyncPass(*prog);
    // An override texture is not part of the material. Leaving the material unset makes its next
    // draw bind the right texture again.
    d.cache.material = overrideTex ? nullptr : &m;
    d.cache.materialVersion = m.Version();
    d.cache.projector = projector;
    d.cache.skinned = d.skinned;
    Color c = m.Color();
    if (!m.Vectors().empty()) {
        // Particle shaders tint with _TintColor (at half strength, as their art expects).
        auto tint = m.Vectors().find("_TintColor");
        // A stored tint of 0.5 a channel becomes 1, which leaves the texture unchanged.
        if (tint != m.Vectors().end())
            c = {tint->second.x * 2, tint->second.y * 2, tint->second.z * 2, tint->second.w * 2};
    }
    glUniform4f(prog->color, c.r, c.g, c.b, c.a);
    if (key.alphaTest) {
        float cutoff = s.alphaCutoff;
        // The material's own cutoff wins over the shader's default.
        if (m.Floats().contains("_Cutoff")) cutoff = m.GetFloat("_Cutoff");
        glUniform1f(prog->cutoff, cutoff);
    }
    if (key.model == ShaderModel::HueShift) glUniform1f(prog->hue, m.GetFloat("_HueFactor"));
    if (key.clipRects > 0) {
        static const char* const kRange[] = {"_ClipRange0", "_ClipRange1", "_ClipRange2"};
        static const char* const kArgs[] = {"_ClipArgs0", "_ClipArgs1", "_ClipArgs2"};
        std::array<Vec4, 3> range{}, args{};
        // A rectangle the material does not set gets the fixed defaults here. Slots past the count
        // stay zero, as all three are sent together below.
        for (size_t i = 0; i < size_t(key.clipRects); ++i) {
            auto r = m.Vectors().find(kRange[i]);
            range[i] = r != m.Vectors().end() ? r->second : Vec4(0, 0, 0, 0);
            auto a = m.Vectors().find(kArgs[i]);
            args[i] = a != m.Vectors().end() ? a->second : Vec4(1000, 1000, 0, 1);
        }
        glUniform4fv(prog->clipRange, 3, &range[0].x);
        glUniform4fv(prog->clipArgs, 3, &args[0].x);
    }
    if (tex) {
        // Projected textures cover the box once; the material's tiling is for its own UVs.
        const Vec2 scale = projector ? Vec2(1) : m.MainTextureScale();
        const Vec2 offset = projector ? Vec2(0) : m.MainTextureOffset();
        glUniform4f(prog->mainST, scale.x, scale.y, offset.x, offset.y);
        BindTexture(const_cast<Texture*>(tex)->GpuHandle());
    }
    return prog;
}

// Brings the mesh's buffers up to date with its CPU data. The version makes this free for an
// unchanged mesh, so it can be called before every draw. It may return without binding the VAO,
// which is why DrawRun binds it itself.
void UploadMesh(const Mesh& mesh) {
    Mesh::Gpu& g = mesh.GpuState();
    Device& d = D();
    // Handles from an earlier context are forgotten, not deleted: the same numbers may now name
    // other objects.
    if (g.generation != d.generation) g = {};
    if (g.vao && g.version == mesh.Version()) return;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetupAttribs();
        EnableInstanceAttribs();
        // The index buffer binding is stored in the VAO, so it has to be made while the VAO is
        // bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        g.generation = d.generation;
    } else {
        glBindVertexArray(g.vao);
        // Binding the VAO brings back its index buffer but not the array buffer, which needs a
        // bind of its own for the upload.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    auto& v = d.scratch;
    v.resize(mesh.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec3& p = mesh.vertices[i];
        // Streams shorter than the vertex list are filled up: normals point up, texture
        // coordinates are zero and colours are white.
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        const Vec2 t = i < mesh.uv.size() ? mesh.uv[i] : Vec2(0);
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {c.r, c.g, c.b, c.a}};
    }
    const GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    const size_t vb = v.size() * sizeof(Vertex);
    // A dynamic mesh that still fits reuses its storage. After 100 vertices (4800 bytes), a
    // version with 80 writes 3840 bytes into the same buffer, and the recorded size stays at 4800.
    // Static meshes are allocated afresh at each change.
    if (vb > g.vboBytes || !mesh.IsDynamic()) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), v.data(), usage);
        g.vboBytes = vb;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), v.data());
    }
    const size_t ib = mesh.triangles.size() * sizeof(uint32_t);
    if (ib > g.iboBytes || !mesh.IsDynamic()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), mesh.triangles.data(), usage);
        g.iboBytes = ib;
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), mesh.triangles.data());
    }
    if (mesh.HasSkin()) UploadSkin(mesh);
    // Recorded after the uploads, so the next call can return early.
    g.version = mesh.Version();
}

InstanceData MakeInstance(const Mat4& model) {
    InstanceData out;
    std::memcpy(out.model, &model[0][0], sizeof out.model);
    return out;
}

// Orphan and refill: earlier draws keep the storage they read from.
void UploadInstances() {
    Device& d = D();
    const size_t bytes = d.instances.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    // The buffer keeps the size of the largest list so far, so its allocation settles after the
    // first frames.
    d.instanceBytes = std::max(d.instanceBytes, bytes);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.instanceBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), d.instances.data());
}

// With the run's program and uniforms in place.
void DrawRun(const Run& r) {
    // The VAO comes first, because the instance pointers set next are recorded in it.
    glBindVertexArray(r.mesh->GpuState().vao);
    PointInstanceAttribs(r.first);
    // The start counts indices while GL wants bytes: sub-mesh start 36 becomes offset 144.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(r.range.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(r.range.start) * sizeof(uint32_t)),
                            GLsizei(r.count));
}

}  // namespace

bool GlReady() {
    return D().ready;
}

uint64_t GlGeneration() {
    return D().generation;
}

bool DeviceStart() {
    Device& d = D();
    // Raised before anything is created, so handles kept from an earlier context no longer match.
    ++d.generation;
    d.cache = {};
    d.bound = nullptr;
    // The plainest program proves the driver takes our shaders; the rest compile on use.
    if (!d.programs.Get({})) {
        d.programs.Release();
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    // The cache was just emptied, so this really sends the winding.
    SetFrontFace(false);
    glGenVertexArrays(1, &d.immVao);
    glGenBuffers(1, &d.immVbo);
    glGenBuffers(1, &d.instanceVbo);
    d.instanceBytes = 0;
    // The immediate VAO gets the vertex attributes but not the instance ones. DrawImmediate
    // depends on those staying disabled.
    glBindVertexArray(d.immVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.immVbo);
    SetupAttribs();
    glBindVertexArray(0);
    d.ready = true;
    return true;
}

// Frees what the device owns and marks every outstanding handle as stale. The device must still be
// ready while the helpers run, since they delete GL objects only then; the flag therefore falls
// near the end.
void DeviceStop() {
    Device& d = D();
    if (!d.ready) return;
    if (d.lastFrame) glDeleteSync(static_cast<GLsync>(d.lastFrame));
    d.lastFrame = nullptr;
    ReleaseScreenTarget();
    ReleasePost();
    if (d.smoothProgram) glDeleteProgram(d.smoothProgram);
    if (d.postVao) glDeleteVertexArrays(1, &d.postVao);
    d.smoothProgram = d.postVao = 0;
    d.smoothing = false;
    d.targetSamples = 0;
    d.programs.Release();
    ReleasePlanarShadowPrograms();
    glDeleteVertexArrays(1, &d.immVao);
    glDeleteBuffers(1, &d.immVbo);
    glDeleteBuffers(1, &d.instanceVbo);
    d.immVao = d.immVbo = d.instanceVbo = 0;
    d.cache = {};
    d.ready = false;
    // Meshes and textures released after this find another generation and just drop their handles.
    ++d.generation;
}

void ReleaseMesh(Mesh::Gpu& g) {
    Device& d = D();
    // Deletes only what this context made. A handle from an earlier one may by now be the number
    // of another object.
    if (d.ready && g.vao && g.generation == d.generation) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        ReleaseSkin(g.skinVbo);
    }
    g = {};
}

void ReleaseTexture(unsigned& name, uint64_t generation) {
    Device& d = D();
    if (d.ready && name && generation == d.generation) {
        // GL may give the freed name to the next texture, and a cache still holding it would skip
        // that texture's bind.
        if (d.cache.texture == name) d.cache.texture = ~0u;
        glDeleteTextures(1, &name);
    }
    name = 0;
}

// For use after GL calls that bypass the cache: the next draw sends all its state again.
void InvalidateState() {
    D().cache = {};
}

void BeginPass(const PassState& pass) {
    Device& d = D();
    d.pass = pass;
    // Lights past the limit are dropped from the end of the list, so the order decides which
    // remain.
    if (d.pass.lights.size() > kMaxLights) d.pass.lights.resize(kMaxLights);
    // One bit a light: three lights give (1 << 3) - 1 = 7.
    d.allLights = LightSet((1u << d.pass.lights.size()) - 1);
    d.activeLights = LightSet(~d.allLights);  // differs, so the next line sets it up
    // Since the sets differ even when there are no lights, this always raises the serial, and that
    // is also what sends the new camera matrices to the programs.
    UseLights(d.allLights);
}

const PassState& CurrentPass() {
    return D().pass;
}

// Works in two steps: first every drawable item becomes an instance and joins a run, then the
// instances are uploaded once and the runs drawn. Items keep their order, which blended objects
// depend on.
void DrawList(std::span<const DrawItem> items, const Mat4* projector) {
    Device& d = D();
    if (!d.ready || items.empty()) return;
    d.instances.clear();
    d.runs.clear();
    for (const DrawItem& it : items) {
        const Mesh& mesh = *it.mesh;
        // Empty meshes and materials without a shader are left out before they take an instance
        // slot.
        if (mesh.vertices.empty() || mesh.triangles.empty() || !it.material->Shader()) continue;
        const Mesh::SubMesh range = mesh.GetSubMesh(it.subMesh);
        if (range.count == 0) continue;
        // A negative determinant means an odd number of flipped axes: scale (-1, 1, 1) gives -1,
        // while (-1, -1, 1) gives 1 and keeps the winding.
        const bool mirrored = glm::determinant(glm::mat3(*it.model)) < 0;
        d.instances.push_back(MakeInstance(*it.model));
        if (!d.runs.empty()) {
            Run& last = d.runs.back();
            // Only neighbours are merged. The items A A B A give three runs, starting at instances
            // 0, 2 and 3 with counts 2, 1 and 1.
            if (last.mesh == &mesh && last.subMesh == it.subMesh && last.material == it.material &&
                last.mirrored == mirrored && last.lights == it.lights) {
                ++last.count;
                continue;
            }
        }
        d.runs.push_back({&mesh, range, it.subMesh, it.material, mirrored, it.lights,
                          d.instances.size() - 1, 1});
    }
    if (d.runs.empty()) return;
    UploadInstances();
    for (const Run& r : d.runs) {
        UploadMesh(*r.mesh);
        // Lights and the skinned flag go first because ApplyMaterial picks the program by them.
        UseLights(r.lights);
        d.skinned = r.mesh->HasSkin();
        GlProgram* prog = ApplyMaterial(*r.material, projector != nullptr, nullptr, false);
        if (!prog) continue;
        // After ApplyMaterial, so that this run's program is the one in use.
        if (d.skinned) SetBones(*prog, *r.mesh);
        if (projector) SetMatrix(prog->projector, *projector);
        SetFrontFace(r.mirrored);
        DrawRun(r);
    }
}

// Draws the flattened shadows of the items whose shader has a shadow pass, all in one tint. Each
// item gets a run of its own, with no merging, because its shadow parameters are sent as uniforms;
// runs and shadowParams therefore share their indices.
void DrawPlanarShadows(std::span<const DrawItem> items) {
    Device& d = D();
    if (!d.ready) return;
    d.instances.clear();
    d.runs.clear();
    d.shadowParams.clear();
    for (const DrawItem& it : items) {
        const Material& m = *it.material;
        if (!m.Shader() || !m.Shader()->State().shadowPass) continue;
        const Vec4 fade = m.GetVector(kShadowFadeParams);
        if (fade.z <= 0) continue;  // not fed: no shadow
        const Mesh& mesh = *it.mesh;
        if (mesh.vertices.empty() || mesh.triangles.empty()) continue;
        const Mesh::SubMesh range = mesh.GetSubMesh(it.subMesh);
        if (range.count == 0) continue;
        d.instances.push_back(MakeInstance(*it.model));
        // The mirrored flag can stay false, as culling is off for this pass.
        d.runs.push_back(
            {&mesh, range, it.subMesh, &m, false, it.lights, d.instances.size() - 1, 1});
        d.shadowParams.push_back({m.GetVector(kWorldPos), m.GetVector(kShadowProjDir),
                                  m.GetVector(kShadowPlane), fade, m.GetFloat(kShadowFalloff)});
    }
    if (d.runs.empty()) return;
    UploadInstances();
    ShaderState state;
    state.blend = BlendMode::Alpha;
    state.cull = CullMode::Off;  // flattening may turn a triangle over
    state.zWrite = false;
    ApplyState(state, false);
    // A pixel takes the first shadow fragment only: folds and overlaps do not darken twice.
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    // The first fragment to pass raises the pixel from 0 to 1, and later ones then fail the test
    // for 0. The stencil is cleared once a call, so this holds across all the items, not just
    // within one.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    const Vec3 tint(0.24f, 0.17f, 0.26f);  // a soft plum, never black
    for (size_t i = 0; i < d.runs.size(); ++i) {
        const Run& r = d.runs[i];
        UploadMesh(*r.mesh);
        // These programs lie outside the cache, so each run binds its program and sends the camera
        // matrix itself.
        PlanarShadowProgram* prog = GetPlanarShadowProgram(r.mesh->HasSkin());
        if (!prog) continue;
        glUseProgram(prog->base.name);
        SetMatrix(prog->base.viewProj, d.pass.proj * d.pass.view);
        if (r.mesh->HasSkin()) SetBones(prog->base, *r.mesh);
        const ShadowParams& sp = d.shadowParams[i];
        glUniform4fv(prog->worldPos, 1, &sp.worldPos.x);
        glUniform4fv(prog->projDir, 1, &sp.projDir.x);
        glUniform4fv(prog->plane, 1, &sp.plane.x);
        glUniform4fv(prog->fade, 1, &sp.fade.x);
        glUniform1f(prog->falloff, sp.falloff);
        glUniform3f(prog->tint, tint.x, tint.y, tint.z);
        DrawRun(r);
    }
    glDisable(GL_STENCIL_TEST);
    // The lit programs take their own program and uniforms back on their next draw.
    d.cache.program = nullptr;
    d.cache.material = nullptr;
}

// Draws loose vertices at once with a material, or a default one if none is given. It borrows
// ApplyMaterial for state and uniforms, then replaces the camera matrix and the culling, and marks
// both as changed so that later mesh draws set them again.
void DrawImmediate(const std::vector<ImmVertex>& verts, GLMode mode, const Mat4& modelview,
                   const Mat4& proj, const Material* material, const Texture* texture) {
    Device& d = D();
    if (!d.ready || verts.empty()) return;
    auto& v = d.scratch;
    v.clear();
    auto push = [&](const ImmVertex& x) {
        v.push_back({{x.pos.x, x.pos.y, x.pos.z},
                     {0, 0, -1},
                     {x.uv.x, x.uv.y},
                     {x.color.r, x.color.g, x.color.b, x.color.a}});
    };
    GLenum prim = GL_TRIANGLES;
    if (mode == GLMode::Quads) {
        // GL has no quads here, so corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3. An
        // incomplete last quad is dropped: ten vertices give two quads, twelve vertices in all.
        for (size_t i = 0; i + 3 < verts.size(); i += 4)
            for (size_t k : {0, 1, 2, 0, 2, 3}) push(verts[i + k]);
    } else {
        for (const auto& x : verts) push(x);
        if (mode == GLMode::Lines) prim = GL_LINES;
    }
    if (v.empty()) return;
    // Unlit, vertex-coloured, blended, drawn on top: the GL default.
    static const std::shared_ptr<Material> kDefault = Material::Create("Unlit/Transparent Colored");
    const Material& m = material ? *material : *kDefault;
    if (!m.Shader()) return;
    UseLights(kAllLights);
    d.skinned = false;
    GlProgram* prog = ApplyMaterial(m, false, texture, true);
    if (!prog) return;
    // Immediate geometry is wound whichever way the caller likes.
    glDisable(GL_CULL_FACE);
    // Culling was changed behind the cache, so it is marked as unknown.
    d.cache.cull = -1;
    // The projection goes in alone; the modelview takes the place of the instance matrix below, so
    // the shader's usual product still comes out right.
    SetMatrix(prog->viewProj, proj);
    prog->passSerial = 0;  // the camera's matrix goes back on its next use
    glBindVertexArray(d.immVao);
    // Instance attributes stay disabled here: their constant values carry the matrices.
    for (unsigned i = 0; i < 4; ++i) glVertexAttrib4fv(kModelAttrib + i, &modelview[i][0]);
    glBindBuffer(GL_ARRAY_BUFFER, d.immVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(prim, 0, GLsizei(v.size()));
    // The program was picked for vertex colours and perhaps another texture. A mesh using the same
    // material must not take it over through the shortcut.
    d.cache.material = nullptr;
}

namespace {
// Also makes the depth-stencil buffers; the format decides. A sample count of 0 or 1 gives plain
// storage.
GLuint ColorBuffer(int samples, int w, int h, GLenum format) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

// What the frame ends in: the window's back buffer or the offscreen screen image.
GLuint FinalFramebuffer() {
    Device& d = D();
    return d.toWindow ? 0 : d.screenFbo;
}

// Drops the image but keeps the smoothing program, so a resize does not link it again.
void ReleasePost() {
    Device& d = D();
    if (d.ready && d.postFbo) {
        glDeleteFramebuffers(1, &d.postFbo);
        glDeleteTextures(1, &d.postColor);
        glDeleteRenderbuffers(1, &d.postDepth);
    }
    d.postFbo = d.postColor = d.postDepth = 0;
    d.postW = d.postH = 0;
}

// The page-sized image the frame is drawn into before smoothing; made again on a resize.
bool EnsurePost() {
    Device& d = D();
    // A minimised window can report a size of zero, for which GL makes no complete framebuffer;
    // hence the minimum of 1.
    const int w = std::max(d.toWindow ? d.windowPageW : d.screenW, 1);
    const int h = std::max(d.toWindow ? d.windowPageH : d.screenH, 1);
    if (d.postFbo && d.postW == w && d.postH == h) return true;
    ReleasePost();
    if (!d.smoothProgram) {
        d.smoothProgram = LinkEdgeSmoothing();
        if (!d.smoothProgram) {
            // Turned off on failure, so that the link is not tried again at every query.
            d.smoothing = false;
            return false;
        }
        d.texelUniform = glGetUniformLocation(d.smoothProgram, "uTexel");
        d.originUniform = glGetUniformLocation(d.smoothProgram, "uOrigin");
        glUseProgram(d.smoothProgram);
        glUniform1i(glGetUniformLocation(d.smoothProgram, "uFrame"), 0);
        glGenVertexArrays(1, &d.postVao);
        // The program was bound without going through the cache.
        d.cache.program = nullptr;
    }
    d.postW = w;
    d.postH = h;
    glGenTextures(1, &d.postColor);
    glBindTexture(GL_TEXTURE_2D, d.postColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new texture was bound directly, so the cached name no longer holds.
    d.cache.texture = ~0u;
    d.postDepth = ColorBuffer(0, w, h, GL_DEPTH24_STENCIL8);
    glGenFramebuffers(1, &d.postFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, d.postFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.postColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              d.postDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("The edge-smoothing framebuffer is incomplete: edges are not smoothed");
        ReleasePost();
        d.smoothing = false;
        return false;
    }
    return true;
}

// More than a query: it builds or resizes the image when needed and answers true only if it is
// there. Without a window or a screen image there is nothing to smooth onto.
bool Smoothing() {
    const Device& d = D();
    return d.smoothing && (d.toWindow || d.screenFbo) && EnsurePost();
}

// Where the screen's draws go now.
GLuint ScreenFramebuffer() {
    return Smoothing() ? D().postFbo : FinalFramebuffer();
}
}  // namespace

void SetEdgeSmoothing(bool on) {
    Device& d = D();
    // Just the wish is stored; the image itself is made by the first Smoothing() that needs it.
    d.smoothing = on && d.ready;
    if (!d.smoothing) ReleasePost();
    // Screen draws now go to another framebuffer. A bound render texture is left in place, and
    // BindTarget picks the right one later.
    if (d.ready && !d.bound) glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
}

bool EdgeSmoothing() {
    return Smoothing();
}

// Call once the frame's drawing is done. It filters the intermediate image onto the final
// framebuffer and leaves that one bound, so BindTarget has to be called before the next frame's
// screen draws.
void FinishScreen() {
    Device& d = D();
    if (!d.ready || !Smoothing()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, FinalFramebuffer());
    const int x = d.toWindow ? d.originX : 0, y = d.toWindow ? d.originY : 0;
    glViewport(x, y, d.postW, d.postH);
    // Anything left over from the frame's last draw could clip, hide or blend the copy, so all of
    // it is switched off.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(d.smoothProgram);
    // The size of one pixel in texture coordinates: 1/1280 across for a page 1280 wide.
    glUniform2f(d.texelUniform, 1.0f / float(d.postW), 1.0f / float(d.postH));
    glUniform2i(d.originUniform, x, y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.postColor);
    glBindVertexArray(d.postVao);
    // The VAO has no attributes set: the three vertices are drawn without any vertex data.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The calls above went past the cache.
    InvalidateState();
    // Reads of the screen until the next frame see the smoothed image.
    d.bound = nullptr;
}

bool CreateScreenTarget(int width, int height, int samples) {
    Device& d = D();
    if (!d.ready) return false;
    ReleaseScreenTarget();
    d.screenW = std::max(width, 1);
    d.screenH = std::max(height, 1);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver allows 4 gives 4; asking for 1 gives 0, the mark for a plain
    // image.
    d.screenSamples = samples > 1 ? std::min(samples, int(maxSamples)) : 0;
    if (d.screenSamples < 2) d.screenSamples = 0;
    glGenFramebuffers(1, &d.screenFbo);
    d.screenColor = ColorBuffer(d.screenSamples, d.screenW, d.screenH, GL_RGBA8);
    d.screenDepth = ColorBuffer(d.screenSamples, d.screenW, d.screenH, GL_DEPTH24_STENCIL8);
    glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.screenColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              d.screenDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // GL cannot read pixels from a multisampled framebuffer, so a plain colour copy is made for
    // ReadBound. It needs no depth.
    if (ok && d.screenSamples) {
        glGenFramebuffers(1, &d.resolveFbo);
        d.resolveColor = ColorBuffer(0, d.screenW, d.screenH, GL_RGBA8);
        glBindFramebuffer(GL_FRAMEBUFFER, d.resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  d.resolveColor);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
    }
    if (!ok) Log::Error("Screen framebuffer is incomplete");
    glViewport(0, 0, d.screenW, d.screenH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With smoothing on, the frame is drawn elsewhere and this image just receives the result.
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    d.bound = nullptr;
    return ok;
}

void ReleaseScreenTarget() {
    Device& d = D();
    // When the device is not ready the handles are merely forgotten.
    if (d.ready && d.screenFbo) {
        glDeleteFramebuffers(1, &d.screenFbo);
        glDeleteRenderbuffers(1, &d.screenColor);
        glDeleteRenderbuffers(1, &d.screenDepth);
    }
    if (d.ready && d.resolveFbo) {
        glDeleteFramebuffers(1, &d.resolveFbo);
        glDeleteRenderbuffers(1, &d.resolveColor);
    }
    d.screenFbo = d.screenColor = d.screenDepth = 0;
    d.resolveFbo = d.resolveColor = 0;
    d.screenSamples = 0;
}

bool HasScreenTarget() {
    return D().screenFbo != 0;
}

int ScreenSamples() {
    return D().screenSamples;
}

void SetTargetSamples(int samples) {
    Device& d = D();
    d.targetSamples = 0;
    if (!d.ready || samples < 2) return;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Limited to what the driver supports; a result below 2 is stored as 0.
    d.targetSamples = std::min(samples, int(maxSamples));
    if (d.targetSamples < 2) d.targetSamples = 0;
}

int TargetSamples() {
    return D().targetSamples;
}

void DrawScreenToWindow(bool window, int originX, int originY, int width, int height) {
    Device& d = D();
    d.toWindow = window;
    d.originX = window ? originX : 0;
    d.originY = window ? originY : 0;
    d.windowPageW = width;
    d.windowPageH = height;
    // The screen's framebuffer may have changed with the switch, so it is bound again unless a
    // render texture is in use.
    if (d.ready && !d.bound) glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
}

void ClearAll(const Color& c) {
    if (!D().ready) return;
    // With the scissor off the whole framebuffer is cleared, including any part of the window
    // around the page. Depth is left alone.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r, c.g, c.b, c.a);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Keeps the CPU from running ahead: it fences this frame, then waits for the frame before it, so
// about one frame is still in flight on return.
void ThrottleFrames() {
    Device& d = D();
    if (!d.ready) return;
    GLsync now = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (d.lastFrame) {
        constexpr GLuint64 kSecond = 1000ull * 1000 * 1000;
        // The wait ends after five seconds even if the GPU has not answered.
        glClientWaitSync(static_cast<GLsync>(d.lastFrame), GL_SYNC_FLUSH_COMMANDS_BIT, 5 * kSecond);
        glDeleteSync(static_cast<GLsync>(d.lastFrame));
    }
    d.lastFrame = now;
    glFlush();  // the fence must reach the driver, or the next wait finds it unsent
}

Vec2 ScreenTargetSize() {
    return {float(D().screenW), float(D().screenH)};
}

void BindTarget(RenderTexture* target) {
    Device& d = D();
    d.bound = target;
    if (!d.ready) return;
    // A target that cannot be bound falls back to the screen, and BoundTarget() then says null.
    if (!target || !target->Bind()) {
        d.bound = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    }
}

RenderTexture* BoundTarget() {
    return D().bound;
}

Vec2 BoundTargetSize() {
    Device& d = D();
    if (d.bound) return {float(d.bound->Width()), float(d.bound->Height())};
    if (d.toWindow) return {float(d.windowPageW), float(d.windowPageH)};
    return {float(d.screenW), float(d.screenH)};
}

namespace {
// Page pixels to the bound framebuffer's: the window's page sits off its corner.
Vec2 Origin() {
    const Device& d = D();
    // The offset applies just to direct drawing into the window. A render texture and the
    // smoothing image both start at 0, and FinishScreen adds the offset later. With the page at
    // (100, 50), pixel (10, 10) becomes (110, 60).
    if (d.bound || !d.toWindow || Smoothing()) return Vec2(0);
    return {float(d.originX), float(d.originY)};
}
}  // namespace

void SetViewport(const Rect& px) {
    if (!D().ready) return;
    const Vec2 o = Origin();
    glViewport(GLint(px.x + o.x), GLint(px.y + o.y), GLsizei(px.width), GLsizei(px.height));
}

void Clear(bool color, bool depth, const Color& c, const Rect& px, float depthValue) {
    if (!D().ready || (!color && !depth)) return;
    const Vec2 o = Origin();
    // A GL clear ignores the viewport, so the scissor is what limits it to the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(px.x + o.x), GLint(px.y + o.y), GLsizei(px.width), GLsizei(px.height));
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepth(depthValue);
        // Clears obey the depth mask, and the last draw may have turned it off. The cache is kept
        // in step below.
        glDepthMask(GL_TRUE);
        D().cache.zWrite = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    // This also ends a scissor set earlier with SetScissor, which must be set again if still
    // wanted.
    glDisable(GL_SCISSOR_TEST);
}

void SetScissor(const Rect* px) {
    if (!D().ready) return;
    if (!px) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Vec2 o = Origin();
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(px->x + o.x), GLint(px->y + o.y), GLsizei(px->width), GLsizei(px->height));
}

std::vector<uint8_t> ReadBound(int x, int y, int w, int h) {
    // Four bytes a pixel, already zero: the caller gets a black, transparent picture when the
    // device is not ready, and an empty one for a width or height of zero or less.
    std::vector<uint8_t> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
    if (!D().ready || out.empty()) return out;
    Device& d = D();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!d.bound && !d.toWindow && d.screenSamples) {
        // Samples cannot be read: resolve the asked rectangle first.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screenFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
        // Source and target rectangles are the same, as GL demands when samples are resolved.
        glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // Binds both the read and the draw side again, so drawing continues into the samples.
        glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
        return out;
    }
    if (!d.bound && Smoothing()) {
        // The finished frame, smoothed, is in the final framebuffer.
        const int ox = d.toWindow ? d.originX : 0, oy = d.toWindow ? d.originY : 0;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FinalFramebuffer());
        glReadPixels(x + ox, y + oy, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // Only the read side was moved, so only that is put back.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.postFbo);
        return out;
    }
    if (d.bound && d.bound->Samples() > 1) {
        // Read from the resolved texture; drawing goes on into the samples.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.bound->ResolvedFramebuffer());
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // Puts the render texture's own framebuffer back for drawing.
        d.bound->Bind();
        return out;
    }
    const Vec2 o = Origin();
    glReadPixels(x + int(o.x), y + int(o.y), w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace engine::detail

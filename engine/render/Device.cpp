#include "engine/render/Device.h"

#include <array>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine::detail {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uMainST;
uniform mat4 uProjector;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vProj;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uMainST.xy + uMainST.zw;
    vColor = aColor;
    vLocal = aPos.xy;
    vProj = uProjector * w;
    gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vProj;
out vec4 oColor;
uniform int uMode;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uVertexColor;
uniform float uCutoff;
uniform int uClipCount;
uniform int uSoftClip;
uniform vec4 uClipRange[3];
uniform vec4 uClipArgs[3];
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
uniform float uHue;

vec3 RgbToHsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 Lighting(vec3 n, vec3 p) {
    vec3 sum = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 L;
        float att = 1.0;
        if (uLightPos[i].w == 0.0) {
            L = uLightPos[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - p;
            float dist = length(d);
            L = d / max(dist, 1e-5);
            float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-5), 0.0, 1.0);
            att = k * k;
        }
        sum += uLightColor[i].rgb * max(dot(n, L), 0.0) * att;
    }
    return sum;
}
void main() {
    vec4 c;
    if (uMode == 3) {
        c = uColor;
    } else if (uMode == 4) {
        vec3 p = vProj.xyz / vProj.w;
        if (abs(p.x) > 1.0 || abs(p.y) > 1.0 || p.z < -1.0 || p.z > 1.0) discard;
        c = texture(uTex, p.xy * 0.5 + 0.5) * uColor;
    } else {
        vec4 tex = texture(uTex, vUv);
        c = tex * uColor;
        if (uMode == 2) {
            float f = clamp(uHue, 0.0, 1.0);
            vec3 hsv = RgbToHsv(tex.rgb);
            vec3 tint = RgbToHsv(uColor.rgb);
            vec3 shifted = HsvToRgb(vec3(tint.x, max(hsv.y, tint.y * 0.6), hsv.z));
            c = vec4(mix(tex.rgb, shifted, f), tex.a * uColor.a);
        }
        if (uMode == 1 || uMode == 2) c.rgb *= Lighting(normalize(vNormal), vWorld);
    }
    if (uVertexColor == 1) c *= vColor;
    for (int i = 0; i < uClipCount; ++i) {
        vec2 cp = vLocal * uClipRange[i].zw + uClipRange[i].xy;
        if (uSoftClip == 1) {
            vec2 f = (vec2(1.0) - abs(cp)) * uClipArgs[i].xy;
            c.a *= clamp(min(f.x, f.y), 0.0, 1.0);
        } else if (abs(cp.x) > 1.0 || abs(cp.y) > 1.0) {
            discard;
        }
    }
    if (uCutoff >= 0.0 && c.a < uCutoff) discard;
    if (c.a <= 0.0 && uClipCount > 0) discard;
    oColor = c;
}
)";

struct Uniforms {
    GLint model, viewProj, normalMat, mainST, projector, mode, tex, color, vertexColor, cutoff,
        clipCount, softClip, clipRange, clipArgs, ambient, lightCount, lightPos, lightColor, hue;
};

struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    float color[4];
};

struct StateCache {
    int blend = -1, cull = -1, zWrite = -1, zTest = -1;
    const Material* material = nullptr;
    uint64_t materialVersion = 0;
    unsigned texture = ~0u;
    bool projector = false;
};

struct Device {
    bool ready = false;
    uint64_t generation = 0;
    GLuint program = 0;
    Uniforms u{};
    GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
    int screenW = 0, screenH = 0;
    RenderTexture* bound = nullptr;
    PassState pass;
    StateCache cache;
    GLuint immVao = 0, immVbo = 0;
    std::vector<Vertex> scratch;
};

Device& D() {
    static Device d;
    return d;
}

GLuint Compile(GLenum type, const char* src) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::ErrorF("Shader compile failed: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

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
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
}

void BindTexture(unsigned name) {
    Device& d = D();
    if (d.cache.texture == name) return;
    d.cache.texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
}

int ModeOf(ShaderModel m) {
    switch (m) {
        case ShaderModel::Unlit:
            return 0;
        case ShaderModel::Lit:
            return 1;
        case ShaderModel::HueShift:
            return 2;
        case ShaderModel::ColorCover:
            return 3;
        case ShaderModel::Projector:
            return 4;
    }
    return 0;
}

// Material uniforms; skipped when the same material (unchanged) drew last.
void ApplyMaterial(const Material& m, bool projector, const Texture* overrideTex) {
    Device& d = D();
    const ShaderState& s = m.Shader()->State();
    ApplyState(s, projector);
    if (!overrideTex && d.cache.material == &m && d.cache.materialVersion == m.Version() &&
        d.cache.projector == projector)
        return;
    d.cache.material = overrideTex ? nullptr : &m;
    d.cache.materialVersion = m.Version();
    d.cache.projector = projector;
    const Uniforms& u = d.u;
    glUniform1i(u.mode, projector ? 4 : ModeOf(s.model));
    Color c = m.Color();
    if (!m.Floats().empty() || !m.Vectors().empty()) {
        // Particle shaders tint with _TintColor (at half strength, as their art expects).
        auto tint = m.Vectors().find("_TintColor");
        if (tint != m.Vectors().end())
            c = {tint->second.x * 2, tint->second.y * 2, tint->second.z * 2, tint->second.w * 2};
    }
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glUniform1i(u.vertexColor, s.vertexColor ? 1 : 0);
    float cutoff = s.alphaCutoff;
    if (cutoff >= 0 && m.Floats().contains("_Cutoff")) cutoff = m.GetFloat("_Cutoff");
    glUniform1f(u.cutoff, cutoff);
    glUniform1f(u.hue, m.GetFloat("_HueFactor"));
    const int clips = projector ? 0 : s.clipRects;
    glUniform1i(u.clipCount, clips);
    glUniform1i(u.softClip, s.softClip ? 1 : 0);
    if (clips > 0) {
        std::array<Vec4, 3> range{}, args{};
        for (int i = 0; i < clips; ++i) {
            const std::string idx = std::to_string(i);
            range[size_t(i)] = m.Vectors().contains("_ClipRange" + idx)
                                   ? m.GetVector("_ClipRange" + idx)
                                   : Vec4(0, 0, 0, 0);
            args[size_t(i)] = m.Vectors().contains("_ClipArgs" + idx)
                                  ? m.GetVector("_ClipArgs" + idx)
                                  : Vec4(1000, 1000, 0, 1);
        }
        glUniform4fv(u.clipRange, 3, &range[0].x);
        glUniform4fv(u.clipArgs, 3, &args[0].x);
    }
    std::shared_ptr<Texture> tex;
    Vec2 scale(1), offset(0);
    if (projector) {
        tex = m.GetTexture("_ShadowTex");
        if (!tex) tex = m.MainTexture();
    } else {
        tex = m.MainTexture();
        scale = m.MainTextureScale();
        offset = m.MainTextureOffset();
    }
    glUniform4f(u.mainST, scale.x, scale.y, offset.x, offset.y);
    Texture* use = overrideTex ? const_cast<Texture*>(overrideTex) : tex.get();
    if (!use) use = Texture::White().get();
    BindTexture(use->GpuHandle());
}

void UploadMesh(Mesh& mesh) {
    Mesh::Gpu& g = mesh.GpuState();
    Device& d = D();
    if (g.generation != d.generation) g = {};
    if (g.vao && g.version == mesh.Version()) return;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetupAttribs();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        g.generation = d.generation;
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    auto& v = d.scratch;
    v.resize(mesh.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec3& p = mesh.vertices[i];
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        const Vec2 t = i < mesh.uv.size() ? mesh.uv[i] : Vec2(0);
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {c.r, c.g, c.b, c.a}};
    }
    const GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    const size_t vb = v.size() * sizeof(Vertex);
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
    g.version = mesh.Version();
}

void SetMatrix(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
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
    ++d.generation;
    d.cache = {};
    d.bound = nullptr;
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (!vs || !fs) return false;
    d.program = glCreateProgram();
    glAttachShader(d.program, vs);
    glAttachShader(d.program, fs);
    glLinkProgram(d.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(d.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(d.program, sizeof log, nullptr, log);
        Log::ErrorF("Shader link failed: {}", log);
        return false;
    }
    glUseProgram(d.program);
    auto loc = [&](const char* n) { return glGetUniformLocation(d.program, n); };
    d.u = {loc("uModel"),       loc("uViewProj"),   loc("uNormalMat"), loc("uMainST"),
           loc("uProjector"),   loc("uMode"),       loc("uTex"),       loc("uColor"),
           loc("uVertexColor"), loc("uCutoff"),     loc("uClipCount"), loc("uSoftClip"),
           loc("uClipRange"),   loc("uClipArgs"),   loc("uAmbient"),   loc("uLightCount"),
           loc("uLightPos"),    loc("uLightColor"), loc("uHue")};
    glUniform1i(d.u.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glFrontFace(GL_CW);  // left-handed: clockwise is the front
    glGenVertexArrays(1, &d.immVao);
    glGenBuffers(1, &d.immVbo);
    glBindVertexArray(d.immVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.immVbo);
    SetupAttribs();
    glBindVertexArray(0);
    d.ready = true;
    return true;
}

void DeviceStop() {
    Device& d = D();
    if (!d.ready) return;
    ReleaseScreenTarget();
    glDeleteProgram(d.program);
    glDeleteVertexArrays(1, &d.immVao);
    glDeleteBuffers(1, &d.immVbo);
    d.program = d.immVao = d.immVbo = 0;
    d.ready = false;
    ++d.generation;
}

void ReleaseMesh(Mesh::Gpu& g) {
    Device& d = D();
    if (d.ready && g.vao && g.generation == d.generation) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    g = {};
}

void ReleaseTexture(unsigned& name, uint64_t generation) {
    Device& d = D();
    if (d.ready && name && generation == d.generation) {
        if (d.cache.texture == name) d.cache.texture = ~0u;
        glDeleteTextures(1, &name);
    }
    name = 0;
}

void InvalidateState() {
    Device& d = D();
    d.cache = {};
    if (d.ready) glUseProgram(d.program);
}

void BeginPass(const PassState& pass) {
    Device& d = D();
    d.pass = pass;
    if (!d.ready) return;
    glUseProgram(d.program);
    const Mat4 vp = pass.proj * pass.view;
    SetMatrix(d.u.viewProj, vp);
    glUniform3f(d.u.ambient, pass.ambient.x, pass.ambient.y, pass.ambient.z);
    const int n = std::min<int>(int(pass.lights.size()), 4);
    glUniform1i(d.u.lightCount, n);
    for (int i = 0; i < n; ++i) {
        glUniform4fv(d.u.lightPos + i, 1, &pass.lights[size_t(i)].position.x);
        glUniform4fv(d.u.lightColor + i, 1, &pass.lights[size_t(i)].color.x);
    }
    d.cache.material = nullptr;
}

const PassState& CurrentPass() {
    return D().pass;
}

void DrawMesh(Mesh& mesh, int subMesh, const Mat4& model, const Material& material,
              const Mat4* projector) {
    Device& d = D();
    if (!d.ready || mesh.vertices.empty() || mesh.triangles.empty() || !material.Shader()) return;
    const Mesh::SubMesh sm = mesh.GetSubMesh(subMesh);
    if (sm.count == 0) return;
    UploadMesh(mesh);
    glBindVertexArray(mesh.GpuState().vao);
    ApplyMaterial(material, projector != nullptr, nullptr);
    SetMatrix(d.u.model, model);
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(d.u.normalMat, 1, GL_FALSE, &nm[0][0]);
    if (projector) SetMatrix(d.u.projector, *projector);
    // A mirrored transform flips the winding.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    if (mirrored) glFrontFace(GL_CCW);
    glDrawElements(GL_TRIANGLES, GLsizei(sm.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(uintptr_t(sm.start) * sizeof(uint32_t)));
    if (mirrored) glFrontFace(GL_CW);
}

void DrawImmediate(const std::vector<ImmVertex>& verts, GLMode mode, const Mat4& modelview,
                   const Mat4& proj, const Material* material, const Texture* texture) {
    Device& d = D();
    if (!d.ready || verts.empty()) return;
    std::vector<Vertex> v;
    auto push = [&](const ImmVertex& x) {
        v.push_back({{x.pos.x, x.pos.y, x.pos.z},
                     {0, 0, -1},
                     {x.uv.x, x.uv.y},
                     {x.color.r, x.color.g, x.color.b, x.color.a}});
    };
    GLenum prim = GL_TRIANGLES;
    if (mode == GLMode::Quads) {
        for (size_t i = 0; i + 3 < verts.size(); i += 4)
            for (size_t k : {0, 1, 2, 0, 2, 3}) push(verts[i + k]);
    } else {
        for (const auto& x : verts) push(x);
        if (mode == GLMode::Lines) prim = GL_LINES;
    }
    if (v.empty()) return;
    glUseProgram(d.program);
    static const std::shared_ptr<Material> kDefault = [] {
        auto m = Material::Create("Unlit/Transparent Colored");
        return m;
    }();
    const Material& m = material ? *material : *kDefault;
    ApplyMaterial(m, false, texture);
    if (!material) {
        // Unlit, vertex-coloured, blended, drawn on top: the GL default.
        glUniform1i(d.u.vertexColor, 1);
    } else {
        glUniform1i(d.u.vertexColor, 1);
    }
    // Immediate geometry is wound whichever way the caller likes.
    glDisable(GL_CULL_FACE);
    d.cache.cull = -1;
    SetMatrix(d.u.viewProj, proj);
    SetMatrix(d.u.model, modelview);
    const glm::mat3 nm(1);
    glUniformMatrix3fv(d.u.normalMat, 1, GL_FALSE, &nm[0][0]);
    glBindVertexArray(d.immVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.immVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(prim, 0, GLsizei(v.size()));
    // Restore the pass matrix for the renderers that follow.
    SetMatrix(d.u.viewProj, d.pass.proj * d.pass.view);
    d.cache.material = nullptr;
}

bool CreateScreenTarget(int width, int height) {
    Device& d = D();
    if (!d.ready) return false;
    ReleaseScreenTarget();
    d.screenW = std::max(width, 1);
    d.screenH = std::max(height, 1);
    glGenFramebuffers(1, &d.screenFbo);
    glGenRenderbuffers(1, &d.screenColor);
    glGenRenderbuffers(1, &d.screenDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, d.screenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, d.screenW, d.screenH);
    glBindRenderbuffer(GL_RENDERBUFFER, d.screenDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, d.screenW, d.screenH);
    glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.screenColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              d.screenDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) Log::Error("Screen framebuffer is incomplete");
    glViewport(0, 0, d.screenW, d.screenH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.bound = nullptr;
    return ok;
}

void ReleaseScreenTarget() {
    Device& d = D();
    if (d.ready && d.screenFbo) {
        glDeleteFramebuffers(1, &d.screenFbo);
        glDeleteRenderbuffers(1, &d.screenColor);
        glDeleteRenderbuffers(1, &d.screenDepth);
    }
    d.screenFbo = d.screenColor = d.screenDepth = 0;
}

unsigned ScreenFbo() {
    return D().screenFbo;
}

Vec2 ScreenTargetSize() {
    return {float(D().screenW), float(D().screenH)};
}

void BindTarget(RenderTexture* target) {
    Device& d = D();
    d.bound = target;
    if (!d.ready) return;
    if (!target || !target->Bind()) {
        d.bound = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
    }
}

RenderTexture* BoundTarget() {
    return D().bound;
}

Vec2 BoundTargetSize() {
    Device& d = D();
    if (d.bound) return {float(d.bound->Width()), float(d.bound->Height())};
    return {float(d.screenW), float(d.screenH)};
}

void SetViewport(const Rect& px) {
    if (!D().ready) return;
    glViewport(GLint(px.x), GLint(px.y), GLsizei(px.width), GLsizei(px.height));
}

void Clear(bool color, bool depth, const Color& c, const Rect& px, float depthValue) {
    if (!D().ready || (!color && !depth)) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(px.x), GLint(px.y), GLsizei(px.width), GLsizei(px.height));
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepth(depthValue);
        glDepthMask(GL_TRUE);
        D().cache.zWrite = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> ReadBound(int x, int y, int w, int h) {
    std::vector<uint8_t> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
    if (!D().ready || out.empty()) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace engine::detail

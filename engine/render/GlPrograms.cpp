/*
 * Builds the renderer's GLSL programs from shared sources and feeds them skinning and
 * received-shadow data. A ProgramKey becomes a block of #defines that switches parts of one vertex
 * and one fragment source on or off; ProgramCache::Get folds equivalent keys, links a program on
 * first request and remembers its uniform locations. UploadSkin puts a mesh's weights and bone
 * indices in a vertex buffer, and SetBones sends the matrices those indices point to. The received
 * shadow lives in GL state shared between programs and is refreshed from Get. All of it needs a
 * current GL context.
 */
#include "engine/render/GlPrograms.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Device.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::detail {

// Shared by every program that draws a skinned mesh.
const char* const kSkinningGlsl = R"(
#if SKINNED
layout(location = 8) in vec4 aWeights;
layout(location = 9) in vec4 aJoints;
// Rows of each bone's 3x4 matrix.
uniform vec4 uBones[MAX_BONES * 3];
void SkinRows(out vec4 r0, out vec4 r1, out vec4 r2) {
    ivec4 j = ivec4(aJoints + 0.5) * 3;
    r0 = uBones[j.x] * aWeights.x + uBones[j.y] * aWeights.y + uBones[j.z] * aWeights.z +
         uBones[j.w] * aWeights.w;
    r1 = uBones[j.x + 1] * aWeights.x + uBones[j.y + 1] * aWeights.y +
         uBones[j.z + 1] * aWeights.z + uBones[j.w + 1] * aWeights.w;
    r2 = uBones[j.x + 2] * aWeights.x + uBones[j.y + 2] * aWeights.y +
         uBones[j.z + 2] * aWeights.z + uBones[j.w + 2] * aWeights.w;
}
#endif
)";

namespace {

// MODEL: 0 unlit, 1 lit, 2 hue shift, 3 colour cover, 4 projector, 5 lit with the received
// shadow (one more interpolant and one texture read, not a second pass over the ground).
// Ambient and directional light are worked out per vertex into one colour: the models are
// soft and finely divided, so it looks the same, and a software rasteriser sets up one
// interpolant a triangle instead of two and runs far fewer fragment instructions. Point
// lights fall off too quickly across a large triangle, so they stay per pixel.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec4 uMainST;
// Only what the fragment side reads: every interpolant costs set-up per triangle.
#if LIT
uniform vec3 uAmbient;  // at the horizon
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
out vec3 vLight;
#if POINT_LIGHTS > 0
out vec3 vWorld;
out vec3 vNormal;
#endif
#endif
#if TEXTURED && MODEL != 4
out vec2 vUv;
#endif
#if VERTEX_COLOR
out vec4 vColor;
#endif
#if CLIPS > 0
out vec2 vLocal;
#endif
#if MODEL == 4
uniform mat4 uProjector;
out vec4 vProj;
#endif
#if MODEL == 5
layout(std140) uniform ReceivedShadow {
    mat4 uShadowMatrix;
    vec4 uShadowColor;
};
out vec4 vShadow;
#endif
void main() {
#if SKINNED
    vec4 r0, r1, r2;
    SkinRows(r0, r1, r2);
    vec4 lp = vec4(aPos, 1.0);
    vec3 pos = vec3(dot(r0, lp), dot(r1, lp), dot(r2, lp));
#if LIT
    vec3 nrm = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
#endif
#else
    vec3 pos = aPos;
#if LIT
    vec3 nrm = aNormal;
#endif
#endif
    vec4 w = aModel * vec4(pos, 1.0);
#if LIT
    // Inverse transpose up to scale: the cofactors, signed so mirroring keeps normals out.
    mat3 m = mat3(aModel);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cof * nrm * sign(dot(m[0], cof[0])));
    // Hemisphere ambient: round shapes shade from the sky above to the ground below
    // instead of going flat where the sun does not reach.
    vec3 sum = mix(uAmbient, n.y >= 0.0 ? uAmbientSky : uAmbientGround, abs(n.y));
#if DIR_LIGHTS > 0
    // Directional lights come first in the arrays, then point lights; the counts are fixed
    // per program so the loops unroll.
    for (int i = 0; i < DIR_LIGHTS; ++i)
        sum += uLightColor[i].rgb * max(dot(n, uLightPos[i].xyz), 0.0);
#endif
    vLight = sum;
#if POINT_LIGHTS > 0
    vWorld = w.xyz;
    vNormal = n;
#endif
#endif
#if TEXTURED && MODEL != 4
    vUv = aUv * uMainST.xy + uMainST.zw;
#endif
#if VERTEX_COLOR
    vColor = aColor;
#endif
#if CLIPS > 0
    vLocal = aPos.xy;
#endif
#if MODEL == 4
    vProj = uProjector * w;
#endif
#if MODEL == 5
    vShadow = uShadowMatrix * w;
#endif
    gl_Position = uViewProj * w;
}
)";

// The order of steps matters: base colour by MODEL, then lighting, received shadow, vertex colour,
// clipping and last the alpha test, which therefore sees the alpha that clipping has faded. The
// inputs stand under the same conditions as the vertex outputs and must change together with them,
// or the programs stop linking. A point light fades with the square of the remaining range: at
// distance 5 of range 10 the factor is 0.5 * 0.5 = 0.25. With soft clipping and a sharpness of 20,
// a point at 0.975 of the half-width keeps 0.025 * 20 = half its alpha.
const char* kFragment = R"(
#if LIT
in vec3 vLight;
#if POINT_LIGHTS > 0
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
#endif
#endif
#if TEXTURED && MODEL != 4
in vec2 vUv;
#endif
#if VERTEX_COLOR
in vec4 vColor;
#endif
#if CLIPS > 0
in vec2 vLocal;
uniform vec4 uClipRange[3];
uniform vec4 uClipArgs[3];
#endif
#if MODEL == 4
in vec4 vProj;
#endif
#if MODEL == 5
in vec4 vShadow;
uniform sampler2D uShadowTex;
layout(std140) uniform ReceivedShadow {
    mat4 uShadowMatrix;
    vec4 uShadowColor;
};
#endif
out vec4 oColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uCutoff;
uniform float uHue;

#if MODEL == 2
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
#endif
#if LIT
vec3 Lighting() {
    vec3 sum = vLight;
#if POINT_LIGHTS > 0
    vec3 n = normalize(vNormal);
    for (int j = 0; j < POINT_LIGHTS; ++j) {
        int i = DIR_LIGHTS + j;
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 L = d / max(dist, 1e-5);
        float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-5), 0.0, 1.0);
        sum += uLightColor[i].rgb * max(dot(n, L), 0.0) * (k * k);
    }
#endif
    return sum;
}
#endif
void main() {
    vec4 c;
#if MODEL == 3
    c = uColor;
#elif MODEL == 4
    vec3 p = vProj.xyz / vProj.w;
    if (abs(p.x) > 1.0 || abs(p.y) > 1.0 || p.z < -1.0 || p.z > 1.0) discard;
#if TEXTURED
    c = texture(uTex, p.xy * 0.5 + 0.5) * uColor;
#else
    c = uColor;
#endif
    // Soft towards the sides of the box and its far end, never a hard edge.
    c.a *= (1.0 - smoothstep(0.45, 1.0, length(p.xy))) * (1.0 - smoothstep(0.6, 1.0, p.z));
#else
#if TEXTURED
    vec4 tex = texture(uTex, vUv);
#else
    vec4 tex = vec4(1.0);
#endif
    c = tex * uColor;
#if MODEL == 2
    float f = clamp(uHue, 0.0, 1.0);
    vec3 hsv = RgbToHsv(tex.rgb);
    vec3 tint = RgbToHsv(uColor.rgb);
    vec3 shifted = HsvToRgb(vec3(tint.x, max(hsv.y, tint.y * 0.6), hsv.z));
    c = vec4(mix(tex.rgb, shifted, f), tex.a * uColor.a);
#endif
#if LIT
    c.rgb *= Lighting();
#endif
#if MODEL == 5
    vec3 sp = vShadow.xyz / vShadow.w;
    vec2 side = abs(sp.xy);
    // Soft at the box's sides and its far end; nothing in front of its near end.
    float inside = (1.0 - smoothstep(0.92, 1.0, max(side.x, side.y))) *
                   (1.0 - smoothstep(0.8, 1.0, sp.z)) * step(-1.0, sp.z);
    float cover = texture(uShadowTex, sp.xy * 0.5 + 0.5).a * uShadowColor.a * inside;
    c.rgb = mix(c.rgb, uShadowColor.rgb, cover);
#endif
#endif
#if VERTEX_COLOR
    c *= vColor;
#endif
#if CLIPS > 0
    for (int i = 0; i < CLIPS; ++i) {
        vec2 cp = vLocal * uClipRange[i].zw + uClipRange[i].xy;
#if SOFT_CLIP
        vec2 f = (vec2(1.0) - abs(cp)) * uClipArgs[i].xy;
        c.a *= clamp(min(f.x, f.y), 0.0, 1.0);
#else
        if (abs(cp.x) > 1.0 || abs(cp.y) > 1.0) discard;
#endif
    }
    if (c.a <= 0.0) discard;
#endif
#if ALPHA_TEST
    if (c.a < uCutoff) discard;
#endif
    oColor = c;
}
)";

// Returns the shader's name, which the caller must delete, or 0 after logging the error.
GLuint Compile(GLenum type, const std::string& header, std::initializer_list<const char*> body) {
    const GLuint s = glCreateShader(type);
    // The header goes first because #version has to come before any other code. GL joins the
    // strings in order and copies them, so the pointers need to last only for the glShaderSource
    // call.
    std::vector<const char*> parts{header.c_str()};
    parts.insert(parts.end(), body.begin(), body.end());
    glShaderSource(s, GLsizei(parts.size()), parts.data(), nullptr);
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

}  // namespace

// Gives a program name owned by the caller, or 0 on failure. The same header goes to both stages,
// which keeps their conditional inputs and outputs in step; what only names the program in the
// link error.
unsigned LinkProgram(const std::string& header, std::initializer_list<const char*> vertex,
                     const char* fragment, const char* what) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header, {fragment});
    // Both stages are compiled before either is checked, so errors in both reach the log in one
    // run. The one that did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::ErrorF("{} link failed: {}", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

namespace {

// Decides both the LIT define and whether Get keeps the light counts. A model that is lit in one
// place but not the other would lose its lights or be compiled several times over.
bool IsLit(ShaderModel m) {
    return m == ShaderModel::Lit || m == ShaderModel::HueShift || m == ShaderModel::LitShadowed;
}

// Each key field that alters the header must also take part in ProgramCache::Index, or two
// different programs would fall into one slot. The model's number is used as MODEL directly, so
// the enum's order has to agree with the numbers tested in the shaders. Directional and point
// lights share arrays of four, so their counts together must not pass 4.
GLuint Link(const ProgramKey& k) {
    const bool lit = IsLit(k.model);
    const std::string header =
        "#version 330 core\n#define MODEL " + std::to_string(int(k.model)) + "\n#define LIT " +
        (lit ? "1" : "0") + "\n#define CLIPS " + std::to_string(k.clipRects) +
        "\n#define SOFT_CLIP " + (k.softClip ? "1" : "0") + "\n#define VERTEX_COLOR " +
        (k.vertexColor ? "1" : "0") + "\n#define ALPHA_TEST " + (k.alphaTest ? "1" : "0") +
        "\n#define TEXTURED " + (k.textured ? "1" : "0") + "\n#define SKINNED " +
        (k.skinned ? "1" : "0") + "\n#define MAX_BONES " + std::to_string(kMaxBones) +
        "\n#define DIR_LIGHTS " + std::to_string(k.dirLights) + "\n#define POINT_LIGHTS " +
        std::to_string(k.pointLights) + "\n";
    // The skinning source comes before the vertex source because main calls SkinRows, which GLSL
    // needs declared first.
    return LinkProgram(header, {kSkinningGlsl, kVertex}, kFragment, "Shader");
}

// Luma-guided smoothing along the edge's direction (the well-known FXAA approach): flat
// areas and text interiors come out unchanged, stair-stepped edges are blended along.
constexpr const char* kSmoothVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Compares the brightness of a pixel with its four diagonal neighbours. The contrast needed is an
// eighth of the brightest, with a floor of 0.0312: at 0.8 it is 0.1, so a step from 0.75 to 0.8 is
// left alone. The blend direction runs across the brightness gradient, and is clamped to 8 texels,
// which puts each tap at most 8 / 6, about 1.3 texels, from the centre on either axis. Alpha is
// taken from the centre pixel unchanged.
constexpr const char* kSmoothFragment = R"(
uniform sampler2D uFrame;
uniform vec2 uTexel;
uniform ivec2 uOrigin;
in vec2 vUv;
out vec4 oColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    // The neighbourhood by whole texels: filtering costs a software rasteriser most of the pass.
    ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
    ivec2 hi = textureSize(uFrame, 0) - 1;
    vec3 nw = texelFetch(uFrame, clamp(p + ivec2(-1, -1), ivec2(0), hi), 0).rgb;
    vec3 ne = texelFetch(uFrame, clamp(p + ivec2(1, -1), ivec2(0), hi), 0).rgb;
    vec3 sw = texelFetch(uFrame, clamp(p + ivec2(-1, 1), ivec2(0), hi), 0).rgb;
    vec3 se = texelFetch(uFrame, clamp(p + ivec2(1, 1), ivec2(0), hi), 0).rgb;
    vec4 m = texelFetch(uFrame, p, 0);
    float lNw = Luma(nw), lNe = Luma(ne), lSw = Luma(sw), lSe = Luma(se), lM = Luma(m.rgb);
    float lMin = min(lM, min(min(lNw, lNe), min(lSw, lSe)));
    float lMax = max(lM, max(max(lNw, lNe), max(lSw, lSe)));
    // Low contrast: nothing to smooth.
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        oColor = m;
        return;
    }
    vec2 dir = vec2(-((lNw + lNe) - (lSw + lSe)), (lNw + lSw) - (lNe + lSe));
    float reduce = max((lNw + lNe + lSw + lSe) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    // Two filtered taps along the edge, a sixth of its span either side. A software rasteriser
    // runs this for whole blocks around each edge pixel, and every further tap costs it a
    // tenth of the frame, so the wider pair the full method adds is left out.
    oColor = vec4(0.5 * (texture(uFrame, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                         texture(uFrame, vUv + dir * (2.0 / 3.0 - 0.5)).rgb),
                  m.a);
}
)";

}  // namespace

// Links anew on each call and leaves the program to the caller. The vertex stage reads no buffer:
// vertex ids 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), one triangle that covers
// the whole viewport, so it is drawn as three vertices.
unsigned LinkEdgeSmoothing() {
    return LinkProgram("#version 330 core\n", {kSmoothVertex}, kSmoothFragment,
                       "The edge-smoothing program");
}

namespace {

// What was last sent: the uniform buffer, the GL context generation it belongs to and the version
// of the shadow in it.
struct ReceivedShadowGl {
    GLuint buffer = 0;
    uint64_t generation = 0, version = 0;
};

ReceivedShadowGl& ReceivedGl() {
    static ReceivedShadowGl s;
    return s;
}

}  // namespace

// Global GL state, shared by every program that lays the shadow: the block's buffer and the
// texture on its own unit, which nothing else binds. Sent again only after a change.
void SyncReceivedShadow() {
    ReceivedShadowGl& s = ReceivedGl();
    const uint64_t generation = GlGeneration(), version = Shader::ReceivedShadowVersion();
    // A zero buffer forces the first upload whatever the version says. A new context forces one
    // too, since its binding points and texture units start out empty.
    if (s.buffer && s.generation == generation && s.version == version) return;
    if (s.generation != generation) s.buffer = 0;  // names of a lost context are dead
    s.generation = generation;
    s.version = version;
    const ReceivedShadow& shadow = Shader::GetReceivedShadow();
    // Without a texture the colour's alpha is sent as 0; the shader's cover is then 0 and the
    // surface keeps its own colour, so shadowed programs need no variant for the case without a
    // shadow.
    const unsigned texture = shadow.texture ? shadow.texture->GpuHandle() : 0;
    struct Block {
        Mat4 worldToShadow;
        Vec4 color;
    } block{shadow.worldToShadow,
            Vec4(shadow.color.r, shadow.color.g, shadow.color.b, texture ? shadow.color.a : 0.0f)};
    // A mat4 of 64 bytes and a vec4 of 16 follow each other without padding in std140, so the
    // struct can be copied as it is. A new member has to be added to the block in both shader
    // stages as well.
    static_assert(sizeof(Block) == 80, "std140 layout of the block");
    if (!s.buffer) glGenBuffers(1, &s.buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, s.buffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kReceivedShadowBlock, s.buffer);
    glActiveTexture(GL_TEXTURE0 + kReceivedShadowUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Back to unit 0, so that a later glBindTexture does not replace the shadow's texture.
    glActiveTexture(GL_TEXTURE0);
}

// Packs the key as a number in mixed bases: 4 for clip rectangles, 2 for each flag, 5 for each
// light count, which makes 3200 slots a model. Model value 1 with soft clip, texture and one
// directional light gives 1, 4, 9, 18, 36, 73, 146, 731 and finally 3655. Each multiplier must
// stay above the largest digit added after it, or keys would collide.
uint32_t ProgramCache::Index(const ProgramKey& k) {
    uint32_t i = uint32_t(k.model);
    i = i * 4 + uint32_t(std::clamp(k.clipRects, 0, 3));
    i = i * 2 + (k.softClip ? 1 : 0);
    i = i * 2 + (k.vertexColor ? 1 : 0);
    i = i * 2 + (k.alphaTest ? 1 : 0);
    i = i * 2 + (k.textured ? 1 : 0);
    i = i * 2 + (k.skinned ? 1 : 0);
    i = i * 5 + uint32_t(std::clamp(k.dirLights, 0, 4));
    i = i * 5 + uint32_t(std::clamp(k.pointLights, 0, 4));
    return i;
}

// Null means the program could not be built. The pointer leads into the cache and is dead after
// Release.
GlProgram* ProgramCache::Get(const ProgramKey& key) {
    // Fold keys that compile to the same program.
    ProgramKey k = key;
    // Without clip rectangles the shader never looks at SOFT_CLIP, so both values share one slot.
    // In the same way a colour cover reads no texture and an unlit model no lights.
    if (k.clipRects == 0) k.softClip = true;
    if (k.model == ShaderModel::ColorCover) k.textured = false;
    if (!IsLit(k.model)) k.dirLights = k.pointLights = 0;
    // Done ahead of the cache lookup, so a program that was linked long ago still gets a shadow
    // that has changed since.
    if (k.model == ShaderModel::LitShadowed) SyncReceivedShadow();
    Slot& slot = mSlots[Index(k)];
    if (slot.tried) return slot.program.name ? &slot.program : nullptr;
    // Set before linking, so a program that fails is not compiled and logged again at every
    // request.
    slot.tried = true;
    const GLuint p = Link(k);
    if (!p) return nullptr;
    GlProgram& g = slot.program;
    g.name = p;
    // Gives -1 for a uniform this variant lacks. GL ignores writes to -1, so callers can set the
    // same uniforms for all variants.
    auto loc = [&](const char* n) { return glGetUniformLocation(p, n); };
    g.viewProj = loc("uViewProj");
    g.mainST = loc("uMainST");
    g.projector = loc("uProjector");
    g.color = loc("uColor");
    g.cutoff = loc("uCutoff");
    g.clipRange = loc("uClipRange");
    g.clipArgs = loc("uClipArgs");
    g.ambient = loc("uAmbient");
    g.ambientSky = loc("uAmbientSky");
    g.ambientGround = loc("uAmbientGround");
    g.bones = loc("uBones");
    g.lightPos = loc("uLightPos");
    g.lightColor = loc("uLightColor");
    g.hue = loc("uHue");
    // glUniform1i writes to the program in use, hence the switch. The program stays in use
    // afterwards, whereas a cache hit changes no binding, so callers cannot rely on Get to select
    // it.
    glUseProgram(p);
    // Sampler units are part of the program's state and need setting only once, right after
    // linking.
    glUniform1i(loc("uTex"), 0);
    if (k.model == ShaderModel::LitShadowed) {
        glUniform1i(loc("uShadowTex"), GLint(kReceivedShadowUnit));
        // GLSL 3.30 cannot give a block its binding point in the source, so it is tied to the
        // shared buffer here.
        const GLuint block = glGetUniformBlockIndex(p, "ReceivedShadow");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, kReceivedShadowBlock);
    }
    return &g;
}

// Interleaves four float weights and four index bytes, 20 bytes a vertex. The attribute set-up is
// recorded in the vertex array bound at the time, so the mesh's own must be bound before the call.
void UploadSkin(const Mesh& mesh) {
    Mesh::Gpu& g = mesh.GpuState();
    if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
    struct SkinVertex {
        float weights[4];
        uint8_t bones[4];
    };
    std::vector<SkinVertex> v(mesh.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // The stream must be as long as the vertex list. A vertex without weights follows bone
        // index 0 fully, and one without indices uses bone 0 for all four weights.
        const Vec4 w = i < mesh.boneWeights.size() ? mesh.boneWeights[i] : Vec4(1, 0, 0, 0);
        const glm::u8vec4 b = i < mesh.boneIndices.size() ? mesh.boneIndices[i] : glm::u8vec4(0);
        v[i] = {{w.x, w.y, w.z, w.w}, {b.x, b.y, b.z, b.w}};
    }
    // glVertexAttribPointer takes the buffer bound at that moment, so this bind has to come before
    // the attribute calls.
    glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(SkinVertex)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(kBoneWeightAttrib);
    glVertexAttribPointer(kBoneWeightAttrib, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                          reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    glEnableVertexAttribArray(kBoneIndexAttrib);
    // Not normalised: byte 7 reaches the shader as 7.0, not 7 / 255. The shader adds 0.5 before
    // cutting to an integer, then multiplies by 3 to find the bone's first row.
    glVertexAttribPointer(kBoneIndexAttrib, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex),
                          reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
}

// Clears the caller's name as well, so a second call does nothing.
void ReleaseSkin(unsigned& buffer) {
    if (buffer) glDeleteBuffers(1, &buffer);
    buffer = 0;
}

// The program must already be in use, as the uniforms go to the current one. Programs without
// skinning have no bones location and return at once.
void SetBones(const GlProgram& p, const Mesh& mesh) {
    if (p.bones < 0) return;
    // Bones past kMaxBones are dropped, because the shader's array has exactly three rows for each
    // of kMaxBones.
    const size_t count = std::min<size_t>(mesh.bindPoses.size(), size_t(kMaxBones));
    // Kept between calls, so a skinned draw seldom has to allocate.
    thread_local std::vector<Vec4> rows;
    rows.resize(count * 3);
    for (size_t b = 0; b < count; ++b) {
        // A bone without a matrix gets the identity, which leaves its vertices where the mesh has
        // them.
        const Mat4 m = b < mesh.skinMatrices.size() ? mesh.skinMatrices[b] : Mat4(1);
        // Matrices are stored by column, so row r is gathered from four columns. The fourth row is
        // left out, being 0, 0, 0, 1 for a bone. A shift of 5 along x makes the first row (1, 0,
        // 0, 5), whose dot product with (x, y, z, 1) is x + 5.
        for (int r = 0; r < 3; ++r) rows[b * 3 + size_t(r)] = {m[0][r], m[1][r], m[2][r], m[3][r]};
    }
    if (!rows.empty()) glUniform4fv(p.bones, GLsizei(rows.size()), &rows[0].x);
}

// Needs the context that made the programs to be current. Slots of failed programs hold no name to
// delete, but they are cleared too, so the next Get tries them again.
void ProgramCache::Release() {
    for (auto& [index, slot] : mSlots)
        if (slot.program.name) glDeleteProgram(slot.program.name);
    mSlots.clear();
    ReceivedShadowGl& s = ReceivedGl();
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
    // Resetting the record makes the next SyncReceivedShadow create and fill a new buffer, even if
    // the shadow has not changed.
    s = {};
}

}  // namespace engine::detail

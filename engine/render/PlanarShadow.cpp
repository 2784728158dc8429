/*
 * Builds and keeps the two GL programs, plain and skinned, that flatten a mesh onto the ground as
 * a shadow. The vertex stage moves each point along the light until it meets the plane: from
 * height 3 over ground 0, with d.y at -0.6, it travels 5 units. The fragment stage fades the tint
 * with distance from the feet. Programs are linked on first request and held with their uniform
 * locations until released, after which a new request links them again.
 */
#include "engine/render/PlanarShadow.h"

#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlHeaders.h"

namespace engine::detail {

namespace {

// Each vertex slides along the light onto the horizontal plane at the character's feet
// (_WorldPos.y plus the plane's lift, which keeps it clear of the ground's depth).
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec4 uWorldPos;
uniform vec4 uProjDir;
uniform vec4 uPlane;
out vec3 vGround;
void main() {
#if SKINNED
    vec4 r0, r1, r2;
    SkinRows(r0, r1, r2);
    vec4 lp = vec4(aPos, 1.0);
    vec3 pos = vec3(dot(r0, lp), dot(r1, lp), dot(r2, lp));
#else
    vec3 pos = aPos;
#endif
    vec3 w = (aModel * vec4(pos, 1.0)).xyz;
    vec3 d = uProjDir.xyz;
    if (dot(d, d) < 1e-8) d = vec3(0.0, -1.0, 0.0);
    d = normalize(d);
    // A sun at or under the horizon would stretch the shadow without end: hold it low.
    d.y = min(d.y, -0.2);
    float ground = uWorldPos.y + uPlane.w;
    vec3 p = w + d * ((ground - w.y) / d.y);
    p.y = ground;
    vGround = p;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Darkest at the feet, fading out with distance: x..y is the fade range, z the strength,
// and the falloff bends the fade.
const char* kShadowFragment = R"(
in vec3 vGround;
uniform vec4 uWorldPos;
uniform vec4 uFade;
uniform float uFalloff;
uniform vec3 uTint;
out vec4 oColor;
void main() {
    float dist = length(vGround.xz - uWorldPos.xz);
    float range = max(uFade.y - uFade.x, 1e-4);
    float k = 1.0 - clamp((dist - uFade.x) / range, 0.0, 1.0);
    oColor = vec4(uTint, uFade.z * pow(k, max(uFalloff, 1e-3)));
}
)";

// Index 0 is the plain program, 1 the skinned one. A base name of 0 means there is no program;
// gTried tells a failed build from one not yet attempted.
std::array<PlanarShadowProgram, 2> gPrograms{};
std::array<bool, 2> gTried{};

GLuint LinkShadow(bool skinned) {
    const std::string header = std::string("#version 330 core\n#define SKINNED ") +
                               (skinned ? "1" : "0") + "\n#define MAX_BONES " +
                               std::to_string(kMaxBones) + "\n";
    const GLuint p = LinkProgram(header, {kSkinningGlsl, kShadowVertex}, kShadowFragment,
                                 "The planar shadow program");
    if (!p) Log::Error("Characters cast no flat shadow: their program did not build");
    return p;
}

}  // namespace

PlanarShadowProgram* GetPlanarShadowProgram(bool skinned) {
    const size_t i = skinned ? 1 : 0;
    // After a failed build, later calls return null from here without compiling or logging again.
    if (gTried[i]) return gPrograms[i].base.name ? &gPrograms[i] : nullptr;
    gTried[i] = true;
    const GLuint p = LinkShadow(skinned);
    if (!p) return nullptr;
    PlanarShadowProgram& s = gPrograms[i];
    s.base.name = p;
    // A uniform the linked program does not use gives -1, which glUniform calls ignore.
    auto loc = [&](const char* n) { return glGetUniformLocation(p, n); };
    s.base.viewProj = loc("uViewProj");
    s.base.bones = loc("uBones");
    s.worldPos = loc("uWorldPos");
    s.projDir = loc("uProjDir");
    s.plane = loc("uPlane");
    s.fade = loc("uFade");
    s.falloff = loc("uFalloff");
    s.tint = loc("uTint");
    return &s;
}

// Needs the GL context current. Entries are cleared in place, so a pointer handed out earlier then
// shows a name of 0, and the program must be requested again.
void ReleasePlanarShadowPrograms() {
    for (size_t i = 0; i < gPrograms.size(); ++i) {
        if (gPrograms[i].base.name) glDeleteProgram(gPrograms[i].base.name);
        gPrograms[i] = {};
        gTried[i] = false;
    }
}

}  // namespace engine::detail

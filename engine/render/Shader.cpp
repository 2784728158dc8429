/*
 * Keeps a process-wide table from shader names to fixed render states and hands out shared Shader
 * objects from it. The table fills itself with the built-in names on first use; Register adds or
 * replaces entries later, and FindExact, Find and Names read it, with one mutex around each
 * access. A caller asks for a name once, keeps the pointer and reads the state, queue or tag from
 * it. Beside the table sits a single received shadow with a version number, so a reader can tell
 * whether what it took earlier is still current.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The comparators are transparent, so a string_view is looked up without building a string.
// Entries are replaced but never removed, which is why the fallback lookup can count on finding
// Unlit/Texture.
struct Registry {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
    std::set<std::string, std::less<>> warned;
    // States are made by copying a near relative and changing a few fields, so an edit to one
    // reaches those copied from it: colored and particle take queue 3000 and the missing depth
    // write from alpha. Names are added with Add directly, because Register would lock the mutex
    // already held by the caller and enter R() while it is still being built.
    Registry() {
        const ShaderState opaque{};
        ShaderState lit = opaque;
        lit.model = ShaderModel::Lit;
        ShaderState alpha = opaque;
        alpha.blend = BlendMode::Alpha;
        alpha.zWrite = false;
        alpha.queue = 3000;
        ShaderState cutout = opaque;
        cutout.alphaCutoff = 0.5f;
        // Between the opaque 2000 and the blended 3000. Blending stays off and depth is still
        // written, as the alpha test keeps or drops whole pixels.
        cutout.queue = 2450;
        // Widget kit: vertex colours, no culling, no depth writes. The depth test stays on
        // so a model standing in front of the widgets on the UI camera is not painted over.
        ShaderState colored = alpha;
        colored.vertexColor = true;
        colored.cull = CullMode::Off;
        // Over whatever depth is there: the built-in text shader, and paint brushes stamping
        // onto their board.
        ShaderState overlay = colored;
        overlay.zTest = false;
        ShaderState particle = alpha;
        particle.vertexColor = true;
        particle.cull = CullMode::Off;
        ShaderState additive = particle;
        additive.blend = BlendMode::Additive;

        Add("Unlit/Texture", opaque);
        ShaderState unlitColor = opaque;
        Add("Unlit/Color", unlitColor);
        Add("Unlit/Transparent", alpha);
        Add("Unlit/Transparent Cutout", cutout);
        Add("Unlit/Transparent Colored", colored);
        // For i = 2 this adds "Unlit/Transparent Colored 2", its Hidden twin with the same state,
        // and "Unlit/Transparent Colored Hard 2". softClip is cleared only after the first two are
        // stored.
        for (int i = 1; i <= 3; ++i) {
            ShaderState clip = colored;
            clip.clipRects = i;
            Add("Unlit/Transparent Colored " + std::to_string(i), clip);
            Add("Hidden/Unlit/Transparent Colored " + std::to_string(i), clip);
            clip.softClip = false;
            Add("Unlit/Transparent Colored Hard " + std::to_string(i), clip);
        }
        Add("Unlit/Text", colored);
        Add("GUI/Text Shader", overlay);
        Add("Mobile/Diffuse", lit);
        Add("Legacy Shaders/Diffuse", lit);
        Add("Diffuse", lit);
        Add("Standard", lit);
        Add("Mobile/Unlit (Supports Lightmap)", opaque);
        ShaderState litAlpha = alpha;
        litAlpha.model = ShaderModel::Lit;
        Add("Legacy Shaders/Transparent/Diffuse", litAlpha);
        Add("Mobile/Particles/Alpha Blended", particle);
        Add("Particles/Alpha Blended", particle);
        Add("Particles/Additive", additive);
        Add("Mobile/Particles/Additive", additive);
        ShaderState sprite = particle;
        Add("Sprites/Default", sprite);

        // Covers and fades: the colour with its alpha over everything drawn before.
        ShaderState cover = alpha;
        cover.model = ShaderModel::ColorCover;
        cover.cull = CullMode::Off;
        cover.zTest = false;
        Add("CustomShader/Color", cover);
        Add("Custom/ColorCover", cover);
        // Writes its colour over every pixel, whatever the texture holds.
        ShaderState coverDest = cover;
        // Only the blend changes: queue 3000 and the disabled depth test and write stay, while the
        // RenderType tag becomes "Opaque".
        coverDest.blend = BlendMode::Opaque;
        Add("QvShader/CoverDest", coverDest);
        // Paint brushes blend the tinted brush texture into the board.
        Add("QvShader/Draw Texture", overlay);
        Add("QvShader/Draw Texture1", overlay);
        Add("QvShader/Scratch", particle);
        ShaderState fluid = alpha;
        fluid.cull = CullMode::Off;
        fluid.vertexColor = true;
        Add("QvShader/Fluid Wave", fluid);

        ShaderState hue = lit;
        hue.model = ShaderModel::HueShift;
        Add("Custom/HueShift", hue);
        Add("CustomShader/HueShift", hue);

        ShaderState proj = alpha;
        proj.model = ShaderModel::Projector;
        proj.zWrite = false;
        proj.cull = CullMode::Off;
        Add("Projector/Multiply", proj);
        Add("Projector/Light", proj);
        Add("ProjectorShadow/ShadowReceiver", proj);
        // Ground that lays the received shadow itself, in its one lit pass.
        ShaderState shadowed = lit;
        shadowed.model = ShaderModel::LitShadowed;
        Add("ProjectorShadow/Diffuse", shadowed);
        // Models: lit, optionally blended or cut out, double sided, vertex coloured.
        ShaderState litCutout = cutout;
        litCutout.model = ShaderModel::Lit;
        // Three bases, two cull choices and two tints give twelve names, the last being
        // "Model/Cutout Double Sided Colored". The suffixes must be asked for in that order.
        for (const auto& [base, state] :
             {std::pair{"Model/Lit", lit}, std::pair{"Model/Transparent", litAlpha},
              std::pair{"Model/Cutout", litCutout}})
            for (const bool twoSided : {false, true})
                for (const bool tinted : {false, true}) {
                    ShaderState s = state;
                    if (twoSided) s.cull = CullMode::Off;
                    s.vertexColor = tinted;
                    Add(std::string(base) + (twoSided ? " Double Sided" : "") +
                            (tinted ? " Colored" : ""),
                        s);
                }
        // Characters: lit, and their flat shadow on the ground along the sun.
        ShaderState planar = lit;
        planar.shadowPass = true;
        Add("Character/PlanarShadow", planar);
        // Add took a copy of the state, so the name registered above keeps back-face culling.
        planar.cull = CullMode::Off;
        Add("Character/PlanarShadow Double Sided", planar);
        ShaderState caster = opaque;
        caster.model = ShaderModel::ColorCover;
        Add("ProjectorShadow/ShadowCaster", caster);
    }
    // A name already present gets a new Shader, while holders of the old pointer keep the old
    // state until they look it up again.
    void Add(std::string name, ShaderState state) {
        byName[name] = std::make_shared<Shader>(name, state);
    }
};

// Built on first call, like the registry below, so lookups also work from static initialisers of
// other source files.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<Shader> Shader::FindExact(std::string_view name) {
    std::lock_guard lock(Lock());
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    if (auto s = FindExact(name)) return s;
    {
        // Locked apart from the two FindExact calls, which take this same non-recursive mutex
        // themselves.
        std::lock_guard lock(Lock());
        // The insertion succeeds only on the first miss of a name, so one asked for every frame is
        // logged once.
        if (R().warned.insert(std::string(name)).second)
            Log::WarningF("Shader '{}' not found: drawing it as Unlit/Texture", name);
    }
    return FindExact("Unlit/Texture");
}

// The order of the tests decides the answer: projector states blend too, so the model is checked
// before the blend, and a blended state with a cutoff counts as "Transparent".
std::string_view Shader::Tag(std::string_view key) const {
    if (key != "RenderType") return {};
    if (mState.model == ShaderModel::Projector) return "Projector";
    if (mState.blend != BlendMode::Opaque) return "Transparent";
    if (mState.alphaCutoff >= 0) return "TransparentCutout";
    return "Opaque";
}

namespace {
struct ReceivedShadowSlot {
    ReceivedShadow shadow;
    // Starts at 1, so a reader whose remembered version is 0 takes its first look as a change.
    uint64_t version = 1;
};
ReceivedShadowSlot& Received() {
    static ReceivedShadowSlot s;
    return s;
}
}  // namespace

// The slot keeps the texture alive until the next call; a default-constructed shadow releases it.
// The version rises even when the same shadow is set again.
void Shader::SetReceivedShadow(ReceivedShadow shadow) {
    Received().shadow = std::move(shadow);
    ++Received().version;
}

// Refers to the slot itself, so a later SetReceivedShadow shows through the reference.
const ReceivedShadow& Shader::GetReceivedShadow() {
    return Received().shadow;
}

uint64_t Shader::ReceivedShadowVersion() {
    return Received().version;
}

void Shader::Register(std::string name, ShaderState state) {
    std::lock_guard lock(Lock());
    R().Add(std::move(name), state);
}

std::vector<std::string> Shader::Names() {
    std::lock_guard lock(Lock());
    std::vector<std::string> out;
    // Copied out in the map's sorted order, so the caller can walk the list after the lock is
    // gone.
    for (const auto& [n, s] : R().byName) out.push_back(n);
    return out;
}

}  // namespace engine

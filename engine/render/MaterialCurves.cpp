// Lets clips animate material properties: "material._Color.a", "material._MainTex_ST.z",
// "material._HueFactor". The clip drives the object's own renderer material.
#include <optional>
#include <string>

#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

namespace engine {
namespace {

// Turns a property path into a getter and setter pair, or nullopt when the prefix differs, the
// object has no renderer or nothing follows the prefix. "material._Color.a" leaves "_Color.a",
// which splits into the name "_Color" and channel 3.
std::optional<PropertyAccess> BindMaterial(GameObject& object, std::string_view property) {
    constexpr std::string_view kPrefix = "material.";
    if (property.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    std::string_view rest = property.substr(kPrefix.size());
    Renderer* renderer = object.GetComponent<Renderer>();
    if (!renderer || rest.empty()) return std::nullopt;

    // An optional trailing ".r" / ".x" picks one channel of a colour or vector.
    int channel = -1;
    // Tells ".r" from ".x": both are channel 0, but they start from different defaults when the
    // property is unset.
    bool colour = false;
    // More than two characters are needed so that a name remains once the suffix is cut.
    if (rest.size() > 2 && rest[rest.size() - 2] == '.') {
        const char c = rest.back();
        const std::string_view rgba = "rgba", xyzw = "xyzw";
        if (rgba.find(c) != std::string_view::npos) {
            channel = static_cast<int>(rgba.find(c));
            colour = true;
        } else if (xyzw.find(c) != std::string_view::npos) {
            channel = static_cast<int>(xyzw.find(c));
        }
        // An unknown suffix stays part of the name, and the whole is then bound as a float.
        if (channel >= 0) rest.remove_suffix(2);
    }
    // The closures outlive this call, so they need their own copy of the name rather than a view.
    const std::string name(rest);
    Ref<Renderer> ref(renderer);
    // Looks the material up on every call, so a material swapped on the renderer later is the one
    // animated.
    auto material = [ref]() -> Material* { return ref ? ref->GetMaterial() : nullptr; };
    PropertyAccess access;
    if (channel < 0) {
        access.get = [material, name] {
            Material* m = material();
            return m ? m->GetFloat(name) : 0.0f;
        };
        access.set = [material, name](float v) {
            if (Material* m = material()) m->SetFloat(name, v);
        };
    } else if (colour) {
        access.get = [material, name, channel] {
            Material* m = material();
            return m ? m->GetColor(name).ToVec4()[channel] : 0.0f;
        };
        access.set = [material, name, channel](float v) {
            if (Material* m = material()) {
                // The whole colour is read, changed and stored, so other channels keep their
                // values. Setting alpha to 0.5 on an unset colour gives (1, 1, 1, 0.5).
                Vec4 c = m->GetColor(name).ToVec4();
                c[channel] = v;
                m->SetColor(name, Color(c.x, c.y, c.z, c.w));
            }
        };
    } else {
        access.get = [material, name, channel] {
            Material* m = material();
            return m ? m->GetVector(name)[channel] : 0.0f;
        };
        access.set = [material, name, channel](float v) {
            if (Material* m = material()) {
                // An unset vector starts from zeros: setting z to 2 gives (0, 0, 2, 0).
                Vec4 vec = m->GetVector(name);
                vec[channel] = v;
                m->SetVector(name, vec);
            }
        };
    }
    return access;
}

// Registers the binder during static initialisation; the comma expression turns the call into a
// value for the constant.
[[maybe_unused]] const bool kRegistered =
    (AnimationClip::RegisterPropertyBinder("material.", BindMaterial), true);

}  // namespace
}  // namespace engine

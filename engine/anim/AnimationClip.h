#pragma once
// Clips for the clip player: keyframe curves bound to a child path and a property, clip
// events, a length, a frame rate and a wrap mode.
//
// Clip files (assets/resources/PATH.json, loaded by Resources::Load<AnimationClip>) are
// written by hand for our procedural puppies, so they stay compact:
//
//   {
//     "length": 1.0,                     optional: the last key or event time otherwise
//     "frameRate": 30,                   optional
//     "wrapMode": "Loop",                optional: Default, Once, Loop, PingPong, ClampForever
//     "curves": [
//       { "path": "Body/Head", "property": "localEulerAngles.z", "smooth": true,
//         "keys": [[0, 0], [0.5, 15], [1, 0]] },
//       { "property": "localPosition.y", "keys": [[0, 0, 0, 2], [0.5, 0.3, 0, 0]] }
//     ],
//     "events": [ { "time": 0.5, "function": "OnStep", "string": "left" } ]
//   }
//
// A curve's "path" is relative to the player's object ("" or missing: the object itself).
// Keys are [time, value] with tangents made from the neighbours (straight lines, or with
// "smooth": true a curve through the keys, flat at the ends), or [time, value, inTangent,
// outTangent] with explicit slopes. Times are non-negative and strictly increasing.
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z,
// localRotation.x|y|z|w (a quaternion, renormalised after sampling: models' clips), and any
// property whose prefix another module binds ("material.NAME.r|g|b|a|x|y|z|w",
// "material.NAME" for a float, bound by the renderer).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class GameObject;

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// Cubic Hermite segments between keys; constant before the first and after the last key.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : mKeys(std::move(keys)) {}
    // Tangents from the neighbours: straight segments, or smooth (flat at the ends).
    static AnimationCurve Linear(const std::vector<std::pair<float, float>>& keys);
    static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return mKeys; }
    float Duration() const { return mKeys.empty() ? 0 : mKeys.back().time; }

private:
    std::vector<Keyframe> mKeys;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
};

// How a property outside the transform is read and written on an object.
struct PropertyAccess {
    std::function<float()> get;
    std::function<void(float)> set;
};
// Given the bound object and the full property ("material._Color.a"), the access, or
// nothing when the object has no such property.
using PropertyBinder =
    std::function<std::optional<PropertyAccess>(GameObject& object, std::string_view property)>;

class AnimationClip {
public:
    struct Binding {
        std::string path;
        std::string property;
        AnimationCurve curve;
    };

    explicit AnimationClip(std::string name = "") : mName(std::move(name)) {}

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    // The explicit length, or the last key or event time.
    float Length() const;
    void SetLength(float seconds) { mLength = seconds; }
    float FrameRate() const { return mFrameRate; }
    void SetFrameRate(float fps) { mFrameRate = fps; }
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode) { mWrapMode = mode; }

    void SetCurve(std::string path, std::string property, AnimationCurve curve);
    const std::vector<Binding>& Curves() const { return mCurves; }
    // Kept in time order.
    void AddEvent(AnimationEvent event);
    const std::vector<AnimationEvent>& Events() const { return mEvents; }

    // Parses and checks the format above; throws std::invalid_argument naming the clip and
    // the faulty entry.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, std::string name);
    // Reads a clip file; nullptr and a logged error when missing or malformed.
    static std::shared_ptr<AnimationClip> FromFile(const std::string& file, std::string name);

    // Binds properties of a prefix ("material.") for every clip; a later binder replaces an
    // earlier one of the same prefix.
    static void RegisterPropertyBinder(std::string prefix, PropertyBinder binder);
    // The binder of the longest registered prefix of `property`, or null.
    static const PropertyBinder* FindPropertyBinder(std::string_view property);
    // Whether the clip player itself binds the property (transform properties).
    static bool IsTransformProperty(std::string_view property);

private:
    std::string mName;
    float mLength = -1;
    float mFrameRate = 30;
    WrapMode mWrapMode = WrapMode::Default;
    std::vector<Binding> mCurves;
    std::vector<AnimationEvent> mEvents;
};

const char* WrapModeName(WrapMode mode);

// Makes Resources::Load<AnimationClip>("Puppy/Clips/Wag") read
// assets/resources/Puppy/Clips/Wag.json, and "Entities/Puppy/Dog#Walk" take the clip "Walk"
// out of the resource "Entities/Puppy/Dog" through the clip source (a model's clips). Runs
// when the library loads; safe to call again.
void RegisterClipLoader();

// Finds the clip `clip` inside the resource `container`; null when either is missing.
using ClipSource = std::function<std::shared_ptr<AnimationClip>(std::string_view container,
                                                                std::string_view clip)>;
// The one source of clips inside other resources; the renderer sets it for its models.
// Set while the libraries load, before any clip is loaded.
void SetClipSource(ClipSource source);

}  // namespace engine

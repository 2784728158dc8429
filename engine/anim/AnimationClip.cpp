/*
 * Turns JSON clip descriptions into curves and timed events, samples those curves, and keeps the
 * process-wide hooks through which other modules add properties and clip sources. A load goes from
 * the resource path to FromFile and on to FromJson, which validates each entry before passing it
 * to SetCurve or AddEvent. Those two do no checking themselves, so clips built in code must keep
 * the rules for times on their own. Validation reports by exception, and FromFile turns that into
 * a logged error and null. The binder table and the clip source are shared, unlocked state, to be
 * filled before use.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

// Built on first call, so a module may register a binder from its own static initialiser whatever
// the initialisation order between source files.
std::map<std::string, PropertyBinder, std::less<>>& Binders() {
    static std::map<std::string, PropertyBinder, std::less<>> binders;
    return binders;
}

// Chooses slopes so that the Hermite formula in Evaluate draws the wanted shape: a segment whose
// two end slopes equal its chord comes out as a straight line.
std::vector<Keyframe> WithNeighbourTangents(const std::vector<std::pair<float, float>>& keys,
                                            bool smooth) {
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (const auto& [t, v] : keys) out.push_back({t, v, 0, 0});
    const size_t n = out.size();
    // Gives 0 when two keys share a time or run backwards, which avoids a division by zero;
    // CheckKeys rejects such keys, but callers of Linear and Smooth can still pass them.
    auto slope = [&](size_t a, size_t b) {
        const float dt = out[b].time - out[a].time;
        return dt > 0 ? (out[b].value - out[a].value) / dt : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        // An inner key takes the slope between its two neighbours, skipping its own value: for
        // (0,0), (1,2), (3,3) the middle tangent is (3-0)/(3-0) = 1. Both sides share it, so the
        // curve has no corner there.
        if (smooth) {
            // Through the keys, level at both ends.
            const float m = (i == 0 || i + 1 == n) ? 0.0f : slope(i - 1, i + 1);
            out[i].inTangent = out[i].outTangent = m;
        } else {
            // Each side takes the slope of its own segment, so the direction may break at a key:
            // for (0,0), (0.5,15), (1,0) the middle key gets 30 in and -30 out. The outer sides of
            // the end keys are never sampled and stay 0.
            out[i].inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
            out[i].outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
        }
    }
    return out;
}

// Being noreturn lets callers carry on as if the check had passed, and lets ParseWrapMode end
// without a return value.
[[noreturn]] void Fail(const std::string& clip, const std::string& where, const std::string& why) {
    throw std::invalid_argument("clip '" + clip + "': " + where + ": " + why);
}

float Number(const nlohmann::json& j, const std::string& clip, const std::string& where) {
    if (!j.is_number()) Fail(clip, where, "expected a number, got " + j.dump());
    return j.get<float>();
}

// Matches against WrapModeName, case included, so file spelling and printed name can't drift
// apart. A new mode has to be added to this list as well as to that switch.
WrapMode ParseWrapMode(const nlohmann::json& j, const std::string& clip) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (WrapMode m : {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong,
                           WrapMode::ClampForever})
            if (s == WrapModeName(m)) return m;
    }
    Fail(clip, "wrapMode",
         "expected one of Default, Once, Loop, PingPong, ClampForever, got " + j.dump());
}

// Fills both lists in step. Without tangents in the file the entries of `explicitKeys` hold zero
// slopes, so the caller must then build the curve from `pairs`.
void CheckKeys(const std::string& clip, const std::string& where, const nlohmann::json& keys,
               std::vector<Keyframe>& explicitKeys, std::vector<std::pair<float, float>>& pairs,
               bool& hasTangents) {
    if (!keys.is_array() || keys.empty()) Fail(clip, where, "expected a non-empty list of keys");
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string at = where + "[" + std::to_string(k) + "]";
        const auto& key = keys[k];
        if (!key.is_array() || (key.size() != 2 && key.size() != 4))
            Fail(clip, at, "expected [time, value] or [time, value, inTangent, outTangent]");
        // The first key decides the form for the whole curve; later keys are held to it.
        if (k == 0) hasTangents = key.size() == 4;
        if ((key.size() == 4) != hasTangents)
            Fail(clip, at, "keys of one curve all have tangents or none has");
        Keyframe f;
        f.time = Number(key[0], clip, at);
        f.value = Number(key[1], clip, at);
        if (hasTangents) {
            f.inTangent = Number(key[2], clip, at);
            f.outTangent = Number(key[3], clip, at);
        }
        if (f.time < 0) Fail(clip, at, "negative time");
        // Compared after narrowing to float, so two times that differ only beyond float precision
        // are refused too. Evaluate divides by the gap between keys and relies on it being above
        // 0.
        if (k > 0 && f.time <= pairs.back().first)
            Fail(clip, at, "times must increase from key to key");
        pairs.emplace_back(f.time, f.value);
        explicitKeys.push_back(f);
    }
}

}  // namespace

// ---- curves ----

AnimationCurve AnimationCurve::Linear(const std::vector<std::pair<float, float>>& keys) {
    return AnimationCurve(WithNeighbourTangents(keys, false));
}

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& keys) {
    return AnimationCurve(WithNeighbourTangents(keys, true));
}

// Clamps outside the keys and interpolates between the two keys around `time`; an empty curve
// gives 0.
float AnimationCurve::Evaluate(float time) const {
    if (mKeys.empty()) return 0;
    if (time <= mKeys.front().time) return mKeys.front().value;
    if (time >= mKeys.back().time) return mKeys.back().value;
    // The first key later than `time`. The two end checks above ensure that it exists and has a
    // key before it. A time exactly on a key starts the segment there, with s = 0, and returns
    // that key's value.
    const auto hi = std::upper_bound(mKeys.begin(), mKeys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Slopes are in value per second while s runs from 0 to 1, hence the factor dt on them. For
    // keys [0, 0, 0, 2] and [0.5, 0.3, 0, 0] at 0.25, s is 0.5 and the result is 0.125 * 0.5 * 2 +
    // 0.5 * 0.3 = 0.275.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// ---- clips ----

float AnimationClip::Length() const {
    // Negative means no length was set, so an explicit 0 counts. An explicit length wins even when
    // keys or events lie beyond it; otherwise the end is worked out afresh on each call.
    if (mLength >= 0) return mLength;
    float end = 0;
    for (const auto& c : mCurves) end = std::max(end, c.curve.Duration());
    for (const auto& e : mEvents) end = std::max(end, e.time);
    return end;
}

// One curve per path and property: a repeated pair in a file keeps the last curve, in the first
// one's place. Replacing in place leaves the positions of the others unchanged, which matters to
// data held per curve index.
void AnimationClip::SetCurve(std::string path, std::string property, AnimationCurve curve) {
    for (auto& b : mCurves) {
        if (b.path == path && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    }
    mCurves.push_back({std::move(path), std::move(property), std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // Goes after events of equal time, so events at the same moment keep the order in which they
    // were added.
    const auto pos = std::upper_bound(mEvents.begin(), mEvents.end(), event.time,
                                      [](float t, const AnimationEvent& e) { return t < e.time; });
    mEvents.insert(pos, std::move(event));
}

bool AnimationClip::IsTransformProperty(std::string_view p) {
    for (std::string_view group :
         {"localPosition.", "localEulerAngles.", "localScale.", "localRotation."}) {
        // The group includes its dot and exactly one character may follow, so "localPosition.x"
        // passes while "localPosition" and "localPosition.xy" don't.
        if (p.size() == group.size() + 1 && p.substr(0, group.size()) == group) {
            const char axis = p.back();
            return axis == 'x' || axis == 'y' || axis == 'z' ||
                   (axis == 'w' && group == "localRotation.");
        }
    }
    return false;
}

void AnimationClip::RegisterPropertyBinder(std::string prefix, PropertyBinder binder) {
    Binders()[std::move(prefix)] = std::move(binder);
}

// The pointer refers into the map, whose entries don't move when others are added; registering the
// same prefix again changes the binder behind it.
const PropertyBinder* AnimationClip::FindPropertyBinder(std::string_view property) {
    const PropertyBinder* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, binder] : Binders()) {
        // With "material." and "material._Color." both registered, "material._Color.a" goes to the
        // second. Two different prefixes of one property can't have equal length, so there are no
        // ties.
        if (property.substr(0, prefix.size()) == prefix && prefix.size() >= bestLength) {
            best = &binder;
            bestLength = prefix.size();
        }
    }
    return best;
}

// Stops at the first fault by throwing, so a half-filled clip never reaches the caller. Unknown
// fields are errors, which makes a misspelt optional field show up instead of being ignored.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string name) {
    if (!j.is_object()) Fail(name, "root", "expected an object");
    // The name is copied, not moved, because the error messages below still need it.
    auto clip = std::make_shared<AnimationClip>(name);
    for (const auto& [key, value] : j.items()) {
        if (key == "length") {
            const float length = Number(value, name, key);
            if (length < 0) Fail(name, key, "negative length");
            clip->mLength = length;
        } else if (key == "frameRate") {
            const float fps = Number(value, name, key);
            if (fps <= 0) Fail(name, key, "the frame rate must be positive");
            clip->mFrameRate = fps;
        } else if (key == "wrapMode") {
            clip->mWrapMode = ParseWrapMode(value, name);
        } else if (key == "curves") {
            if (!value.is_array()) Fail(name, key, "expected a list");
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string where = "curves[" + std::to_string(i) + "]";
                const auto& c = value[i];
                if (!c.is_object()) Fail(name, where, "expected an object");
                for (const auto& [field, v] : c.items())
                    if (field != "path" && field != "property" && field != "smooth" &&
                        field != "keys")
                        Fail(name, where, "unknown field '" + field + "'");
                const std::string path = c.value("path", std::string());
                if (c.contains("path") && !c["path"].is_string())
                    Fail(name, where + ".path", "expected text");
                if (!c.contains("property") || !c["property"].is_string())
                    Fail(name, where, "missing property");
                const std::string property = c["property"].get<std::string>();
                // Names starting with "local" are reserved for the transform and must match
                // exactly. Others need only text on both sides of the first dot; binders aren't
                // consulted here, so a clip can load before the module that binds its properties.
                const bool looksTransform = property.rfind("local", 0) == 0;
                const size_t dot = property.find('.');
                if (looksTransform
                        ? !IsTransformProperty(property)
                        : (dot == std::string::npos || dot == 0 || dot + 1 == property.size()))
                    Fail(name, where + ".property", "unknown property '" + property + "'");
                if (c.contains("smooth") && !c["smooth"].is_boolean())
                    Fail(name, where + ".smooth", "expected true or false");
                if (!c.contains("keys")) Fail(name, where, "missing keys");
                std::vector<Keyframe> keys;
                std::vector<std::pair<float, float>> pairs;
                bool tangents = false;
                CheckKeys(name, where + ".keys", c["keys"], keys, pairs, tangents);
                // Explicit tangents take precedence, and "smooth" then has no effect.
                clip->SetCurve(path, property,
                               tangents                   ? AnimationCurve(std::move(keys))
                               : c.value("smooth", false) ? AnimationCurve::Smooth(pairs)
                                                          : AnimationCurve::Linear(pairs));
            }
        } else if (key == "events") {
            if (!value.is_array()) Fail(name, key, "expected a list");
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string where = "events[" + std::to_string(i) + "]";
                const auto& e = value[i];
                if (!e.is_object()) Fail(name, where, "expected an object");
                for (const auto& [field, v] : e.items())
                    if (field != "time" && field != "function" && field != "string")
                        Fail(name, where, "unknown field '" + field + "'");
                if (!e.contains("time")) Fail(name, where, "missing time");
                AnimationEvent ev;
                ev.time = Number(e["time"], name, where + ".time");
                if (ev.time < 0) Fail(name, where + ".time", "negative time");
                if (!e.contains("function") || !e["function"].is_string() ||
                    e["function"].get<std::string>().empty())
                    Fail(name, where, "missing function name");
                ev.function = e["function"].get<std::string>();
                if (e.contains("string")) {
                    if (!e["string"].is_string()) Fail(name, where + ".string", "expected text");
                    ev.stringParameter = e["string"].get<std::string>();
                }
                // File order is free, since AddEvent sorts by time.
                clip->AddEvent(std::move(ev));
            }
        } else {
            Fail(name, key, "unknown field");
        }
    }
    return clip;
}

// Catches the base exception type because the JSON parser throws its own errors besides those from
// Fail.
std::shared_ptr<AnimationClip> AnimationClip::FromFile(const std::string& file, std::string name) {
    std::ifstream in(file);
    if (!in) {
        Log::ErrorF("AnimationClip: cannot read '{}'", file);
        return nullptr;
    }
    try {
        return FromJson(nlohmann::json::parse(in), std::move(name));
    } catch (const std::exception& e) {
        Log::ErrorF("AnimationClip: {}: {}", file, e.what());
        return nullptr;
    }
}

const char* WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Default:
            return "Default";
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    // Reached only by a value outside the enum. There is no default case, so compilers can warn
    // when a new mode lacks a name.
    return "?";
}

namespace {
// Holds an empty function until SetClipSource is called, so test it before calling.
ClipSource& TheClipSource() {
    static ClipSource source;
    return source;
}
}  // namespace

void SetClipSource(ClipSource source) {
    TheClipSource() = std::move(source);
}

void RegisterClipLoader() {
    Resources::RegisterLoader<AnimationClip>([](std::string_view path) {
        // Splits at the first '#': "Entities/Puppy/Dog#Walk" gives the container
        // "Entities/Puppy/Dog" and the clip "Walk".
        if (const size_t hash = path.find('#'); hash != std::string_view::npos) {
            const std::string_view container = path.substr(0, hash);
            const std::string_view clip = path.substr(hash + 1);
            std::shared_ptr<AnimationClip> found;
            // Calling an empty std::function throws, so an unset source ends in the same logged
            // error and null as a clip that isn't found.
            if (!container.empty() && !clip.empty() && TheClipSource())
                found = TheClipSource()(container, clip);
            if (!found) Log::ErrorF("Resources: no clip '{}' in '{}'", clip, container);
            return found;
        }
        const auto file = Resources::PathOf(path, ".json");  // refuses paths that escape
        if (file.empty()) return std::shared_ptr<AnimationClip>();
        // The clip's name is the last part of its path, as clip players call it by.
        const std::string_view name = path.substr(path.find_last_of('/') + 1);
        // For a path without a slash, find_last_of gives npos and adding 1 wraps to 0, so the
        // whole path becomes the name.
        return AnimationClip::FromFile(file.string(), std::string(name));
    });
}

namespace {
// The initialiser exists for its side effect: the comma expression turns the void call into a
// value that a namespace-scope constant can hold.
[[maybe_unused]] const bool kClipLoaderRegistered = (RegisterClipLoader(), true);
}

}  // namespace engine

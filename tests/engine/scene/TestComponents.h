/*
 * Declares two components for scene tests to load from files. Probe has settings of many kinds and
 * logs its lifecycle calls, while Marker carries a single number. Describe ties each setting name
 * used in the files to a field.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace scenetest {

enum class Mood { Calm, Happy, Sleepy };

// Records its lifecycle and what its references looked like when it woke.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe, engine::Component)
public:
    bool Flag = false;
    int Count = 0;
    float Speed = 0;
    std::string Label;
    engine::Vec2 Offset{0.0f};
    engine::Vec3 Point{0.0f};
    engine::Vec4 Extra{0.0f};
    engine::Quat Turn{1, 0, 0, 0};
    engine::Rect Area{};
    engine::Color Tint{};
    engine::Color Shade{};
    Mood MoodValue = Mood::Calm;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<Probe> Peer;
    engine::AssetPath Sound;
    std::vector<int> Numbers;
    std::vector<engine::Ref<engine::GameObject>> Targets;

    // Stays "(none)" until Awake runs, which then writes the target's name or "(null)".
    std::string targetAtAwake = "(none)";

    // One list serves all probes in all worlds, so a test has to start by clearing it.
    static std::vector<std::string>& Events();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // The strings are the keys that scene files use and that load errors quote, so renaming one
    // breaks those files, while renaming a field does not. Mood shows that the two may differ: the
    // key is "Mood", the field MoodValue. The names in the enum list also appear in the error for
    // an unknown value.
    static void Describe(engine::TypeBuilder<Probe>& t) {
        t.Setting("Flag", &Probe::Flag)
            .Setting("Count", &Probe::Count)
            .Setting("Speed", &Probe::Speed)
            .Setting("Label", &Probe::Label)
            .Setting("Offset", &Probe::Offset)
            .Setting("Point", &Probe::Point)
            .Setting("Extra", &Probe::Extra)
            .Setting("Turn", &Probe::Turn)
            .Setting("Area", &Probe::Area)
            .Setting("Tint", &Probe::Tint)
            .Setting("Shade", &Probe::Shade)
            .Enum("Mood", &Probe::MoodValue,
                  {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}, {"Sleepy", Mood::Sleepy}})
            .Setting("Target", &Probe::Target)
            .Setting("Peer", &Probe::Peer)
            .Setting("Sound", &Probe::Sound)
            .Setting("Numbers", &Probe::Numbers)
            .Setting("Targets", &Probe::Targets);
    }
};

// Has no lifecycle methods, so it leaves the event list alone when a test needs a second component
// type.
class Marker : public engine::Component {
    ENGINE_COMPONENT(Marker, engine::Component)
public:
    int Value = 0;
    static void Describe(engine::TypeBuilder<Marker>& t) { t.Setting("Value", &Marker::Value); }
};

}  // namespace scenetest

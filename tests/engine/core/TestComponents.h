#pragma once
// Small components that record what the engine calls on them.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace coretest {

// Every hook appends "Name.Hook" to one shared journal.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder, engine::Component)
public:
    std::string Tag = "R";
    int Hits = 0;
    std::string LastText;
    bool ThrowInUpdate = false;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (ThrowInUpdate) throw std::runtime_error("boom");
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Hit() { ++Hits; }
    void Say(std::string text) { LastText = std::move(text); }
    void Add(int n) { Hits += n; }

    static void Describe(engine::TypeBuilder<Recorder>& t) {
        t.Setting("Tag", &Recorder::Tag)
            .Method("Hit", &Recorder::Hit)
            .Method("Say", &Recorder::Say)
            .Method("Add", &Recorder::Add);
    }

private:
    void Note(const char* hook) { Journal().push_back(Tag + "." + hook); }
};

// No per-frame hooks: must not land on any frame list.
class Quiet : public engine::Component {
    ENGINE_COMPONENT(Quiet, engine::Component)
};

}  // namespace coretest

#pragma once
// The small scene the game starts in until its own pages are in: something that turns,
// something that counts taps, something that answers keys, and a text to read back.
#include <string>

#include "engine/core/Core.h"

namespace puppyyard {

// Turns its object around Y.
class DemoSpinner : public engine::Component {
    ENGINE_COMPONENT(DemoSpinner, engine::Component)
public:
    float DegreesPerSecond = 90;

    void Update() override;

    static void Describe(engine::TypeBuilder<DemoSpinner>& t) {
        t.Setting("DegreesPerSecond", &DemoSpinner::DegreesPerSecond);
    }
};

// A line of text other components write and the state dump reads.
class DemoLabel : public engine::Component {
    ENGINE_COMPONENT(DemoLabel, engine::Component)
public:
    std::string Text;

    static void Describe(engine::TypeBuilder<DemoLabel>& t) { t.Setting("Text", &DemoLabel::Text); }
};

// Counts every finger that goes down, logs the count, shows it on its label and saves the
// total so it survives a restart.
class DemoTapCounter : public engine::Component {
    ENGINE_COMPONENT(DemoTapCounter, engine::Component)
public:
    std::string PrefKey = "demo.taps";
    int Taps = 0;

    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<DemoTapCounter>& t) {
        t.Setting("PrefKey", &DemoTapCounter::PrefKey);
    }

private:
    void Show();
    int mTotal = 0;
};

// Space shows or hides Target; the back key logs and, with QuitOnBack, ends the game.
class DemoKeyToggle : public engine::Component {
    ENGINE_COMPONENT(DemoKeyToggle, engine::Component)
public:
    engine::Ref<engine::GameObject> Target;
    bool QuitOnBack = false;

    void Update() override;

    static void Describe(engine::TypeBuilder<DemoKeyToggle>& t) {
        t.Setting("Target", &DemoKeyToggle::Target)
            .Setting("QuitOnBack", &DemoKeyToggle::QuitOnBack);
    }
};

// Registers the label's text with the state dump, once.
void RegisterDemoTextReader();

}  // namespace puppyyard

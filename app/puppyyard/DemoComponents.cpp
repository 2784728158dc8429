/*
 * Each component works on its own from Update. The tap counter loads its saved total in Start,
 * writes it back when new touches begin, and passes its text to a label on the same object, where
 * the state dump can read it.
 */
#include "app/puppyyard/DemoComponents.h"

#include "engine/input/Input.h"
#include "engine/platform/StateDump.h"
#include "engine/store/PrefStore.h"

namespace puppyyard {

using engine::Input;

void DemoSpinner::Update() {
    // Scaling by the frame time keeps the turn independent of frame rate: 90 degrees per second
    // over 1/60 second is 1.5 degrees.
    GetTransform().Rotate(engine::Vec3(0, DegreesPerSecond * engine::Time::DeltaTime(), 0));
}

void DemoTapCounter::Start() {
    mTotal = engine::PrefStore::Default().GetInt(PrefKey, 0);
    Show();
}

void DemoTapCounter::Update() {
    int began = 0;
    for (const engine::Touch& t : Input::Touches())
        if (t.phase == engine::TouchPhase::Began) ++began;
    // Frames without a new touch stop here, so the store and the log are left alone.
    if (began == 0) return;
    Taps += began;
    mTotal += began;
    engine::PrefStore::Default().SetInt(PrefKey, mTotal);
    engine::Log::InfoF("Demo: {} taps ({} in all)", Taps, mTotal);
    Show();
}

void DemoTapCounter::Show() {
    // Shows the taps since this component was created, not the saved total.
    if (auto* label = GetComponent<DemoLabel>()) label->Text = fmt::format("Taps: {}", Taps);
}

void DemoKeyToggle::Update() {
    if (Input::GetKeyDown(Input::Key::Space) && Target) {
        Target->SetActive(!Target->ActiveSelf());
        engine::Log::InfoF("Demo: '{}' is {}", Target->Name(),
                           Target->ActiveSelf() ? "shown" : "hidden");
    }
    if (Input::GetKeyUp(Input::Key::Escape)) {
        engine::Log::Info("Demo: back");
        if (QuitOnBack) engine::Application::Quit(0);
    }
}

void RegisterDemoTextReader() {
    // The static local makes the registration run once, however often this is called.
    static const int id = engine::StateDump::AddTextReader(
        [](const engine::Component& c) -> std::optional<std::string> {
            if (auto* label = dynamic_cast<const DemoLabel*>(&c)) return label->Text;
            return std::nullopt;
        });
    (void)id;
}

ENGINE_REGISTER(DemoSpinner)
ENGINE_REGISTER(DemoLabel)
ENGINE_REGISTER(DemoTapCounter)
ENGINE_REGISTER(DemoKeyToggle)

}  // namespace puppyyard

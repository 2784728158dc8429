/*
 * Implements the small menu components, which stand apart from one another and reach the rest of
 * the game through scene references, tags and method names. The sound toggle keeps one level in
 * step across the preference store, its icon and an audio source. The held button and the clip
 * player turn a press or a start into a sound or a message sent by name. The prompt and focus
 * components act only when they start or are enabled.
 */
#include "activities/crossing/trazzle/TzlInterface.h"

#include "activities/crossing/trazzle/TzlGameController.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UIGui.h"

ENGINE_REGISTER(Trazzle::TzlToggleSound)
ENGINE_REGISTER(Trazzle::TzlButtonFunction)
ENGINE_REGISTER(Trazzle::TzlPlaySound)
ENGINE_REGISTER(Trazzle::TzlTextByPlatform)
ENGINE_REGISTER(Trazzle::TzlSelectButton)
ENGINE_REGISTER(Trazzle::TzlPlatform)

namespace Trazzle {

namespace {
engine::AudioSource* SourceOf(const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<engine::AudioSource>() : nullptr;
}
}  // namespace

void TzlToggleSound::Describe(engine::TypeBuilder<TzlToggleSound>& t) {
    t.Setting("soundObject", &TzlToggleSound::soundObject)
        .Setting("playerPref", &TzlToggleSound::playerPref)
        .Setting("currentState", &TzlToggleSound::currentState)
        .Method("ToggleSound", &TzlToggleSound::ToggleSound)
        .Method("SetSound", &TzlToggleSound::SetSound)
        .Method("StartSound", &TzlToggleSound::StartSound);
}

// The stored level wins; without one the default is the source's own volume, or currentState when
// there is no source. SetSound then writes the level back, so a first run stores its default too.
void TzlToggleSound::Awake() {
    const engine::AudioSource* source = SourceOf(soundObject);
    currentState =
        engine::PrefStore::Default().GetFloat(playerPref, source ? source->Volume : currentState);
    SetSound();
}

void TzlToggleSound::SetSound() {
    engine::PrefStore::Default().SetFloat(playerPref, currentState);
    if (auto* image = GetGameObject().GetComponent<engine::gui::Image>()) {
        engine::Color c = image->GetColor();
        // Only a level of exactly 1 gives a solid icon; 0.7 is drawn half faded just as 0 is.
        c.a = currentState == 1 ? 1 : 0.5f;
        image->SetColor(c);
    }
    if (auto* source = SourceOf(soundObject)) source->Volume = currentState;
}

void TzlToggleSound::ToggleSound() {
    // Swaps 1 and 0. SetSound has to follow, since it is what stores the new level and passes it
    // to the icon and the source.
    currentState = 1 - currentState;
    SetSound();
}

void TzlToggleSound::StartSound() {
    if (auto* source = SourceOf(soundObject)) source->Play();
}

void TzlButtonFunction::Describe(engine::TypeBuilder<TzlButtonFunction>& t) {
    t.Setting("functionTarget", &TzlButtonFunction::functionTarget)
        .Setting("functionName", &TzlButtonFunction::functionName)
        .Setting("functionParameter", &TzlButtonFunction::functionParameter)
        .Setting("soundClick", &TzlButtonFunction::soundClick)
        .Setting("soundSource", &TzlButtonFunction::soundSource)
        .Method("ExecuteFunction", &TzlButtonFunction::ExecuteFunction);
}

// Fires on each frame in which the pointer is over the button and the mouse button is down, not
// once per press. A frame time of zero holds it back, so nothing fires while game time stands
// still.
void TzlButtonFunction::Update() {
    if (mOver && engine::Time::DeltaTime() > 0 && engine::Input::GetMouseButton(0))
        ExecuteFunction();
}

void TzlButtonFunction::ExecuteFunction() {
    if (auto* source = SourceOf(soundSource); source && !soundClick.Empty())
        if (auto clip = engine::Resources::Load<engine::AudioClip>(soundClick.path))
            source->PlayOneShot(clip);
    // The parameter goes out as a string whatever the named function does with it. Without a name
    // or a target, the click sound is all that happens.
    if (!functionName.empty() && functionTarget)
        functionTarget->SendMessage(functionName, functionParameter);
}

void TzlPlaySound::Describe(engine::TypeBuilder<TzlPlaySound>& t) {
    // PlaySound has two overloads, so the cast is needed to register the one without arguments.
    t.Setting("audioList", &TzlPlaySound::audioList)
        .Setting("audioSourceTag", &TzlPlaySound::audioSourceTag)
        .Setting("playOnStart", &TzlPlaySound::playOnStart)
        .Method("PlaySound", static_cast<void (TzlPlaySound::*)()>(&TzlPlaySound::PlaySound));
}

void TzlPlaySound::Start() {
    if (playOnStart) PlaySound();
}

void TzlPlaySound::PlaySound() {
    if (audioSourceTag.empty() || audioList.empty()) return;
    // The draw leaves out its upper bound: three clips give an index from 0 to 2.
    PlaySound(engine::Random::Range(0, int(audioList.size())));
}

void TzlPlaySound::PlaySound(int soundIndex) {
    if (soundIndex < 0 || soundIndex >= int(audioList.size())) return;
    PlayOnTagged(audioSourceTag, audioList[size_t(soundIndex)]);
}

void TzlTextByPlatform::Describe(engine::TypeBuilder<TzlTextByPlatform>& t) {
    t.Setting("computerText", &TzlTextByPlatform::computerText)
        .Setting("mobileText", &TzlTextByPlatform::mobileText)
        .Setting("consoleText", &TzlTextByPlatform::consoleText);
}

// Compares whole names, case included. The result points at this component's own string, so it
// must not be kept longer than the component lives.
const std::string* TzlTextByPlatform::TextFor(const std::string& p) const {
    for (const char* c : {"WindowsPlayer", "OSXPlayer", "WebGLPlayer", "LinuxPlayer"})
        if (p == c) return &computerText;
    for (const char* m : {"IPhonePlayer", "Android", "WP8Player"})
        if (p == m) return &mobileText;
    for (const char* k : {"PS3", "XBOX360", "PS4", "XboxOne"})
        if (p == k) return &consoleText;
    return nullptr;
}

void TzlTextByPlatform::Start() {
    if (const std::string* text = TextFor(engine::Application::Platform()))
        SetObjectText(&GetGameObject(), *text);
}

void TzlSelectButton::Describe(engine::TypeBuilder<TzlSelectButton>& t) {
    t.Setting("selectedButton", &TzlSelectButton::selectedButton);
}

// Runs at each enable, so a menu that is hidden and shown again puts the focus back on
// selectedButton.
void TzlSelectButton::OnEnable() {
    if (auto* events = engine::gui::EventSystem::Current(); events && selectedButton)
        events->SetSelectedGameObject(selectedButton.Get());
}

}  // namespace Trazzle

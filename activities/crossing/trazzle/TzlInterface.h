#pragma once
// Small pieces of the runner's menus: the sound toggle, a button held under the pointer that
// calls an operation by name, a clip from a list, the start prompt worded by platform, the
// focused button of a menu, and an empty platform marker.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Settings.h"

namespace Trazzle {

class TzlToggleSound : public engine::Component {
    ENGINE_COMPONENT(TzlToggleSound, engine::Component)
public:
    engine::Ref<engine::GameObject> soundObject;
    std::string playerPref = "SoundVolume";
    float currentState = 1;

    void Awake() override;
    void ToggleSound();
    void SetSound();
    void StartSound();
    static void Describe(engine::TypeBuilder<TzlToggleSound>& t);
};

class TzlButtonFunction : public engine::Component {
    ENGINE_COMPONENT(TzlButtonFunction, engine::Component)
public:
    engine::Ref<engine::GameObject> functionTarget;
    std::string functionName;
    std::string functionParameter;
    engine::AssetPath soundClick;
    engine::Ref<engine::GameObject> soundSource;

    void OnHover(bool over) override { mOver = over; }
    void OnDisable() override { mOver = false; }
    void Update() override;
    void ExecuteFunction();
    static void Describe(engine::TypeBuilder<TzlButtonFunction>& t);

private:
    bool mOver = false;
};

class TzlPlaySound : public engine::Component {
    ENGINE_COMPONENT(TzlPlaySound, engine::Component)
public:
    std::vector<engine::AssetPath> audioList;
    std::string audioSourceTag = "GameController";
    bool playOnStart = true;

    void Start() override;
    void PlaySound();
    void PlaySound(int soundIndex);
    static void Describe(engine::TypeBuilder<TzlPlaySound>& t);
};

class TzlTextByPlatform : public engine::Component {
    ENGINE_COMPONENT(TzlTextByPlatform, engine::Component)
public:
    std::string computerText = "CLICK TO START";
    std::string mobileText = "TAP TO START";
    std::string consoleText = "PRESS 'A' TO START";

    void Start() override;
    // The prompt for a platform name, or null when the text stays as it is.
    const std::string* TextFor(const std::string& platform) const;
    static void Describe(engine::TypeBuilder<TzlTextByPlatform>& t);
};

class TzlSelectButton : public engine::Component {
    ENGINE_COMPONENT(TzlSelectButton, engine::Component)
public:
    engine::Ref<engine::GameObject> selectedButton;
    void OnEnable() override;
    static void Describe(engine::TypeBuilder<TzlSelectButton>& t);
};

class TzlPlatform : public engine::Component {
    ENGINE_COMPONENT(TzlPlatform, engine::Component)
public:
    static void Describe(engine::TypeBuilder<TzlPlatform>&) {}
};

}  // namespace Trazzle

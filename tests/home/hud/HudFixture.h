#pragma once
// A headless widget scene like a page's: "UI Root" in screen pixels at 1280x720 with the
// top-right anchor, an orthographic UI camera on layer 5 and a main camera on layer 0.
// Sounds and hint-bubble texts are recorded; saved values go to a folder of the test's own.
#include "game_model/GameManager.h"
#include "game_model/GameSeams.h"
#include "tests/support/UiScene.h"

namespace hud_test {

class RecordingHint : public game_model::HintBubble {
    ENGINE_COMPONENT(RecordingHint, game_model::HintBubble)
public:
    std::vector<std::string> shown;
    void Show(const std::string& text, float, bool) override { shown.push_back(text); }
    static void Describe(engine::TypeBuilder<RecordingHint>&) {}
};

// Stands in for the yard's puppy: counts the level-change calls by name.
class LevelListener : public engine::Component {
    ENGINE_COMPONENT(LevelListener, engine::Component)
public:
    int changes = 0;
    void ChangeLevel() { ++changes; }
    static void Describe(engine::TypeBuilder<LevelListener>& t) {
        t.Method("ChangeLevel", &LevelListener::ChangeLevel);
    }
};

struct HudFixture : test_support::UiScene {
    RecordingHint* hint = nullptr;

    game_model::GameManager& Gm() { return game_model::GameManager::Instance(); }

    void SetUp() override {
        UiScene::SetUp();
        mainCam->GetTransform().SetPosition(engine::Vec3(0, 1, -5));
        Child("Screen_TopRight", {640, 360});
        auto* hintGo = engine::GameObject::Create("Hint");
        hint = hintGo->AddComponent<RecordingHint>();
        Gm().mDialogBox = hint;
        Gm().CurSelectAni = nullptr;
        Gm().SelectedAniKey = 1001;
        w.Tick(0.016f);
    }
    void TearDown() override {
        Gm().mDialogBox = nullptr;
        Gm().CurSelectAni = nullptr;
        UiScene::TearDown();
    }
};

}  // namespace hud_test

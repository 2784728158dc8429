#pragma once
// A headless widget scene like a page's: "UI Root" in screen pixels at 1280x720 with the
// top-right anchor, an orthographic UI camera on layer 5 and a main camera on layer 0.
// Sounds and hint-bubble texts are recorded; saved values go to a folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "game_model/GameManager.h"
#include "game_model/GameSeams.h"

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

struct HudFixture : testing::Test {
    engine::World w;
    engine::Camera* uiCam = nullptr;
    engine::GameObject* uiRoot = nullptr;
    RecordingHint* hint = nullptr;
    std::vector<std::string> sounds;
    std::filesystem::path dataDir;

    game_model::GameManager& Gm() { return game_model::GameManager::Instance(); }

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hud-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::UICamera::Reset();
        engine::Screen::SetSize(1280, 720);
        UiServices::SoundEffectHook = [this](const std::string& k) { sounds.push_back(k); };
        auto* main = engine::GameObject::Create("Main Camera");
        main->SetTag("MainCamera");
        auto* mainCam = main->AddComponent<engine::Camera>();
        mainCam->CullingMask = 1u << 0;
        main->GetTransform().SetPosition(engine::Vec3(0, 1, -5));
        uiRoot = engine::GameObject::Create("UI Root");
        uiRoot->SetLayer(5);
        uiRoot->AddComponent<engine::UIRoot>()->ManualHeight = 720;
        auto* cg = engine::GameObject::Create("Camera", &uiRoot->GetTransform());
        cg->SetLayer(5);
        uiCam = cg->AddComponent<engine::Camera>();
        uiCam->Orthographic = true;
        uiCam->OrthographicSize = 1;
        uiCam->NearClipPlane = -10;
        uiCam->FarClipPlane = 10;
        uiCam->CullingMask = 1u << 5;
        uiCam->Depth = 1;
        cg->AddComponent<engine::UICamera>();
        uiRoot->AddComponent<engine::UIPanel>();
        auto* tr = engine::GameObject::Create("Screen_TopRight", &uiRoot->GetTransform());
        tr->SetLayer(5);
        tr->GetTransform().SetLocalPosition(engine::Vec3(640, 360, 0));
        auto* hintGo = engine::GameObject::Create("Hint");
        hint = hintGo->AddComponent<RecordingHint>();
        Gm().mDialogBox = hint;
        Gm().CurSelectAni = nullptr;
        Gm().SelectedAniKey = 1001;
        w.Tick(0.016f);
    }
    void TearDown() override {
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = nullptr;
        Gm().mDialogBox = nullptr;
        Gm().CurSelectAni = nullptr;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Game time in frames of 1/100 s.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f) w.Tick(0.01f);
    }
    int Count(const std::string& sound) const {
        return int(std::count(sounds.begin(), sounds.end(), sound));
    }
    // Screen pixel (bottom-left origin) of a widget's centre.
    engine::Vec2 ScreenOf(const engine::GameObject* go) const {
        const engine::Vec3 s = uiCam->WorldToScreenPoint(go->GetTransform().Position());
        return {s.x, s.y};
    }
    void Tap(engine::Vec2 px) {
        engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Began, px);
        engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Ended, px);
    }
};

}  // namespace hud_test

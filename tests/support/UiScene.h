#pragma once
// The headless widget scene the UI tests share: "UI Root" in screen pixels at 1280x720
// (origin at the screen centre) with an orthographic UI camera on layer 5, a perspective
// main camera on layer 0, recorded sounds, and saved values in a folder of the test's own
// (ctest runs the cases in parallel processes). Touches go straight into the kit's routing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

namespace test_support {

struct UiScene : testing::Test {
    engine::World w;
    engine::UIRoot* root = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::Camera* uiCam = nullptr;
    engine::Camera* mainCam = nullptr;
    std::vector<std::string> sounds;
    std::filesystem::path dataDir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ui-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::UICamera::Reset();
        engine::Screen::SetSize(1280, 720);
        UiServices::SoundEffectHook = [this](const std::string& k) { sounds.push_back(k); };
        auto* main = engine::GameObject::Create("Main Camera");
        main->SetTag("MainCamera");
        mainCam = main->AddComponent<engine::Camera>();
        mainCam->CullingMask = 1u << 0;
        uiRoot = engine::GameObject::Create("UI Root");
        uiRoot->SetLayer(5);
        root = uiRoot->AddComponent<engine::UIRoot>();
        root->ManualHeight = 720;
        auto* cg = engine::GameObject::Create("Camera", &uiRoot->GetTransform());
        cg->SetLayer(5);
        uiCam = cg->AddComponent<engine::Camera>();
        uiCam->Orthographic = true;
        uiCam->OrthographicSize = 1;
        uiCam->NearClipPlane = -10;
        uiCam->FarClipPlane = 10;
        uiCam->CullingMask = 1u << 5;
        uiCam->ClearFlags = engine::CameraClearFlags::Depth;
        uiCam->Depth = 1;
        cg->AddComponent<engine::UICamera>();
        uiRoot->AddComponent<engine::UIPanel>();
    }
    void TearDown() override {
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = nullptr;
        UiServices::OpenUrlHook = nullptr;
        UiServices::GotoSceneHook = nullptr;
        UiServices::SetMute(false);
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // An object on the UI layer under the root (or `parent`), at a point in root units.
    engine::GameObject* Child(const char* name, engine::Vec2 pos = {},
                              engine::GameObject* parent = nullptr) {
        auto* g = engine::GameObject::Create(name, &(parent ? parent : uiRoot)->GetTransform());
        g->SetLayer(5);
        g->GetTransform().SetLocalPosition(engine::Vec3(pos, 0));
        return g;
    }
    // Game time in frames of 1/100 s, so timings land close to their marks.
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
    void Press(engine::Vec2 px, int id = 0) {
        engine::UICamera::ProcessTouch(id, engine::UITouchPhase::Began, px);
    }
    void Move(engine::Vec2 px, int id = 0) {
        engine::UICamera::ProcessTouch(id, engine::UITouchPhase::Moved, px);
    }
    void Release(engine::Vec2 px, int id = 0) {
        engine::UICamera::ProcessTouch(id, engine::UITouchPhase::Ended, px);
    }
    void Tap(engine::Vec2 px, int id = 0) {
        Press(px, id);
        Release(px, id);
    }
};

}  // namespace test_support

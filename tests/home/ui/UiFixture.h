#pragma once
// A headless widget scene like the yard's: "UI Root" with its anchors and a UI camera;
// sounds are recorded and saved values go to a folder of the test's own.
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

struct UiFixture : testing::Test {
    engine::World w;
    engine::GameObject* uiRoot = nullptr;
    std::vector<std::string> sounds;
    std::filesystem::path dataDir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yardui-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::UICamera::Reset();
        engine::Screen::SetSize(1280, 720);
        UiServices::SoundEffectHook = [this](const std::string& k) { sounds.push_back(k); };
        uiRoot = engine::GameObject::Create("UI Root");
        uiRoot->SetLayer(5);
        uiRoot->AddComponent<engine::UIRoot>()->ManualHeight = 720;
        auto* cg = engine::GameObject::Create("Camera", &uiRoot->GetTransform());
        cg->SetLayer(5);
        auto* cam = cg->AddComponent<engine::Camera>();
        cam->Orthographic = true;
        cam->OrthographicSize = 1;
        cam->NearClipPlane = -10;
        cam->FarClipPlane = 10;
        cam->CullingMask = 1u << 5;
        cg->AddComponent<engine::UICamera>();
        uiRoot->AddComponent<engine::UIPanel>();
        for (const char* side : {"Screen_Right", "Screen_BottomLeft", "Screen_Center"}) {
            auto* a = engine::GameObject::Create(side, &uiRoot->GetTransform());
            a->SetLayer(5);
        }
        Tick();
    }
    void TearDown() override {
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = nullptr;
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.Tick(1.0f / 60);
    }
    void Seconds(float s) { Tick(int(s * 60 + 0.5f)); }
    int Count(const std::string& key) const {
        return int(std::count(sounds.begin(), sounds.end(), key));
    }
};

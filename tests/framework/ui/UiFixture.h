#pragma once
// A headless widget scene: "UI Root" whose units are screen pixels at 1280x720 (origin at
// the screen centre), an orthographic UI camera on layer 5 and a perspective main camera on
// layer 0 looking down +Z. Touches go straight into the kit's routing.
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

namespace fwui_test {

struct UiFixture : testing::Test {
    engine::World w;
    engine::UIRoot* root = nullptr;
    engine::Camera* uiCam = nullptr;
    engine::Camera* mainCam = nullptr;
    std::vector<std::string> sounds;

    std::filesystem::path dataDir;

    void SetUp() override {
        // Saved values (the mute flag) go to a folder of this test's own: ctest runs the
        // cases in parallel processes.
        std::string tmpl = (std::filesystem::temp_directory_path() / "fwui-XXXXXX").string();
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
        mainCam->Depth = 0;
        main->AddComponent<engine::UICamera>()->EventType = engine::UIEventType::World;
        auto* r = engine::GameObject::Create("UI Root");
        r->SetLayer(5);
        root = r->AddComponent<engine::UIRoot>();
        root->ManualHeight = 720;
        auto* cg = engine::GameObject::Create("Camera", &r->GetTransform());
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
        r->AddComponent<engine::UIPanel>();
        w.Tick(0.016f);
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

    engine::GameObject* RootObject() const { return &root->GetGameObject(); }
    engine::GameObject* Child(const char* name, engine::Vec2 pos,
                              engine::GameObject* parent = nullptr) {
        auto* g =
            engine::GameObject::Create(name, &(parent ? parent : RootObject())->GetTransform());
        g->SetLayer(5);
        g->GetTransform().SetLocalPosition(engine::Vec3(pos, 0));
        return g;
    }
    engine::UISprite* Sprite(const char* name, engine::Vec2 pos, int depth, int size = 100,
                             engine::GameObject* parent = nullptr) {
        auto* s = Child(name, pos, parent)->AddComponent<engine::UISprite>();
        s->SetDimensions(size, size);
        s->SetDepth(depth);
        return s;
    }
    // Screen pixel of a point in root units.
    static engine::Vec2 Px(engine::Vec2 units) { return units + engine::Vec2(640, 360); }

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
    // Game time in frames of 1/100 s, so timings land close to their marks.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f) w.Tick(0.01f);
    }
};

// Records the kit's notices on an object.
class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder, engine::Component)
public:
    std::vector<std::string> log;
    void OnPress(bool down) override { log.push_back(down ? "press" : "release"); }
    void OnClick() override { log.push_back("click"); }
    static void Describe(engine::TypeBuilder<Recorder>&) {}
};

}  // namespace fwui_test

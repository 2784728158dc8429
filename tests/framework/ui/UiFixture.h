#pragma once
// A headless widget scene: "UI Root" whose units are screen pixels at 1280x720 (origin at
// the screen centre), an orthographic UI camera on layer 5 and a perspective main camera on
// layer 0 looking down +Z. Touches go straight into the kit's routing.
#include "tests/support/UiScene.h"

namespace fwui_test {

struct UiFixture : test_support::UiScene {
    void SetUp() override {
        UiScene::SetUp();
        // The main camera takes touches on the 3D world under the UI.
        mainCam->Depth = 0;
        mainCam->GetGameObject().AddComponent<engine::UICamera>()->EventType =
            engine::UIEventType::World;
        w.Tick(0.016f);
    }

    engine::GameObject* RootObject() const { return &root->GetGameObject(); }
    engine::UISprite* Sprite(const char* name, engine::Vec2 pos, int depth, int size = 100,
                             engine::GameObject* parent = nullptr) {
        auto* s = Child(name, pos, parent)->AddComponent<engine::UISprite>();
        s->SetDimensions(size, size);
        s->SetDepth(depth);
        return s;
    }
    // Screen pixel of a point in root units.
    static engine::Vec2 Px(engine::Vec2 units) { return units + engine::Vec2(640, 360); }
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

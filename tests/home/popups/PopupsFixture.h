#pragma once
// The info box tests' widget scene plus the centre and bottom-left anchors the yard's popups
// and the food bar sit under, and a few steps every popup test takes.
#include "tests/home/hud/HudFixture.h"

#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"

namespace popups_test {

struct PopupsFixture : hud_test::HudFixture {
    engine::GameObject* center = nullptr;
    engine::GameObject* bottomLeft = nullptr;

    void SetUp() override {
        HudFixture::SetUp();
        center = engine::GameObject::Create("Screen_Center", &uiRoot->GetTransform());
        center->SetLayer(5);
        bottomLeft = engine::GameObject::Create("Screen_BottomLeft", &uiRoot->GetTransform());
        bottomLeft->SetLayer(5);
        bottomLeft->GetTransform().SetLocalPosition(engine::Vec3(-640, -360, 0));
        w.Tick(0.016f);
    }
    static engine::GameObject* Below(const engine::Component* c, const std::string& name) {
        return ToolUtils::FindGameObjectByNameInAllChildren(&c->GetGameObject(), name);
    }
    void TapChild(const engine::Component* c, const std::string& name) {
        engine::GameObject* go = Below(c, name);
        ASSERT_NE(go, nullptr) << name;
        Tap(ScreenOf(go));
    }
    // A press, a move in steps of 10 pixels up by dy, a release.
    void DragUp(engine::Vec2 from, float dy) {
        engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Began, from);
        w.Tick(0.01f);
        for (float y = 10; y <= dy; y += 10) {
            engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Moved,
                                           from + engine::Vec2(0, y));
            w.Tick(0.01f);
        }
        engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Ended, from + engine::Vec2(0, dy));
        w.Tick(0.01f);
    }
    int Hints(const std::string& text) const {
        return int(std::count(hint->shown.begin(), hint->shown.end(), text));
    }
};

}  // namespace popups_test

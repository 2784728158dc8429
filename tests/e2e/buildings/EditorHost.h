#pragma once
// The yard's editor view, headless: entering it through the view switch and its curtain,
// the grid and the shop, screen points of the yard and of widgets, saved gems and layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../home/YardHost.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/UserData.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingMap.h"
#include "home/building/BuildingShop.h"
#include "home/building/MainScene_Editor.h"

class EditorHost : public YardHost {
protected:
    // Frames and touches are what these runs test, not pixels.
    void SetUp() override {
        setenv("PUPPY_NO_DRAWING", "1", 1);
        YardHost::SetUp();
    }
    static constexpr const char* kSwitch =
        "UI Root/Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate/";
    static constexpr const char* kShop = "UI Root/Screen_BottomLeft/BuildingShop(Clone)";

    BuildingMap* Map() const {
        engine::GameObject* b = mHost->Find("Building");
        return b != nullptr ? b->GetComponent<BuildingMap>() : nullptr;
    }
    MainScene_Editor* Editor() const {
        MainScene* y = Yard();
        return y != nullptr ? dynamic_cast<MainScene_Editor*>(
                                  y->StageDelegate(MainScene::SceneStage::Editor))
                            : nullptr;
    }
    std::string View() const {
        MainScene* y = Yard();
        return y != nullptr && y->ViewMachine() != nullptr ? y->ViewMachine()->GetCurStage() : "";
    }
    bool CurtainGone() const { return mHost->Find("//SwitchPage(Clone)") == nullptr; }
    // Through the view switch and the curtain, until the curtain has gone.
    bool EnterEditor() {
        mHost->Tap(std::string("@") + kSwitch + "Editor");
        return RunUntil([this] { return View() == "Editor" && CurtainGone(); }, 8);
    }
    static int Gems() { return game_model::GameManager::Instance().QueryGemCount(); }
    static std::string Layout() {
        return game_model::UserData::Instance().GetValue(BuildingMap::kArchivesKey).ToString();
    }
    // A point of the yard in script pixels (top-left origin).
    static engine::Vec2 ScreenOf(const engine::Vec3& world) {
        const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, float(engine::Screen::Height()) - s.y};
    }
    static engine::Vec2 WidgetScreen(const engine::GameObject* go) {
        engine::Camera* cam = ToolUtils::QueryCamera(go);
        const engine::Vec3 s = cam->WorldToScreenPoint(go->GetTransform().Position());
        return {s.x, float(engine::Screen::Height()) - s.y};
    }
    engine::Vec3 CellCentre(BuildingUnit::BuildingPos p) const {
        const float u = Map()->UnitSize;
        return Map()->CalcLocalPosByMapPos(p) + engine::Vec3(u / 2, 0, u / 2);
    }
    // The centre of a building's touch box, on the ground.
    static engine::Vec3 UnitCentre(const BuildingUnit* u) {
        const engine::Vec3 c = u->GetTransform().TransformPoint(u->UnitCollider()->Center.Get());
        return {c.x, 0.1f, c.z};
    }
};

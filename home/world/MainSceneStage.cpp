/*
 * Switches the yard page between its views as the view machine enters and leaves them. The
 * handlers reach the page through Main, do nothing while it is empty, and work on the shared
 * PData: camera mover, touch surface, building grid and play button. The near view holds the
 * camera mover still and hands over to the close-up machine, while the fly and standard views load
 * a camera sign and let the player move and zoom. Building handlers bound on entering the near or
 * fly view are unbound on leaving it.
 */
#include "home/world/MainSceneStage.h"

#include "engine/render/Render.h"
#include "home/ui/MainGameBox.h"
#include "home/world/CameraMoveZoom.h"
#include "home/world/MainScene.h"
#include "home/world/MainTouch.h"

ENGINE_REGISTER(MainSceneStage)
ENGINE_REGISTER(MainScene_NearView)
ENGINE_REGISTER(MainScene_Fly)
ENGINE_REGISTER(MainScene_Standard)
ENGINE_REGISTER(MainScene_EditorSlot)

namespace {

// Switches only the renderer, so the grid object itself stays active.
void GridRenderer(MainScene::PublicData& d, bool on) {
    if (!d.GridsShower) return;
    if (auto* r = d.GridsShower->GetComponent<engine::Renderer>()) r->SetEnabled(on);
}

void BindBuildings(MainScene& page, MainScene::SceneStage view, bool bind) {
    if (auto& hook = MainScene::Hooks().BindBuildings) hook(page, view, bind);
}

}  // namespace

void MainScene_NearView::OnStageEnter(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    if (d.mMainTouch) d.mMainTouch->GetGameObject().SetActive(true);
    if (d.MoveZoomCamera) {
        // In this view the page itself moves the camera between marks and the close-up, so the
        // free mover must not pull on it as well.
        d.MoveZoomCamera->SetEnabled(false);
        d.MoveZoomCamera->CanMove = false;
        d.MoveZoomCamera->CanZoom = false;
    }
    if (d.BuildMap) d.BuildMap->SetActive(false);
    Main->ShowCamNearView();
    if (d.mGameEnterIcon) d.mGameEnterIcon->Show("Btn_Play");
    GridRenderer(d, false);
    BindBuildings(*Main, MainScene::SceneStage::NearView, true);
    // Entering FarView is what subscribes the page to taps on the puppies; until then they are not
    // heard.
    if (d.mStagePerformer) d.mStagePerformer->SetNextStage("FarView");
}

void MainScene_NearView::OnStageExit(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    GridRenderer(d, false);
    if (d.mGameEnterIcon) d.mGameEnterIcon->Hide();
    // Puts back the smoothness stored in PData, so this view's value does not carry over into the
    // next.
    if (d.MoveZoomCamera) d.MoveZoomCamera->MoveSmoothness = d.OldCameraMoveSmoothness;
    BindBuildings(*Main, MainScene::SceneStage::NearView, false);
}

void MainScene_Fly::OnStageEnter(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    Main->ReloadCameraParams(d.FlyCameraPosSign.Get());
    if (d.MoveZoomCamera) {
        d.MoveZoomCamera->Play(true);
        d.MoveZoomCamera->CanMove = true;
        d.MoveZoomCamera->CanZoom = true;
    }
    if (d.BuildMap) d.BuildMap->SetActive(true);
    Main->ShowAniCamFly();
    // The opposite of the near view: the page's touch surface goes off and the camera mover comes
    // on.
    if (d.mMainTouch) d.mMainTouch->GetGameObject().SetActive(false);
    if (d.MoveZoomCamera) d.MoveZoomCamera->SetEnabled(true);
    BindBuildings(*Main, MainScene::SceneStage::Fly, true);
    GridRenderer(d, false);
}

void MainScene_Fly::OnStageExit(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    BindBuildings(*Main, MainScene::SceneStage::Fly, false);
}

void MainScene_Standard::OnStageEnter(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    Main->ReloadCameraParams(d.StandardCameraPosSign.Get());
    if (d.MoveZoomCamera) {
        d.MoveZoomCamera->Play(true);
        d.MoveZoomCamera->CanMove = true;
        d.MoveZoomCamera->CanZoom = true;
        // Limits the mover's obstacles to the CHAR layer.
        d.MoveZoomCamera->ObstacleLayer = int(engine::Layers::GetMask({"CHAR"}));
        // Comes after the sign's parameters have been loaded, since the destination depends on
        // them.
        d.MoveZoomCamera->FixPositionToDest();
    }
    GridRenderer(d, false);
}

void MainScene_Standard::OnStageExit(Tarvex::Stage& /*stage*/) {
    if (Main && Main->PData.MoveZoomCamera)
        Main->PData.MoveZoomCamera->MoveSmoothness = Main->PData.OldCameraMoveSmoothness;
}

void MainScene_EditorSlot::OnStageEnter(Tarvex::Stage& /*stage*/) {
    // No editor in this build: go straight back to the yard rather than strand the player.
    if (Main) Main->SetSceneStage(MainScene::SceneStage::NearView);
}

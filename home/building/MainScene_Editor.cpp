/*
 * Turns touches on the yard into building edits while the editor stage is active. Entering the
 * stage binds the drag handlers of the map's buildings and leaving it unbinds them. In between,
 * mSelectBuildUnit holds the one building being handled, and mIsMoved and mCanAutoPlace decide
 * what a release means. A press, a drag out of the shop or a copy sets the selection; it ends in
 * PlaceBuildUnit, which puts the building down, returns it to its last place or recycles it.
 * Purchases, sales and layout saves go through BuildingLedger, and the grid and mask tints follow
 * the lifting and placing.
 */
#include "home/building/MainScene_Editor.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WudgeEventDelegate.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingLedger.h"
#include "home/building/BuildingMap.h"
#include "home/building/BuildingShop.h"
#include "home/building/BuildingUnit.h"
#include "home/building/JumpArrows.h"
#include "home/hud/AniInfoBox.h"
#include "home/ui/SwitchPage.h"
#include "home/world/CameraMoveZoom.h"
#include "home/world/MainScene.h"
#include "home/world/MainTouch.h"

ENGINE_REGISTER(MainScene_Editor)

using engine::Vec3;
using game_model::BuildingTemplate;
using game_model::GameManager;

namespace {

engine::Material* MaterialOf(engine::GameObject* go) {
    if (go == nullptr) return nullptr;
    auto* r = go->GetComponent<engine::Renderer>();
    return r != nullptr ? r->GetMaterial() : nullptr;
}

engine::Renderer* RendererOf(engine::GameObject* go) {
    return go != nullptr ? go->GetComponent<engine::Renderer>() : nullptr;
}

engine::Tween ColourTo(engine::GameObject* go, const engine::Color& c, float seconds) {
    // The object and its material are looked up again on each tick, so a tween that outlives the
    // object reads white and writes nothing.
    engine::Ref<engine::GameObject> ref(go);
    return engine::Tweens::To<engine::Color>(
               [ref] {
                   engine::Material* m = MaterialOf(ref.Get());
                   return m != nullptr ? m->Color() : engine::Color::White();
               },
               [ref](engine::Color v) {
                   if (engine::Material* m = MaterialOf(ref.Get())) m->SetColor(v);
               },
               c, seconds)
        .SetTarget(go)
        .SetEase(engine::Ease::Linear);
}

CameraMoveZoom* Rig(MainScene* page) {
    return page != nullptr ? page->PData.MoveZoomCamera.Get() : nullptr;
}

engine::Vec2 TouchPos() {
    // Outside a touch event there is no current touch, so the last known position stands in.
    return engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos
                                                     : engine::UICamera::LastTouchPosition;
}

Vec3 ColliderCentre(const BuildingUnit* unit) {
    const engine::BoxCollider* bc = unit->UnitCollider();
    // A collider centre is local and can lie away from the pivot, so it is transformed to world
    // space. The height is dropped to zero to give a point on the ground for the camera.
    const Vec3 c = bc != nullptr ? unit->GetTransform().TransformPoint(bc->Center.Get())
                                 : unit->GetTransform().Position();
    return Vec3(c.x, 0, c.z);
}

}  // namespace

void MainScene_Editor::WorldTouches(bool on) {
    if (engine::Camera* cam = engine::Camera::Main())
        if (auto* ui = cam->GetGameObject().GetComponent<engine::UICamera>()) ui->SetEnabled(on);
}

void MainScene_Editor::Describe(engine::TypeBuilder<MainScene_Editor>& t) {
    // Invoke, CancelInvoke and the button's EventDelegate find these methods by string. Renaming
    // one means changing the string here and at each of its call sites.
    t.Method("OnPickUpUnits", &MainScene_Editor::OnPickUpUnits)
        .Method("OnCancelAutoPlace", &MainScene_Editor::OnCancelAutoPlace)
        .Method("OnClickGoback", &MainScene_Editor::OnClickGoback);
}

BuildingMap* MainScene_Editor::Map() const {
    if (!Main || !Main->PData.BuildMap) return nullptr;
    return Main->PData.BuildMap->GetComponent<BuildingMap>();
}

void MainScene_Editor::Init() {
    engine::GameObject* corner = engine::GameObject::Find("UI Root/Screen_BottomRight");
    if (engine::GameObject* back = ToolUtils::InstantiatePrefab(kGobackTemplate, corner, true)) {
        mEditGobackBtn = back->GetComponent<engine::UIButton>();
        back->GetTransform().SetLocalPosition(kGobackHidden);
        if (mEditGobackBtn)
            engine::EventDelegate::Add(mEditGobackBtn->OnClickList, this, "OnClickGoback");
        back->SetActive(false);
    }
    mBuildingShop = BuildingShop::Generate();
    // The handler captures a raw this, so it is registered with this as owner and OnDestroy can
    // remove it.
    if (mBuildingShop)
        mBuildingShop->OnDragOut.Add(
            [this](BuildingShopItem* it, int id) { OnDragItemOut(it, id); }, this);
    mDarkMask =
        ToolUtils::FindGameObjectByNameInAllChildren(engine::GameObject::Find("Art"), "DarkMask");
    if (mDarkMask) mDarkMask->SetActive(false);
    mGameMenu = ToolUtils::FindGameObjectByNameInAllChildren(engine::GameObject::Find("UI Root"),
                                                             "GameMenu");
    if (mGameMenu) mGameMenu->SetActive(true);
}

void MainScene_Editor::OnDestroy() {
    if (mBuildingShop) mBuildingShop->OnDragOut.RemoveOwner(this);
    if (mGridTouch) mGridTouch->OnTouchBegin.RemoveOwner(this);
}

void MainScene_Editor::BindUnit(BuildingUnit* unit, bool bind) {
    if (unit == nullptr) return;
    auto* drag = unit->GetGameObject().GetComponent<DragObject>();
    if (drag != nullptr) {
        // Old handlers go first even when binding, so binding a unit twice does not make each
        // touch fire twice.
        drag->OnTouchBegin.RemoveOwner(this);
        drag->OnTouchEnd.RemoveOwner(this);
        drag->OnMoving.RemoveOwner(this);
        if (bind) {
            drag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchBuildBegin(s); }, this);
            drag->OnTouchEnd.Add([this](DragObject* s) { return OnTouchBuildEnd(s); }, this);
            drag->OnMoving.Add(
                [this](DragObject* s, engine::Vec2 d) { return OnBuildMoving(s, d); }, this);
        }
    }
    // The collider follows the binding even on a unit with no DragObject, so an unbound building
    // takes no hits on it.
    if (auto* c = unit->GetGameObject().GetComponent<engine::BoxCollider>()) c->SetEnabled(bind);
}

void MainScene_Editor::OnStageEnter(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    if (mGameMenu) mGameMenu->SetActive(false);
    if (d.mMainTouch) d.mMainTouch->GetGameObject().SetActive(false);
    WorldTouches(true);
    if (CameraMoveZoom* rig = d.MoveZoomCamera.Get()) rig->SetEnabled(true);
    if (mEditGobackBtn) {
        engine::Transform& t = mEditGobackBtn->GetTransform();
        mEditGobackBtn->GetGameObject().SetActive(true);
        // Starts from the hidden spot on each entry, then slides up by 154 units, from y -90 to
        // 64, after a one-second wait.
        t.SetLocalPosition(kGobackHidden);
        engine::Tweens::Kill(&t);
        engine::Tweens::LocalMove(t, kGobackShown, 0.3f).SetEase(engine::Ease::OutBack).SetDelay(1);
    }
    if (d.BuildMap) d.BuildMap->SetActive(true);
    if (mBuildingShop) mBuildingShop->Show();
    Main->ReloadCameraParams(d.EditorCameraPosSign.Get());
    if (CameraMoveZoom* rig = d.MoveZoomCamera.Get()) {
        rig->Play(true);
        rig->CanMove = true;
        rig->CanZoom = true;
        rig->ObstacleLayer = 0;
    }
    if (BuildingMap* map = Map())
        for (auto& u : map->mBuildingUnits)
            if (u) {
                BindUnit(u.Get(), true);
                // Inside the editor a tap lifts a building, so its touch effect is switched off.
                u->NeedTouchEffect = false;
            }
    if (engine::GameObject* g = d.GridsShower.Get()) {
        if (auto* r = RendererOf(g)) r->SetEnabled(true);
        if (engine::Material* m = MaterialOf(g)) m->SetColor(engine::Color(1, 1, 1, 0));
        // If the stage is entered again within 0.3 s of leaving, the exit fade is still running
        // and its OnComplete would switch the renderer off again. Killing it comes before the new
        // fades, which share the same target and would be killed too.
        engine::Tweens::Kill(g);
        // The grid flashes once as a hint: it fades in until 0.3 s, holds, then fades out from 0.6
        // to 0.9 s.
        ColourTo(g, engine::Color(1, 1, 1, 1), 0.3f);
        ColourTo(g, engine::Color(1, 1, 1, 0), 0.3f).SetDelay(0.6f);
        mGridTouch = g->GetComponent<WudgeEventDelegate>();
        if (mGridTouch) {
            // The stage can be entered many times, so the previous subscription is dropped before
            // a new one is added.
            mGridTouch->OnTouchBegin.RemoveOwner(this);
            mGridTouch->OnTouchBegin.Add([this](WudgeEventDelegate* s) { OnTouchMapBegin(s); },
                                         this);
        }
    }
    if (mDarkMask) {
        mDarkMask->SetActive(true);
        engine::Tweens::Kill(mDarkMask.Get());
        if (engine::Material* m = MaterialOf(mDarkMask.Get()))
            m->SetColor(engine::Color(0, 0, 0, 0));
    }
}

void MainScene_Editor::OnStageExit(Tarvex::Stage& /*stage*/) {
    if (!Main) return;
    MainScene::PublicData& d = Main->PData;
    if (mGameMenu) mGameMenu->SetActive(true);
    WorldTouches(false);
    if (mBuildingShop) mBuildingShop->Hide();
    if (mEditGobackBtn) mEditGobackBtn->GetGameObject().SetActive(false);
    if (BuildingMap* map = Map())
        for (auto& u : map->mBuildingUnits) BindUnit(u.Get(), false);
    // A long press still counting down would otherwise lift a building after the editor has
    // closed.
    CancelInvoke("OnPickUpUnits");
    if (engine::GameObject* g = d.GridsShower.Get()) {
        engine::Tweens::Kill(g);
        engine::Ref<engine::GameObject> ref(g);
        // The renderer goes off only once the fade has ended, so the grid does not vanish
        // abruptly. The mask below is deactivated in the same way.
        ColourTo(g, engine::Color(1, 1, 1, 0), 0.3f).OnComplete([ref] {
            if (auto* r = RendererOf(ref.Get())) r->SetEnabled(false);
        });
        if (mGridTouch) mGridTouch->OnTouchBegin.RemoveOwner(this);
    }
    if (mDarkMask) {
        engine::Tweens::Kill(mDarkMask.Get());
        engine::Ref<engine::GameObject> mask = mDarkMask;
        ColourTo(mDarkMask.Get(), engine::Color(0, 0, 0, 0), 0.3f).OnComplete([mask] {
            if (mask) mask->SetActive(false);
        });
    }
    if (BuildingMap* map = Map()) map->ResetDynamicNavObstacle();
}

// Puts everything down: closes the shop and the operate box, and places the selected building or
// sends it back. Other handlers call it with nullptr for this effect, so the sender must stay
// unused.
void MainScene_Editor::OnTouchMapBegin(WudgeEventDelegate* /*sender*/) {
    if (mBuildingShop) mBuildingShop->Close();
    BuildOperateBox::CloseAll();
    if (BuildingUnit* sel = mSelectBuildUnit.Get()) {
        sel->HideCopyArrows();
        // For a building that was selected but not yet lifted, this call only fades the grid and
        // mask, since PlaceBuildUnit returns early on the Placed state.
        PlaceBuildUnit(sel, false, true);
        mSelectBuildUnit = nullptr;
        UiServices::PlaySoundEffect("Common:Click001");
    }
    if (CameraMoveZoom* rig = Rig(Main.Get()))
        rig->MoveSmoothness = Main->PData.OldCameraMoveSmoothness;
}

// A press on the building already selected starts a possible quick tap to place it. A press on
// another one settles the old selection, selects the new one and starts the long-press countdown.
// mIsMoved and mCanAutoPlace are reset for either case and read in OnTouchBuildEnd.
bool MainScene_Editor::OnTouchBuildBegin(DragObject* sender) {
    mIsMoved = false;
    mCanAutoPlace = true;
    BuildingUnit* unit = sender->GetGameObject().GetComponent<BuildingUnit>();
    if (unit != nullptr && unit == mSelectBuildUnit.Get()) {
        // The window restarts with each press. Released after 0.2 s without moving, a lifted
        // building is placed; released after 0.4 s it stays lifted, because OnCancelAutoPlace ran
        // at 0.3 s.
        CancelInvoke("OnCancelAutoPlace");
        Invoke("OnCancelAutoPlace", kAutoPlaceWindow);
        BuildOperateBox::CloseAll();
        // The finger is about to drag the building, so the camera must not pan or zoom with it.
        // OnTouchBuildEnd gives both back.
        if (CameraMoveZoom* rig = Rig(Main.Get())) rig->CanMove = rig->CanZoom = false;
        unit->HideCopyArrows();
        return true;
    }
    // Must run before the new selection is stored, because it places and clears whatever
    // mSelectBuildUnit holds.
    OnTouchMapBegin(nullptr);
    mSelectBuildUnit = unit;
    if (unit == nullptr) return true;
    // The bar runs for the same kLongPress as the timer below, so it is full when the building
    // lifts.
    JumpArrows::Show(unit, kLongPress);
    CancelInvoke("OnPickUpUnits");
    Invoke("OnPickUpUnits", kLongPress);
    unit->HideCopyArrows();
    return true;
}

void MainScene_Editor::OnPickUpUnits() {
    ShowGrids();
    BuildingUnit* sel = mSelectBuildUnit.Get();
    BuildingMap* map = Map();
    if (sel != nullptr && map != nullptr && sel->State() == BuildingUnit::CurState::Placed)
        map->PickUpBuildUnit(*sel);
    if (CameraMoveZoom* rig = Rig(Main.Get())) rig->CanMove = rig->CanZoom = false;
    // Counts the lift as a move. Without it, letting go right after a long press would meet the
    // quick-tap test in OnTouchBuildEnd and put the building straight down again.
    mIsMoved = true;
}

void MainScene_Editor::OnCancelAutoPlace() {
    mCanAutoPlace = false;
}

bool MainScene_Editor::OnBuildMoving(DragObject* /*sender*/, engine::Vec2 /*delta*/) {
    // Any movement ends the long press. A building still in the Placed state then stays where it
    // is, and the drag is left to the camera.
    CancelInvoke("OnPickUpUnits");
    JumpArrows::CloseAll();
    mIsMoved = true;
    BuildingUnit* sel = mSelectBuildUnit.Get();
    if (sel == nullptr || sel->State() == BuildingUnit::CurState::Placed || !Main) return true;
    const Vec3 hit = Main->CalcHitPosByScreenRayToGround(TouchPos());
    const BuildingUnit::BuildingPos old = sel->GetPos();
    const BuildingUnit::BuildingPos now = sel->SetPos(hit, false);
    // The camera is adjusted only when the building enters another cell, not on every small finger
    // movement. The limits keep it between 0.2 and 0.8 of the viewport, so it can be carried past
    // the edge of the visible yard.
    if (now != old)
        if (CameraMoveZoom* rig = Rig(Main.Get()))
            if (BuildingMap* map = Map())
                rig->LimitTargetInViewPortRegion(map->CalcLocalPosByMapPos(now), 0.2f, 0.2f, 0.8f,
                                                 0.8f);
    return true;
}

// Decides what the finished touch meant. A quick tap on a lifted building places it, and a drag
// that began on a placed one just drops the selection. A plain tap on a placed building lifts it.
// What remains lifted gets the operate box and the camera's attention.
bool MainScene_Editor::OnTouchBuildEnd(DragObject* sender) {
    JumpArrows::CloseAll();
    CancelInvoke("OnPickUpUnits");
    CameraMoveZoom* rig = Rig(Main.Get());
    if (rig != nullptr) rig->CanMove = rig->CanZoom = true;
    BuildingUnit* sel = mSelectBuildUnit.Get();
    BuildingMap* map = Map();
    if (sel == nullptr || map == nullptr) return true;
    if (!mIsMoved && mCanAutoPlace && sel->State() == BuildingUnit::CurState::PickUp) {
        PlaceBuildUnit(sel, false, true);
        mSelectBuildUnit = nullptr;
        return true;
    }
    if (sel->State() == BuildingUnit::CurState::Placed) {
        // The finger moved before the long press was over, so this was a camera drag that happened
        // to start on a building.
        if (mIsMoved) {
            mSelectBuildUnit = nullptr;
            return true;
        }
        map->PickUpBuildUnit(*sel);
    }
    ShowGrids();
    const bool canRotate = sel->Template != nullptr && sel->Template->CanRotate;
    BuildOperateBox::Show(
        sel, [this](BuildOperateBox::ButtonType t) { OnOperate(t); }, canRotate, IsUnitCanCopy(sel),
        IsUnitCanPlaced(sel), true);
    if (rig != nullptr) {
        const BuildingUnit* target = sender->GetGameObject().GetComponent<BuildingUnit>();
        rig->MoveToTarget(ColliderCentre(target != nullptr ? target : sel),
                          engine::Vec2(0.5f, 0.25f));
        // The slower handling value stays in force until OnTouchMapBegin or OnDragItemOut restores
        // OldCameraMoveSmoothness.
        rig->MoveSmoothness = kHandleSmoothness;
    }
    return true;
}

void MainScene_Editor::OnOperate(BuildOperateBox::ButtonType type) {
    BuildingUnit* sel = mSelectBuildUnit.Get();
    BuildingMap* map = Map();
    if (sel == nullptr || map == nullptr) return;
    switch (type) {
        case BuildOperateBox::ButtonType::Remove:
            RecycleBuildUnit(sel);
            mSelectBuildUnit = nullptr;
            break;
        case BuildOperateBox::ButtonType::Place:
            PlaceBuildUnit(sel, false, true);
            mSelectBuildUnit = nullptr;
            break;
        case BuildOperateBox::ButtonType::Copy:
            OnShowUnitArrowsHint();
            break;
        case BuildOperateBox::ButtonType::Rotate: {
            sel->RotateValue(sel->RotateValue() + 1);
            // The position is applied again after the turn with the same cell, and the buttons are
            // refreshed because the turned building may fit where it did not before, or the
            // reverse.
            sel->SetPos(map->CalcLocalPosByMapPos(sel->GetPos()), false);
            const bool canRotate = sel->Template != nullptr && sel->Template->CanRotate;
            BuildOperateBox::ChangeBtnState(sel, canRotate, IsUnitCanCopy(sel),
                                            IsUnitCanPlaced(sel), true);
            break;
        }
    }
}

// Places the source, then buys a second building of the same kind on the neighbouring spot in
// direction dir and leaves it lifted and selected.
void MainScene_Editor::OnCopy(int dir) {
    BuildingUnit* src = mSelectBuildUnit.Get();
    BuildingMap* map = Map();
    if (src == nullptr || map == nullptr || src->Template == nullptr) return;
    const BuildingTemplate& row = *src->Template;
    // Key, rotation and target cell are read before the source is placed, because PlaceBuildUnit
    // may recycle it or move it.
    const int key = src->Key, rotate = src->RotateValue();
    const BuildingUnit::BuildingPos pos =
        map->CalcTheMapPosOfAroundUnit(std::to_string(key), src->GetPos(), dir);
    src->HideCopyArrows();
    // Forced removal: a source that does not fit where it stands is recycled rather than returned
    // to its last place. The shop stays closed.
    PlaceBuildUnit(src, true, false);
    mSelectBuildUnit = nullptr;
    // PlaceBuildUnit has just scheduled the grid to fade out, and this replaces that fade while
    // the copy is handled.
    ShowGrids();
    // A copy is paid before it exists; with the gems short there is no copy.
    if (!BuyBuilding(row)) return;
    BuildingUnit* copy = map->CreateBuildingUnit(key, rotate);
    if (copy == nullptr) return;
    mSelectBuildUnit = copy;
    copy->State(BuildingUnit::CurState::PickUp);
    copy->NeedTouchEffect = false;
    // Stops PlaceBuildUnit from opening the shop when the copy is put down.
    copy->NeedOpenShop = false;
    BindUnit(copy, true);
    copy->SetPos(pos, true);
    if (CameraMoveZoom* rig = Rig(Main.Get()))
        rig->MoveToTarget(map->CalcLocalPosByMapPos(pos), engine::Vec2(0.5f, 0.3f));
    // Offers the next copy at once, so a row can be laid quickly. At a price of 100, a count of
    // 120 shows the arrows again and 90 does not.
    if (GameManager::Instance().QueryGemCount() >= row.GemPrice) OnShowUnitArrowsHint();
}

void MainScene_Editor::OnDragItemOut(BuildingShopItem* item, int senderID) {
    BuildingMap* map = Map();
    if (item == nullptr || item->Template == nullptr || map == nullptr || !Main) return;
    // The held building is settled before the purchase, so the layout text that BuyBuilding hands
    // to the ledger is taken after that placement.
    if (BuildingUnit* sel = mSelectBuildUnit.Get()) PlaceBuildUnit(sel, false, true);
    mSelectBuildUnit = nullptr;
    if (mBuildingShop) mBuildingShop->Close();
    BuildOperateBox::CloseAll();
    CameraMoveZoom* rig = Rig(Main.Get());
    if (rig != nullptr) rig->MoveSmoothness = Main->PData.OldCameraMoveSmoothness;
    if (!BuyBuilding(*item->Template)) return;
    BuildingUnit* unit = map->CreateBuildingUnit(item->Key(), 0);
    if (unit == nullptr) return;
    mSelectBuildUnit = unit;
    unit->State(BuildingUnit::CurState::PickUp);
    unit->NeedTouchEffect = false;
    BindUnit(unit, true);
    // The new building is already under a moving finger, so its release must open the operate box
    // instead of counting as a quick tap.
    mIsMoved = true;
    const Vec3 hit = Main->CalcHitPosByScreenRayToGround(TouchPos());
    if (auto* drag = unit->GetGameObject().GetComponent<DragObject>())
        drag->OccupyEventFocus(senderID);
    unit->SetPos(hit, true);
    if (rig != nullptr) rig->SetCameraDisToGround(kDragOutCameraDistance);
    ShowGrids();
}

// Tries the current cell first and saves if the building fits. If it does not, a new or forced one
// is recycled, and an older one goes back to where it last stood. A building in the Placed state
// is left alone, so callers need not check the state.
void MainScene_Editor::PlaceBuildUnit(BuildingUnit* unit, bool forceRemoveIfCannotPlace,
                                      bool needAutoOpenBuildingShop) {
    HideGrids();
    BuildingMap* map = Map();
    if (unit == nullptr || map == nullptr || unit->State() == BuildingUnit::CurState::Placed)
        return;
    if (needAutoOpenBuildingShop && unit->IsNewBuilding && unit->NeedOpenShop && mBuildingShop)
        mBuildingShop->Open();
    if (map->CanPlaceBuildUnit(*unit, unit->GetPos())) {
        map->PlaceBuildUnit(*unit, unit->GetPos(), false);
        SaveBuildingArchives();
        return;
    }
    if (unit->IsNewBuilding || forceRemoveIfCannotPlace) {
        RecycleBuildUnit(unit);
        return;
    }
    // The rotation is restored before the position, because the last place was occupied with that
    // rotation.
    if (unit->RotateValue() != unit->GetLastPlaceRotate())
        unit->RotateValue(unit->GetLastPlaceRotate());
    map->PlaceBuildUnit(*unit, unit->GetLastPlacePos(), true);
    if (CameraMoveZoom* rig = Rig(Main.Get())) {
        rig->MoveToTarget(ColliderCentre(unit), engine::Vec2(0.5f, 0.3f));
        rig->MoveSmoothness = kHandleSmoothness;
    }
}

void MainScene_Editor::RecycleBuildUnit(BuildingUnit* unit) {
    HideGrids();
    if (unit == nullptr) return;
    // The object lives on for a second while it shrinks, so its drag handling and collider go
    // first and it cannot be picked up again.
    if (auto* drag = unit->GetGameObject().GetComponent<DragObject>())
        engine::Object::Destroy(drag);
    if (auto* c = unit->GetGameObject().GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    if (engine::GameObject* rr = unit->RendererRoot()) {
        engine::Transform& t = rr->GetTransform();
        engine::Tweens::Kill(&t);
        // The shrink and spin end at 0.6 s, before the object is destroyed at 1 s.
        engine::Tweens::Scale(t, Vec3(0), 0.3f).SetDelay(0.3f).SetEase(engine::Ease::InBack);
        engine::Tweens::LocalRotate(t, Vec3(0, 360, 0), 0.3f, engine::RotateMode::LocalAxisAdd)
            .SetDelay(0.3f)
            .SetEase(engine::Ease::Linear);
    }
    for (const auto& g : unit->GridsList())
        if (g.GridObject)
            if (auto* r = g.GridObject->GetComponentInChildren<engine::Renderer>(true))
                ColourTo(&r->GetGameObject(), engine::Color(0, 1, 0, 0), 0.3f);
    // The sale and its layout go together through the ledger.
    if (unit->Template != nullptr) SellBuilding(*unit->Template);
    engine::Object::Destroy(&unit->GetGameObject(), 1);
}

void MainScene_Editor::SaveBuildingArchives() {
    if (BuildingMap* map = Map()) BuildingLedger::CommitLayout(map->ArchivesText());
}

bool MainScene_Editor::BuyBuilding(const BuildingTemplate& bt) {
    BuildingMap* map = Map();
    const std::string layout = map != nullptr ? map->ArchivesText() : std::string();
    AniInfoBox* box = Main ? Main->PData.AniInfo.Get() : nullptr;
    engine::Ref<AniInfoBox> ref(box);
    // The ledger reports a signed change, so it is negated for the Minus calls: -100 becomes
    // MinusGem(100). If the info box is gone, the count is changed directly in GameManager.
    return BuildingLedger::Buy(bt.GemPrice, layout, [ref](int delta) {
        if (ref)
            ref->MinusGem(-delta);
        else
            GameManager::Instance().MinusGemCount(-delta);
    });
}

// Passes the same GemPrice that BuyBuilding charges, with the layout as it stands now.
void MainScene_Editor::SellBuilding(const BuildingTemplate& bt) {
    BuildingMap* map = Map();
    const std::string layout = map != nullptr ? map->ArchivesText() : std::string();
    AniInfoBox* box = Main ? Main->PData.AniInfo.Get() : nullptr;
    engine::Ref<AniInfoBox> ref(box);
    BuildingLedger::Sell(bt.GemPrice, layout, [ref](int delta) {
        if (ref)
            ref->AddGem(delta);
        else
            GameManager::Instance().AddGemCount(delta);
    });
}

bool MainScene_Editor::IsUnitCanPlaced(const BuildingUnit* unit) const {
    BuildingMap* map = Map();
    return unit != nullptr && map != nullptr && map->CanPlaceBuildUnit(*unit, unit->GetPos());
}

int MainScene_Editor::CalcUnitCanPlaceDicection(const BuildingUnit* unit) const {
    BuildingMap* map = Map();
    if (unit == nullptr || map == nullptr) return 0;
    const std::string key = std::to_string(unit->Key);
    // Directions are combined with OR, so the BuildingMap constants must be separate bits. Zero
    // means there is no room on any side.
    int mask = 0;
    for (int dir : {BuildingMap::Up, BuildingMap::Left, BuildingMap::Right, BuildingMap::Down})
        if (map->CanPlaceBuildUnitInWhere(key, unit->GetPos(), dir)) mask |= dir;
    return mask;
}

bool MainScene_Editor::IsUnitCanCopy(const BuildingUnit* unit) const {
    // The order matters: the template is tested before it is read, and the four map checks run
    // last, only if the flag and the gems allow a copy.
    return unit != nullptr && unit->Template != nullptr && unit->Template->CanCopy &&
           GameManager::Instance().QueryGemCount() >= unit->Template->GemPrice &&
           CalcUnitCanPlaceDicection(unit) != 0;
}

void MainScene_Editor::OnShowUnitArrowsHint() {
    BuildingUnit* sel = mSelectBuildUnit.Get();
    if (sel == nullptr) return;
    sel->ShowCopyArrows(CalcUnitCanPlaceDicection(sel), [this](int dir) { OnCopy(dir); });
}

void MainScene_Editor::TintGrid(const engine::Color& c, float seconds, float delay) {
    if (!Main || !Main->PData.GridsShower) return;
    engine::GameObject* g = Main->PData.GridsShower.Get();
    // The newest tint wins. HideGrids waits 0.3 s before fading, so a ShowGrids right after it
    // cancels the fade before it is visible.
    engine::Tweens::Kill(g);
    ColourTo(g, c, seconds).SetDelay(delay);
}

void MainScene_Editor::TintMask(const engine::Color& c, float seconds) {
    if (!mDarkMask) return;
    engine::Tweens::Kill(mDarkMask.Get());
    ColourTo(mDarkMask.Get(), c, seconds);
}

void MainScene_Editor::ShowGrids() {
    TintGrid(engine::Color(1, 1, 1, 1), 0.3f, 0);
    TintMask(engine::Color(0, 0, 0, 0.3f), 2);
}

void MainScene_Editor::HideGrids() {
    TintGrid(engine::Color(1, 1, 1, 0), 0.3f, 0.3f);
    TintMask(engine::Color(0, 0, 0, 0), 0.3f);
}

void MainScene_Editor::OnClickGoback() {
    if (CameraMoveZoom* rig = Rig(Main.Get())) rig->Pause();
    // Settles the held building before the page changes, since OnStageExit does not touch the
    // selection.
    OnTouchMapBegin(nullptr);
    if (mBuildingShop) mBuildingShop->Hide();
    // The stage changes inside a later callback, so the page is held by a reference that can be
    // tested then.
    engine::Ref<MainScene> page = Main;
    SwitchPage::Show(
        [page] {
            if (page) page->SetSceneStage(MainScene::SceneStage::NearView);
        },
        1, 0);
}

void MainScene_Editor::HideBuildingMap() {
    if (CameraMoveZoom* rig = Rig(Main.Get())) rig->Pause();
    OnTouchMapBegin(nullptr);
    if (mBuildingShop) mBuildingShop->Hide();
}

// Settles the held building as a touch on the ground does, but returns false where the building
// handlers return true.
bool MainScene_Editor::OnTouchPonyBegin(DragObject* /*sender*/) {
    OnTouchMapBegin(nullptr);
    return false;
}

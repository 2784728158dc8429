// The yard page's selection and close-up: selecting a puppy, calling it to the camera, the
// close-up camera machine ("FarView", "FarToNear", "NearView", "NearToFar") and the petting
// surface of the close-up.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/TouchAnimation.h"
#include "game_model/tables/GameTemplate.h"
#include "home/hud/AniInfoBox.h"
#include "home/puppy/MainAniAI.h"
#include "home/ui/MainGameBox.h"
#include "home/ui/NearViewGoback.h"
#include "home/ui/StageViewSwitch.h"
#include "home/world/MainScene.h"
#include "home/world/MainTouch.h"

using engine::Vec3;
using game_model::GameManager;
using game_model::PageNumber;

// Undoes the selection marks on one puppy and sends it back to idling. Tips are hidden only while
// the call object is up, so a puppy showing an activity tip keeps it. mSelectAnimal is left alone,
// so the caller decides who is selected next.
void MainScene::Deselect(MainAniAI* ani) {
    ani->Selected(false);
    if (ani->IsCallObjShowed()) ani->HideTips();
    ani->Stage().SetNextStage("Idle");
}

// Needs both the icon and a selected puppy. The plain play picture covers three cases: the call
// object is showing, there is no current tip, or the tip's page has no template row.
void MainScene::SetPlayButtonPicture() {
    GameEnterIcon* icon = PData.mGameEnterIcon.Get();
    MainAniAI* sel = mSelectAnimal.Get();
    if (icon == nullptr || sel == nullptr) return;
    if (sel->IsCallObjShowed() || sel->QueryCurTips() == PageNumber::None) {
        icon->Show("Btn_Play");
        return;
    }
    const auto* row = game_model::GameTemplate::Tem(game_model::PageName(sel->QueryCurTips()));
    icon->Show(row != nullptr ? row->GameIcon : "Btn_Play");
}

// A locked puppy never becomes mSelectAnimal. An unlocked one does, and its key goes both to the
// running game state and to the saved selection.
void MainScene::OnAniSelected(MainAniAI* ani) {
    if (ani == nullptr) return;
    auto& gm = GameManager::Instance();
    MainAniAI* cur = mSelectAnimal.Get();
    if (ani->IsLocked()) {
        if (cur != nullptr && cur != ani) {
            Deselect(cur);
            if (auto& unlock = Hooks().ShowUnlock) unlock();
        }
    } else {
        gm.SelectedAniKey = ani->Key();
        // cur was read before mSelectAnimal changes, so the puppy that loses the selection can
        // still be reached here.
        if (cur != nullptr && cur != ani) Deselect(cur);
        if (cur == ani) {
            ani->Selected(true);
            ani->ShowCallObject();
        } else {
            mSelectAnimal = ani;
            ani->Selected(true);
            ani->ShowCallObject();
            SetPlayButtonPicture();
        }
        mSelectAnimal = ani;
        ani->Selected(true);
        ani->ShowCallObject();
        SetPlayButtonPicture();
        gm.SaveSelectAniKey(ani->Key());
        if (PData.AniInfo) PData.AniInfo->ResetUI(ani->Key());
        ani->ChangeScale();
    }
    // Set for a locked puppy too, so after such a tap CurSelectAni and mSelectAnimal can name
    // different puppies.
    gm.CurSelectAni = ani;
    UiServices::PlaySoundEffect("Common:Dogbark");
}

// One tap has two meanings. With the call object up it starts the close-up; otherwise it enters
// the activity named by the puppy's current tip, or does nothing if there is none.
void MainScene::OnTouchDogTips(MainAniAI* ani) {
    if (ani == nullptr) return;
    if (ani->IsCallObjShowed()) {
        // The call object is cleared from whichever puppies show it, but only the selected one is
        // sent to the camera, whichever puppy was passed in.
        for (auto& ref : mAnimals) {
            MainAniAI* a = ref.Get();
            if (a == nullptr) continue;
            if (a->IsCallObjShowed()) a->HideTips();
            if (a == mSelectAnimal.Get()) a->Stage().SetNextStage("BeCall");
        }
        HideMainUi();
        if (PData.mGameEnterIcon) PData.mGameEnterIcon->Hide();
        // Entering FarToNear subscribes to OnBeCalled, which is how the puppy's arrival reaches
        // OnDogBeCalled and moves the camera.
        if (mStagePerformer) mStagePerformer->SetNextStage("FarToNear");
        return;
    }
    const PageNumber page = ani->QueryCurTips();
    if (page == PageNumber::None) return;
    auto& gm = GameManager::Instance();
    // The selected puppy plays; the tapped one stands in only when nothing is selected.
    gm.EnterGame(mSelectAnimal ? mSelectAnimal->Key() : ani->Key(), page);
    GotoScene(std::string(game_model::PageName(page)), "LoadingScene");
}

// The button takes the same path as a tap on the selected puppy's tip. Without a selection,
// OnTouchDogTips returns at once on the null pointer.
void MainScene::OnClickGameEnterIcon() {
    if (auto& swap = Hooks().ShowFeedSwap) swap(false);
    OnTouchDogTips(mSelectAnimal.Get());
    if (PData.ViewSwitchButton) PData.ViewSwitchButton->Hide();
}

// Sets the subscriptions to exactly what the flags say: (true, false) listens for taps in FarView,
// (false, true) for the arrival in FarToNear, and (false, false) for nothing. Removing by owner
// first keeps repeated calls from stacking handlers, and leaves other owners' handlers in place.
void MainScene::BindPuppies(bool selectAndTips, bool called) {
    for (auto& ref : mAnimals) {
        MainAniAI* a = ref.Get();
        if (a == nullptr) continue;
        a->OnSelected.RemoveOwner(this);
        a->OnTouchTips.RemoveOwner(this);
        a->OnBeCalled.RemoveOwner(this);
        if (selectAndTips) {
            a->OnSelected.Add([this](MainAniAI* p) { OnAniSelected(p); }, this);
            a->OnTouchTips.Add([this](MainAniAI* p) { OnTouchDogTips(p); }, this);
        }
        if (called) a->OnBeCalled.Add([this](MainAniAI* p) { OnDogBeCalled(p); }, this);
    }
}

namespace {

// The puppy's body and what it wears, not the ring and shadow on the ground below it.
bool PuppyBounds(const engine::GameObject& puppy, engine::Bounds& out) {
    bool any = false;
    for (const engine::Renderer* ren : puppy.GetComponentsInChildren<engine::Renderer>()) {
        // Other kinds of renderer are left out, so they cannot widen the box and push the camera
        // back.
        if (dynamic_cast<const engine::MeshRenderer*>(ren) == nullptr &&
            dynamic_cast<const engine::SkinnedMeshRenderer*>(ren) == nullptr)
            continue;
        bool onGround = false;
        // Climbs through the ancestors, because a renderer may sit several levels below the marker
        // object.
        for (const engine::Transform* t = &ren->GetTransform(); t != nullptr && !onGround;
             t = t->Parent())
            onGround = t->GetGameObject().Name() == "location_select";
        if (onGround) continue;
        const engine::Bounds b = ren->Bounds();
        // The first box replaces out instead of joining it, so whatever the caller passed in never
        // counts. If nothing qualifies, out stays untouched and the result is false.
        if (!any) {
            out = b;
            any = true;
        } else {
            out.Encapsulate(b);
        }
    }
    return any;
}

}  // namespace

// Keeps the camera's present rotation and solves only for its position. The puppy's box is turned
// into eight corners in camera axes, the smallest distance at which they all fit the frame is
// found by bisection, and the camera is then shifted sideways and up to centre the box in the room
// left.
Vec3 MainScene::CloseUpCameraPosition(const engine::Camera& cam, const MainAniAI& ani) {
    const engine::Transform& t = ani.GetTransform();
    const Vec3 p = t.Position();
    engine::Bounds b;
    // With no mesh to measure, falls back to a fixed spot 0.2 above the puppy's position and 1
    // away along negative z.
    if (!PuppyBounds(ani.GetGameObject(), b)) return p + Vec3(0, 0.2f, -1);
    // It arrives with its back to the camera and turns round about its feet before lying
    // down: frame its box mirrored about its own upright axis, which holds both.
    const Vec3 mn = b.Min(), mx = b.Max();
    // Takes the longer side on each axis, so the box is symmetric about the feet and holds a half
    // turn. With p.x = 2 and a box from 1.5 to 2.8, half.x is 0.8 and the range becomes 1.2 to
    // 2.8. half.y holds the z extent.
    const engine::Vec2 half(std::max(p.x - mn.x, mx.x - p.x), std::max(p.z - mn.z, mx.z - p.z));
    const Vec3 middle(p.x, (mn.y + mx.y) * 0.5f, p.z);
    const engine::Quat rot = cam.GetTransform().Rotation();
    const engine::Quat toCamera = glm::inverse(rot);
    std::array<Vec3, 8> corners;  // about the middle, in the camera's axes
    // The bits of i pick the corner: 1 for +x, 2 for the top, 4 for +z. So i = 5 is the bottom
    // corner at +x and +z.
    for (int i = 0; i < 8; ++i)
        corners[size_t(i)] = toCamera * (Vec3(p.x + (i & 1 ? half.x : -half.x), i & 2 ? mx.y : mn.y,
                                              p.z + (i & 4 ? half.y : -half.y)) -
                                         middle);
    // Half the visible height at distance 1; multiplied by a corner's depth it gives half the
    // view's height there.
    const float tanY = std::tan(glm::radians(cam.FieldOfView) * 0.5f);
    // At the narrowest page shape, so that turning the window keeps the puppy in view.
    const engine::Vec2 tans(tanY * std::min(cam.Aspect(), kNarrowestPageAspect), tanY);
    // Maps the page's 0 to 1 range to -1 to 1 about the screen centre, so the frame's left edge
    // 0.23 becomes -0.54 and its bottom edge 0.3 becomes -0.4.
    const engine::Vec2 lo = engine::Vec2(kCloseUpFrame.x, kCloseUpFrame.y) * 2.0f - 1.0f;
    const engine::Vec2 hi = engine::Vec2(kCloseUpFrame.XMax(), kCloseUpFrame.YMax()) * 2.0f - 1.0f;
    // At a distance d behind the middle, the sideways and upward shifts of the camera that
    // keep every corner inside the frame: the shift's least and greatest value per axis.
    const auto shifts = [&](float d, int axis) {
        // Starts wider than any real shift; each corner can only narrow it.
        engine::Vec2 range(-1e30f, 1e30f);
        for (const Vec3& v : corners) {
            // v.z + d is the corner's depth in front of the camera, so reach is half the view's
            // size at that depth.
            const float reach = tans[axis] * (v.z + d);
            // A corner at v seen from shift s must satisfy lo * reach <= v - s <= hi * reach,
            // which is solved here for s. With v = 0.3, reach = 2, lo = -0.5 and hi = 0.5, s may
            // run from -0.7 to 1.3.
            range.x = std::max(range.x, v[axis] - hi[axis] * reach);
            range.y = std::min(range.y, v[axis] - lo[axis] * reach);
        }
        return range;
    };
    const auto fits = [&](float d) {
        const engine::Vec2 x = shifts(d, 0), y = shifts(d, 1);
        // A least value above the greatest means no single shift suits all corners, so the
        // distance is too short.
        return x.x <= x.y && y.x <= y.y;
    };
    // The nearest distance that fits: farther only makes more room.
    float nearest = cam.NearClipPlane;
    // Keeps every corner at or beyond the near clip plane. With a near plane of 0.1 and a corner
    // at v.z = -0.4, the distance must be at least 0.5. This also keeps reach positive in the
    // search.
    for (const Vec3& v : corners) nearest = std::max(nearest, cam.NearClipPlane - v.z);
    // Doubles the upper bound until the box fits; the cap of 1000 ends the loop even if it never
    // does.
    float farthest = nearest + 1;
    while (!fits(farthest) && farthest < 1000) farthest *= 2;
    // Each pass halves the interval. farthest moves only to distances that passed the test, so it,
    // not the midpoint, is the one to use afterwards.
    for (int i = 0; i < 32; ++i) {
        const float d = (nearest + farthest) * 0.5f;
        (fits(d) ? farthest : nearest) = d;
    }
    // At the nearest distance one axis has almost no play left while the other may have some;
    // taking the middle of each range shares it evenly.
    const engine::Vec2 x = shifts(farthest, 0), y = shifts(farthest, 1);
    // The shift is in camera axes, so it is rotated back to world space before being added to the
    // middle.
    return middle + rot * Vec3((x.x + x.y) * 0.5f, (y.x + y.y) * 0.5f, -farthest);
}

void MainScene::OnDogBeCalled(MainAniAI* ani) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam != nullptr && ani != nullptr) {
        // A camera tween still running would fight the new move over the same transform.
        engine::Tweens::Kill(&cam->GetTransform());
        engine::Ref<MainScene> self(this);
        MoveCamera(
            CloseUpCameraPosition(*cam, *ani), 0.2f,
            [self] {
                // The close-up opens only once the camera has arrived. The callback runs later, so
                // it checks that the page and its machine still exist.
                if (self && self->mStagePerformer) self->mStagePerformer->SetNextStage("NearView");
            },
            engine::Ease::Linear);
    }
    if (PData.ViewSwitchButton) PData.ViewSwitchButton->Hide();
    ShowArrowPanel(false);
}

void MainScene::OnClickGoBack() {
    // Only a close-up that has arrived can be left; a second tap or one on the way in
    // would otherwise send the machine back while it is still moving.
    if (!mStagePerformer || mStagePerformer->GetCurStage() != "NearView" ||
        mStagePerformer->NextStage() != Tarvex::Stage::kNone)
        return;
    ShowLyOnScreenCamera(false);
    ShowArrowPanel(true);
}

// Only false has an effect: it requests NearToFar, whose entry moves the camera back to its mark.
// True leaves the machine as it is.
void MainScene::ShowLyOnScreenCamera(bool bShow) {
    if (!bShow && mStagePerformer) mStagePerformer->SetNextStage("NearToFar");
}

// The stages form a loop. A tap on the call object leads from FarView to FarToNear, the end of the
// camera move to NearView, the back button to NearToFar, and the end of the return move to FarView
// again. No first stage is set here; the yard's near view requests FarView on entry.
void MainScene::BuildCloseUpMachine() {
    mStagePerformer = std::make_unique<Tarvex::StagePerformer>();
    // A borrowed pointer for the view components; the page's unique_ptr owns the machine, so both
    // must change together.
    PData.mStagePerformer = mStagePerformer.get();
    using Tarvex::Stage;
    const auto none = [](Stage&) {};
    mStagePerformer->Add(
        "FarView",
        [this](Stage&) {
            if (auto& swap = Hooks().ShowFeedSwap) swap(true);
            BindPuppies(true, false);
        },
        none,
        [this](Stage&) {
            BindPuppies(false, false);
            // Ground touches stay off for the whole close-up and come back when NearToFar ends.
            if (PData.mMainTouch) PData.mMainTouch->Enable(false);
        });
    mStagePerformer->Add(
        "FarToNear",
        [this](Stage&) {
            if (engine::Camera* cam = engine::Camera::Main())
                engine::Tweens::Kill(&cam->GetTransform());
            UiServices::PlaySoundEffect("Common:button");
            // While the puppy is on its way only its arrival is heard, so a tap cannot select
            // another puppy midway.
            BindPuppies(false, true);
        },
        none, [this](Stage&) { BindPuppies(false, false); });
    mStagePerformer->Add(
        "NearView",
        [this](Stage&) {
            if (mNearViewGoback) mNearViewGoback->Show(0.5f);
            if (mMainGameBox && mSelectAnimal) mMainGameBox->Show(mSelectAnimal->Key());
            if (mNearViewTouch) mNearViewTouch->GetGameObject().SetActive(true);
        },
        none,
        [this](Stage&) {
            if (mMainGameBox) mMainGameBox->Hide();
            if (mNearViewTouch) mNearViewTouch->GetGameObject().SetActive(false);
            if (mNearViewGoback) mNearViewGoback->Hide();
        });
    mStagePerformer->Add(
        "NearToFar",
        [this](Stage&) {
            ShowMainUi();
            engine::Ref<MainScene> self(this);
            // Returns to the mark the arrows last chose, not to where the camera stood before the
            // close-up.
            MoveCamera(
                CamMark(mSelectCamPos), 0.6f,
                [self] {
                    if (self && self->mStagePerformer)
                        self->mStagePerformer->SetNextStage("FarView");
                },
                engine::Ease::Linear);
            for (auto& ref : mAnimals) {
                MainAniAI* a = ref.Get();
                if (a == nullptr) continue;
                // The selected puppy has to get up from the screen through its own leaving stage.
                // The other unlocked ones go back to roaming, and locked ones are left as they
                // are.
                if (a == mSelectAnimal.Get())
                    a->Stage().SetNextStage("LyingOnScreenLeave");
                else if (!a->IsLocked())
                    a->Stage().SetNextStage("AIRoam");
            }
        },
        none,
        [this](Stage&) {
            // Runs once the camera is back, and restores what the call hid. The plain play picture
            // matches what SetPlayButtonPicture chooses while the call object is up.
            if (mSelectAnimal) mSelectAnimal->ShowCallObject();
            if (PData.mGameEnterIcon) PData.mGameEnterIcon->Show("Btn_Play");
            ShowMainUi();
            if (PData.ViewSwitchButton) PData.ViewSwitchButton->Show();
            if (PData.mMainTouch) PData.mMainTouch->Enable(true);
        });
}

// ---- petting surface of the close-up -------------------------------------------------------

void MainScene::BuildPettingSurface() {
    // Without this UI anchor no surface is made and mNearViewTouch stays empty, which the NearView
    // stage allows for.
    engine::GameObject* center = engine::GameObject::Find("UI Root/Screen_Center");
    if (center == nullptr) return;
    engine::GameObject* go = engine::GameObject::Create("TouchWidget", &center->GetTransform());
    go->SetLayer(center->Layer());
    auto* w = go->AddComponent<engine::UIWidget>();
    w->SetDimensions(2000, 2000);
    // Depth -1 puts the large surface below the two small widgets at depth 0.
    w->SetDepth(-1);
    go->AddComponent<engine::BoxCollider>()->Size = Vec3(2000, 2000, 0);
    auto* drag = go->AddComponent<DragObject>();
    // The surface must report strokes without being dragged along by them.
    drag->CanDragMove = false;
    drag->NoTouchEffect = true;
    for (const char* name : {"LeftIK", "RightIK"}) {
        engine::GameObject* ik = engine::GameObject::Create(name, &go->GetTransform());
        ik->SetLayer(center->Layer());
        auto* iw = ik->AddComponent<engine::UIWidget>();
        iw->SetDimensions(96, 96);
        iw->SetDepth(0);
        ik->AddComponent<engine::BoxCollider>()->Size = Vec3(96, 96, 0);
        ik->AddComponent<DragObject>()->NoTouchEffect = true;
    }
    drag->OnTouchBegin.Add([this](DragObject* s) { return OnPetBegin(s); }, this);
    drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnPetMoving(s, d); }, this);
    drag->OnTouchEnd.Add([this](DragObject* s) { return OnPetEnd(s); }, this);
    mNearViewTouch = drag;
    if (engine::GameObject* fx = ToolUtils::InstantiatePrefab(kTouchFx, center, true)) {
        mTouchAniFx = fx->GetComponent<engine::ParticleSystem>();
        if (mTouchAniFx) mTouchAniFx->Stop();
    }
    // Starts inactive; only the NearView stage switches it on, so petting cannot begin from the
    // yard.
    go->SetActive(false);
}

namespace {

// Reads as (0, 0) when there is no current touch.
engine::Vec2 TouchPos() {
    return engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos
                                                     : engine::Vec2(0);
}

// The effect lives under the UI, so the touch point is converted with the UI camera rather than
// the scene camera.
void PlaceFx(engine::ParticleSystem* fx, engine::Vec2 screen) {
    if (fx == nullptr) return;
    engine::GameObject* uiRoot = engine::GameObject::Find("UI Root");
    engine::Camera* ui = uiRoot ? ToolUtils::QueryCamera(uiRoot) : nullptr;
    if (ui == nullptr) return;
    fx->GetTransform().SetPosition(ui->ScreenToWorldPoint(Vec3(screen, 0)));
}

}  // namespace

// Starts a fresh stroke: no part touched yet, no length, and the present point as the start, so
// the first move is not measured from the previous stroke.
bool MainScene::OnPetBegin(DragObject* /*sender*/) {
    if (mMainGameBox) mMainGameBox->Swap(false, nullptr);
    _lastTouched = nullptr;
    _touchLength = 0;
    mLastPetPos = TouchPos();
    PlaceFx(mTouchAniFx.Get(), mLastPetPos);
    if (mTouchAniFx) mTouchAniFx->Play();
    return false;
}

// Measures the stroke from successive touch positions rather than from the passed delta, and finds
// the body part under the finger with a ray limited to the CHAR layer.
bool MainScene::OnPetMoving(DragObject* /*sender*/, engine::Vec2 /*delta*/) {
    const engine::Vec2 pos = TouchPos();
    PlaceFx(mTouchAniFx.Get(), pos);
    const float step = ToolUtils::Pixel2Wudge(glm::length(pos - mLastPetPos));
    mLastPetPos = pos;
    engine::Camera* cam = engine::Camera::Main();
    engine::RaycastHit hit;
    game_model::TouchAnimation* part = nullptr;
    if (cam != nullptr &&
        engine::Physics::Raycast(cam->ScreenPointToRay(pos), hit, 100,
                                 engine::Layers::GetMask({"CHAR"})) &&
        hit.collider != nullptr)
        part = hit.collider->GetGameObject().GetComponent<game_model::TouchAnimation>();
    // Length counts only while the finger stays on one part. The first hit on a part just records
    // it, and sliding off or onto another starts again from zero.
    if (part == nullptr || part != _lastTouched.Get()) {
        _lastTouched = part;
        _touchLength = 0;
        return false;
    }
    // Steps under 3 are ignored, so a resting finger adds nothing. With a TouchValue of 10, steps
    // of 4, 2, 5 and 3 give 4, 4, 9 and 12, and the last one triggers the reaction.
    if (step >= 3) _touchLength += step;
    if (_touchLength > part->TouchValue && mSelectAnimal) {
        mSelectAnimal->TouchDog(part->AniamtionName);
        // Going on with the stroke must build up the full length again before the next reaction.
        _touchLength = 0;
    }
    return false;
}

bool MainScene::OnPetEnd(DragObject* /*sender*/) {
    if (mTouchAniFx) mTouchAniFx->Stop();
    return false;
}

/*
 * Runs the yard page. At start it looks up or generates the puppies, buttons, touch surface and
 * camera rig, and ties their events to the handlers further down. Two stage machines then advance
 * per frame: mStagePerformer for the close-up, and mSceneStagePerformer for the fly, editor and
 * near views, whose stages forward to delegate components. SetSceneStage asks for a view and
 * adjusts puppies, arrows and camera to match. Optional features come in through the shared Hooks,
 * which SuperStart reads, so they have to be filled in before it runs.
 */
#include "home/world/MainScene.h"

#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/app/LoadingScene.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/GameTemplate.h"
#include "home/hud/AniInfoBox.h"
#include "home/puppy/MainAniAI.h"
#include "home/puppy/RandomPoints.h"
#include "home/ui/GameGetPopup.h"
#include "home/ui/MainGameBox.h"
#include "home/ui/NearViewGoback.h"
#include "home/ui/StageViewSwitch.h"
#include "home/ui/SwitchPage.h"
#include "home/world/CameraMoveZoom.h"
#include "home/world/MainSceneStage.h"
#include "home/world/MainTouch.h"

ENGINE_REGISTER(MainScene)

using engine::Vec3;
using game_model::GameManager;

// WaitEnable has to be registered here because ShowArrowPanel schedules it through Invoke by its
// name; the string there and the one here must stay the same.
void MainScene::Describe(engine::TypeBuilder<MainScene>& t) {
    t.Setting("mRandomList", &MainScene::mRandomList).Method("WaitEnable", &MainScene::WaitEnable);
}

// One set of hooks serves all MainScene objects. The function-local static is built on the first
// call, so code that fills a hook during static initialisation in another source file doesn't
// depend on the order in which the files are initialised.
MainScene::YardHooks& MainScene::Hooks() {
    static YardHooks hooks;
    return hooks;
}

// These strings are the keys under which the stages are registered and requested, and
// SetSceneStage compares the current stage against the same literals. Changing a name means
// changing it in both places, or LastSceneStage stops being updated.
const char* MainScene::StageName(SceneStage ss) {
    switch (ss) {
        case SceneStage::Fly:
            return "Fly";
        case SceneStage::Editor:
            return "Editor";
        case SceneStage::NearView:
            return "NearView";
    }
    return "NearView";
}

// Screens taller than wide get the angle times kTallFovFactor, capped at 80 degrees; others keep
// it as given. A 1080 x 1920 screen has aspect 0.5625 and is widened, while a square one, at
// exactly 1, is not. The result must not be fed back in, since the factor would apply again;
// callers pass the angle of a preset or the camera's initial one.
float MainScene::FitFov(float fov) {
    const float aspect =
        float(engine::Screen::Width()) / float(std::max(1, engine::Screen::Height()));
    return aspect < 1.0f ? std::min(fov * kTallFovFactor, 80.0f) : fov;
}

// Marks are numbered from 1 to mCamCnt. Using find instead of operator[] keeps a lookup of an
// unknown number from adding an empty entry to the map.
engine::GameObject* MainScene::CamMark(int i) const {
    auto it = CamPosX.find(i);
    return it != CamPosX.end() ? it->second.Get() : nullptr;
}

MainSceneStage* MainScene::StageDelegate(SceneStage ss) const {
    auto it = mSceneStageDelegates.find(ss);
    return it != mSceneStageDelegates.end() ? it->second.Get() : nullptr;
}

namespace {

// Gives null both when the path leads to no object and when the object has no DragObject, so one
// test at the caller covers both cases.
DragObject* DragAt(const char* path) {
    engine::GameObject* go = engine::GameObject::Find(path);
    return go != nullptr ? go->GetComponent<DragObject>() : nullptr;
}

engine::Transform* CameraTransform() {
    engine::Camera* cam = engine::Camera::Main();
    return cam != nullptr ? &cam->GetTransform() : nullptr;
}

}  // namespace

// Makes a child object for the view, puts a stage component on it and registers that component's
// enter, update and exit calls under the view's name. For the editor the hook gets the first
// chance to supply the stage; if it is unset or returns null, a plain T is added instead.
template <class T>
T* MainScene::AddMainSceneDelegate(SceneStage ss) {
    engine::GameObject* holder =
        engine::GameObject::Create(std::string(StageName(ss)) + "_delegate!");
    holder->GetTransform().SetParent(&GetTransform(), true);
    MainSceneStage* stage = nullptr;
    if (ss == SceneStage::Editor && Hooks().CreateEditor)
        stage = Hooks().CreateEditor(*this, *holder);
    if (stage == nullptr) stage = holder->AddComponent<T>();
    // The back pointer is set before Init so that Init can already reach the page through it.
    stage->Main = this;
    stage->Init();
    // The three callbacks share this Ref rather than a bare pointer, so they do nothing once the
    // stage component has been destroyed while the machine still holds them.
    engine::Ref<MainSceneStage> ref(stage);
    mSceneStagePerformer->Add(
        StageName(ss),
        [ref](Tarvex::Stage& s) {
            if (ref) ref->OnStageEnter(s);
        },
        [ref](Tarvex::Stage& s) {
            if (ref) ref->OnStageUpdate(s);
        },
        [ref](Tarvex::Stage& s) {
            if (ref) ref->OnStageExit(s);
        });
    mSceneStageDelegates[ss] = ref;
    // An editor supplied by the hook need not be a T, in which case this returns null even though
    // the stage is registered and stored in the map.
    return dynamic_cast<T*>(stage);
}

void MainScene::SuperStart() {
    YardPage::SuperStart();
    auto& gm = GameManager::Instance();
    engine::GameObject* uiRoot = engine::GameObject::Find("UI Root");

    // 1. Arrows.
    mArrowPanel = ToolUtils::FindGameObjectByNameInAllChildren(uiRoot, "ArrowPanel");
    ShowArrowPanel(true);
    BindArrows();

    // 2. Puppies on their placeholders, each group with its roaming set.
    for (int i = 1; i <= mCamCnt; ++i)
        CamPosX[i] = engine::GameObject::Find("CameraMarks/Cam00" + std::to_string(i));
    for (int key = 1001; key <= 1012; ++key) {
        engine::GameObject* place = engine::GameObject::Find("Animals/" + std::to_string(key));
        MainAniAI* ani = place != nullptr
                             ? MainAniAI::Replace(key, place, true, gm.QueryAniLevel(key))
                             : nullptr;
        // A missing placeholder costs that one puppy and the loop goes on. No gap is left in
        // mAnimals, so an index there can't be taken as key - 1001.
        if (ani == nullptr) {
            engine::Log::Error("MainScene: no puppy " + std::to_string(key));
            continue;
        }
        ani->CurShadowType = game_model::Animal::ShadowType::Plane;
        ani->MainScene_ = this;
        ani->Key(key);
        mAnimals.emplace_back(ani);
        if (key == gm.SelectAniKey()) mSelectAnimal = ani;
        gm.InitGameOpenedState();
        // Four consecutive keys share a roaming set: 1001 to 1004 give 0, 1005 to 1008 give 1 and
        // 1009 to 1012 give 2. Key 1006, for example, gives (1006 - 1001) / 4 = 1. If the scene
        // lists fewer sets, the puppies beyond them get none here.
        const size_t set = size_t((key - 1001) / 4);
        if (set < mRandomList.size()) ani->SetRadnomPoint(mRandomList[set].Get());
        ani->ChangeScale();
    }
    mLockBuyToken = OnLockBuy.Add([this](int count) { OnLockBuyHandler(count); }, this);

    // 3.-6. Play button, close-up buttons, petting surface, game bar.
    PData.mGameEnterIcon = GameEnterIcon::Generate();
    if (PData.mGameEnterIcon)
        PData.mGameEnterIcon->OnClickBtn.Add([this] { OnClickGameEnterIcon(); }, this);
    mNearViewGoback = NearViewGoback::Generate();
    if (mNearViewGoback) {
        mNearViewGoback->OnGoback.Add([this] { OnClickGoBack(); }, this);
        mNearViewGoback->OnTakePhoto.Add([this] { OnClickTakePhoto(); }, this);
    }
    BuildPettingSurface();
    mMainGameBox = MainGameBox::Generate();
    if (mMainGameBox)
        mMainGameBox->OnGameSelected.Add([this](PageNumber p) { OnSelectGame(p); }, this);

    // 7.-9. Touch surface, free-diamond button, tips budget.
    if (engine::GameObject* touch = engine::GameObject::Find("UI Root/Screen_Center/MainTouch"))
        PData.mMainTouch = touch->GetComponent<MainTouch>();
    if (PData.mMainTouch) {
        PData.mMainTouch->OnMoving.Add([this](engine::Vec2 d) { OnMainTouchMoving(d); }, this);
        PData.mMainTouch->OnTouchGround.Add([this](Vec3 p) { OnMainTouchClickGround(p); }, this);
        PData.mMainTouch->OnTouchBegin.Add([this] { OnMainTouchTouchBegin(); }, this);
        PData.mMainTouch->OnTouchEnd.Add([this] { OnMainTouchTouchEnd(); }, this);
    }
    mGetDiamond = DragAt("UI Root/Screen_Right/GetDiamond");
    if (mGetDiamond)
        mGetDiamond->OnTouchBegin.Add([this](DragObject* s) { return OnGetDiamond(s); }, this);
    gm.CurrentTipsCount = 0;

    // 10. Close-up camera machine.
    BuildCloseUpMachine();

    // 11.-12. Camera presets, rig, ground.
    PData.EditorCameraPosSign = engine::GameObject::Find("CameraMarks/EditorCamera");
    PData.NearViewCameraPosSign = engine::GameObject::Find("CameraMarks/NearCamera");
    PData.FlyCameraPosSign = engine::GameObject::Find("CameraMarks/FlyCamera");
    PData.StandardCameraPosSign = engine::GameObject::Find("CameraMarks/StandardCamera");
    if (engine::Camera* cam = engine::Camera::Main())
        PData.MoveZoomCamera = cam->GetGameObject().GetComponent<CameraMoveZoom>();
    if (PData.MoveZoomCamera) PData.OldCameraMoveSmoothness = PData.MoveZoomCamera->MoveSmoothness;
    PData.GroundPlane = Plane{};
    // A tall screen sees the yard through a wider lens, so the puppies stay in view.
    if (engine::Camera* cam = engine::Camera::Main()) cam->FieldOfView = FitFov(cam->FieldOfView);
    // The fly view's anchors, one per puppy by name.
    PData.AniFlyRoot = engine::GameObject::Find("AniFlyRoot");

    // 13.-14. Building map and its grid display.
    PData.BuildMap = engine::GameObject::Find("Building");
    if (PData.BuildMap) {
        if (auto& load = Hooks().LoadBuildings) load(*PData.BuildMap);
        PData.GridsShower = ToolUtils::FindGameObjectByName(PData.BuildMap.Get(), "GridShower");
    }
    if (PData.GridsShower) {
        float u = 1;
        int x = 1, z = 1;
        engine::Vec2 off(0);
        engine::Transform& g = PData.GridsShower->GetTransform();
        // The hook fills in the cell size u, the cell counts x and z, and the offset in cells.
        // Without it, or when it returns false, the grid keeps the transform and tiling it has in
        // the scene.
        if (Hooks().GridSize && Hooks().GridSize(*PData.BuildMap, u, x, z, off)) {
            // The quarter turn about X lays the quad flat, so its local y scale becomes the depth
            // along z. That is why s.y, not s.z, carries the z count and is halved for the z
            // position below.
            g.SetLocalRotation(engine::math::Euler(90, 0, 0));
            const Vec3 s(u * float(x), u * float(z), 1);
            g.SetLocalScale(s);
            // The quad is placed by its centre, hence the halves. With u = 2, x = 10, z = 6 and
            // offset (1, 0), the scale is (20, 12, 1) and the position (10 + 2, 0.01, 6 + 0). The
            // small height keeps the grid from flickering against a ground at the same level.
            g.SetLocalPosition(Vec3(s.x / 2 + u * off.x, 0.01f, s.y / 2 + u * off.y));
            // The first two components of _MainTex_ST are the texture's tiling and the last two
            // its offset, so the texture repeats once per cell.
            if (auto* r = PData.GridsShower->GetComponent<engine::Renderer>())
                if (engine::Material* m = r->GetMaterial())
                    m->SetVector("_MainTex_ST", engine::Vec4(float(x), float(z), 0, 0));
        }
        if (auto* r = PData.GridsShower->GetComponent<engine::Renderer>()) r->SetEnabled(false);
    }

    // 15. Info box.
    PData.AniInfo = AniInfoBox::Generate(gm.SelectAniKey());
    if (PData.AniInfo) {
        PData.AniInfo->OnClickAchievement.Add([this] { OnClickAchievementBtn(); }, this);
        // On a screen too narrow for the box beside the corner menu, the box shrinks.
        if (ToolUtils::Pixel2Wudge(float(engine::Screen::Width())) < kNarrowScreen)
            PData.AniInfo->GetTransform().SetLocalScale(Vec3(kNarrowBoxScale));
    }

    // 16. Views.
    mSceneStagePerformer = std::make_unique<Tarvex::StagePerformer>();
    AddMainSceneDelegate<MainScene_EditorSlot>(SceneStage::Editor);
    AddMainSceneDelegate<MainScene_Fly>(SceneStage::Fly);
    AddMainSceneDelegate<MainScene_NearView>(SceneStage::NearView);
    // The first view can be requested only now, because SetSceneStage refers to stages by the
    // names registered just above. It also starts the camera toward the selected mark.
    SetSceneStage(SceneStage::NearView);

    // 17. View switch behind the curtain.
    PData.ViewSwitchButton = StageViewSwitch::Generate();
    if (StageViewSwitch* vs = PData.ViewSwitchButton.Get()) {
        // The switch runs later, from the curtain's callback. The page may be gone by then, so the
        // callback holds a Ref and tests it before use.
        engine::Ref<MainScene> self(this);
        auto through = [self](SceneStage ss) {
            return [self, ss] {
                SwitchPage::Show(
                    [self, ss] {
                        if (self) self->SetSceneStage(ss);
                    },
                    1, 0);
            };
        };
        vs->OnClickFly.Add(through(SceneStage::Fly), this);
        vs->OnClickNearView.Add(through(SceneStage::NearView), this);
        if (Hooks().CreateEditor)
            vs->OnClickEditor.Add(through(SceneStage::Editor), this);
        else if (auto* editor =
                     ToolUtils::FindGameObjectByNameInAllChildren(&vs->GetGameObject(), "Editor"))
            editor->SetActive(false);  // no editor in this build: no button that leads nowhere
    }

    // 18.-20. Achievement entry, dress and invite buttons, food bar.
    if (auto& make = Hooks().CreateAchievementEnter) make(*this);
    mAppInvite = DragAt("UI Root/Screen_Right/AppInvite");
    mDressUp = DragAt("UI Root/Screen_Right/BtnDress");
    if (mAppInvite)
        mAppInvite->OnTouchBegin.Add([this](DragObject* s) { return OnAppInvite(s); }, this);
    if (mDressUp) mDressUp->OnTouchBegin.Add([this](DragObject* s) { return OnDressUp(s); }, this);
    mBtnFeed = DragAt("UI Root/Screen_BottomLeft/BtnFeed");
    if (mBtnFeed) mBtnFeed->OnTouchBegin.Add([this](DragObject* s) { return OnFeed(s); }, this);
    if (auto& make = Hooks().CreateFeedBox) make(*this);
}

void MainScene::InitGame() {
    if (mSelectAnimal) OnAniSelected(mSelectAnimal.Get());
    ExcuteRewards();
    if (PData.AniInfo) PData.AniInfo->ResetUI(GameManager::Instance().SelectAniKey());
    ToolUtils::ShowBanner();
}

// The handler captures a bare this, so it has to be off the event before the page goes away;
// otherwise a later purchase would call into a destroyed object.
void MainScene::SuperDestroy() {
    OnLockBuy.Remove(mLockBuyToken);
    OnLockBuy.RemoveOwner(this);
}

void MainScene::Update() {
    const float dt = engine::Time::DeltaTime();
    if (mStagePerformer) mStagePerformer->Update(dt);
    if (mSceneStagePerformer) mSceneStagePerformer->Update(dt);
}

// LastSceneStage is taken from the running stage before the new one is requested, so going from
// Fly to NearView records Fly. If the running stage has none of the three names, the old value
// stays. The arrows, puppies and camera are set going here at once, while the delegates get their
// calls from the stage machine.
void MainScene::SetSceneStage(SceneStage ss) {
    if (!mSceneStagePerformer) return;
    const std::string cur = mSceneStagePerformer->GetCurStage();
    if (cur == "Fly")
        PData.LastSceneStage = SceneStage::Fly;
    else if (cur == "Editor")
        PData.LastSceneStage = SceneStage::Editor;
    else if (cur == "NearView")
        PData.LastSceneStage = SceneStage::NearView;
    mSceneStagePerformer->SetNextStage(StageName(ss));
    switch (ss) {
        case SceneStage::Fly:
            ShowAniCamFly();
            ShowArrowPanel(false);
            break;
        case SceneStage::Editor:
            ShowArrowPanel(false);
            break;
        case SceneStage::NearView:
            ShowArrowPanel(true);
            MoveCamera(CamMark(mSelectCamPos), 0.6f, nullptr, engine::Ease::Linear);
            break;
    }
}

// Prepares the puppies for the fly view: locked ones are left alone, the others are deselected,
// moved under the anchor that bears their name and set roaming.
void MainScene::ShowAniCamFly() {
    for (auto& ref : mAnimals) {
        MainAniAI* ani = ref.Get();
        if (ani == nullptr || ani->IsLocked()) continue;
        ani->Selected(false);
        engine::GameObject& go = ani->GetGameObject();
        engine::GameObject* anchor =
            PData.AniFlyRoot ? ToolUtils::FindGameObjectByName(PData.AniFlyRoot.Get(), go.Name())
                             : nullptr;
        // Without an anchor of its name the puppy stays where it is and roams from there.
        if (anchor != nullptr) {
            // The puppy is switched off while its parent and scale change. The earlier flag is put
            // back instead of a plain true, so a puppy that was hidden stays hidden.
            const bool wasActive = go.ActiveSelf();
            go.SetActive(false);
            ToolUtils::AddChild(anchor, &go, true);
            ani->ChangeScale();
            go.SetActive(wasActive);
        }
        // This has to follow the move to the anchor. A position read earlier would send the puppy
        // walking back to where it stood before.
        ani->DestPos = go.GetTransform().Position();
        ani->Stage().SetNextStage("FreeRoam");
    }
}

// Puts the camera on a preset mark at once, without easing. A mark without CameraParams still
// moves the camera, but leaves the lens and the rig's zoom range as they were.
void MainScene::ReloadCameraParams(engine::GameObject* go) {
    if (go == nullptr) return;
    auto* params = go->GetComponent<CameraParams>();
    engine::Camera* cam = engine::Camera::Main();
    if (params != nullptr && PData.MoveZoomCamera) {
        PData.MoveZoomCamera->MinCameraDis = params->MinCameraDistance;
        PData.MoveZoomCamera->MaxCameraDis = params->MaxCameraDistance;
    }
    if (cam == nullptr) return;
    if (params != nullptr) cam->FieldOfView = FitFov(params->FieldOfView);
    // A move still in progress would overwrite the new position on its next step, so it is stopped
    // first.
    engine::Tweens::Kill(&cam->GetTransform());
    cam->GetTransform().SetPositionAndRotation(go->GetTransform().Position(),
                                               go->GetTransform().Rotation());
}

// Solves dot(normal, origin + t * direction) = distance for t. With normal (0, 1, 0), distance 0,
// a ray from (0, 10, 0) and direction (0, -0.6, 0.8), denom is -0.6, t is 10 / 0.6 = 16.67, and
// the point is (0, 0, 13.33).
Vec3 MainScene::CalcHitPosByScreenRayToGround(const engine::Vec2& screenPos) const {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return Vec3(0);
    const engine::Ray ray = cam->ScreenPointToRay(screenPos);
    const Plane& p = PData.GroundPlane;
    const float denom = glm::dot(p.normal, ray.direction);
    // A ray parallel to the plane has no single crossing point and would divide by nearly zero, so
    // the ray's origin is returned instead.
    if (std::fabs(denom) < 1e-8f) return ray.origin;
    const float t = (p.distance - glm::dot(p.normal, ray.origin)) / denom;
    return ray.origin + ray.direction * t;
}

// ---- arrows and camera marks ---------------------------------------------------------------

void MainScene::BindArrows() {
    if (!mArrowPanel) return;
    if (auto* r = ToolUtils::FindComponent<DragObject>(mArrowPanel.Get(), "ArrowRight"))
        r->OnTouchEnd.Add([this](DragObject* s) { return OnArrowRightTouchEnd(s); }, this);
    if (auto* l = ToolUtils::FindComponent<DragObject>(mArrowPanel.Get(), "ArrowLeft"))
        l->OnTouchEnd.Add([this](DragObject* s) { return OnArrowLeftTouchEnd(s); }, this);
}

// The touch surface is switched on again when the camera arrives. That can be a second later, so
// the callback looks up both the page and the surface at that moment.
void MainScene::MoveToMark(float seconds) {
    engine::Ref<MainScene> self(this);
    MoveCamera(
        CamMark(mSelectCamPos), seconds,
        [self] {
            if (self && self->PData.mMainTouch) self->PData.mMainTouch->Enable(true);
        },
        engine::Ease::Linear);
}

namespace {

// The arrows move the yard camera only while the yard is shown: during a close-up (or on
// its way in or out) a mark change would re-enable the touch surface under the close-up.
// The same holds in the fly and editor views, where the arrows are put away.
bool InYard(const Tarvex::StagePerformer* m, const Tarvex::StagePerformer* views) {
    // NearView means different things in the two machines: among the views it is the ordinary yard
    // with its arrows, while in the close-up machine it is the close-up itself, and FarView is the
    // yard. The kNone tests also refuse a tap after a change was requested but before it happened,
    // such as current NearView with Fly pending.
    return m != nullptr && m->GetCurStage() == "FarView" &&
           m->NextStage() == Tarvex::Stage::kNone && views != nullptr &&
           views->GetCurStage() == "NearView" && views->NextStage() == Tarvex::Stage::kNone;
}

}  // namespace

bool MainScene::OnArrowRightTouchEnd(DragObject* /*sender*/) {
    if (!InYard(mStagePerformer.get(), mSceneStagePerformer.get())) return false;
    // At the last mark the number stays put: with three marks, min(3 + 1, 3) is 3. The camera is
    // then sent to the mark it already has.
    mSelectCamPos = std::min(mSelectCamPos + 1, mCamCnt);
    MoveToMark(1);
    return false;
}

bool MainScene::OnArrowLeftTouchEnd(DragObject* /*sender*/) {
    if (!InYard(mStagePerformer.get(), mSceneStagePerformer.get())) return false;
    mSelectCamPos = std::max(mSelectCamPos - 1, 1);
    MoveToMark(1);
    return false;
}

// Both arrows stop taking input at once, whether they are coming or going. The panel slides and
// the arrows fade for 0.3 seconds, and WaitEnable restores input after 0.5, when the motion is
// over. Earlier tweens are killed first so that a quick show after a hide doesn't leave two of
// them pulling in opposite directions.
void MainScene::ShowArrowPanel(bool bshow) {
    if (!mArrowPanel) return;
    for (const char* name : {"ArrowRight", "ArrowLeft"})
        if (auto* d = ToolUtils::FindComponent<DragObject>(mArrowPanel.Get(), name))
            d->SetEnabled(false);
    engine::Transform& t = mArrowPanel->GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, bshow ? Vec3(0) : Vec3(0, -150, 0), 0.3f)
        .SetEase(engine::Ease::Linear);
    // The arrows stand at the sides, where sliding down alone would leave them in sight.
    for (const char* name : {"ArrowRight", "ArrowLeft"})
        if (auto* w = ToolUtils::FindComponent<engine::UIWidget>(mArrowPanel.Get(), name)) {
            engine::Tweens::Kill(w);
            fwui::AlphaTo(*w, bshow ? 1.0f : 0.0f, 0.3f);
        }
    Invoke("WaitEnable", 0.5f);
}

// This runs after a hide as well as after a show, so arrows that are out of sight also take input
// again. It is the InYard test in their handlers that keeps them from moving the camera in another
// view.
void MainScene::WaitEnable() {
    if (!mArrowPanel) return;
    for (const char* name : {"ArrowRight", "ArrowLeft"})
        if (auto* d = ToolUtils::FindComponent<DragObject>(mArrowPanel.Get(), name))
            d->SetEnabled(true);
}

// ---- pan and ground tap --------------------------------------------------------------------

void MainScene::OnMainTouchTouchBegin() {
    if (engine::Transform* t = CameraTransform()) mTouchCameraPos = t->Position();
}

// Drags add up in mTouchCameraPos, which OnMainTouchTouchBegin set from the camera, not in the
// camera's own position. The camera trails by up to 0.15 seconds, and starting from where it is
// now would lose the part of the last drag it hasn't covered yet.
void MainScene::OnMainTouchMoving(engine::Vec2 delta) {
    engine::Transform* t = CameraTransform();
    if (t == nullptr) return;
    mTouchCameraPos.x = std::clamp(mTouchCameraPos.x + delta.x * kPanFactor, kPanMin, kPanMax);
    engine::Tweens::Kill(t);
    engine::Tweens::Move(*t, mTouchCameraPos, 0.15f).SetEase(engine::Ease::Linear);
}

void MainScene::OnMainTouchTouchEnd() {
    engine::Transform* t = CameraTransform();
    if (t == nullptr) return;
    // A release inside the rest range lets the last drag's tween finish undisturbed. Outside it,
    // the camera eases back to the nearer limit: if the range ended at 5 and the drag at 6, it
    // would return to 5 in 0.3 seconds.
    if (mTouchCameraPos.x < kRestMin || mTouchCameraPos.x > kRestMax) {
        mTouchCameraPos.x = std::clamp(mTouchCameraPos.x, kRestMin, kRestMax);
        engine::Tweens::Kill(t);
        engine::Tweens::Move(*t, mTouchCameraPos, 0.3f).SetEase(engine::Ease::Linear);
    }
}

void MainScene::OnMainTouchClickGround(Vec3 point) {
    MainAniAI* sel = mSelectAnimal.Get();
    if (sel == nullptr) return;
    // A stage other than FreeRoam is interrupted only after its tick time has passed 0.15 seconds.
    // Before that the tap still changes the destination below, but requests no stage.
    if (sel->CurStage() != "FreeRoam" && sel->StageTickTime() > 0.15f)
        sel->Stage().SetNextStage("FreeRoam");
    sel->DestPos = Vec3(point.x, 0, point.z);
    if (engine::GameObject* art = engine::GameObject::Find("Art"))
        if (engine::GameObject* tip = ToolUtils::InstantiatePrefab(kMoveTip, art, true))
            tip->GetTransform().SetPosition(Vec3(point.x, 0, point.z));
}

// ---- buttons -------------------------------------------------------------------------------

bool MainScene::OnGetDiamond(DragObject* /*sender*/) {
    ToolUtils::ShowAdReward();
    UiServices::PlaySoundEffect("Common:button");
    return false;
}

bool MainScene::OnAppInvite(DragObject* /*sender*/) {
    return false;
}

bool MainScene::OnDressUp(DragObject* /*sender*/) {
    LoadingScene::GotoScene("DressUp");
    return false;
}

bool MainScene::OnFeed(DragObject* /*sender*/) {
    if (auto& show = Hooks().ShowFeedBox) show();
    return false;
}

// The flag tells whether the event is showing, so the two buttons get its opposite: true hides
// them and false brings them back.
void MainScene::OnEventIsShow(bool b) {
    if (PData.ViewSwitchButton) PData.ViewSwitchButton->GetGameObject().SetActive(!b);
    if (PData.mGameEnterIcon) PData.mGameEnterIcon->GetGameObject().SetActive(!b);
}

void MainScene::OnSelectGame(PageNumber page) {
    auto& gm = GameManager::Instance();
    // The puppy selected in the yard comes first. The game manager's key stands in when there is
    // none, for example because the selected puppy's placeholder was missing at start.
    const int key = mSelectAnimal ? mSelectAnimal->Key() : gm.SelectAniKey();
    gm.EnterGame(key, page);
    GotoScene(std::string(game_model::PageName(page)), "LoadingScene");
}

void MainScene::OnClickAchievementBtn() {
    engine::Ref<MainScene> self(this);
    // The icons are handed to the popup before the list is cleared; the other way round it would
    // get an empty list. Clearing keeps the next click from announcing them again. The lambda
    // captures nothing, so the achievement popup can call it at any later time.
    auto announce = [] {
        auto& gm = GameManager::Instance();
        GameGetPopup::Popup(gm.LastNeedShowIcons, nullptr);
        gm.LastNeedShowIcons.clear();
    };
    if (auto& show = Hooks().ShowAchievementPopup)
        show(*this, GameManager::Instance().SelectAniKey(), announce);
    else
        announce();  // no achievement popup in this build: announce at once
}

// Takes the spent amount off the info box, then selects the current puppy again. The game manager
// holds it as a more general type, so a current animal that isn't a MainAniAI is passed over.
void MainScene::OnLockBuyHandler(int count) {
    if (PData.AniInfo) PData.AniInfo->MinusGem(count);
    auto& gm = GameManager::Instance();
    if (gm.CurSelectAni)
        if (auto* ani = dynamic_cast<MainAniAI*>(gm.CurSelectAni.Get())) OnAniSelected(ani);
}

// ---- snapshot hooks ------------------------------------------------------------------------

void MainScene::OnNotifySnapshotBefore() {
    YardPage::OnNotifySnapshotBefore();
    // The game bar is touched only while the close-up is the running stage. OnNotifySnapshotClose
    // makes the same test, so closing a snapshot taken in the yard doesn't bring up a bar that
    // belongs to the close-up.
    if (mStagePerformer && mStagePerformer->GetCurStage() == "NearView" && mMainGameBox)
        mMainGameBox->GetGameObject().SetActive(false);
    if (mGameMenu) mGameMenu->SetActive(false);
    if (PData.mGameEnterIcon) PData.mGameEnterIcon->GetGameObject().SetActive(false);
}

// The elements switched off before the snapshot aren't restored here; they wait for
// OnNotifySnapshotClose.
void MainScene::OnNotifySnapshotAfter() {
    YardPage::OnNotifySnapshotAfter();
}

void MainScene::OnNotifySnapshotClose() {
    YardPage::OnNotifySnapshotClose();
    if (mStagePerformer && mStagePerformer->GetCurStage() == "NearView" && mMainGameBox)
        mMainGameBox->GetGameObject().SetActive(true);
    if (mGameMenu) mGameMenu->SetActive(true);
    if (PData.mGameEnterIcon) PData.mGameEnterIcon->GetGameObject().SetActive(true);
}

void MainScene::HideMainUi() {
    SlideGameMenu(true);
}

void MainScene::ShowMainUi() {
    SlideGameMenu(false);
    // Sliding changes only the menu's offset. A snapshot may have deactivated the object, so it is
    // activated here too.
    if (mGameMenu) mGameMenu->SetActive(true);
}

// The close-up slides the corner menu out past the left edge and back; its anchor places it
// every frame while the offset moves, and only once again when it is home.
void MainScene::SlideGameMenu(bool out) {
    auto* a = mGameMenu ? mGameMenu->GetComponent<engine::UIAnchor>() : nullptr;
    if (a == nullptr) return;
    a->SetEnabled(true);
    // A completed return leaves this true, so each slide has to clear it again for the anchor to
    // follow the changing offset.
    a->RunOnlyOnce = false;
    // The home offset is stored on the first slide only. A later call may come in mid-slide, and
    // reading the offset then would make some halfway point the new home.
    if (!mGameMenuRestX) mGameMenuRestX = a->PixelOffset.x;
    // The tween below animates through two lambdas, so SetTarget is what links it to the anchor
    // and lets this call find and stop it when the direction reverses.
    engine::Tweens::Kill(a);
    const float to = out ? -ToolUtils::Wudge2Pixel(120.0f) : *mGameMenuRestX;
    engine::Ref<engine::UIAnchor> anchor(a);
    auto tween =
        engine::Tweens::To<float>([anchor] { return anchor->PixelOffset.x; },
                                  [anchor](float x) { anchor->PixelOffset.x = x; }, to, 0.3f)
            .SetEase(out ? engine::Ease::InBack : engine::Ease::OutBack)
            .SetTarget(a);
    if (!out)
        tween.OnComplete([anchor] {
            if (anchor) anchor->RunOnlyOnce = true;
        });
}

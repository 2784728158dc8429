/*
 * Builds the shared parts of a page and runs its life from Awake to OnDestroy. Awake prepares the
 * game state and the chrome under "UI Root" and starts a poll that calls InitGame once no page
 * switch is running. Leaving goes through LoadingScene, and a photo passes through a delayed chain
 * from OnClickTakePhoto to OnWatermarkOver. Both block touches by switching on mEventMask, which
 * starts out active. Chrome is optional throughout: a missing root or template costs the page that
 * part and not its start.
 */
#include "framework/app/PBase.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Camera.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/app/LoadingScene.h"
#include "framework/media/BaseSnapshot.h"
#include "framework/media/Snapshot.h"
#include "framework/media/Sound2D.h"
#include "framework/ui/PopupMenu.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/GameSeams.h"
#include "game_model/tables/GameTemplate.h"
#include "game_model/tables/SoundTemplate.h"

ENGINE_REGISTER(PBase)

namespace {

constexpr const char* kUIRoot = "UI Root";

// The widget-kit camera that draws this page: the one under "UI Root", else the first.
engine::UICamera* PageUICamera() {
    if (auto* root = engine::GameObject::Find(kUIRoot))
        if (auto* cam = root->GetComponentInChildren<engine::UICamera>()) return cam;
    return engine::UICamera::First();
}

// Several pages share a track, so moving between Main and P004, for example, asks for the same key
// again. Null means the page has no track of its own.
const char* MusicKeyOf(game_model::PageNumber page) {
    using P = game_model::PageNumber;
    switch (page) {
        case P::Main:
        case P::P004:
        case P::P005:
        case P::P006:
        case P::P007:
        case P::None:
            return "Common:Bg001";
        case P::P001:
            return "Common:Bg002";
        case P::P002:
        case P::P003:
            return "Common:Bg003";
        default:
            return nullptr;
    }
}

}  // namespace

void PBase::Describe(engine::TypeBuilder<PBase>& t) {
    // OnIsLoadingCheck and DoSnapshot are started through Invoke by these strings; renaming one
    // means changing the string at every call as well.
    t.Method("OnIsLoadingCheck", &PBase::OnIsLoadingCheck)
        .Method("DoSnapshot", &PBase::DoSnapshot)
        .Method("OnClickTakePhoto", &PBase::OnClickTakePhoto)
        .Method("OnSnapshotClickClose", &PBase::OnSnapshotClickClose);
}

// The manager's state is set up before SuperAwake, so the page hooks can rely on it. The poll
// first fires after kLoadingPollSeconds, so InitGame comes later than SuperAwake even when the
// page was opened without an overlay.
void PBase::Awake() {
    mPageNum = GetPageNum();
    engine::Tweens::Init();
    InvokeRepeating("OnIsLoadingCheck", kLoadingPollSeconds, kLoadingPollSeconds);
    auto& gm = game_model::GameManager::Instance();
    gm.InitGameOpenedState();
    gm.InitDressUpOpenedState();
    gm.InitLockedDesses();
    gm.CheckDogDresses();
    SuperAwake();
}

void PBase::Start() {
    // Runs before the root is placed, so a local position that an override gives "UI Root" is
    // overwritten below.
    SuperStart();
    if (auto* root = engine::GameObject::Find(kUIRoot))
        root->GetTransform().SetLocalPosition(engine::Vec3(90, 90, 0));
}

// Leaves for "Main" when Escape is released. Main itself and TitleCg ignore the key, and so does
// any page while a switch is running.
void PBase::LateUpdate() {
    if (!engine::Input::GetKeyUp(engine::Input::Key::Escape) || IsLoading) return;
    const PageNumber page = GetPageNum();
    if (page == PageNumber::Main || page == PageNumber::TitleCg) return;
    GotoScene("Main", "LoadingScene");
}

void PBase::OnDestroy() {
    // Stops every tween in the game, not just this page's. During a page switch the overlay has
    // finished its fade-in by now and waits on Invoke, so it is not cut off; a tween that must
    // outlive a page cannot be running here.
    engine::Tweens::KillAll();
    Sound2D::StopAllEffect();
    SuperDestroy();
}

// Returns null when the page has no root or the template does not exist, and callers then leave
// that piece of chrome out.
engine::GameObject* PBase::CloneUnderUIRoot(const char* prefab, const char* name) {
    engine::GameObject* root = engine::GameObject::Find(kUIRoot);
    if (root == nullptr) return nullptr;
    // A page whose framework art is not there yet still works without that chrome.
    if (!engine::Resources::Exists(prefab)) {
        engine::Log::Warning(std::string("PBase: no template ") + prefab);
        return nullptr;
    }
    engine::GameObject* go = engine::InstantiateChild(prefab, &root->GetTransform(), true);
    if (go != nullptr) go->SetName(name);
    return go;
}

// Builds the chrome, then the touch blocker, then the hint bubble. An override that does not call
// this one gets no event mask, and its touches are then not blocked during loading.
void PBase::SuperAwake() {
    CloseTheMultiTouch();
    AutoInitLeftTopButton();
    AutoInitSnapShot();

    if (engine::GameObject* mark = CloneUnderUIRoot(kWaterMarkPrefab, "SnapshotWaterMark")) {
        mSnapshotWaterMark = mark;
        // Kept hidden on the page; DoSnapshot hands it to the watermark pass as a template.
        mark->SetActive(false);
    }

    engine::GameObject* root = engine::GameObject::Find(kUIRoot);
    // Without a root mEventMask stays null, and SetSceneTouchEnable then has no effect.
    if (root == nullptr) {
        engine::Log::Warning("PBase: the page has no UI Root");
        return;
    }
    engine::GameObject* mask = engine::GameObject::Create("Event Mask", &root->GetTransform());
    // Mask and blocker take the root's layer, so that the cameras which see the page's widgets see
    // them too.
    mask->SetLayer(root->Layer());
    auto* panel = mask->AddComponent<engine::UIPanel>();
    panel->SetDepth(999);
    // The mask is left active, so the page starts with its touches blocked until OnIsLoadingCheck
    // switches it off.
    mEventMask = panel;
    engine::GameObject* blocker = engine::GameObject::Create("Blocker", &mask->GetTransform());
    blocker->SetLayer(root->Layer());
    auto* widget = blocker->AddComponent<engine::UIWidget>();
    // Touches pick the deepest widget, so the blocker sits above every page widget.
    widget->SetDepth(999999);
    widget->SetDimensions(9999, 9999);
    blocker->GetTransform().SetLocalPosition(engine::Vec3(0, 0, 999));
    blocker->AddComponent<engine::BoxCollider>()->Size = engine::Vec3(9999, 9999, 0);

    engine::GameObject* corner = engine::GameObject::Find("UI Root/Screen_BottomLeft");
    if (corner != nullptr && engine::Resources::Exists(kDialogBoxPrefab)) {
        engine::GameObject* box =
            engine::InstantiateChild(kDialogBoxPrefab, &corner->GetTransform(), true);
        if (box != nullptr) {
            box->SetName("DialogBox");
            mDialogBox = box->GetComponentInChildren<DialogBox>(true);
            if (!mDialogBox) engine::Log::Warning("PBase: the hint bubble has no DialogBox");
            // The manager's bubble is replaced by the one of the page being built. A page without
            // the corner or the template leaves the manager's value as it is.
            if (auto* bubble = box->GetComponentInChildren<game_model::HintBubble>(true))
                game_model::GameManager::Instance().mDialogBox = bubble;
            box->SetActive(false);
        }
    }
}

void PBase::AutoInitLeftTopButton() {
    engine::GameObject* menu = CloneUnderUIRoot(kMenuPrefab, "GameMenu");
    if (menu == nullptr) return;
    mGameMenu = menu;
    // The chrome may outlive this root (a root destroyed on its own), so the handlers check.
    if (auto* popup = menu->GetComponentInChildren<PopupMenu>(true)) {
        const engine::Ref<PBase> self(this);
        popup->OnClickTakePhoto.Add([self] {
            if (self) self->OnClickTakePhoto();
        });
    }
}

// Only the panel's close signal is connected here. The photo itself reaches the frame through
// BaseSnapshot::Current() in OnWatermarkOver.
void PBase::AutoInitSnapShot() {
    engine::GameObject* snap = CloneUnderUIRoot(kSnapshotPrefab, "Snapshot");
    if (snap == nullptr) return;
    mSnapshot = snap->GetComponent<Snapshot>();
    if (!mSnapshot) {
        engine::Log::Warning("PBase: the snapshot panel has no Snapshot");
        return;
    }
    const engine::Ref<PBase> self(this);
    mSnapshot->OnClickClose.Add([self] {
        if (self) self->OnSnapshotClickClose();
    });
}

void PBase::SuperStart() {
    if (engine::UICamera* ui = PageUICamera()) {
        if (engine::Camera* cam = ui->GetCamera()) {
            // Planes at -10 and 10 keep widgets up to 10 units behind the camera in the picture as
            // well as those in front.
            cam->NearClipPlane = -10;
            cam->FarClipPlane = 10;
        }
    }
    PlayBackgroundMusic();
}

void PBase::PlayBackgroundMusic() {
    // Sound effects stop on every page, including those that let the previous music go on.
    Sound2D::StopAllEffect();
    const char* key = MusicKeyOf(GetPageNum());
    if (key == nullptr) return;  // the previous page's music goes on
    const auto* row = game_model::SoundTemplate::Tem(key);
    if (row == nullptr) {
        engine::Log::Warning(std::string("not found SoundEffect key:") + key);
        return;
    }
    Sound2D::PlayBackgroundMusic("Audio/" + row->Name, 1);
}

// Polls until the overlay has cleared IsLoading, then opens the page and stops polling. The page
// can therefore stay blocked for up to about 0.3 s after the overlay has gone.
void PBase::OnIsLoadingCheck() {
    if (IsLoading) return;
    // Must come before InitGame, which may block touches again: Capture starts its photo there,
    // and switching the mask off afterwards would undo that.
    if (mEventMask) mEventMask->GetGameObject().SetActive(false);
    CancelInvoke("OnIsLoadingCheck");
    if (mGameInited) return;
    mGameInited = true;
    InitGame();
}

// A name with a row in GameTemplate is replaced by that row's StoryScene. Without a row, or with
// an empty StoryScene, the name is used as the scene itself.
void PBase::GotoScene(const std::string& sceneName, const std::string& /*loadingSceneName*/) {
    std::string target = sceneName;
    if (const auto* row = game_model::GameTemplate::Tem(sceneName))
        if (!row->StoryScene.empty()) target = row->StoryScene;
    // A refused switch leaves the page as it was, touches included.
    if (!LoadingScene::GotoScene(target)) return;
    SetSceneTouchEnable(false);
}

void PBase::SetSceneTouchEnable(bool enable) {
    // The sense is reversed: an active mask means that touches are blocked.
    if (mEventMask) mEventMask->GetGameObject().SetActive(!enable);
}

void PBase::OnClickTakePhoto() {
    // Drops a shot that is still waiting, so calls in quick succession give one photo: at 0 s and
    // 0.1 s, the single shot comes at 0.25 s.
    CancelInvoke("DoSnapshot");
    Invoke("DoSnapshot", kSnapshotDelay);
    SetSceneTouchEnable(false);
    ToolUtils::HideAds();
}

// Takes the picture in two stages: the screen is captured now, and the watermark pass reports back
// through OnWatermarkOver. Each OnNotifySnapshotBefore is meant to be followed by
// OnNotifySnapshotAfter, which gives the touches back; a new early return has to call it too.
void PBase::DoSnapshot() {
    // Runs ahead of the capture so that "AdsMask" is hidden before the screen is read.
    OnNotifySnapshotBefore();
    Sound2D::PlayEffectOneShot("Audio/camera", 1);
    if (!ToolUtils::CaptureScreen(engine::Camera::Main(), false, -1)) {
        // No camera to shoot: give the page its touches back rather than wait for a pass.
        engine::Log::Warning("PBase: no main camera, no photo");
        OnNotifySnapshotAfter();
        return;
    }
    // The pass runs frames later; a page that has gone by then shows nothing.
    const engine::Ref<PBase> self(this);
    ToolUtils::AppendWatermarkTemplate(
        mSnapshotWaterMark.Get(),
        [self](const std::shared_ptr<engine::Texture>& texture) {
            if (self) self->OnWatermarkOver(texture);
        },
        kWatermarkWait, kWatermarkCameraDepth);
}

void PBase::OnWatermarkOver(const std::shared_ptr<engine::Texture>& texture) {
    // With no frame to show the photo in, the page still gets its touches back below.
    if (BaseSnapshot* frame = BaseSnapshot::Current()) frame->ShowSnapshot(texture);
    OnNotifySnapshotAfter();
}

void PBase::OnNotifySnapshotBefore() {
    if (auto* ads = ToolUtils::FindGameObjectByNameInAllChildren(engine::GameObject::Find(kUIRoot),
                                                                 "AdsMask"))
        ads->SetActive(false);
    SetSceneTouchEnable(false);
}

void PBase::OnNotifySnapshotAfter() {
    if (auto* ads = ToolUtils::FindGameObjectByNameInAllChildren(engine::GameObject::Find(kUIRoot),
                                                                 "AdsMask"))
        ads->SetActive(true);
    SetSceneTouchEnable(true);
}

void PBase::OnSnapshotClickClose() {
    // Released before the page's hook runs, so an override of OnNotifySnapshotClose must not count
    // on the last screenshot. ShowBanner then answers the HideAds of OnClickTakePhoto.
    ToolUtils::ReleaseLastScreenshot();
    OnNotifySnapshotClose();
    ToolUtils::ShowBanner();
}

// Moves and turns the main camera together to the pose dest has at the time of the call; if dest
// moves later, the camera does not follow. The sequence is tagged with the camera's transform,
// which lets the next move find and kill it.
void PBase::MoveCamera(engine::GameObject* dest, float duration, TweenCallback callback,
                       engine::Ease easeType) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || dest == nullptr) return;
    engine::Transform& t = cam->GetTransform();
    engine::Tweens::Kill(&t);
    auto seq = engine::Tweens::Sequence();
    seq.Append(engine::Tweens::Move(t, dest->GetTransform().Position(), duration).SetEase(easeType))
        .Join(engine::Tweens::RotateQuaternion(t, dest->GetTransform().Rotation(), duration)
                  .SetEase(easeType))
        .SetTarget(&t);
    if (callback) seq.OnComplete(std::move(callback));
}

void PBase::MoveCamera(const engine::Vec3& pos, float duration, TweenCallback callback,
                       engine::Ease easeType) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return;
    engine::Transform& t = cam->GetTransform();
    // This overload changes only the position, yet it also ends a pose move still running on the
    // camera, its turn included.
    engine::Tweens::Kill(&t);
    auto tw = engine::Tweens::Move(t, pos, duration).SetEase(easeType);
    if (callback) tw.OnComplete(std::move(callback));
}

void PBase::MoveToDestination(engine::Transform* target, float duration, bool isLocal,
                              const engine::Vec3& desPos, const engine::Vec3& desRot, float delay,
                              engine::Ease easeType, TweenCallback callback) {
    if (target == nullptr) return;
    // The old movement ends at once, not after the delay, so the target rests until the new
    // sequence starts.
    engine::Tweens::Kill(target);
    // The Euler angles become one quaternion, so the target turns as a single rotation rather than
    // angle by angle.
    const engine::Quat rot = engine::math::Euler(desRot);
    auto seq = engine::Tweens::Sequence();
    if (isLocal) {
        seq.Append(engine::Tweens::LocalMove(*target, desPos, duration).SetEase(easeType))
            .Join(engine::Tweens::LocalRotateQuaternion(*target, rot, duration).SetEase(easeType));
    } else {
        seq.Append(engine::Tweens::Move(*target, desPos, duration).SetEase(easeType))
            .Join(engine::Tweens::RotateQuaternion(*target, rot, duration).SetEase(easeType));
    }
    seq.SetDelay(delay).SetTarget(target);
    if (callback) seq.OnComplete(std::move(callback));
}

void PBase::CloseTheMultiTouch() {
    // Reaches the cameras listed at this moment; one added later keeps its own setting until the
    // next call.
    for (engine::UICamera* cam : engine::UICamera::List()) cam->AllowMultiTouch = false;
}

void PBase::OpenTheMultiTouch() {
    for (engine::UICamera* cam : engine::UICamera::List()) cam->AllowMultiTouch = true;
}

std::string PBase::QueryCurrentPage() const {
    return std::string(game_model::PageName(GetPageNum()));
}

// Places the named object beside the left or right edge of the main camera's view, with a positive
// offset pushing it outwards. At a width of 1920 the right edge takes x = 1920, and an offset of 2
// sets the object 2 world units further along the camera's right; on the left it is x = 0 and 2
// units the other way.
void PBase::FixedToScreenEdge(const std::string& name, bool isLeft, float offset) {
    engine::GameObject* go = engine::GameObject::Find(name);
    engine::Camera* cam = engine::Camera::Main();
    if (go == nullptr || cam == nullptr) return;
    const float x = isLeft ? 0.0f : float(engine::Screen::Width());
    const engine::Vec3 p = cam->ScreenToWorldPoint(engine::Vec3(x, 0, cam->NearClipPlane));
    const engine::Transform& ct = cam->GetTransform();
    const engine::Vec3 right = ct.Right();
    const engine::Vec3 pos = isLeft ? p - right * offset : p + right * offset;
    go->GetTransform().SetPosition(pos);
    // Looks along the line from the camera through the edge point p. The offset is added to both
    // ends and so does not change the direction.
    go->GetTransform().LookAt(pos + (p - ct.Position()), ct.Up());
}

#pragma once
// The page root of the yard, scene "Main": builds the yard in a fixed order (puppies,
// close-up camera machine, building grid, buttons and boxes, the three views), ticks the
// close-up machine and the view machine every frame, and reacts to the yard's buttons, the
// camera-mark arrows and the touch surface (pan, ground tap). Selection and close-up are in
// MainSceneCloseUp.cpp, the reward replay in MainSceneRewards.cpp.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Core.h"
#include "framework/util/StagePerformer.h"
#include "home/puppy/YardPage.h"

class AniInfoBox;
class CameraMoveZoom;
class DragObject;
class GameEnterIcon;
class MainAniAI;
class MainGameBox;
class MainSceneStage;
class MainTouch;
class NearViewGoback;
class RandomPoints;
class StageViewSwitch;
namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine
namespace game_model {
class TouchAnimation;
}

class MainScene : public YardPage {
    ENGINE_COMPONENT(MainScene, YardPage)
public:
    enum class SceneStage { Fly = 0, Editor = 1, NearView = 2 };
    static const char* StageName(SceneStage ss);

    struct Plane {
        engine::Vec3 normal{0, 1, 0};
        float distance = 0;  // along the normal from the origin
    };

    struct PublicData {
        engine::Ref<engine::GameObject> EditorCameraPosSign;
        engine::Ref<engine::GameObject> FlyCameraPosSign;
        engine::Ref<engine::GameObject> StandardCameraPosSign;
        engine::Ref<engine::GameObject> NearViewCameraPosSign;
        Plane GroundPlane;
        engine::Ref<engine::GameObject> GridsShower;
        float OldCameraMoveSmoothness = 1;
        engine::Ref<MainAniAI> mMainAniAI;
        engine::Ref<StageViewSwitch> ViewSwitchButton;
        SceneStage LastSceneStage = SceneStage::NearView;
        // The building grid's object "Building"; its map component plugs in through
        // YardHooks until it has a type of its own.
        engine::Ref<engine::GameObject> BuildMap;
        engine::Ref<CameraMoveZoom> MoveZoomCamera;
        engine::Ref<AniInfoBox> AniInfo;
        engine::Ref<MainTouch> mMainTouch;
        Tarvex::StagePerformer* mStagePerformer = nullptr;
        engine::Ref<GameEnterIcon> mGameEnterIcon;
        engine::Ref<engine::GameObject> AniFlyRoot;
    };

    // The yard's pieces that come with the building editor, the shop, the achievements and
    // the food bar. Each is empty until that piece registers itself; the page then skips
    // the call, or does the plain thing where noted.
    struct YardHooks {
        // "Building": load the saved layout, then rebuild the navigation obstacles.
        std::function<void(engine::GameObject& building)> LoadBuildings;
        // Grid size for the grid display: unit size, cells along x and z, cell offset.
        std::function<bool(engine::GameObject& building, float& unit, int& x, int& z,
                           engine::Vec2& offset)>
            GridSize;
        // The view components bind and unbind their handlers on the placed buildings.
        std::function<void(MainScene& page, SceneStage view, bool bind)> BindBuildings;
        // Achievement entry and popup; the popup's callback runs when it has hidden.
        std::function<void(MainScene& page)> CreateAchievementEnter;
        std::function<void(MainScene& page, int dogKey, std::function<void()> onHidden)>
            ShowAchievementPopup;
        // The unlock popup of a locked puppy.
        std::function<void()> ShowUnlock;
        // The food bar: create (with its events bound to the page), show, swap button.
        std::function<void(MainScene& page)> CreateFeedBox;
        std::function<void()> ShowFeedBox;
        std::function<void(bool)> ShowFeedSwap;
        // The editor view's component, when the editor exists.
        std::function<MainSceneStage*(MainScene& page, engine::GameObject& holder)> CreateEditor;
    };
    static YardHooks& Hooks();
    // The unlock popup's gem payment; the unlock piece raises it.
    static inline engine::Event<void(int)> OnLockBuy;

    static constexpr float kPanFactor = -0.003f;
    static constexpr float kPanMin = -1.2f, kPanMax = 6.88f;
    static constexpr float kRestMin = -1.0f, kRestMax = 6.8f;
    static constexpr float kNarrowScreen = 900;  // UI units
    static constexpr float kNarrowBoxScale = 0.72f;
    static constexpr float kTallFovFactor = 1.4f;
    static float FitFov(float fov);
    // Where on the page (0 to 1 from the bottom-left) the close-up puts the puppy: clear of
    // the info box above right, the close-up buttons at the right edge and the mini-game bar
    // along the bottom, a little high, as the puppy lies lower than it arrives.
    static constexpr engine::Rect kCloseUpFrame{0.23f, 0.3f, 0.54f, 0.5f};
    // The window letterboxes any narrower page.
    static constexpr float kNarrowestPageAspect = 4.0f / 3.0f;
    // Where the close-up camera stands for this puppy: in front of it, turned as it is now,
    // as near as lets the whole puppy, hat included, lie within that frame.
    static engine::Vec3 CloseUpCameraPosition(const engine::Camera& cam, const MainAniAI& ani);
    static constexpr const char* kMoveTip = "Particles/move_tip/move_tip";
    static constexpr const char* kTouchFx = "Particles/touch_dog/touch_dog";

    std::vector<engine::Ref<RandomPoints>> mRandomList;
    PublicData PData;

    MainAniAI* SelectDog() const override { return mSelectAnimal.Get(); }
    PageNumber GetPageNum() const override { return PageNumber::Main; }
    const std::vector<engine::Ref<MainAniAI>>& Animals() const { return mAnimals; }
    int SelectCamPos() const { return mSelectCamPos; }
    Tarvex::StagePerformer* ViewMachine() const { return mSceneStagePerformer.get(); }
    Tarvex::StagePerformer* CameraMachine() const { return mStagePerformer.get(); }
    MainGameBox* GameBox() const { return mMainGameBox.Get(); }
    NearViewGoback* NearGoback() const { return mNearViewGoback.Get(); }
    engine::GameObject* ArrowPanel() const { return mArrowPanel.Get(); }
    engine::GameObject* CamMark(int i) const;
    MainSceneStage* StageDelegate(SceneStage ss) const;
    bool RewardsRunning() const { return mRewardsRunning; }

    // ---- page hooks ----
    void SuperStart() override;
    void InitGame() override;
    void SuperDestroy() override;
    void OnNotifySnapshotBefore() override;
    void OnNotifySnapshotAfter() override;
    void OnNotifySnapshotClose() override;
    void Update() override;

    // ---- views and cameras ----
    template <class T>
    T* AddMainSceneDelegate(SceneStage ss);
    void SetSceneStage(SceneStage ss);
    void ReloadCameraParams(engine::GameObject* go);
    void ShowAniCamFly();
    void ShowCamNearView() {}
    engine::Vec3 CalcHitPosByScreenRayToGround(const engine::Vec2& screenPos) const;
    void ShowArrowPanel(bool bshow);
    void HideMainUi();
    void ShowMainUi();
    void WaitEnable();

    // ---- handlers ----
    bool OnArrowRightTouchEnd(DragObject* sender);
    bool OnArrowLeftTouchEnd(DragObject* sender);
    void OnMainTouchTouchBegin();
    void OnMainTouchMoving(engine::Vec2 delta);
    void OnMainTouchTouchEnd();
    void OnMainTouchClickGround(engine::Vec3 point);
    bool OnGetDiamond(DragObject* sender);
    bool OnAppInvite(DragObject* sender);
    bool OnDressUp(DragObject* sender);
    bool OnFeed(DragObject* sender);
    void OnEventIsShow(bool b);
    void OnSelectGame(PageNumber page);
    void OnClickAchievementBtn();
    void OnLockBuyHandler(int count);

    // ---- selection and close-up ----
    void OnAniSelected(MainAniAI* ani);
    void OnTouchDogTips(MainAniAI* ani);
    void OnClickGameEnterIcon();
    void OnDogBeCalled(MainAniAI* ani);
    void OnClickGoBack();
    void ShowLyOnScreenCamera(bool bShow);

    // ---- rewards ----
    void ExcuteRewards();

    static void Describe(engine::TypeBuilder<MainScene>& t);

private:
    void BuildPettingSurface();
    void BuildCloseUpMachine();
    void BindArrows();
    void MoveToMark(float seconds);
    void Deselect(MainAniAI* ani);
    void SetPlayButtonPicture();
    void BindPuppies(bool selectAndTips, bool called);
    bool OnPetBegin(DragObject* sender);
    bool OnPetMoving(DragObject* sender, engine::Vec2 delta);
    bool OnPetEnd(DragObject* sender);
    void OnGemArrived(int n);
    void OnExpArrived(int e);
    void SlideGameMenu(bool out);

    std::vector<engine::Ref<MainAniAI>> mAnimals;
    engine::Ref<MainAniAI> mSelectAnimal;
    engine::Ref<MainGameBox> mMainGameBox;
    engine::Ref<NearViewGoback> mNearViewGoback;
    engine::Ref<DragObject> mNearViewTouch;
    engine::Ref<engine::ParticleSystem> mTouchAniFx;
    engine::Ref<DragObject> mGetDiamond, mAppInvite, mDressUp, mBtnFeed;
    std::map<int, engine::Ref<engine::GameObject>> CamPosX;
    engine::Ref<engine::GameObject> mArrowPanel;
    int mSelectCamPos = 1;
    int mCamCnt = 3;
    std::map<SceneStage, engine::Ref<MainSceneStage>> mSceneStageDelegates;
    std::unique_ptr<Tarvex::StagePerformer> mSceneStagePerformer;
    std::unique_ptr<Tarvex::StagePerformer> mStagePerformer;
    engine::Vec3 mTouchCameraPos{0};
    engine::Ref<game_model::TouchAnimation> _lastTouched;
    float _touchLength = 0;
    engine::Vec2 mLastPetPos{0};
    // One replay per visit; the gems it paid, shown by the level-up popup.
    bool mRewardsRunning = false;
    int mRewardGems = 0;
    uint64_t mLockBuyToken = 0;
    // The corner menu's own horizontal offset, read before its first slide out.
    std::optional<float> mGameMenuRestX;
};

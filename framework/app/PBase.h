#pragma once
// The root of every page scene but the title page. It turns the engine's calls into the
// page hooks: SuperAwake (chrome), SuperStart (clip planes, music), InitGame (once the
// loading overlay has gone) and SuperDestroy. The page's input stays blocked by its
// "Event Mask" until then, and again after GotoScene and during a capture.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"
#include "engine/tween/Ease.h"
#include "framework/media/Snapshot.h"
#include "framework/ui/DialogBox.h"
#include "game_model/PageNumber.h"

namespace engine {
class Texture;
class UIPanel;
class Transform;
}  // namespace engine

class PBase : public engine::Component {
    ENGINE_COMPONENT(PBase, engine::Component)
public:
    using PageNumber = game_model::PageNumber;
    using TweenCallback = std::function<void()>;

    static constexpr float kLoadingPollSeconds = 0.3f;
    static constexpr float kSnapshotDelay = 0.15f;
    static constexpr float kWatermarkWait = 0.1f;
    static constexpr int kWatermarkCameraDepth = -10;
    static constexpr const char* kMenuPrefab = "UI/Base/Prefabs/PopupMenu";
    static constexpr const char* kSnapshotPrefab = "UI/Base/Prefabs/Snapshot";
    static constexpr const char* kWaterMarkPrefab = "UI/Base/Prefabs/SnapshotWaterMark";
    static constexpr const char* kDialogBoxPrefab = "UI/Base/Prefabs/DialogBox";

    // True while a page switch runs; set and cleared by the loading overlay.
    static inline bool IsLoading = false;

    engine::Ref<engine::GameObject> mGameMenu;
    engine::Ref<Snapshot> mSnapshot;
    engine::Ref<engine::GameObject> mSnapshotWaterMark;
    engine::Ref<engine::UIPanel> mEventMask;
    // The hint bubble under "UI Root/Screen_BottomLeft"; null when the page has no corner.
    engine::Ref<DialogBox> mDialogBox;

    void Awake() final;
    void Start() final;
    void LateUpdate() override;
    void OnDestroy() final;

    // ---- page hooks ----
    virtual void SuperAwake();
    virtual void SuperStart();
    virtual void InitGame() {}
    virtual void AutoInitLeftTopButton();
    virtual void AutoInitSnapShot();
    virtual void SuperDestroy() {}
    virtual void OnNotifySnapshotBefore();
    virtual void OnNotifySnapshotAfter();
    virtual void OnNotifySnapshotClose() {}
    virtual void OnNotityGetFree(const std::string& /*getFreeLockKey*/, int /*rewarded*/) {}
    virtual PageNumber GetPageNum() const = 0;

    // ---- operations ----
    // Leaves through the loading overlay; the second name is not read. The page takes no
    // more touches once the switch has started.
    void GotoScene(const std::string& sceneName,
                   const std::string& loadingSceneName = "LoadingScene");
    void SetSceneTouchEnable(bool enable);
    void OnClickTakePhoto();
    void OnSnapshotClickClose();
    void MoveCamera(engine::GameObject* dest, float duration, TweenCallback callback,
                    engine::Ease easeType);
    void MoveCamera(const engine::Vec3& pos, float duration, TweenCallback callback,
                    engine::Ease easeType);
    void MoveToDestination(engine::Transform* target, float duration, bool isLocal,
                           const engine::Vec3& desPos, const engine::Vec3& desRot, float delay,
                           engine::Ease easeType, TweenCallback callback);
    void CloseTheMultiTouch();
    void OpenTheMultiTouch();
    std::string QueryCurrentPage() const;
    void FixedToScreenEdge(const std::string& name, bool isLeft, float offset);
    void AdsUpdate() {}
    void InitChartBoost() {}

    // Called by name.
    void OnIsLoadingCheck();
    void DoSnapshot();

    // The watermark pass is over: the photo goes into the frame.
    void OnWatermarkOver(const std::shared_ptr<engine::Texture>& texture);

    PageNumber RecordedPage() const { return mPageNum; }
    bool GameInited() const { return mGameInited; }

    static void Describe(engine::TypeBuilder<PBase>& t);

private:
    engine::GameObject* CloneUnderUIRoot(const char* prefab, const char* name);
    void PlayBackgroundMusic();

    PageNumber mPageNum = PageNumber::None;
    bool mGameInited = false;
};

// Plugs the framework pieces built alongside into the launch and page calls. Each part is
// compiled only when its library is part of the build (FWAPP_HAVE_...), so the
// application framework also builds and runs on its own.
#include "framework/app/AppHooks.h"
#include "framework/app/LoadingScene.h"
#include "framework/app/PBase.h"

#if FWAPP_HAVE_UI
#include "framework/ui/PopupMenu.h"
#include "framework/ui/UiServices.h"
#endif
#if FWAPP_HAVE_MEDIA
#include "engine/render/Camera.h"
#include "framework/media/BaseSnapshot.h"
#include "framework/media/Common.h"
#include "framework/media/Snapshot.h"
#include "framework/media/Sound2D.h"
#endif
#if FWAPP_HAVE_SERVICES
#include "framework/services/AdsController.h"
#include "framework/services/GameCenterManager.h"
#endif
#if FWAPP_HAVE_UTIL
#include "framework/util/ToolUtils.h"
#endif

namespace {

// Initialising this constant runs the lambda, which is what fills the hooks; the value itself is
// never read. The hooks are inline statics from a header included above, so they are constructed
// before this assigns to them.
[[maybe_unused]] const bool kWired = [] {
#if FWAPP_HAVE_UI
    // The corner menu's home button and the other widgets switch pages through here.
    UiServices::GotoSceneHook = [](const std::string& scene) { LoadingScene::GotoScene(scene); };
    AppHooks::OnGameMenuBuilt.Add([](PBase& page, engine::GameObject& menu) {
        if (auto* m = menu.GetComponentInChildren<PopupMenu>(true)) {
            // The click handler can outlive the page, so it holds a Ref and tests it at each click
            // instead of capturing the reference, which would dangle.
            const engine::Ref<PBase> owner(&page);
            m->OnClickTakePhoto.Add([owner] {
                if (owner) owner.Get()->OnClickTakePhoto();
            });
        }
    });
#endif
#if FWAPP_HAVE_MEDIA
    AppHooks::AddAudioManager = [](engine::GameObject& library) {
        library.AddComponent<Sound2D>();
    };
    AppHooks::CreateAudioListenerHook = [] { Sound2D::CreateAudioListener(); };
    AppHooks::RemoveAudioListenerHook = [] { Sound2D::RemoveAudioListener(); };
    AppHooks::StopAllEffectHook = [] { Sound2D::StopAllEffect(); };
    // Music and one-shot clips are passed on by path. The sound-by-key and mute hooks are not set
    // here, so those calls take the UiServices route in AppHooks.
    AppHooks::MusicHook = [](const std::string& clip, float volume) {
        Sound2D::PlayBackgroundMusic(clip, volume);
    };
    AppHooks::ClipOneShotHook = [](const std::string& clip, float volume) {
        Sound2D::PlayEffectOneShot(clip, volume);
    };
    AppHooks::OnSnapshotBuilt.Add([](PBase& page, engine::GameObject& panel) {
        if (auto* s = panel.GetComponentInChildren<Snapshot>(true)) {
            // Same guard as for the menu: a close click that comes after the page is gone does
            // nothing.
            const engine::Ref<PBase> owner(&page);
            s->OnClickClose.Add([owner] {
                if (owner) owner.Get()->OnSnapshotClickClose();
            });
        }
    });
#endif
#if FWAPP_HAVE_SERVICES
    AppHooks::AddAdsController = [](engine::GameObject& library) -> engine::Component* {
        // Init runs before the pointer is handed back, so the caller receives a controller that is
        // already initialised.
        auto* ads = library.AddComponent<AdsController>();
        ads->Init();
        return ads;
    };
    AppHooks::ShowLeaderboardHook = [] { GameCenterManager::Instance().ShowLeaderboard(); };
#endif
#if FWAPP_HAVE_UTIL
    AppHooks::HideAdsHook = [] { ToolUtils::HideAds(); };
    AppHooks::ShowBannerHook = [] { ToolUtils::ShowBanner(); };
    AppHooks::ShowInterstitialHook = [] { ToolUtils::ShowInterstitial(); };
    AppHooks::AfterFrameHook = [] { ToolUtils::LateUpdateAppendWatermark(); };
    AppHooks::ReleaseScreenshotHook = [] { ToolUtils::ReleaseLastScreenshot(); };
#endif
#if FWAPP_HAVE_UTIL && FWAPP_HAVE_MEDIA
    // Needs both libraries: ToolUtils does the capture and the watermark, while the camera and the
    // snapshot panel come with the media part.
    AppHooks::CaptureHook = [](engine::GameObject* watermark, std::function<void()> done) {
        // The shot has to be requested before the watermark template is appended, since the second
        // step works on the picture of the first.
        ToolUtils::CaptureScreen(engine::Camera::Main(), false, -1);
        ToolUtils::AppendWatermarkTemplate(
            watermark,
            [done](std::shared_ptr<engine::Texture> texture) {
                // The panel is looked up when the picture arrives, not when the capture starts, so
                // with no current panel the picture is just not shown. The done callback, captured
                // by value to stay alive until then, runs either way and comes after ShowSnapshot,
                // so it can count on the panel having been given the picture; an empty one is
                // skipped.
                if (BaseSnapshot* panel = BaseSnapshot::Current()) panel->ShowSnapshot(texture);
                if (done) done();
            },
            0.1f, -10);
    };
#endif
    return true;
}();

}  // namespace

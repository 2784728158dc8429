/*
 * Acts on the snapshot frame's buttons by name and handles the results of sharing. Snapshot saves
 * the last screenshot or starts a share, and raises OnClickClose when the frame is done.
 * WvtNativeShare is a single shared component, found or made on first use; its share request waits
 * for the end of the frame, and the outcome comes back through OnNativeShareSuccess or
 * OnNativeShareCancel.
 */
#include "framework/media/Snapshot.h"

#include "engine/render/Render.h"
#include "framework/media/BaseSnapshot.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"
#include "framework/util/UrlOpener.h"
#include "game_model/GameConst.h"

using namespace engine;

ENGINE_REGISTER(Snapshot)
ENGINE_REGISTER(WvtNativeShare)

void Snapshot::Describe(TypeBuilder<Snapshot>& t) {
    t.Method("OnSnapshotButtonClick", &Snapshot::OnSnapshotButtonClick);
}

void Snapshot::OnSnapshotButtonClick(std::string buttonName) {
    if (buttonName == "ButtonFaceBook") {
        if (WvtNativeShare* share = WvtNativeShare::Instance()) share->ShareWithNative();
    } else if (buttonName == "ButtonPhotos") {
        Common::PlaySoundEffect("Common:button");
        ToolUtils::SaveLastScreenshotToSystemAlbum(game_model::GameConst::SAVETO_ALBUM_FOLDER);
        // Saving has to close the frame itself, because BaseSnapshot hides it only for
        // ButtonClose; that is why the branch below just raises the event.
        if (BaseSnapshot* frame = BaseSnapshot::Current()) frame->CloseSnapshot();
        OnClickClose.Raise();
    } else if (buttonName == "ButtonClose") {
        OnClickClose.Raise();
    }
}

void WvtNativeShare::Describe(TypeBuilder<WvtNativeShare>& t) {
    t.Method("OnNativeShareSuccess", &WvtNativeShare::OnNativeShareSuccess)
        .Method("OnNativeShareCancel", &WvtNativeShare::OnNativeShareCancel);
}

WvtNativeShare* WvtNativeShare::Instance() {
    if (WvtNativeShare* s = sInstance.Get()) return s;
    // Looks for a component already in the scene before making one, so a placed instance is used
    // rather than doubled.
    if (auto* found = GameObject::FindObjectOfType<WvtNativeShare>())
        return sInstance = found, found;
    GameObject* go = GameObject::Create(kTypeName);
    auto* made = go->AddComponent<WvtNativeShare>();
    return made;
}

void WvtNativeShare::Awake() {
    // The first instance keeps the role and later ones do not replace it, unlike BaseSnapshot,
    // where the newest takes over.
    if (!sInstance) sInstance = this;
}

void WvtNativeShare::OnDestroy() {
    if (sInstance.Get() == this) sInstance = nullptr;
}

void WvtNativeShare::ShareWithNative() {
    StartCoroutine(ShareAtEndOfFrame());
}

Coroutine WvtNativeShare::ShareAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    // Without a stored screenshot the request ends here quietly, and neither share callback is
    // called from this path.
    if (auto texture = ToolUtils::GetLastScreenshotTexture2D())
        NativeShare(LinkSettings::Get(LinkSettings::StorePage), texture);
}

void WvtNativeShare::NativeShare(const std::string& /*text*/,
                                 const std::shared_ptr<Texture>& /*texture*/) {
    Log::Info("NativeShare");
}

void WvtNativeShare::OnNativeShareSuccess(std::string result) {
    // With no success handler set, the whole follow-up is skipped, including closing the frame and
    // releasing the screenshot.
    if (!onShareSuccess) return;
    try {
        // The handler runs first; if it throws a standard exception, the frame stays open and the
        // screenshot is kept.
        onShareSuccess(result);
        if (BaseSnapshot* frame = BaseSnapshot::Current()) frame->CloseSnapshot();
        ToolUtils::ReleaseLastScreenshot();
        ToolUtils::ShowBanner();
        if (Random::Range(0, 3) == 1) ToolUtils::ShowInterstitial();
    } catch (const std::exception&) {
        Log::Info("");
    }
}

void WvtNativeShare::OnNativeShareCancel(std::string result) {
    // Cancelling leaves the frame and the screenshot alone, so the user can choose again.
    if (onShareCancel) onShareCancel(result);
}

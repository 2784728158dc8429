/*
 * Passes the game's ad requests on to a CustomAdmob component on the same object. Init must run
 * first: until then the show calls do nothing, the ready queries return false and the banner
 * height is 0. A reward video watched to the end comes back through CompleteMethod, which counts
 * it and raises the shared reward event.
 */
#include "framework/services/AdsController.h"

#include "engine/input/Input.h"
#include "framework/services/CustomAdmob.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

using namespace engine;

ENGINE_REGISTER(AdsController)

void AdsController::Describe(TypeBuilder<AdsController>& t) {
    t.Method("CompleteMethod", &AdsController::CompleteMethod);
}

void AdsController::Awake() {
    sInstance = this;
}

void AdsController::OnDestroy() {
    // Another controller's Awake may have taken the slot since, and its reference must stay.
    if (sInstance.Get() == this) sInstance = nullptr;
}

void AdsController::Init() {
    CustomAdmob* admob = GetGameObject().GetComponent<CustomAdmob>();
    // Added only when missing, so a repeated Init keeps using the same component.
    if (!admob) admob = GetGameObject().AddComponent<CustomAdmob>();
    mAdmob = admob;
    admob->InitializeAds("0", "0", {AdPlatformSettings{}});
}

void AdsController::ShowBanner() {
    if (CustomAdmob* a = mAdmob.Get())
        a->ShowBanner(BannerPosition::Top, BannerType::SmartBanner, nullptr);
}

void AdsController::HideBanner() {
    if (CustomAdmob* a = mAdmob.Get()) a->HideBanner();
}

int AdsController::BannerHeight() const {
    const CustomAdmob* a = mAdmob.Get();
    return a ? a->GetBannerHeight() : 0;
}

void AdsController::ShowInterstitial() {
    if (CustomAdmob* a = mAdmob.Get()) a->ShowInterstitial(CustomAdmob::InterstitialClosed{});
}

void AdsController::ShowRewardVideo() {
    CustomAdmob* a = mAdmob.Get();
    if (!a) return;
    // The video may outlast this component, so the callback holds a Ref and does nothing once the
    // controller is gone.
    Ref<AdsController> self(this);
    a->ShowRewardVideo(CustomAdmob::CompleteMethod([self](bool completed) {
        if (AdsController* c = self.Get()) c->CompleteMethod(completed);
    }));
}

void AdsController::CompleteMethod(bool completed) {
    // A video broken off early neither counts nor raises the event.
    if (!completed) return;
    game_model::GameManager::Instance().AddWatchAdsCount(1);
    if (!ToolUtils::OnCompleteRewardVideoEvent.Empty())
        ToolUtils::OnCompleteRewardVideoEvent.Raise(100);
}

bool AdsController::IsRewardReady() const {
    const CustomAdmob* a = mAdmob.Get();
    return a && a->IsRewardVideoAvailable();
}

bool AdsController::IsInterstitialReady() const {
    const CustomAdmob* a = mAdmob.Get();
    return a && a->IsInterstitialAvailable();
}

void AdsController::Update() {
    if (Input::GetKeyUp(Input::Key::Escape)) Log::Info("Escape-----------------");
}

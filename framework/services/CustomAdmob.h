#pragma once
// The ad adapter: initialises the network once, keeps one rewarded and one interstitial ad
// loaded, shows them and a top banner when asked, reloads 30 s after a failure to show (at
// most 10 times in a row) and reports show results on the main thread one frame after the
// application regains focus.
//
// The network's answers come on its own threads. They only touch the shared state below
// (atomics, and a mutex around the loaded ads); the per-frame call and the focus handler
// read the flags on the main thread and do the rest.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Core.h"
#include "framework/services/AdNetwork.h"

enum class BannerPosition { Top, Bottom };
enum class BannerType { Banner, SmartBanner, Adaptive };

struct AdPlatformSettings {
    std::string platform = "Android";
    std::string interstitialId = "local-interstitial";
    std::string bannerId = "local-banner";
    std::string rewardedId = "local-rewarded";
    bool directedForChildren = true;
};

class CustomAdmob : public engine::Component {
    ENGINE_COMPONENT(CustomAdmob, engine::Component)
public:
    static constexpr int maxRetryCount = 10;
    static constexpr float kReloadDelay = 30.0f;

    using CompleteMethod = std::function<void(bool)>;
    using CompleteMethodWithAdvertiser = std::function<void(bool, const std::string&)>;
    using InterstitialClosed = std::function<void()>;
    using InterstitialClosedWithAdvertiser = std::function<void(const std::string&)>;
    using DisplayResultMethod = std::function<void(bool, BannerPosition, BannerType)>;

    std::string rewardedVideoId, interstitialId, bannerId;
    std::string consent = "0", ccpaConsent = "0";
    bool directedForChildren = false;
    bool debug = false;

    void InitializeAds(const std::string& userConsent, const std::string& ccpa,
                       const std::vector<AdPlatformSettings>& platformSettings);
    bool Initialized() const { return mState->initialized.load(); }
    bool IsRewardVideoAvailable() const;
    void ShowRewardVideo(CompleteMethod complete);
    void ShowRewardVideo(CompleteMethodWithAdvertiser complete);
    bool IsInterstitialAvailable() const;
    void ShowInterstitial(InterstitialClosed closed);
    void ShowInterstitial(InterstitialClosedWithAdvertiser closed);
    bool IsBannerAvailable() const { return true; }
    void ShowBanner(BannerPosition position, BannerType bannerType, DisplayResultMethod result);
    void HideBanner();
    bool BannerAlreadyUsed() const { return mBannerUsed; }
    void ResetBannerUsage() { mBannerUsed = false; }
    void UpdateConsent(const std::string& userConsent, const std::string& ccpa);
    int GetBannerHeight() const;
    bool HasBannerView() const { return mBannerView; }

    void LoadRewardedVideo();
    void LoadInterstitial();
    // A fresh banner view at the top, whatever the position and type asked; its events only
    // write log lines, so a shown banner is never marked loaded by the network.
    void LoadBanner(BannerPosition position, BannerType bannerType);
    // A bare request: the desktop's requests carry no consent or targeting data.
    struct AdRequest {};
    static AdRequest CreateRequest() { return {}; }
    // Handlers nothing wires to the view: mark the banner loaded and report it shown, or drop
    // the view and report it not shown. Each reports once.
    void BannerLoadSucces();
    void BannerLoadFailed(const std::string& error);
    // Waits `reloadTime` seconds, then loads an interstitial.
    engine::Coroutine ReloadInterstitial(float reloadTime);

    // Flags and counters as the main thread sees them (tests and the state dump).
    bool TriggerRewardedVideoCallback() const { return mState->triggerRewardedVideoCallback; }
    bool TriggerInterstitialCallback() const { return mState->triggerInterstitialCallback; }
    bool TriggerCompleteMethod() const { return mState->triggerCompleteMethod; }
    bool RewardedVideoFailedToLoad() const { return mState->rewardedVideoFailedToLoad; }
    bool InterstitialFailedToLoad() const { return mState->interstitialFailedToLoad; }
    int CurrentRetryRewardedVideo() const { return mState->currentRetryRewardedVideo; }
    int CurrentRetryInterstitial() const { return mState->currentRetryInterstitial; }
    bool HasRewardedVideo() const;
    bool HasInterstitial() const;

    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<CustomAdmob>& t);

private:
    // Everything the network's threads may touch; outlives the component while they run.
    struct State {
        std::shared_ptr<AdNetwork> network;
        std::string rewardedId, interstitialId;
        bool debug = false;
        std::atomic<bool> initialized{false};
        std::atomic<bool> triggerRewardedVideoCallback{false};
        std::atomic<bool> triggerInterstitialCallback{false};
        std::atomic<bool> triggerCompleteMethod{false};
        std::atomic<bool> rewardedVideoFailedToLoad{false};
        std::atomic<bool> interstitialFailedToLoad{false};
        std::atomic<int> currentRetryRewardedVideo{0};
        std::atomic<int> currentRetryInterstitial{0};
        mutable std::mutex adsMutex;
        std::shared_ptr<LoadedAd> rewardedVideo;
        std::shared_ptr<LoadedAd> interstitial;
        std::shared_ptr<LoadedAd> banner;
    };
    // The loaded rewarded or interstitial ad when it can be shown now, with the callbacks
    // stored under the same lock, so no callback is kept for a show that does not happen.
    std::shared_ptr<LoadedAd> TakeShowable(std::shared_ptr<LoadedAd> State::*slot,
                                           const std::function<void()>& store);
    // Shows a rewarded ad taken by TakeShowable and arms the reward notices.
    void ShowTakenRewardVideo(std::shared_ptr<LoadedAd> ad);
    // Destroys the banner view and forgets it, its handlers first.
    void DropBanner();
    static void LoadRewarded(const std::shared_ptr<State>& state);
    static void LoadInterstitialAd(const std::shared_ptr<State>& state);
    static void InitComplete(const std::shared_ptr<State>& state);
    engine::Coroutine DeliverRewarded(bool watched);
    engine::Coroutine DeliverInterstitial();
    std::string Advertiser() const;

    std::shared_ptr<State> mState = std::make_shared<State>();
    CompleteMethod OnCompleteMethod;
    CompleteMethodWithAdvertiser OnCompleteMethodWithAdvertiser;
    InterstitialClosed OnInterstitialClosed;
    InterstitialClosedWithAdvertiser OnInterstitialClosedWithAdvertiser;
    DisplayResultMethod DisplayResult;
    BannerPosition mPosition = BannerPosition::Top;
    BannerType mBannerType = BannerType::SmartBanner;
    bool mBannerView = false;
    bool mBannerLoaded = false;
    bool mBannerUsed = false;
    bool mForceReload = false;
};

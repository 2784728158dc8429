/*
 * Drives ads between the game's main thread and a network that answers on its own threads.
 * InitializeAds comes first, since loads are skipped without a network: it picks the ids and, once
 * the network is ready, starts the first loads. A loaded rewarded or interstitial ad lands in the
 * shared State, a show call takes it from there, and its Closed event requests the next one.
 * Network lambdas hold State weakly and set flags in it; Update turns failure flags into delayed
 * reloads, and OnApplicationFocus turns show flags into callbacks to the game.
 */
#include "framework/services/CustomAdmob.h"

using namespace engine;

ENGINE_REGISTER(CustomAdmob)

void CustomAdmob::Describe(TypeBuilder<CustomAdmob>& t) {
    t.Setting("rewardedVideoId", &CustomAdmob::rewardedVideoId)
        .Setting("interstitialId", &CustomAdmob::interstitialId)
        .Setting("bannerId", &CustomAdmob::bannerId)
        .Method("LoadRewardedVideo", &CustomAdmob::LoadRewardedVideo)
        .Method("LoadInterstitial", &CustomAdmob::LoadInterstitial);
}

void CustomAdmob::InitializeAds(const std::string& userConsent, const std::string& ccpa,
                                const std::vector<AdPlatformSettings>& platformSettings) {
    if (mState->initialized) return;
    // The first Android row wins and the rest are skipped. With rows for iOS, Android and Android
    // again, the second row supplies the ids; with no Android row the fields keep their earlier
    // values.
    for (const AdPlatformSettings& row : platformSettings) {
        if (row.platform != "Android") continue;
        interstitialId = row.interstitialId;
        bannerId = row.bannerId;
        rewardedVideoId = row.rewardedId;
        directedForChildren = row.directedForChildren;
        break;
    }
    // Kept for the log only: requests carry no consent or targeting data.
    consent = userConsent == "1" ? "1" : "0";
    ccpaConsent = ccpa == "1" ? "1" : "0";
    if (debug) {
        Log::Info("LocalAds Start Initialization");
        Log::Info("LocalAds Interstitial ID: " + interstitialId + " Banner ID: " + bannerId +
                  " Rewarded Video ID: " + rewardedVideoId +
                  " Directed for children: " + (directedForChildren ? "True" : "False"));
    }
    mState->network = AdNetwork::Current();
    // Copied into State before Initialize, because InitComplete reads the ids and the debug flag
    // from there and may run on another thread.
    mState->rewardedId = rewardedVideoId;
    mState->interstitialId = interstitialId;
    mState->debug = debug;
    std::weak_ptr<State> weak = mState;
    mState->network->Initialize([weak] {
        if (auto state = weak.lock()) InitComplete(state);
    });
    mState->initialized = true;
}

// Starts the first load of each kind that has an id. With a rewarded id and an empty interstitial
// id, just the rewarded ad is requested.
void CustomAdmob::InitComplete(const std::shared_ptr<State>& state) {
    if (state->debug) Log::Info("LocalAds Init Complete");
    if (!state->rewardedId.empty()) LoadRewarded(state);
    if (!state->interstitialId.empty()) LoadInterstitialAd(state);
}

// Does nothing until InitializeAds has set the network. Update reaches this through a delayed
// Invoke.
void CustomAdmob::LoadRewardedVideo() {
    if (mState->network) LoadRewarded(mState);
}

void CustomAdmob::LoadInterstitial() {
    if (mState->network) LoadInterstitialAd(mState);
}

// The load answers and the ad's events run on the network's threads.
void CustomAdmob::LoadRewarded(const std::shared_ptr<State>& state) {
    if (state->debug) Log::Info("LocalAds Start Loading Rewarded Video");
    std::weak_ptr<State> weak = state;
    state->network->Load(
        AdKind::Rewarded, state->rewardedId,
        [weak](std::shared_ptr<LoadedAd> ad, const std::string& error) {
            auto s = weak.lock();
            if (!s) return;
            if (!error.empty()) {
                Log::Info("Rewarded ad failed to load with error: " + error);
                return;
            }
            if (!ad) {
                Log::Info("Rewarded ad failed to load.");
                return;
            }
            Log::Info("Rewarded ad loaded.");
            AdEvents events;
            events.Opened = [weak] {
                Log::Info("Rewarded ad opening.");
                if (auto st = weak.lock()) st->currentRetryRewardedVideo = 0;
            };
            events.Closed = [weak] {
                Log::Info("Rewarded ad closed.");
                // Closing requests the next ad, which keeps one ready without a call from the
                // game. This works on State alone, since the event does not run on the main
                // thread.
                if (auto st = weak.lock()) LoadRewarded(st);
            };
            events.Impression = [] { Log::Info("Rewarded ad recorded an impression."); };
            events.Click = [] { Log::Info("Rewarded ad recorded a click."); };
            events.FailedToShow = [weak](const std::string& message) {
                Log::Info("Rewarded ad failed to show with error: " + message);
                auto st = weak.lock();
                if (!st) return;
                // Raises the counter by one unless it has reached the limit. A failed exchange
                // reloads count with the current value, so the loop retries with fresh data; a
                // successful one leaves the old value in it. Failures that find 0 to 9 therefore
                // request a reload, while one that finds 10 leaves the counter and the flag alone.
                int count = st->currentRetryRewardedVideo.load();
                while (count < maxRetryCount &&
                       !st->currentRetryRewardedVideo.compare_exchange_weak(count, count + 1)) {
                }
                if (count < maxRetryCount) st->rewardedVideoFailedToLoad = true;
            };
            events.Paid = [weak](const std::string& currency, long long value) {
                Log::Info(fmt::format("{0} (currency: {1}, value: {2}",
                                      "Rewarded ad received a paid event.", currency, value));
                if (auto st = weak.lock()) st->triggerCompleteMethod = false;
            };
            // Handlers go on before the ad is stored: once it is in State the main thread can show
            // it, and an event raised without them would be lost.
            ad->SetEvents(std::move(events));
            const std::lock_guard lock(s->adsMutex);
            s->rewardedVideo = std::move(ad);
        });
}

void CustomAdmob::LoadInterstitialAd(const std::shared_ptr<State>& state) {
    if (state->debug) Log::Info("LocalAds Start Loading Interstitial");
    {
        const std::lock_guard lock(state->adsMutex);
        if (state->interstitial) state->interstitial->Destroy();
    }
    std::weak_ptr<State> weak = state;
    state->network->Load(
        AdKind::Interstitial, state->interstitialId,
        [weak](std::shared_ptr<LoadedAd> ad, const std::string& error) {
            auto s = weak.lock();
            if (!s) return;
            if (!error.empty()) {
                Log::Info("Interstitial ad failed to load with error: " + error);
                return;
            }
            if (!ad) {
                Log::Info("Interstitial ad failed to load.");
                return;
            }
            Log::Info("Interstitial ad loaded.");
            AdEvents events;
            events.Opened = [weak] {
                Log::Info("Interstitial ad opening.");
                if (auto st = weak.lock()) st->currentRetryInterstitial = 0;
            };
            events.Closed = [weak] {
                Log::Info("Interstitial ad closed.");
                if (auto st = weak.lock()) LoadInterstitialAd(st);
            };
            events.Impression = [] { Log::Info("Interstitial ad recorded an impression."); };
            events.Click = [] { Log::Info("Interstitial ad recorded a click."); };
            events.FailedToShow = [weak](const std::string& message) {
                Log::Info("Interstitial ad failed to show with error: " + message);
                auto st = weak.lock();
                if (!st) return;
                int count = st->currentRetryInterstitial.load();
                while (count < maxRetryCount &&
                       !st->currentRetryInterstitial.compare_exchange_weak(count, count + 1)) {
                }
                if (count < maxRetryCount) st->interstitialFailedToLoad = true;
            };
            events.Paid = [](const std::string& currency, long long value) {
                Log::Info(fmt::format("{0} (currency: {1}, value: {2}",
                                      "Interstitial ad received a paid event.", currency, value));
            };
            ad->SetEvents(std::move(events));
            const std::lock_guard lock(s->adsMutex);
            s->interstitial = std::move(ad);
        });
}

// Tells that an ad object is held, even one that cannot be shown now; IsRewardVideoAvailable also
// asks the ad itself. Both lock because a load answer may replace the pointer meanwhile.
bool CustomAdmob::HasRewardedVideo() const {
    const std::lock_guard lock(mState->adsMutex);
    return mState->rewardedVideo != nullptr;
}

bool CustomAdmob::HasInterstitial() const {
    const std::lock_guard lock(mState->adsMutex);
    return mState->interstitial != nullptr;
}

bool CustomAdmob::IsRewardVideoAvailable() const {
    const std::lock_guard lock(mState->adsMutex);
    return mState->rewardedVideo && mState->rewardedVideo->CanShowAd();
}

bool CustomAdmob::IsInterstitialAvailable() const {
    const std::lock_guard lock(mState->adsMutex);
    return mState->interstitial && mState->interstitial->CanShowAd();
}

// The slot argument names the State member to look at, so one routine serves both kinds. The store
// function runs while adsMutex is held and must not lock it again. The ad comes back as a shared
// copy: it stays alive if a load replaces it, and the caller can show it after the lock is
// released.
std::shared_ptr<LoadedAd> CustomAdmob::TakeShowable(std::shared_ptr<LoadedAd> State::*slot,
                                                    const std::function<void()>& store) {
    const std::lock_guard lock(mState->adsMutex);
    const std::shared_ptr<LoadedAd>& ad = (*mState).*slot;
    if (!ad || !ad->CanShowAd()) return nullptr;
    store();
    return ad;
}

void CustomAdmob::ShowTakenRewardVideo(std::shared_ptr<LoadedAd> ad) {
    if (!ad) return;
    // Both flags are raised before Show, because the reward can arrive on another thread at once.
    // Raised afterwards, triggerCompleteMethod could overwrite the reward's false and the video
    // would be reported as not watched.
    mState->triggerCompleteMethod = true;
    mState->triggerRewardedVideoCallback = true;
    std::weak_ptr<State> weak = mState;
    ad->Show([weak](int amount) {
        // False means the reward was earned: OnApplicationFocus passes the opposite of this flag
        // on as watched.
        if (auto st = weak.lock()) st->triggerCompleteMethod = false;
        Log::Info("Rewarded ad granted a reward: " + std::to_string(amount));
    });
}

void CustomAdmob::ShowRewardVideo(CompleteMethod complete) {
    std::shared_ptr<LoadedAd> ad =
        TakeShowable(&State::rewardedVideo, [&] { OnCompleteMethod = std::move(complete); });
    ShowTakenRewardVideo(std::move(ad));
}

void CustomAdmob::ShowRewardVideo(CompleteMethodWithAdvertiser complete) {
    std::shared_ptr<LoadedAd> ad = TakeShowable(&State::rewardedVideo, [&] {
        // An empty callback leaves the stored one untouched, whereas the overload above stores
        // whatever it gets. The two kinds have separate fields, and DeliverRewarded calls both if
        // both are set.
        if (complete) OnCompleteMethodWithAdvertiser = std::move(complete);
    });
    ShowTakenRewardVideo(std::move(ad));
}

void CustomAdmob::ShowInterstitial(InterstitialClosed closed) {
    std::shared_ptr<LoadedAd> ad =
        TakeShowable(&State::interstitial, [&] { OnInterstitialClosed = std::move(closed); });
    if (!ad) return;
    mState->triggerInterstitialCallback = true;
    ad->Show(nullptr);
}

void CustomAdmob::ShowInterstitial(InterstitialClosedWithAdvertiser closed) {
    std::shared_ptr<LoadedAd> ad = TakeShowable(&State::interstitial, [&] {
        if (closed) OnInterstitialClosedWithAdvertiser = std::move(closed);
    });
    if (!ad) return;
    mState->triggerInterstitialCallback = true;
    ad->Show(nullptr);
}

void CustomAdmob::ShowBanner(BannerPosition position, BannerType bannerType,
                             DisplayResultMethod result) {
    mBannerLoaded = false;
    mBannerUsed = true;
    DisplayResult = std::move(result);
    // A view that already matches is reused and reported at once; otherwise a new one is loaded
    // and the result callback waits in DisplayResult. A first call for Top and SmartBanner has no
    // view and loads; an identical call straight after finds the view and calls back with true.
    if (!mBannerView || position != mPosition || bannerType != mBannerType || mForceReload) {
        LoadBanner(position, bannerType);
        return;
    }
    mBannerLoaded = true;
    if (debug) Log::Info("LocalAds Show Banner");
    // The callback is taken out before it runs, so it fires once and may itself call ShowBanner
    // without its new callback being wiped.
    if (auto cb = std::exchange(DisplayResult, nullptr)) cb(true, position, bannerType);
}

void CustomAdmob::LoadBanner(BannerPosition position, BannerType bannerType) {
    mPosition = position;
    mBannerType = bannerType;
    {
        const std::lock_guard lock(mState->adsMutex);
        if (mState->banner) mState->banner->Destroy();
        mState->banner = nullptr;
    }
    // The desktop draws no banner: the view is a placeholder whose load only logs.
    mBannerView = true;
    if (debug) Log::Info("LocalAds Load Banner");
    // Without a network the placeholder still counts as a view, so GetBannerHeight already returns
    // 50.
    if (!mState->network) return;
    std::weak_ptr<State> weak = mState;
    mState->network->Load(
        AdKind::Banner, bannerId, [weak](std::shared_ptr<LoadedAd> ad, const std::string& error) {
            auto s = weak.lock();
            if (!s) return;
            if (!error.empty() || !ad) {
                Log::Info("Banner ad failed to load with error: " +
                          (error.empty() ? std::string("no ad") : error));
                return;
            }
            Log::Info("Banner ad loaded.");
            AdEvents events;
            events.Opened = [] { Log::Info("Banner ad opening."); };
            events.Closed = [] { Log::Info("Banner ad closed."); };
            events.Impression = [] { Log::Info("Banner ad recorded an impression."); };
            events.Click = [] { Log::Info("Banner ad recorded a click."); };
            events.Paid = [](const std::string& currency, long long value) {
                Log::Info(fmt::format("{0} (currency: {1}, value: {2}",
                                      "Banner ad received a paid event.", currency, value));
            };
            ad->SetEvents(std::move(events));
            const std::lock_guard lock(s->adsMutex);
            s->banner = std::move(ad);
        });
}

void CustomAdmob::BannerLoadSucces() {
    mBannerLoaded = true;
    if (debug) Log::Info("LocalAds Banner Loaded");
    if (auto cb = std::exchange(DisplayResult, nullptr)) cb(true, mPosition, mBannerType);
}

void CustomAdmob::BannerLoadFailed(const std::string& error) {
    if (debug) Log::Info("LocalAds Banner Failed To Load " + error);
    DropBanner();
    mBannerLoaded = false;
    if (auto cb = std::exchange(DisplayResult, nullptr)) cb(false, mPosition, mBannerType);
}

Coroutine CustomAdmob::ReloadInterstitial(float reloadTime) {
    co_await WaitForSeconds(reloadTime);
    if (debug) Log::Info("LocalAds Reload Interstitial");
    LoadInterstitial();
}

void CustomAdmob::DropBanner() {
    {
        const std::lock_guard lock(mState->adsMutex);
        if (mState->banner) {
            mState->banner->SetEvents({});
            mState->banner->Destroy();
        }
        mState->banner = nullptr;
    }
    mBannerView = false;
}

void CustomAdmob::HideBanner() {
    if (!mBannerView) return;
    // A banner marked loaded keeps its view, and the next ShowBanner with the same position and
    // type reuses it. One still pending is reported as not shown and dropped, and mForceReload
    // makes the next ShowBanner load afresh.
    if (mBannerLoaded) {
        mForceReload = false;
        return;
    }
    if (auto cb = std::exchange(DisplayResult, nullptr)) cb(false, mPosition, mBannerType);
    DropBanner();
    mForceReload = true;
}

void CustomAdmob::UpdateConsent(const std::string& userConsent, const std::string& ccpa) {
    consent = userConsent == "1" ? "1" : "0";
    ccpaConsent = ccpa == "1" ? "1" : "0";
    Log::Info("LocalAds Update consent to " + consent + " and CCPA consent to " + ccpaConsent);
}

int CustomAdmob::GetBannerHeight() const {
    return mBannerView ? 50 : 0;
}

void CustomAdmob::Update() {
    // Reading and clearing in one step means a failure raised meanwhile is kept for the next
    // frame. Two failures of one kind before the same frame give a single reload.
    if (mState->interstitialFailedToLoad.exchange(false))
        Invoke(&CustomAdmob::LoadInterstitial, kReloadDelay);
    if (mState->rewardedVideoFailedToLoad.exchange(false))
        Invoke(&CustomAdmob::LoadRewardedVideo, kReloadDelay);
}

void CustomAdmob::OnApplicationFocus(bool focused) {
    if (!focused) return;
    // Clearing the flag here gives each show at most one delivery, however often focus comes and
    // goes. Whether the video was watched is settled now, before the one-frame wait in
    // DeliverRewarded.
    if (mState->triggerRewardedVideoCallback.exchange(false))
        StartCoroutine(DeliverRewarded(!mState->triggerCompleteMethod));
    if (mState->triggerInterstitialCallback.exchange(false)) StartCoroutine(DeliverInterstitial());
}

std::string CustomAdmob::Advertiser() const {
    return mState->network ? mState->network->Name() : "LocalAds";
}

Coroutine CustomAdmob::DeliverRewarded(bool watched) {
    co_await NextFrame();
    // Each field is emptied before its callback runs, so a callback that starts another show can
    // store its successor there.
    if (auto cb = std::exchange(OnCompleteMethod, nullptr)) cb(watched);
    if (auto cb = std::exchange(OnCompleteMethodWithAdvertiser, nullptr)) cb(watched, Advertiser());
}

Coroutine CustomAdmob::DeliverInterstitial() {
    co_await NextFrame();
    if (auto cb = std::exchange(OnInterstitialClosed, nullptr)) cb();
    if (auto cb = std::exchange(OnInterstitialClosedWithAdvertiser, nullptr)) cb(Advertiser());
}

// The new State is a usable one rather than null, since the other methods read through mState
// unchecked. Having no network, it turns later loads into no-ops.
void CustomAdmob::OnDestroy() {
    // Late answers from the network find no state and do nothing.
    mState = std::make_shared<State>();
}

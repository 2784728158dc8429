#pragma once
// Forwards the game's ad requests to the adapter on the same object. The launch adds it to
// the library object and calls Init once.
#include "engine/core/Core.h"

class CustomAdmob;

class AdsController : public engine::Component {
    ENGINE_COMPONENT(AdsController, engine::Component)
public:
    static AdsController* Instance() { return sInstance.Get(); }

    void Init();
    void ShowBanner();
    void HideBanner();
    int BannerHeight() const;
    void ShowInterstitial();
    void ShowRewardVideo();
    // A finished video counts towards the saved total and tells the listeners.
    void CompleteMethod(bool completed);
    bool IsRewardReady() const;
    bool IsInterstitialReady() const;
    CustomAdmob* Adapter() const { return mAdmob.Get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<AdsController>& t);

private:
    static inline engine::Ref<AdsController> sInstance;
    engine::Ref<CustomAdmob> mAdmob;
};

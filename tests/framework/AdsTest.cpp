/*
 * Runs the ad code against a fake network that answers from real threads. AdsController and its
 * CustomAdmob adapter ask the fake to load or show; its answers set flags on worker threads, and
 * later frames and focus changes on the test thread turn these into callbacks. Tests therefore
 * follow a fixed order: make the request, call Settle so the answers have arrived, then run Frames
 * or NotifyFocus and check. The fake's atomics steer its answers and count its loads.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "FrameworkFixture.h"
#include "framework/services/AdNetwork.h"
#include "framework/services/AdsController.h"
#include "framework/services/CustomAdmob.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

using namespace engine;
using game_model::GameManager;

namespace fwtest {
namespace {

// A network whose answers all come from worker threads, as the phone SDK's do.
class ThreadedFakeNetwork : public AdNetwork {
public:
    // A loaded ad that always leads back to its network, whose fields decide the outcome. The
    // mutex guards `events`, which may be set and read on different threads.
    struct Ad : LoadedAd {
        ThreadedFakeNetwork* net;
        std::mutex mutex;
        AdEvents events;
        explicit Ad(ThreadedFakeNetwork* n) : net(n) {}
        // Each check spends one of the network's showable answers; a negative count never
        // runs out. The network may withdraw an ad between two checks of the same show.
        bool CanShowAd() const override {
            // Takes one from a positive count without ever going below zero; a failed exchange
            // reloads `left` and tries again. `left` ends as the value before the decrement: a
            // count of 1 answers true and becomes 0, the next check answers false, and -1 answers
            // true unchanged.
            int left = net->showableChecks.load();
            while (left > 0 && !net->showableChecks.compare_exchange_weak(left, left - 1)) {
            }
            return left != 0;
        }
        void SetEvents(AdEvents e) override {
            const std::lock_guard lock(mutex);
            events = std::move(e);
        }
        void Show(std::function<void(int)> onReward) override {
            // Copies the handlers and releases the lock before posting, so no handler runs with
            // the mutex held and a later SetEvents cannot alter a show already under way.
            AdEvents e;
            {
                const std::lock_guard lock(mutex);
                e = events;
            }
            // The task captures the network rather than the ad, so it stays valid if the ad is
            // released before the thread runs.
            ThreadedFakeNetwork* n = net;
            n->Post([n, e, onReward] {
                // A failed show reports just that; neither Opened nor Closed follows.
                if (n->failShow) {
                    e.FailedToShow("no fill");
                    return;
                }
                e.Opened();
                // The reward comes between opening and closing. With `reward` off the video closes
                // early, as if the user had skipped it.
                if (n->reward && onReward) onReward(5);
                e.Closed();
            });
        }
        void Destroy() override {}
    };

    // Threads must be joined before the members they use go away; destroying a joinable
    // std::thread would also end the process.
    ~ThreadedFakeNetwork() override { Join(); }
    std::string Name() const override { return "FakeAds"; }
    bool IsReachable() const override { return reachable; }
    void Initialize(std::function<void()> done) override { Post(std::move(done)); }
    // The counter goes up at the request, on the caller's thread, while the ad arrives later from
    // a worker. Loads always succeed here.
    void Load(AdKind kind, const std::string&, LoadDone done) override {
        (kind == AdKind::Rewarded       ? rewardedLoads
         : kind == AdKind::Interstitial ? interstitialLoads
                                        : bannerLoads)++;
        Post([this, done] {
            auto ad = std::make_shared<Ad>(this);
            done(ad, "");
        });
    }
    // May be called from a worker, hence the lock. `pending` rises before the thread starts and
    // falls after fn returns, so when fn posts more work the count does not touch zero in between.
    void Post(std::function<void()> fn) {
        const std::lock_guard lock(mutex);
        pending++;
        threads.emplace_back([this, fn] {
            fn();
            pending--;
        });
    }
    void Join() {
        std::vector<std::thread> all;
        {
            // Takes the list under the lock but joins outside it: a worker that calls Post needs
            // the same mutex, and holding it while waiting would deadlock.
            const std::lock_guard lock(mutex);
            all.swap(threads);
        }
        for (auto& t : all) t.join();
    }
    // Waits until every answer, and the answers they started, have come.
    void Settle() {
        // Polls in steps of 1 ms, up to 2000 times, then joins what has been started. Waiting on
        // `pending` first lets chained answers add their threads before the list is taken.
        for (int i = 0; i < 2000 && pending.load() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Join();
    }

    // Atomic because the test thread writes these while workers read them.
    std::atomic<bool> failShow{false}, reward{true}, reachable{true};
    std::atomic<int> rewardedLoads{0}, interstitialLoads{0}, bannerLoads{0}, pending{0};
    // Number of CanShowAd calls that still answer true; negative means no limit.
    std::atomic<int> showableChecks{-1};
    std::mutex mutex;
    std::vector<std::thread> threads;
};

// Stands in for the hint bubble and remembers the last text and duration.
class TestBubble : public game_model::HintBubble {
    ENGINE_COMPONENT(TestBubble, game_model::HintBubble)
public:
    std::string text;
    float time = 0;
    void Show(const std::string& t, float s, bool) override {
        text = t;
        time = s;
    }
};

class AdsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        mNet = std::make_shared<ThreadedFakeNetwork>();
        // The fake must be current before Init, which starts the first loads. Settling afterwards
        // means each test begins with a rewarded video and an interstitial ready.
        AdNetwork::SetCurrent(mNet);
        GameObject* lib = GameObject::Create("_LibraryVantor_");
        mAds = lib->AddComponent<AdsController>();
        mAds->Init();
        mNet->Settle();
        mAdmob = mAds->Adapter();
    }
    void TearDown() override {
        // Outstanding answers are let in while their receivers still exist; the world goes next
        // and the network last.
        mNet->Settle();
        mWorld.reset();
        AdNetwork::SetCurrent(nullptr);
        FrameworkTest::TearDown();
    }
    std::shared_ptr<ThreadedFakeNetwork> mNet;
    AdsController* mAds = nullptr;
    CustomAdmob* mAdmob = nullptr;
};

TEST_F(AdsTest, InitLoadsOneOfEachKindFromWorkerThreads) {
    ASSERT_NE(mAdmob, nullptr);
    EXPECT_TRUE(mAdmob->HasRewardedVideo());
    EXPECT_TRUE(mAdmob->HasInterstitial());
    EXPECT_EQ(mNet->rewardedLoads, 1);
    EXPECT_EQ(mNet->interstitialLoads, 1);
}

TEST_F(AdsTest, WatchedFlagIsDeliveredOneFrameAfterFocus) {
    struct Case {
        bool reward;
        bool watched;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        mNet->reward = c.reward;
        // An optional tells "not called yet" apart from "called with false".
        std::optional<bool> result;
        mAdmob->ShowRewardVideo(CustomAdmob::CompleteMethod([&](bool w) { result = w; }));
        mNet->Settle();  // opened, (reward), closed and the reload all ran on other threads
        EXPECT_TRUE(mAdmob->TriggerRewardedVideoCallback());
        // This flag is the opposite of "watched": it is set when the video closed without a
        // reward.
        EXPECT_EQ(mAdmob->TriggerCompleteMethod(), !c.reward);
        Frames(2);
        EXPECT_FALSE(result.has_value()) << "nothing before focus returns";
        // Regaining focus only arms the delivery; the callback itself runs in the next frame.
        mWorld->NotifyFocus(true);
        EXPECT_FALSE(result.has_value());
        Frames(1);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.watched);
    }
}

TEST_F(AdsTest, FailuresToShowReloadAfter30sOnlyTenTimesInARow) {
    mNet->failShow = true;
    for (int i = 0; i < 12; ++i) {
        mAdmob->ShowRewardVideo(CustomAdmob::CompleteMethod([](bool) {}));
        mNet->Settle();
        Frames(1);  // the per-frame call reads the flag and schedules the reload
    }
    // Twelve failures in a row, but the counter stops at ten. The single load so far is the one
    // made by Init.
    EXPECT_EQ(mAdmob->CurrentRetryRewardedVideo(), 10);
    EXPECT_EQ(mNet->rewardedLoads, 1) << "no reload before 30 s";
    Frames(95, 1.0f / 3);  // a frame is at most a third of a second: about 31.7 s
    mNet->Settle();
    // One reload for each of the first ten failures, none for the last two.
    EXPECT_EQ(mNet->rewardedLoads.load(), 11);
    EXPECT_FALSE(mAdmob->RewardedVideoFailedToLoad());
}

TEST_F(AdsTest, ShowWithNothingLoadedChangesNoFlag) {
    GameObject* other = GameObject::Create("Other");
    // A second adapter that was never initialised, so it has no ad to show. A flag set here would
    // make later frames report a show that did not happen.
    auto* fresh = other->AddComponent<CustomAdmob>();
    fresh->ShowRewardVideo(CustomAdmob::CompleteMethod([](bool) {}));
    fresh->ShowInterstitial(CustomAdmob::InterstitialClosed([] {}));
    EXPECT_FALSE(fresh->TriggerRewardedVideoCallback());
    EXPECT_FALSE(fresh->TriggerCompleteMethod());
    EXPECT_FALSE(fresh->TriggerInterstitialCallback());
}

TEST_F(AdsTest, PlainCallbackIsKeptOnlyWithTheShowItBelongsTo) {
    // The ad is showable at the first check only: a show that checked twice would keep the
    // plain callback for a show that never went out, and hand it a later show's result.
    struct Case {
        const char* name;
        // showPlain registers the counting callback; showOther shows the same kind of ad with an
        // empty callback of the other form, which gives a leftover plain callback the chance to
        // fire.
        std::function<void(int&)> showPlain;
        std::function<void()> showOther;
        std::function<bool()> triggered;
    };
    const Case cases[] = {
        {"rewarded",
         [&](int& calls) {
             mAdmob->ShowRewardVideo(CustomAdmob::CompleteMethod([&calls](bool) { ++calls; }));
         },
         [&] { mAdmob->ShowRewardVideo(CustomAdmob::CompleteMethodWithAdvertiser()); },
         [&] { return mAdmob->TriggerRewardedVideoCallback(); }},
        {"interstitial",
         [&](int& calls) {
             mAdmob->ShowInterstitial(CustomAdmob::InterstitialClosed([&calls] { ++calls; }));
         },
         [&] { mAdmob->ShowInterstitial(CustomAdmob::InterstitialClosedWithAdvertiser()); },
         [&] { return mAdmob->TriggerInterstitialCallback(); }},
    };
    for (const Case& c : cases) {
        int calls = 0;
        mNet->showableChecks = 1;
        c.showPlain(calls);
        mNet->Settle();
        EXPECT_TRUE(c.triggered()) << c.name << ": the one check passed, so the show went out";
        mWorld->NotifyFocus(true);
        Frames(2);
        EXPECT_EQ(calls, 1) << c.name;

        // Withdrawn before the check: nothing is kept for the next show to deliver.
        mNet->showableChecks = 0;
        c.showPlain(calls);
        EXPECT_FALSE(c.triggered()) << c.name;
        // Ads are showable again, so this show does go out and its result is delivered.
        mNet->showableChecks = -1;
        c.showOther();
        mNet->Settle();
        mWorld->NotifyFocus(true);
        Frames(2);
        EXPECT_EQ(calls, 1) << c.name << ": the refused show's callback stayed unused";
    }
}

TEST_F(AdsTest, BannerLoadsThroughTheNetworkAndReportsEachResultOnce) {
    std::vector<bool> shown;
    auto record = [&](bool ok, BannerPosition, BannerType) { shown.push_back(ok); };
    {
        LogCapture log;
        mAdmob->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive, record);
        mNet->Settle();
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Banner ad loaded."));
    }
    EXPECT_EQ(mNet->bannerLoads, 1);
    EXPECT_TRUE(mAdmob->HasBannerView());
    EXPECT_TRUE(shown.empty()) << "the view's own load only logs";

    // The result is reported by hand, twice. The first report uses up the callback, so the second
    // adds nothing.
    mAdmob->BannerLoadSucces();
    mAdmob->BannerLoadSucces();
    EXPECT_EQ(shown, std::vector<bool>{true});

    // The same request again shows the view without a new load.
    mAdmob->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive, record);
    EXPECT_EQ(shown, (std::vector<bool>{true, true}));
    EXPECT_EQ(mNet->bannerLoads, 1);

    mAdmob->ShowBanner(BannerPosition::Top, BannerType::Banner, record);
    mNet->Settle();
    EXPECT_EQ(mNet->bannerLoads, 2) << "another position loads a fresh view";
    mAdmob->BannerLoadFailed("no fill");
    mAdmob->BannerLoadFailed("no fill");
    // A failure also reports once, and it drops the view, so HasBannerView turns false.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(mAdmob->HasBannerView());
}

TEST_F(AdsTest, ReloadInterstitialWaitsThenLoads) {
    mAdmob->StartCoroutine(mAdmob->ReloadInterstitial(2));
    Frames(50, 1.0f / 30);  // 1.67 s
    mNet->Settle();
    EXPECT_EQ(mNet->interstitialLoads, 1);
    // Another 0.5 s brings the total to about 2.17 s, past the 2 s wait.
    Frames(15, 1.0f / 30);
    mNet->Settle();
    EXPECT_EQ(mNet->interstitialLoads, 2);
}

TEST_F(AdsTest, RewardGateOfflineShowsTheNoNetworkHint) {
    auto* bubble = GameObject::Create("Bubble")->AddComponent<TestBubble>();
    GameManager::Instance().mDialogBox = bubble;
    mNet->reachable = true;
    ToolUtils::ShowAdReward();
    EXPECT_EQ(bubble->text, "");
    mNet->reachable = false;
    ToolUtils::ShowAdReward();
    EXPECT_EQ(bubble->text, "Please connect to the network!!!");
    EXPECT_EQ(bubble->time, 3);
    // Still offline, yet the key of the requested item is remembered.
    ToolUtils::PlayGetFreeRewardVideo("Hat:1004");
    EXPECT_EQ(ToolUtils::GetLastRewardVideoLockKey(), "Hat:1004");
    // Clears the manager's pointer before TearDown destroys the world that holds the bubble.
    GameManager::Instance().mDialogBox = nullptr;
}

TEST_F(AdsTest, CompletedVideoCountsTowardsTheCapAndRaises100) {
    // One short of the cap of 20.
    GameManager::Instance().SetWatchAdsCount(19);
    EXPECT_FALSE(ToolUtils::IsMaxWatchAds());
    int raised = 0;
    ToolUtils::OnCompleteRewardVideoEvent.Add([&](int v) { raised = v; }, this);
    // An unfinished video raises no event.
    mAds->CompleteMethod(false);
    EXPECT_EQ(raised, 0);
    mAds->CompleteMethod(true);
    EXPECT_EQ(raised, 100);
    EXPECT_TRUE(ToolUtils::IsMaxWatchAds());
    // At the cap a further completed video leaves the count at 20.
    mAds->CompleteMethod(true);
    EXPECT_EQ(GameManager::Instance().QueryWatchAdsCount(), 20);
    // The handler refers to the local `raised`, so it must be removed before the test returns.
    ToolUtils::OnCompleteRewardVideoEvent.RemoveOwner(this);
}

}  // namespace
}  // namespace fwtest

#pragma once
// What the ad adapter needs of an ad network: initialise, load an ad of a kind, and a loaded
// ad that shows itself and reports its events. Results and events may arrive on any thread,
// as the phone SDK delivers them.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class AdKind { Rewarded, Interstitial, Banner };

struct AdEvents {
    std::function<void()> Opened;
    std::function<void()> Closed;
    std::function<void()> Impression;
    std::function<void()> Click;
    std::function<void(const std::string& message)> FailedToShow;
    std::function<void(const std::string& currency, long long value)> Paid;
};

class LoadedAd {
public:
    virtual ~LoadedAd() = default;
    virtual bool CanShowAd() const = 0;
    // Events go to the handlers set last; set them before Show.
    virtual void SetEvents(AdEvents events) = 0;
    // `onReward` gets the reward amount when a rewarded ad was watched far enough.
    virtual void Show(std::function<void(int amount)> onReward) = 0;
    virtual void Destroy() = 0;
};

class AdNetwork {
public:
    using LoadDone = std::function<void(std::shared_ptr<LoadedAd> ad, const std::string& error)>;
    virtual ~AdNetwork() = default;
    virtual std::string Name() const = 0;
    virtual bool IsReachable() const = 0;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void Load(AdKind kind, const std::string& unitId, LoadDone done) = 0;

    // The network the adapter talks to; a LocalAdNetwork unless a test set another.
    static std::shared_ptr<AdNetwork> Current();
    static void SetCurrent(std::shared_ptr<AdNetwork> network);
};

// The desktop's stand-in: answers every request on a worker thread a moment later, as the
// phone SDK does; loads succeed, shows open, reward (rewarded ads) and close.
class LocalAdNetwork : public AdNetwork, public std::enable_shared_from_this<LocalAdNetwork> {
public:
    ~LocalAdNetwork() override;
    std::string Name() const override { return "LocalAds"; }
    bool IsReachable() const override { return mReachable.load(); }
    void SetReachable(bool reachable) { mReachable = reachable; }
    void Initialize(std::function<void()> onComplete) override;
    void Load(AdKind kind, const std::string& unitId, LoadDone done) override;

    // Runs `work` on a worker thread; the destructor waits for them all.
    void Post(std::function<void()> work);

private:
    std::atomic<bool> mReachable{true};
    std::mutex mMutex;
    std::vector<std::thread> mWorkers;
};

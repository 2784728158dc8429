/*
 * Holds the process-wide ad network and the local one used by default. Initialize, Load and a
 * loaded ad's Show all go through Post, which starts a thread that waits 2 ms and then runs the
 * callbacks. A loaded ad refers to its network weakly, so showing it after the network is gone
 * does nothing.
 */
#include "framework/services/AdNetwork.h"

#include <chrono>

namespace {

std::mutex gCurrentMutex;
std::shared_ptr<AdNetwork> gCurrent;

class LocalAd : public LoadedAd {
public:
    LocalAd(std::weak_ptr<LocalAdNetwork> network, AdKind kind)
        : mNetwork(std::move(network)), mKind(kind) {}
    bool CanShowAd() const override { return !mDestroyed.load(); }
    void SetEvents(AdEvents events) override {
        const std::lock_guard lock(mMutex);
        mEvents = std::move(events);
    }
    void Show(std::function<void(int)> onReward) override {
        auto network = mNetwork.lock();
        if (!network) return;
        AdEvents events;
        {
            const std::lock_guard lock(mMutex);
            // Copied under the lock and called outside it, so a handler may call SetEvents without
            // blocking itself. Handlers set after Show do not affect that showing.
            events = mEvents;
        }
        const AdKind kind = mKind;
        network->Post([events, kind, onReward] {
            if (events.Opened) events.Opened();
            if (events.Impression) events.Impression();
            if (kind == AdKind::Rewarded && onReward) onReward(10);
            if (events.Closed) events.Closed();
        });
    }
    void Destroy() override { mDestroyed = true; }

private:
    std::weak_ptr<LocalAdNetwork> mNetwork;
    AdKind mKind;
    std::mutex mMutex;
    AdEvents mEvents;
    std::atomic<bool> mDestroyed{false};
};

}  // namespace

std::shared_ptr<AdNetwork> AdNetwork::Current() {
    const std::lock_guard lock(gCurrentMutex);
    // Made on first use, and again after SetCurrent was given null.
    if (!gCurrent) gCurrent = std::make_shared<LocalAdNetwork>();
    return gCurrent;
}

void AdNetwork::SetCurrent(std::shared_ptr<AdNetwork> network) {
    const std::lock_guard lock(gCurrentMutex);
    gCurrent = std::move(network);
}

LocalAdNetwork::~LocalAdNetwork() {
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(mMutex);
        // Taken out under the lock so that the joins below run without holding it.
        workers.swap(mWorkers);
    }
    for (std::thread& t : workers)
        if (t.joinable() && t.get_id() != std::this_thread::get_id())
            t.join();
        else if (t.joinable())
            t.detach();
}

void LocalAdNetwork::Post(std::function<void()> work) {
    const std::lock_guard lock(mMutex);
    mWorkers.emplace_back([work = std::move(work)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        work();
    });
}

void LocalAdNetwork::Initialize(std::function<void()> onComplete) {
    Post([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

void LocalAdNetwork::Load(AdKind kind, const std::string& /*unitId*/, LoadDone done) {
    std::weak_ptr<LocalAdNetwork> self = weak_from_this();
    Post([self, kind, done = std::move(done)] {
        if (!done) return;
        // The weak reference does not keep the network alive; if it went during the wait, done is
        // not called.
        if (self.expired()) return;
        done(std::make_shared<LocalAd>(self, kind), "");
    });
}

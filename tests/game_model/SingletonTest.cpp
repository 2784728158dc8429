/*
 * Tests two kinds of singleton. MySingleton builds its object on the first Instance call, once
 * even under a race, and tries again after a constructor throws. VantorSingleton instead registers
 * a component when it wakes, so its Instance is a pointer that is null before that and after the
 * registered component is destroyed.
 */
#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "framework/util/Singleton.h"

namespace {

// Atomic because a faulty singleton could run the constructor on both threads at once.
std::atomic<int> gSlowBuilt{0};

class Slow : public VantorHelper::MySingleton<Slow> {
public:
    Slow() {
        // Long enough that a second first reader arrives while this one is still building.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++gSlowBuilt;
    }
};

TEST(MySingletonTest, TwoFirstReadersBuildOneInstance) {
    // Neither thread passes the latch until both have arrived, so the two first calls to Instance
    // overlap.
    std::latch go(2);
    Slow* seen[2] = {nullptr, nullptr};
    auto read = [&](int i) {
        go.arrive_and_wait();
        seen[i] = &Slow::Instance();
    };
    std::thread a(read, 0);
    std::thread b(read, 1);
    // Joining first makes the plain writes to seen visible to this thread.
    a.join();
    b.join();
    EXPECT_EQ(gSlowBuilt.load(), 1);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(&Slow::Instance(), seen[0]);
    EXPECT_EQ(gSlowBuilt.load(), 1);
}

int gFlakyAttempts = 0;

class Flaky : public VantorHelper::MySingleton<Flaky> {
public:
    Flaky() {
        // Only the first attempt throws; the counter also counts that failed attempt, which is why
        // the test ends at 2.
        if (++gFlakyAttempts == 1) throw std::runtime_error("disk not ready");
    }
};

TEST(MySingletonTest, AFailedConstructionReachesTheCallerAndIsRetried) {
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    Flaky* made = nullptr;
    EXPECT_NO_THROW(made = &Flaky::Instance());
    EXPECT_EQ(&Flaky::Instance(), made);
    EXPECT_EQ(gFlakyAttempts, 2);
}

class Counter : public VantorHelper::VantorSingleton<Counter> {
    ENGINE_COMPONENT(Counter, VantorHelper::VantorSingleton<Counter>)
public:
    bool failSetUp = false;
    int setUps = 0;

protected:
    // Runs during waking. InitSucceed is true unless this hook clears it, and the result decides
    // which message the base logs.
    void OnAwake() override {
        ++setUps;
        if (failSetUp) InitSucceed = false;
    }
};

// Derives the base of Counter without being one, so its object holds no Counter.
class StrayCounterBase : public VantorHelper::VantorSingleton<Counter> {
    ENGINE_COMPONENT(StrayCounterBase, VantorHelper::VantorSingleton<Counter>)
};

TEST(VantorSingletonTest, RegistersOnWakeAndTheLastOneWins) {
    engine::World w;
    EXPECT_EQ(Counter::Instance(), nullptr);
    engine::LogCapture log;
    auto* first = engine::GameObject::Create("A")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_TRUE(first->InitSucceed);
    EXPECT_EQ(first->setUps, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Counter Init Succeed."));

    auto* second = engine::GameObject::Create("B")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), second);
    // The first Counter is still alive here, yet Instance does not fall back to it.
    engine::Object::DestroyImmediate(&second->GetGameObject());
    EXPECT_EQ(Counter::Instance(), nullptr);  // never a dangling pointer
}

TEST(VantorSingletonTest, FailedSetUpAndMissingComponentAreReported) {
    engine::World w;
    engine::LogCapture log;
    auto* inactive = engine::GameObject::Create("Late");
    // An active object would wake its component inside AddComponent, before failSetUp could be
    // set.
    inactive->SetActive(false);
    auto* failing = inactive->AddComponent<Counter>();
    failing->failSetUp = true;
    inactive->SetActive(true);  // wakes now
    EXPECT_FALSE(failing->InitSucceed);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Counter Init Failed!"));

    auto* stray = engine::GameObject::Create("Stray")->AddComponent<StrayCounterBase>();
    EXPECT_FALSE(stray->InitSucceed);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "instance is null"));
    EXPECT_EQ(Counter::Instance(), nullptr);
}

}  // namespace

/*
 * Tests the ways code gets called later or indirectly: timed invokes, coroutines, messages by
 * name, and events. The fixture makes one object with a Recorder and advances time in fixed ticks
 * through Run, so a due time can be checked from both sides. Flow and Pinged are small components
 * that log their own progress for the coroutine and message tests. The event tests need no world;
 * they raise Event objects directly and check call order, reentrancy and heap use.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestComponents.h"
#include "bench/common/AllocCounter.h"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;

namespace {

class Scheduling : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        // Create is given no world, so it relies on the World member, which is built before SetUp
        // runs.
        g = GameObject::Create("G");
        r = g->AddComponent<Recorder>();
    }
    void Run(float seconds, float dt = 0.1f) {
        // The small margin stops rounding in the sum of t from adding a frame: Run(0.3) gives 3
        // ticks. A length that isn't a multiple of dt is rounded up, so Run(1.05) gives 11.
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.Tick(dt);
    }
    World world;
    GameObject* g = nullptr;
    Recorder* r = nullptr;
};

TEST_F(Scheduling, InvokeByNameAndByMemberAreTheSameCall) {
    r->Invoke("Hit", 0.25f);
    EXPECT_TRUE(r->IsInvoking("Hit"));
    EXPECT_TRUE(r->IsInvoking(&Recorder::Hit)) << "a member pointer resolves to the described name";
    // Two ticks reach 0.2 s, before the 0.25 s due time; the third reaches 0.3 s and fires the
    // call.
    Run(0.2f);
    EXPECT_EQ(r->Hits, 0);
    Run(0.1f);
    EXPECT_EQ(r->Hits, 1);
    EXPECT_FALSE(r->IsInvoking());

    r->Invoke(&Recorder::Hit, 0.1f);
    // Scheduled by member pointer and cancelled by name, which works because both resolve to the
    // same described method.
    r->CancelInvoke("Hit");
    Run(0.3f);
    EXPECT_EQ(r->Hits, 1);
}

TEST_F(Scheduling, InvokeRepeatingUntilCancelled) {
    r->InvokeRepeating(&Recorder::Hit, 0.0f, 0.5f);
    Run(1.05f);  // due at 0, 0.5 and 1.0: each fires on the first frame at or past it
    EXPECT_EQ(r->Hits, 3);
    r->CancelInvoke(&Recorder::Hit);
    Run(1.0f);
    EXPECT_EQ(r->Hits, 3);
}

TEST_F(Scheduling, InvokeOfUnknownOrParameterMethodLogs) {
    LogCapture log;
    r->Invoke("Nope", 0.1f);
    r->Invoke("Say", 0.1f);  // takes a parameter: not invocable
    EXPECT_FALSE(r->IsInvoking());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Recorder.Nope couldn't be called"));
}

TEST_F(Scheduling, InvokesDieWithTheirComponent) {
    r->InvokeRepeating("Hit", 0.1f, 0.1f);
    Object::Destroy(r);
    Run(0.5f);
    // A repeating timer never runs out by itself, so an empty list shows that it was removed along
    // with its component.
    EXPECT_TRUE(world.Timers().empty());
}

// Routines that note a step after a wait ends, so the last entry in steps tells which wait a
// routine is held at.
struct Flow : Component {
    ENGINE_COMPONENT(Flow, Component)
public:
    std::vector<std::string> steps;
    bool ready = false;
    Coroutine Child() {
        steps.push_back("child-in");
        co_await WaitForSeconds(0.2f);
        steps.push_back("child-out");
    }
    Coroutine Main() {
        steps.push_back("start");
        co_await NextFrame();
        steps.push_back("frame");
        co_await WaitForSeconds(0.3f);
        steps.push_back("seconds");
        co_await Child();
        steps.push_back("after-child");
        // The lambda reads the flag through this, so it sees the value at the time of the check
        // and not the one at the start.
        co_await WaitUntil([this] { return ready; });
        steps.push_back("ready");
        co_await WaitForEndOfFrame();
        steps.push_back("eof");
    }
    Coroutine Thrower() {
        // Waiting a frame first makes the throw happen while the world resumes the routine, not
        // inside StartCoroutine.
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }
    Coroutine Realtime() {
        co_await WaitForSecondsRealtime(0.25f);
        steps.push_back("real");
    }
};

TEST_F(Scheduling, CoroutineWaits) {
    auto* f = g->AddComponent<Flow>();
    f->StartCoroutine(f->Main());
    EXPECT_EQ(f->steps, (std::vector<std::string>{"start"})) << "runs to its first wait at once";
    world.Tick(0.1f);
    EXPECT_EQ(f->steps.back(), "frame");
    Run(0.2f);
    EXPECT_EQ(f->steps.back(), "frame");
    // The 0.3 s wait ends here, and the routine runs straight on into Child, so "seconds" and
    // "child-in" are both added in one tick.
    Run(0.1f);
    EXPECT_EQ(f->steps.back(), "child-in");
    // When Child finishes, its caller continues in the same frame, so "child-out" is already
    // followed by "after-child".
    Run(0.2f);
    EXPECT_EQ(f->steps.back(), "after-child");
    Run(0.3f);
    EXPECT_EQ(f->steps.back(), "after-child");
    f->ready = true;
    // One tick covers two waits: the condition is met during the frame, and the end of that same
    // frame then resumes the routine.
    world.Tick(0.1f);
    EXPECT_EQ(f->steps.back(), "eof");
}

TEST_F(Scheduling, CoroutinesStopWithObjectAndContainErrors) {
    LogCapture log;
    auto* f = g->AddComponent<Flow>();
    f->StartCoroutine(f->Thrower());
    world.Tick(0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine failed"));

    f->StartCoroutine(f->Main());
    g->SetActive(false);
    // Switching the object back on doesn't resume the routine; a stopped one has to be started
    // again.
    g->SetActive(true);
    Run(2.0f);
    EXPECT_EQ(f->steps, (std::vector<std::string>{"start"})) << "deactivation stops routines";

    f->steps.clear();
    const CoroutineId id = f->StartCoroutine(f->Main());
    // The "start" step is still there because the routine ran to its first wait before
    // StartCoroutine returned the id.
    f->StopCoroutine(id);
    Run(1.0f);
    EXPECT_EQ(f->steps, (std::vector<std::string>{"start"}));
}

TEST_F(Scheduling, RealtimeWaitIgnoresTimeScale) {
    auto* f = g->AddComponent<Flow>();
    // With game time frozen, a wait on scaled time would not end; the realtime wait is over once
    // three ticks of 0.1 s pass 0.25 s.
    Time::SetTimeScale(0);
    f->StartCoroutine(f->Realtime());
    Run(0.3f);
    EXPECT_EQ(f->steps, (std::vector<std::string>{"real"}));
}

TEST_F(Scheduling, MessagesByName) {
    LogCapture log;
    GameObject* child = GameObject::Create("Child", &g->GetTransform());
    auto* cr = child->AddComponent<Recorder>();
    GameObject* off = GameObject::Create("Off", &g->GetTransform());
    auto* offr = off->AddComponent<Recorder>();
    off->SetActive(false);

    EXPECT_TRUE(g->SendMessage("Say", std::string("hello")));
    EXPECT_EQ(r->LastText, "hello");
    // SendMessage stays on the object it is called on; children need BroadcastMessage.
    EXPECT_EQ(cr->LastText, "");

    g->BroadcastMessage("Add", 3);
    EXPECT_EQ(r->Hits, 3);
    EXPECT_EQ(cr->Hits, 3);
    EXPECT_EQ(offr->Hits, 0) << "inactive children get no broadcast";

    // The upward send starts at the child itself and then reaches the parent, so both counters go
    // from 3 to 4.
    child->SendMessageUpwards("Hit");
    EXPECT_EQ(r->Hits, 4);
    EXPECT_EQ(cr->Hits, 4);

    EXPECT_FALSE(g->SendMessage("Nobody", {}, SendMessageOptions::DontRequireReceiver));
    // Has to be checked before the next send, which logs this very text. The option mutes the
    // error, while the result is false all the same.
    EXPECT_FALSE(log.Contains("no receiver"));
    g->SendMessage("Nobody");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SendMessage Nobody has no receiver!"));

    // An argument of the wrong type is logged and the method isn't called, so Hits stays at 4.
    g->SendMessage("Add", std::string("wrong type"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "does not fit"));
    EXPECT_EQ(r->Hits, 4);
}

// Answers "Ping" by writing its number down, and may destroy another receiver first.
class Pinged : public Component {
    ENGINE_COMPONENT(Pinged, Component)
public:
    int id = 0;
    // Points to a vector owned by the test. Ping uses it unchecked, so it must be set before the
    // first message.
    std::vector<int>* heard = nullptr;
    // A Ref reads null once its target is destroyed, so a second Ping would not destroy the same
    // component again.
    Ref<Component> victim;
    void Ping() {
        heard->push_back(id);
        if (victim) Object::DestroyImmediate(victim.Get());
    }
    static void Describe(TypeBuilder<Pinged>& t) { t.Method("Ping", &Pinged::Ping); }
};

TEST_F(Scheduling, MessageReachesEveryReceiverInOrderAndSkipsOnesDestroyedOnTheWay) {
    // The first receivers are held apart from the rest: a victim on either side must be
    // skipped, and none be called twice or lost where the two parts meet.
    struct Case {
        // Killer and victim are indices in the order of adding, with -1 for none. The killer comes
        // before its victim, so the victim is still waiting for its call: with 0 killing 5, the
        // list lacks just the 5.
        int receivers, killer, victim;
        std::vector<int> heard;
    };
    const std::vector<Case> cases = {
        {3, -1, -1, {0, 1, 2}},
        {12, -1, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {12, 0, 5, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
        {12, 2, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
        {12, 9, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        GameObject* o = GameObject::Create("Receivers");
        std::vector<int> heard;
        std::vector<Pinged*> all;
        for (int i = 0; i < c.receivers; ++i) {
            all.push_back(o->AddComponent<Pinged>());
            all.back()->id = i;
            all.back()->heard = &heard;
        }
        if (c.killer >= 0) all[size_t(c.killer)]->victim = all[size_t(c.victim)];
        EXPECT_TRUE(o->SendMessage("Ping"));
        EXPECT_EQ(heard, c.heard) << c.receivers << " receivers, " << c.killer << " kills "
                                  << c.victim;
        // Removes the receivers while the vector they point to is still in scope.
        Object::DestroyImmediate(o);
    }
}

TEST(Events, OrderSnapshotAndLastResult) {
    Event<bool(int)> e;
    std::vector<int> calls;
    // Declared ahead because the handler captures it by reference, and its value is known only
    // when Add returns.
    Event<bool(int)>::Token second = 0;
    e.Add([&](int v) {
        calls.push_back(1);
        return v > 0;
    });
    second = e.Add([&](int) {
        calls.push_back(2);
        e.Remove(second);  // removing itself mid-raise
        return false;
    });
    int owner = 0;
    e.Add(
        [&](int) {
            calls.push_back(3);
            return true;
        },
        &owner);
    // The handlers return true, false and true. Handler 3 still runs although handler 2 removed
    // itself during the raise.
    EXPECT_EQ(e.Raise(5), std::optional<bool>(true)) << "the last handler's value counts";
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    calls.clear();
    e.RemoveOwner(&owner);
    // Handler 1 is the one left, and -1 > 0 is false.
    EXPECT_EQ(e.Raise(-1), std::optional<bool>(false));
    EXPECT_EQ(calls, (std::vector<int>{1}));
    e.Clear();
    // Without handlers the result is empty, which a caller can tell apart from a handler that
    // returned false.
    EXPECT_FALSE(e.Raise(1).has_value());
}

// A raise reuses one snapshot buffer; a raise from inside a handler and an event destroyed by
// its own handler must still see every handler once and touch no freed memory.
TEST(Events, NestedRaiseAndEventDestroyedByItsHandler) {
    Event<void(int)> e;
    std::vector<int> calls;
    e.Add([&](int depth) {
        calls.push_back(10 + depth);
        // Raises again at depth 0 only, or it would recurse without end. The inner raise runs both
        // handlers (11, 21) before the outer one reaches its second (20).
        if (depth == 0) e.Raise(1);
    });
    e.Add([&](int depth) { calls.push_back(20 + depth); });
    e.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{10, 11, 21, 20}));
    calls.clear();
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<int>{11, 21})) << "the outer raise left the buffer usable";

    auto owned = std::make_unique<Event<void()>>();
    int after = 0;
    // Destroys the event while its own Raise is still on the stack.
    owned->Add([&] { owned.reset(); });
    owned->Add([&] { ++after; });
    owned->Raise();
    EXPECT_FALSE(owned);
    EXPECT_EQ(after, 1) << "handlers of the snapshot run after the event is gone";
}

// Raising takes nothing from the heap, from the first raise on and after handlers come and
// go; one added by a handler mid-raise grows the buffer once, at the next raise at most.
TEST(Events, RaisingAllocatesNothing) {
    Event<void(int)> e;
    int sum = 0;
    for (int i = 0; i < 5; ++i) e.Add([&sum](int v) { sum += v; });
    // Counting starts after the handlers are added, so memory taken by Add doesn't count against
    // the raise.
    bench::allocs::Scope first;
    e.Raise(1);
    EXPECT_EQ(first.Count(), 0) << "the first raise";
    EXPECT_EQ(sum, 5);

    int grown = 0;
    const auto token = e.Add([&](int) {
        // Adds the eight handlers on the first call alone, so the later raises run a stable list.
        if (grown++ == 0)
            for (int i = 0; i < 8; ++i) e.Add([&sum](int v) { sum += v; });
    });
    e.Raise(1);
    e.Remove(token);
    // Lets the buffer grow to 13 handlers before the counting below starts.
    e.Raise(1);
    bench::allocs::Scope later;
    e.Raise(1);
    e.Raise(1);
    EXPECT_EQ(later.Count(), 0) << "after handlers were added mid-raise";
    // The second raise still adds 5, as the eight new handlers wait for the next one; the three
    // after it add 13 each, 49 in all.
    EXPECT_EQ(sum, 5 + 5 + 13 + 13 + 13);
}

TEST(Events, HandlerAddedDuringRaiseWaitsForNextRaise) {
    Event<void()> e;
    int late = 0;
    e.Add([&] { e.Add([&] { ++late; }); });
    e.Raise();
    EXPECT_EQ(late, 0);
    // This raise also adds another handler, but it runs just the one added before, so late is 1
    // and not 2.
    e.Raise();
    EXPECT_EQ(late, 1);
}

}  // namespace
